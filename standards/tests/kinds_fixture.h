// A data folder of the test's own with the program installed and the equipment standards
// registered, the level "CENTER", a user holding the "DICT" and "SERT" rights, and a small
// classification of kinds: two groups with three subgroups, kinds in them, a marked kind, a kind of
// no subgroup and a kind whose subgroup does not exist.
#pragma once

#include "standards/standards_procedures.h"

#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"
#include "library/testing/data_folder.h"
#include "library/warnings/held_error.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kindstest {

using testdata::fieldText;
using testdata::table;
using testdata::Values;

class KindsFixture : public testdata::DataFolder {
public:
    void setUp()
    {
        DataFolder::setUp({standards::installationPart()});
        lib::takeHeldFileError();
        glo::currentGroup().SERT = "1";
    }

    // Groups 1 "Диагностика" (subgroups 1 "Рентген", 2 "УЗИ") and 2 "Хирургия" (subgroup 1
    // "Инструменты"); kinds 1 "Аппарат рентгеновский" (1, 1), 2 "Сканер УЗИ" (1, 2), 3 "Скальпель"
    // (2, 1), 4 "Старый аппарат" (1, 1, marked deleted), 5 "Без группы" (0, 0), 6 "Потерянный" (3, 1:
    // no such subgroup).
    static void seedKinds()
    {
        seed("BB4G", {{{"BB4G:GR", "1"}, {"BB4G:NAME", "Диагностика"}},
                      {{"BB4G:GR", "2"}, {"BB4G:NAME", "Хирургия"}}});
        seed("BB4P", {{{"BB4P:GR", "1"}, {"BB4P:PGR", "1"}, {"BB4P:NAME", "Рентген"}},
                      {{"BB4P:GR", "1"}, {"BB4P:PGR", "2"}, {"BB4P:NAME", "УЗИ"}},
                      {{"BB4P:GR", "2"}, {"BB4P:PGR", "1"}, {"BB4P:NAME", "Инструменты"}}});
        seed("BB4", {kind(1, "Аппарат рентгеновский", 1, 1), kind(2, "Сканер УЗИ", 1, 2),
                     kind(3, "Скальпель", 2, 1), kind(4, "Старый аппарат", 1, 1, "1"),
                     kind(5, "Без группы", 0, 0), kind(6, "Потерянный", 3, 1)});
    }

    static Values kind(int code, const std::string& name, int group, int subgroup,
                       const std::string& mark = {})
    {
        return {{"BB4:V", std::to_string(code)},
                {"BB4:NAME", name},
                {"BB4:GR", std::to_string(group)},
                {"BB4:PGR", std::to_string(subgroup)},
                {"BB4:DEL", mark}};
    }
};

// What a procedure left behind on its thread: GLO:RESPONSE and fields of a record buffer.
struct Outcome {
    long response = -1;
    std::map<std::string, std::string> fields;
};

// A procedure called by its name as a caller on its own thread calls it: the buffer of the table
// set first (and, with a key, the record read by it, the buffer cleared when missing but keeping
// what was set), the request in GLO:REQUEST; afterwards the response and the fields asked for.
struct Call {
    std::string procedure;
    long request = 0;
    std::string label = {};
    Values buffer = {};
    std::string readBy = {};
    std::vector<std::string> read = {};
    std::vector<std::string> tables = {}; // further tables the caller holds open
};

inline std::function<void()> call(std::shared_ptr<Outcome> out, Call c)
{
    return [out, c] {
        for (const std::string& t : c.tables)
            data::TableDirectory("", t, 1, 0);
        if (!c.label.empty()) {
            data::TableDirectory("", c.label, 1, 0);
            rt::TableCopy& t = table(c.label);
            t.record().clear();
            for (const auto& [field, value] : c.buffer)
                t.record().setText(field, value);
            if (!c.readBy.empty() && t.get(t.description().keyIndex(c.readBy)) != 0) {
                t.record().clear();
                for (const auto& [field, value] : c.buffer)
                    t.record().setText(field, value);
            }
        }
        glo::thread().REQUEST = c.request;
        lib::callProcedure(c.procedure);
        out->response = glo::thread().RESPONSE;
        if (!c.label.empty()) {
            for (const std::string& f : c.read)
                out->fields[f] = fieldText(table(c.label), f);
            data::TableDirectory("", c.label, 0, 0);
        }
        for (const std::string& t : c.tables)
            data::TableDirectory("", t, 0, 0);
    };
}

// The texts of a column (from 1) of a list or tree, row by row.
inline std::vector<std::string> column(lib::DriverWindow& w, const char* control, int number = 1)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount(control); ++r)
        out.push_back(std::string(rt::clip(w.cell(control, r, number))));
    return out;
}

// The row (from 1) of a list or tree whose first column reads the text; 0 (and a failure) when none.
inline int rowOf(lib::DriverWindow& w, const char* control, const std::string& text)
{
    const auto texts = column(w, control);
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text)
            return int(i) + 1;
    ADD_FAILURE() << "no row " << text << " in " << control;
    return 0;
}

} // namespace kindstest

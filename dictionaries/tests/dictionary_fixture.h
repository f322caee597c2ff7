// A data folder of the test's own with the program installed and the dictionaries registered, the
// level "CENTER" and a user whose group holds every right.
#pragma once

#include "dictionaries/dictionary_procedures.h"
#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"
#include "library/testing/data_folder.h"
#include "library/warnings/held_error.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dicttest {

using testdata::fieldText;
using testdata::table;
using testdata::Values;

// Every right of the dictionaries' areas, and no file error held from an earlier test.
class DictionaryFixture : public testdata::DataFolder {
public:
    void setUp()
    {
        DataFolder::setUp({dict::installationPart()});
        lib::takeHeldFileError();
        glo::currentGroup().CL = "1";
        glo::currentGroup().SERT = "1";
    }
};

// What a procedure left behind on its thread: GLO:RESPONSE and fields of the record buffer.
struct Outcome {
    long response = -1;
    std::map<std::string, std::string> fields;
};

// Calls a procedure as a caller on its own thread does: the request and the record buffer set first.
inline std::function<void()> call(std::shared_ptr<Outcome> out, std::function<void()> procedure, long request,
                                  std::string label = {}, Values buffer = {},
                                  std::vector<std::string> read = {})
{
    return [=] {
        if (!label.empty()) {
            data::TableDirectory("", label, 1, 0);
            table(label).record().clear();
            for (const auto& [field, value] : buffer)
                table(label).record().setText(field, value);
        }
        glo::thread().REQUEST = request;
        procedure();
        out->response = glo::thread().RESPONSE;
        if (!label.empty()) {
            for (const std::string& f : read)
                out->fields[f] = fieldText(table(label), f);
            data::TableDirectory("", label, 0, 0);
        }
    };
}

// A procedure of the registry, called on the caller's thread as a card calls a lookup.
inline std::function<void()> byName(const char* name)
{
    return [name] { lib::callProcedure(name); };
}

// The clipped texts of a column (from 1) of a window's list "?List".
inline std::vector<std::string> listColumn(lib::DriverWindow& w, int column)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount("?List"); ++r)
        out.push_back(std::string(rt::clip(w.cell("?List", r, column))));
    return out;
}

// The texts of a column (from 1) of a window's tree "?Tree", row by row.
inline std::vector<std::string> treeTexts(lib::DriverWindow& w, int column = 1)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount("?Tree"); ++r)
        out.push_back(w.cell("?Tree", r, column));
    return out;
}

// The row (from 1) of the tree "?Tree" whose first column reads the text; 0 (and a failure) when none.
inline int treeRow(lib::DriverWindow& w, const std::string& text)
{
    const auto t = treeTexts(w);
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == text)
            return int(i) + 1;
    ADD_FAILURE() << "no row " << text;
    return 0;
}

} // namespace dicttest

// A data folder of the test's own with the program installed and the standards' windows
// registered, the level "CENTER" and a group with the dictionaries' right.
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

namespace standardstest {

using testdata::fieldText;
using testdata::table;
using testdata::Values;

class StandardsFixture : public testdata::DataFolder {
public:
    void setUp()
    {
        DataFolder::setUp({standards::installationPart()});
        lib::takeHeldFileError();
    }
    // One service, "A.01.002.0003 Ингаляция" (identifier "S3"), under its section, class and subclass.
    void seedServices()
    {
        seed("SMU0", {{{"SMU0:BUKVA", "A"}, {"SMU0:NAME", "Лечение"}}});
        seed("SMU1", {{{"SMU1:BUKVA", "A"}, {"SMU1:TYP", "1"}, {"SMU1:NAME", "Процедуры"}}});
        seed("SMU2",
             {{{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "1"}, {"SMU2:CLA", "2"}, {"SMU2:NAME", "Ингаляции"}}});
        seed("SMU3", {{{"SMU3:BUKVA", "A"},
                       {"SMU3:TYP", "1"},
                       {"SMU3:CLA", "2"},
                       {"SMU3:VID", "3"},
                       {"SMU3:NAME", "Ингаляция"},
                       {"SMU3:ID", "S3"}}});
    }
};

// What a procedure left behind on its thread: GLO:RESPONSE and fields of a record buffer.
struct Outcome {
    long response = -1;
    std::map<std::string, std::string> fields;
};

// Calls a procedure by name as a caller on its own thread does: the request and the record buffer
// of the table set first, the buffer's fields read afterwards.
inline std::function<void()> call(std::shared_ptr<Outcome> out, std::string name, long request,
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
        lib::callProcedure(name);
        out->response = glo::thread().RESPONSE;
        if (!label.empty()) {
            for (const std::string& f : read)
                out->fields[f] = fieldText(table(label), f);
            data::TableDirectory("", label, 0, 0);
        }
    };
}

// The stored records of a table in a key's order, fields joined by "|", read on a thread of the
// driver while its windows stay open.
inline std::vector<std::string> storedNow(lib::WindowDriver& driver, const std::string& label,
                                          const std::string& key, const std::vector<std::string>& fields)
{
    auto out = std::make_shared<std::vector<std::string>>();
    driver.start([=] {
        data::TableDirectory("", label, 1, 0);
        rt::TableCopy& t = table(label);
        t.setStart(t.description().keyIndex(key));
        while (t.next() == 0) {
            std::string row;
            for (std::size_t i = 0; i < fields.size(); ++i)
                row += (i ? "|" : "") + fieldText(t, fields[i]);
            out->push_back(row);
        }
        data::TableDirectory("", label, 0, 0);
    });
    return *out;
}

// Opens a window by name in select mode (request 4), picks a row of its list with its select
// button, and returns what it left: the response and one field of the table's buffer. The window
// must have closed.
inline std::shared_ptr<Outcome> selectInWindow(const std::string& procedure, const std::string& title,
                                               const std::string& label, const std::string& field,
                                               const std::string& list, int row, const std::string& button)
{
    auto out = std::make_shared<Outcome>();
    lib::WindowDriver driver;
    driver.start(call(out, procedure, 4, label, {}, {field}));
    driver.window(title).choose(list, row).press(button);
    EXPECT_FALSE(driver.hasWindow(title));
    return out;
}

// The clipped texts of a column (from 1) of a window's list.
inline std::vector<std::string> column(lib::DriverWindow& w, int n, const std::string& list = "?List")
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount(list); ++r) {
        const std::string cell(rt::clip(w.cell(list, r, n)));
        out.push_back(cell.substr(std::min(cell.size(), cell.find_first_not_of(' '))));
    }
    return out;
}

} // namespace standardstest

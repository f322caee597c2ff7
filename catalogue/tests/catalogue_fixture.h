// A data folder of the test's own with the program installed and the catalogue registered, the level
// "CENTER", a user "Иванов" holding the "DICT" and "SERT" rights; and a procedure called by name as a
// caller on its own thread calls it.
#pragma once

#include "catalogue/catalogue_procedures.h"

#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "library/warnings/held_error.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cataloguetest {

using testdata::fieldText;
using testdata::table;
using testdata::Values;

class CatalogueFixture : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        DataFolder::setUp({catalogue::installationPart()});
        lib::takeHeldFileError();
        glo::currentGroup().SERT = "1";
        glo::currentUser().USERID = "Иванов";
    }
    void TearDown() override
    {
        glo::currentUser() = {};
        tearDown();
    }

    lib::WindowDriver driver;
};

// What a procedure left behind on its thread: GLO:RESPONSE and fields of a record buffer.
struct Outcome {
    long response = -1;
    std::map<std::string, std::string> fields;
};

// The call: the buffer of the table set first (with a key, the record read by it), the request in
// GLO:REQUEST; afterwards the response and the fields asked for, of the table `readFrom` (empty:
// the same table).
struct Call {
    std::string procedure;
    long request = 0;
    std::string label = {};
    Values buffer = {};
    std::string readBy = {};
    std::vector<std::string> read = {};
    std::string readFrom = {};
};

inline std::function<void()> call(std::shared_ptr<Outcome> out, Call c)
{
    return [out, c] {
        const std::string from = c.readFrom.empty() ? c.label : c.readFrom;
        if (!from.empty())
            data::TableDirectory("", from, 1, 0);
        if (!c.label.empty()) {
            data::TableDirectory("", c.label, 1, 0);
            rt::TableCopy& t = table(c.label);
            t.record().clear();
            for (const auto& [field, value] : c.buffer)
                t.record().setText(field, value);
            if (!c.readBy.empty())
                t.get(t.description().keyIndex(c.readBy));
        }
        glo::thread().REQUEST = c.request;
        lib::callProcedure(c.procedure);
        out->response = glo::thread().RESPONSE;
        for (const std::string& f : c.read)
            out->fields[f] = fieldText(table(from), f);
        if (!c.label.empty())
            data::TableDirectory("", c.label, 0, 0);
        if (!from.empty())
            data::TableDirectory("", from, 0, 0);
    };
}

// The clipped texts of a column (from 1) of a list.
inline std::vector<std::string> column(lib::DriverWindow& w, const char* control, int number = 1)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount(control); ++r)
        out.push_back(std::string(rt::clip(w.cell(control, r, number))));
    return out;
}

} // namespace cataloguetest

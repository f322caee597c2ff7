// A data folder of the test's own with the program installed, the dictionaries (the cards'
// look-ups) and the region's procedures registered, the level "CENTER" and every right.
#pragma once

#include "dictionaries/dictionary_procedures.h"
#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "library/warnings/held_error.h"
#include "region/region_procedures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace regiontest {

using testdata::fieldText;
using testdata::table;
using testdata::Values;

class RegionFixture : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        DataFolder::setUp({dict::installationPart(), region::installationPart()});
        lib::takeHeldFileError();
        glo::currentGroup().CL = "1";
        glo::currentGroup().SERT = "1";
        seed("S2OKATO", {{{"S2:OKATO1", "45"}, {"S2:GAI", "77"}, {"S2:NAME", "Москва"}},
                         {{"S2:OKATO1", "40"}, {"S2:GAI", "78"}, {"S2:NAME", "Санкт-Петербург"}}});
    }
    void TearDown() override
    {
        glo::process().MODE.clear();
        tearDown();
    }

    // An organisation of the kind in the region (its OKATO code and region code).
    static Values organisation(const std::string& code, const std::string& name, const std::string& kind,
                               const std::string& okato = "45", const std::string& gai = "77")
    {
        return {{"RO1:OKPO", code},
                {"RO1:NAME", name},
                {"RO1:VID", kind},
                {"RO1:OKATO1", okato},
                {"RO1:GAI", gai}};
    }

    // The region of an organisation card chosen as a user does: "?BRG", then the row of the
    // regions' classifier (by name: Москва is 1, Санкт-Петербург 2).
    static void chooseRegion(lib::WindowDriver& driver, lib::DriverWindow& card, int row)
    {
        card.press("?BRG");
        driver
            .window("ОКАТО - Общероссийский классификатор объектов административно-территориального деления "
                    "(регионы)")
            .choose("?List", row)
            .press("?Select");
    }

    // The stored records as stored() gives them, read on a thread of the driver while its windows
    // stay open.
    static std::vector<std::string> storedNow(lib::WindowDriver& driver, const std::string& label,
                                              const std::string& key, const std::vector<std::string>& fields)
    {
        auto out = std::make_shared<std::vector<std::string>>();
        driver.start([=] { *out = storedHere(label, key, fields); });
        return *out;
    }
};

// What a procedure left behind: GLO:RESPONSE and fields of a buffer.
struct Outcome {
    long response = -1;
    std::map<std::string, std::string> fields;
};

// Starts a procedure by name as a caller on its own thread does: GLO:MODE and GLO:REQUEST set, the
// buffers of the tables given filled first (the table opened around the call); reads fields of
// the last table's buffer afterwards.
inline rt::Procedure caller(std::shared_ptr<Outcome> out, std::string procedure, long request,
                            std::string mode, std::map<std::string, Values> buffers = {},
                            std::string readTable = {}, std::vector<std::string> read = {})
{
    return [=] {
        for (const auto& [label, values] : buffers) {
            data::TableDirectory("", label, 1, 0);
            table(label).record().clear();
            for (const auto& [field, value] : values)
                table(label).record().setText(field, value);
        }
        if (!readTable.empty() && !buffers.count(readTable))
            data::TableDirectory("", readTable, 1, 0);
        glo::process().MODE = mode;
        glo::thread().REQUEST = request;
        lib::callProcedure(procedure);
        out->response = glo::thread().RESPONSE;
        for (const std::string& f : read)
            out->fields[f] = fieldText(table(readTable), f);
    };
}

// The texts of the tree "?Q:BR", row by row.
inline std::vector<std::string> treeTexts(lib::DriverWindow& w)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount("?Q:BR"); ++r)
        out.push_back(w.cell("?Q:BR", r, 1));
    return out;
}

inline int rowOf(lib::DriverWindow& w, const std::string& text)
{
    const auto t = treeTexts(w);
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == text)
            return int(i) + 1;
    ADD_FAILURE() << "no row " << text;
    return 0;
}

} // namespace regiontest

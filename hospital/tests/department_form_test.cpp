// The department form UPAA11 on the hospital fixture: a new department's order number within its
// subordinate hospital, its kind and identifier; a delete without a question, refused while a
// device stands in the department.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/hospital_fixture.h"

#include "app/program_parts.h"
#include "data/directory/table_directory.h"
#include "library/globals/globals.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hospital {
namespace {

using testdata::table;
namespace id = testing::id;

// A department is never opened alone: the form works on the unit in the AA10 buffer and the kind
// in BB5, so open reads both before the call.
class DepartmentFormTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp(app::programParts());
        glo::process().LEVEL = "LPU";
        // The hospital is written after setUp has prepared the data folder with the program's
        // parts.
        testing::writeHospital();
    }
    void TearDown() override { tearDown(); }

    // Reads the record of the table by the key from the field's value into its buffer.
    static void read(const std::string& label, const std::string& key, const std::string& field,
                     const std::string& value)
    {
        rt::TableCopy& t = table(label);
        // Clearing first keeps values of an earlier record out of the key, of which only the one
        // field is set.
        t.record().clear();
        t.record().setText(field, value);
        ASSERT_EQ(t.get(t.description().keyIndex(key)), 0) << label << " " << value;
    }

    // The form with the request on the unit, the kind 1 and (for a change or delete) the department.
    void open(lib::WindowDriver& driver, long request, const std::string& unit,
              const std::string& department = {})
    {
        // The step copies the unit and the department, so it does not depend on the caller's
        // strings.
        driver.start([=] {
            for (const char* label : {"AA10", "AA11", "BB5"})
                data::TableDirectory("", label, 1, 0);
            read("AA10", "AA10:KIDF", "AA10:IDF", unit);
            read("BB5", "B5:KNUM", "B5:KOD", "1");
            // An insert passes no department and leaves the AA11 buffer unread.
            if (!department.empty())
                read("AA11", "AA11:KIDO", "AA11:IDO", department);
            glo::thread().REQUEST = request;
            UPAA11();
            // Each table opened above with 1 is released with 0, in the reverse order.
            for (const char* label : {"BB5", "AA11", "AA10"})
                data::TableDirectory("", label, 0, 0);
        });
    }
};

TEST_F(DepartmentFormTest, ANewDepartmentIsNumberedWithinItsUnit)
{
    // The numbers 2 and 7 leave a gap and differ from the count of departments: the next number
    // must be 8, one above the highest, and not 3.
    seed("AA11", {{{"AA11:IDF", id::BuildingB}, {"AA11:IDO", "O7"}, {"AA11:PP", "2"}},
                  {{"AA11:IDF", id::BuildingB}, {"AA11:IDO", "O8"}, {"AA11:PP", "7"}}});
    // The polyclinic has no departments and starts at 1; the main building continues after its
    // four with 5.
    const struct {
        std::string unit, number;
    } cases[] = {{id::Polyclinic, "1"}, {id::MainBuilding, "5"}, {id::BuildingB, "8"}};
    for (const auto& c : cases) {
        lib::WindowDriver driver;
        open(driver, glo::request::Insert, c.unit);
        auto form = driver.window("Добавление записи");
        EXPECT_EQ(form.value("?AA11:PP"), c.number) << c.unit;
        // The name and the code come from kind 1 in the BB5 buffer; nothing is typed before OK.
        EXPECT_EQ(form.value("?AA11:NAME"), "Хирургическое") << c.unit;
        EXPECT_EQ(form.value("?AA11:CODOID"), "1") << c.unit;
        form.press("?OK");
        EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    }
    const auto added = stored("AA11", "AA11:KPP", {"AA11:IDF", "AA11:PP", "AA11:IDO", "AA11:ID"});
    // Each prefix is a unit and its number. The generated identifier after it cannot be known
    // beforehand, so rows are sought by their beginning.
    for (const std::string expected :
         {id::Polyclinic + "|1|", id::MainBuilding + "|5|", id::BuildingB + "|8|"}) {
        const auto row = std::find_if(added.begin(), added.end(),
                                      [&](const std::string& r) { return r.starts_with(expected); });
        // The row must be found before it is dereferenced below.
        ASSERT_NE(row, added.end()) << expected;
        // The text after the prefix begins with the new AA11:IDO; at least 32 characters must
        // follow.
        EXPECT_EQ(row->substr(expected.size(), 32).size(), 32u);
    }
}

TEST_F(DepartmentFormTest, ADeleteAsksNothingAndIsRefusedWhileADeviceStandsThere)
{
    {
        // Each delete has a block of its own, so the first driver is gone before the second
        // starts.
        lib::WindowDriver driver;
        open(driver, glo::request::Delete, id::MainBuilding, id::Reception);
        EXPECT_TRUE(driver.messagesShown().empty());
    }
    {
        lib::WindowDriver driver;
        // The refusal shows itself as a window, which is closed with "Ok" so that the form can
        // end.
        open(driver, glo::request::Delete, id::MainBuilding, id::Surgery);
        EXPECT_FALSE(driver.windowTitles().empty());
        for (const std::string& title : driver.windowTitles())
            driver.window(title).press("Ok");
    }
    // Only the reception, where no device stands, is gone; the surgery is still stored after the
    // refused delete.
    EXPECT_EQ(stored("AA11", "AA11:KIDO", {"AA11:IDO"}),
              (std::vector<std::string>{id::Surgery, id::Intensive, id::Ultrasound}));
}

} // namespace
} // namespace hospital

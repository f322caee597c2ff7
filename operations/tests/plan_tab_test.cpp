// The development plan tab of the norms window on the norms fixture: the year columns, the lines'
// quantities with their devices added, attaching and detaching a device, a heading line, and a
// device's line found by a click on it.
#include "operations/tests/norms_fixture.h"

#include "library/browse/list_columns.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace operations {
namespace {

namespace id = testing::id;
namespace hid = testing::hid;

using testing::DeviceList;

// The driver addresses the list by this name; calls made on the window itself need the number that
// w.number(PlanLines) gives. Rows and columns count from 1 in both.
const char* const PlanLines = "?Q:BR:6";

// Rows of devices of the city hospital as listed by name.
constexpr int VentilatorRow = 1, TonometerRow = 4;

// Each test builds its own WindowDriver and opens the window through open, which leaves the plan
// tab in front. Ten year columns run from 3 to 12, so a year's column is 3 plus its distance from
// the plan's first year: with 2014 first, 2016 is column 5.
class PlanTabTest : public testing::NormsTest {
protected:
    // The window on the hospital of the tree's row, on the plan tab.
    static lib::DriverWindow open(lib::WindowDriver& driver, int hospitalRow = 1)
    {
        auto w = testing::openNorms(driver, hospitalRow);
        // The plan's lines and fields are read only after this sheet is in front.
        w.choose("?SHEET1", 5);
        return w;
    }

    // The plan line's row chosen with the column's cell current, as a click on the cell does.
    static void chooseCell(lib::DriverWindow& w, int row, int column)
    {
        // The row has to be chosen first, because the column is then set on whatever item the tree
        // holds as current.
        w.choose(PlanLines, row);
        auto* tree = qobject_cast<QTreeWidget*>(w.widget(PlanLines));
        ASSERT_NE(tree, nullptr);
        // Qt counts tree columns from 0 and the driver from 1, so column 5 here is Qt's column 4.
        tree->setCurrentItem(tree->currentItem(), column - 1);
    }

    static std::vector<std::string> attached(lib::WindowDriver& driver)
    {
        return testing::storedNow(driver, "AN22", "AN22:KIDMT",
                                  {"AN22:IDMT", "AN22:ID", "AN22:NS", "AN22:G1", "AN22:G3"});
    }
};

TEST_F(PlanTabTest, TheYearColumnsStartAtThePlansFirstYear)
{
    // Without a plan the start year is blank and the headings count from zero, so the ten columns
    // read 0 to 9 where a plan from 2014 reads 2014 to 2023.
    const struct {
        const char* name;
        int hospitalRow;
        const char* first;
        const char* last;
        const char* planName;
        const char* startYear;
    } cases[] = {{"a plan from 2014", 1, "2014", "2023", "План развития", "2014"},
                 {"no plan", 2, "0", "9", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lib::WindowDriver driver;
        auto w = open(driver, c.hospitalRow);
        EXPECT_EQ(lib::columnHeader(w.window(), w.number(PlanLines), 3), c.first);
        EXPECT_EQ(lib::columnHeader(w.window(), w.number(PlanLines), 12), c.last);
        EXPECT_EQ(w.text("?AN2:NAME"), c.planName);
        EXPECT_EQ(testing::trimmed(w.text("?AN2:GOD")), c.startYear);
        w.press("?CANCELBUTTON");
    }
}

TEST_F(PlanTabTest, ADeviceAttachedToAYearAddsToTheLinesQuantity)
{
    lib::WindowDriver driver;
    auto w = open(driver);
    ASSERT_EQ(w.rowCount(PlanLines), 3);
    EXPECT_EQ(w.cell(PlanLines, 3, 3), "2"); // its own 1 and the tonometer attached
    EXPECT_EQ(w.cell(PlanLines, 2, 5), "2");
    EXPECT_EQ(testing::trimmed(w.cell(DeviceList, TonometerRow, 1)), "1");
    EXPECT_EQ(testing::trimmed(w.cell(DeviceList, VentilatorRow, 1)), "");
    // The cell says which line and year the button attaches to, so it is set before the device is
    // chosen. The ventilator is not in the plan yet, so choosing it leaves the cell where it is.
    chooseCell(w, 2, 5);
    w.choose(DeviceList, VentilatorRow).press("?BPLAN");
    EXPECT_EQ(w.cell(PlanLines, 2, 5), "3");
    EXPECT_EQ(testing::trimmed(w.cell(DeviceList, VentilatorRow, 1)), "1");
    EXPECT_EQ(attached(driver),
              (std::vector<std::string>{hid::Ventilator + "|" + hid::CityHospital + "|2||1",
                                        hid::Tonometer + "|" + hid::CityHospital + "|3|1|"}));
}

TEST_F(PlanTabTest, TheButtonOnADeviceInThePlanRemovesItWhateverIsSelected)
{
    lib::WindowDriver driver;
    auto w = open(driver);
    chooseCell(w, 2, 5);
    w.choose(DeviceList, TonometerRow).press("?BPLAN");
    EXPECT_TRUE(attached(driver).empty());
    EXPECT_EQ(w.cell(PlanLines, 3, 3), "1");
    EXPECT_EQ(testing::trimmed(w.cell(DeviceList, TonometerRow, 1)), "");
}

TEST_F(PlanTabTest, AHeadingLineIsGreyAndRefusesADevice)
{
    lib::WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(w.window().cellStyle(w.number(PlanLines), 1, 1).background, rt::colourNumber(192, 192, 192));
    EXPECT_EQ(w.window().cellStyle(w.number(PlanLines), 2, 1).background, rt::DefaultColour);
    // The fixture already has the tonometer attached, so a refusal is checked against the earlier
    // rows and not against an empty list.
    const auto before = attached(driver);
    // Column 1 is no year, 3 and 5 are; the heading refuses in all three.
    for (int column : {1, 3, 5}) {
        chooseCell(w, 1, column);
        w.choose(DeviceList, VentilatorRow).press("?BPLAN");
        EXPECT_EQ(attached(driver), before) << column;
    }
    // A year column with nothing planned refuses as well.
    chooseCell(w, 2, 3);
    w.choose(DeviceList, VentilatorRow).press("?BPLAN");
    EXPECT_EQ(attached(driver), before);
}

TEST_F(PlanTabTest, AClickOnADeviceInThePlanFindsItsLine)
{
    lib::WindowDriver driver;
    auto w = open(driver);
    chooseCell(w, 1, 1);
    w.choose(DeviceList, TonometerRow);
    EXPECT_EQ(w.choice(PlanLines), 3);
    EXPECT_EQ(lib::currentColumn(w.window(), w.number(PlanLines)), 3);
}

TEST_F(PlanTabTest, DevicesAttachedOneAfterAnotherGoToTheSameLineAndYear)
{
    constexpr int AspiratorRow = 2;
    lib::WindowDriver driver;
    auto w = open(driver);
    // The cell is chosen once for both devices, so the second attachment works only if the list
    // keeps its current cell when the first one refreshes it. The quantity goes 2, 3, 4.
    chooseCell(w, 2, 5);
    w.choose(DeviceList, VentilatorRow).press("?BPLAN");
    w.choose(DeviceList, AspiratorRow).press("?BPLAN");
    EXPECT_EQ(w.cell(PlanLines, 2, 5), "4");
    // The rows follow the key and not the time of attaching: the ventilator comes before the
    // tonometer that the fixture had attached earlier.
    EXPECT_EQ(attached(driver),
              (std::vector<std::string>{hid::Ventilator + "|" + hid::CityHospital + "|2||1",
                                        hid::Tonometer + "|" + hid::CityHospital + "|3|1|",
                                        id::Aspirator + "|" + hid::CityHospital + "|2||1"}));
}

TEST_F(PlanTabTest, ANewPlanComesFromTheReportJob)
{
    // The job stands in: it writes the regional hospital's plan header.
    auto asked = std::make_shared<std::vector<std::string>>();
    // The lambda holds its own share of the list, so the record of calls stays valid for as long
    // as the starter is registered.
    lib::setJobStarters(
        [asked](std::string_view action, std::string_view key) {
            asked->push_back(std::string(action) + " " + std::string(key));
            rt::TableCopy& header = testdata::table("AN2");
            // Clearing first keeps values of an earlier record out of the new header.
            header.record().clear();
            header.record().setText(std::string("AN2:ID"), hid::RegionalHospital);
            header.record().setText(std::string("AN2:GOD"), "2025");
            header.add();
            return std::string();
        },
        {});
    lib::WindowDriver driver;
    auto w = open(driver, 2);
    EXPECT_EQ(lib::columnHeader(w.window(), w.number(PlanLines), 3), "0");
    w.press("?BUTTON16");
    lib::setJobStarters({}, {});
    // The whole list is compared, so a second start of the job would fail here too.
    EXPECT_EQ(*asked, std::vector<std::string>{"EXEC 0,201,3"});
    EXPECT_EQ(lib::columnHeader(w.window(), w.number(PlanLines), 3), "2025");
    // Ten years from 2025 end at 2025 + 9 = 2034.
    EXPECT_EQ(lib::columnHeader(w.window(), w.number(PlanLines), 12), "2034");
}

} // namespace
} // namespace operations

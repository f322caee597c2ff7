// The subordinate hospital's card UPAA10 on the hospital fixture: a new unit takes its head
// hospital's territory and a provisional code; moving a unit to another head hospital moves its
// departments, staff schedule, appointments and the devices of its departments, all of them or none.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/hospital_fixture.h"

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital {
namespace {

using testing::id::CityHospital;
using testing::id::MainBuilding;
using testing::id::RegionalHospital;

using testdata::table;

// Each test opens UPAA10 on a program thread through open, works its window through the driver,
// and compares what is stored with records. The expected rows rest on the fixture hospital
// together with the rows SetUp adds to it.
class SubordinateCardTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp(app::programParts());
        glo::process().LEVEL = "LPU";
        testing::writeHospital();
        // A department of the polyclinic with a device of the city hospital, which stays put.
        seed("AA11", {{{"AA11:IDF", testing::id::Polyclinic},
                       {"AA11:IDO", "O9"},
                       {"AA11:ID", CityHospital},
                       {"AA11:NAME", "Регистратура"},
                       {"AA11:PP", "1"}}});
        // Device D9 stands in department O9, outside the main building. The move test picks both
        // out by prefix as rows that must keep H1, so a new id that starts alike would be held to
        // the same rule.
        seed("AA15", {{{"AA15:IDLPU", CityHospital},
                       {"AA15:IDO", "O9"},
                       {"AA15:IDMT", "D9"},
                       {"AA15:NAMEMT", "Весы"}}});
        seed("AA12",
             {{{"AA12:IDF", MainBuilding}, {"AA12:IDO", testing::id::Surgery}, {"AA12:ID", CityHospital}}});
        seed("AA131", {{{"AA131:IDF", MainBuilding},
                        {"AA131:IDO", testing::id::Surgery},
                        {"AA131:ID", CityHospital},
                        {"AA131:IDU", "U1"}}});
        // The hospital list picks the regional hospital.
        lib::registerProcedure("BRAAA1", [] {
            // The choice goes back to the card through the thread's AAA1 buffer, and RESPONSE 1
            // tells it that a row was picked.
            table("AAA1").record().setText("AAA1:ID", RegionalHospital);
            glo::thread().RESPONSE = 1;
        });
    }
    void TearDown() override { tearDown(); }

    // Opens the card: an insert under the head hospital, or a change of the unit.
    void open(lib::WindowDriver& driver, long request, const std::string& id)
    {
        // Captured by value, because open returns while the card is still waiting for input and
        // the lambda is still running.
        driver.start([request, id] {
            data::TableDirectory("", "AA1", 1, 0);
            data::TableDirectory("", "AA10", 1, 0);
            // The id means a different record for each request: an insert reads the head hospital
            // in AA1 by AA1:KID, a change reads the unit itself in AA10 by AA10:KIDF.
            rt::TableCopy& t = table(request == glo::request::Insert ? "AA1" : "AA10");
            t.record().clear();
            t.record().setText(request == glo::request::Insert ? "AA1:ID" : "AA10:IDF", id);
            // A failed read leaves the lambda here, before UPAA10 runs; the test body itself goes
            // on.
            ASSERT_EQ(
                t.get(t.description().keyIndex(request == glo::request::Insert ? "AA1:KID" : "AA10:KIDF")),
                0);
            glo::thread().REQUEST = request;
            UPAA10();
            data::TableDirectory("", "AA10", 0, 0);
            data::TableDirectory("", "AA1", 0, 0);
        });
    }

    // Where the unit's records stand: departments, staff, appointments and the devices.
    std::vector<std::vector<std::string>> records()
    {
        // Tests address these lists by position, 0 for AA10 up to 4 for AA15, so the order must
        // hold. A row joins its fields with a bar, as in "D9|H1".
        return {stored("AA10", "AA10:KIDF", {"AA10:IDF", "AA10:ID"}),
                stored("AA11", "AA11:KPP", {"AA11:IDO", "AA11:ID"}), stored("AA12", "AA12:KIDF", {"AA12:ID"}),
                stored("AA131", "AA131:KIDF", {"AA131:ID"}),
                stored("AA15", "AA15:KIDMT", {"AA15:IDMT", "AA15:IDLPU"})};
    }
};

TEST_F(SubordinateCardTest, ANewUnitTakesTheHeadsTerritoryAndAProvisionalCode)
{
    testing::changeHospital(
        CityHospital,
        {{"AA1:OKATO1", "45"}, {"AA1:GAI", "77"}, {"AA1:OKATO2", "263"}, {"AA1:RANAME", "Тверской"}});
    lib::WindowDriver driver;
    open(driver, glo::request::Insert, CityHospital);
    auto card = driver.window("Добавление записи");
    EXPECT_EQ(card.value("?AA10:OKATO1"), "45");
    EXPECT_EQ(card.value("?AA10:OKATO2"), "263");
    EXPECT_EQ(card.value("?AA10:RANAME"), "Тверской");
    // The prefix alone is compared; what follows it in the provisional code is left open.
    EXPECT_EQ(card.value("?AA10:FOKPO").substr(0, 2), "x-");
    EXPECT_EQ(card.value("?AA1:NAME"), "Городская больница № 1");
    auto units = std::make_shared<std::vector<std::string>>();
    // Counted on a program thread while the card is open: the new unit is already stored beside
    // the three of the fixture, which makes 4. Cancel has to take it out again, back to 3.
    driver.start([units] { *units = storedHere("AA10", "AA10:KIDF", {"AA10:ID"}); });
    EXPECT_EQ(units->size(), 4u);
    card.press("?Cancel");
    EXPECT_EQ(stored("AA10", "AA10:KIDF", {"AA10:ID"}).size(), 3u);
}

TEST_F(SubordinateCardTest, MovingToAnotherHeadMovesTheUnitsRecords)
{
    lib::WindowDriver driver;
    open(driver, glo::request::Change, MainBuilding);
    auto card = driver.window("Редактирование записи");
    card.press("?BHEAD");
    EXPECT_EQ(card.value("?AA1:NAME"), "Областная больница");
    card.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    const auto r = records();
    // The main building alone gets a new head here; F2 shows that another unit of H1 is not
    // dragged along.
    EXPECT_EQ(r[0], (std::vector<std::string>{MainBuilding + "|H2", "F2|H1", "F3|H2"}));
    // The text after the bar is the hospital: "O9|H1" gives H1, since O9 belongs to the
    // polyclinic. The other departments must read H2.
    for (const std::string& department : r[1])
        EXPECT_EQ(department.substr(department.find('|') + 1), department.starts_with("O9") ? "H1" : "H2")
            << department;
    EXPECT_EQ(r[2], std::vector<std::string>{"H2"});
    EXPECT_EQ(r[3], std::vector<std::string>{"H2"});
    for (const std::string& device : r[4])
        EXPECT_EQ(device.substr(device.find('|') + 1), device.starts_with("D9") ? "H1" : "H2") << device;
}

TEST_F(SubordinateCardTest, AChangeWithoutANewHeadRewritesNothing)
{
    const auto before = records();
    lib::WindowDriver driver;
    open(driver, glo::request::Change, MainBuilding);
    driver.window("Редактирование записи").type("?AA10:LNAME", "ГК").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    // The rows hold ids and owners but not AA10:LNAME, so the saved edit does not disturb the
    // comparison.
    EXPECT_EQ(records(), before);
}

TEST_F(SubordinateCardTest, AMoveThatCannotBeWrittenLeavesEveryRecordAsItWas)
{
    const auto before = records();
    // A second connection holds the data file past the card's time-out.
    const auto file = hospital::testing::devicesFile();
    lib::WindowDriver driver;
    open(driver, glo::request::Change, MainBuilding);
    auto card = driver.window("Редактирование записи");
    card.press("?BHEAD");
    {
        // The hold begins after the card has read its records and the new head, so that the write
        // is what fails. It ends with this block, before Cancel and the final read need the file.
        hospital::testing::DevicesHeld held(file);
        ASSERT_TRUE(held.holding());
        card.press("?OK");
        // The card waits out its one-second time-out first.
        EXPECT_TRUE(driver.runUntil([&driver] { return driver.hasWindow("Ошибка при обновлении записи"); }));
        driver.window("Ошибка при обновлении записи").press("Ok");
        EXPECT_TRUE(card.isOpen());
    }
    card.press("?Cancel");
    EXPECT_EQ(records(), before);
}

} // namespace
} // namespace hospital

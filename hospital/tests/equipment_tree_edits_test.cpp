// The equipment tree's editing and moving on the hospital fixture, driven as a user drives it. The
// device card, the hospital forms, the departments window and the usage log are stand-ins that
// tell what the tree handed them.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/device_window_test.h"

#include "library/registry/procedure_registry.h"
#include "library/warnings/warning_content.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hospital {
namespace tree_edits {
namespace {

using testdata::fieldText;

constexpr const char* Title = "Оснащение конкретного ЛПУ";
constexpr const char* Tree = "?Q:BR";

// What a stand-in form was handed: the request, GLO:IDMTC and fields of its buffers.
struct Call {
    std::string form;
    long request = 0;
    std::string idmtc, idmt, name, model, nform, invn, department, subordinate;
};

class EquipmentEditsTest : public testing::DeviceWindowTest {
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        // The intensive care holds a device with a component; the polyclinic (a branch of the same
        // head hospital) and the regional hospital's building have a department each.
        seed("AA15", {{{"AA15:IDLPU", testing::id::CityHospital},
                       {"AA15:IDO", testing::id::Intensive},
                       {"AA15:IDMT", "D9"},
                       {"AA15:NAMEMT", "Аспиратор"},
                       {"AA15:PINV", "1"},
                       {"AA15:INVN", "201"}},
                      {{"AA15:IDLPU", testing::id::CityHospital},
                       {"AA15:IDO", testing::id::Intensive},
                       {"AA15:IDMT", "C9"},
                       {"AA15:IDMTC", "D9"},
                       {"AA15:NAMEMT", "Банка"},
                       {"AA15:PINV", "1"},
                       {"AA15:INVN", "202"}}});
        seed("AA11", {{{"AA11:IDF", testing::id::Polyclinic},
                       {"AA11:IDO", "O5"},
                       {"AA11:ID", testing::id::CityHospital},
                       {"AA11:NAME", "Терапия"},
                       {"AA11:PP", "1"}},
                      {{"AA11:IDF", testing::id::BuildingB},
                       {"AA11:IDO", "O6"},
                       {"AA11:ID", testing::id::RegionalHospital},
                       {"AA11:NAME", "Кардиология"},
                       {"AA11:PP", "1"}}});
        calls = std::make_shared<std::vector<Call>>();
        for (const char* form : {"UPAA1", "UPAA10", "UPBRAA11", "BRAA156"})
            standIn(form, 1);
        standInCard();
    }

    // A form that notes its call and answers response.
    void standIn(const std::string& form, long response)
    {
        lib::registerProcedure(form, [calls = calls, form, response] {
            calls->push_back(noted(form));
            glo::thread().RESPONSE = response;
        });
    }

    // The device card: an insert adds the record as the card would (department from AA11, a new
    // identifier, a temporary number, the parent from GLO:IDMTC); a delete deletes it when
    // deleteResponse is 1 (then a second station may lock the device file); anything else answers 2.
    void standInCard(long deleteResponse = 1, std::shared_ptr<sqlite3*> lockAfterDelete = {})
    {
        lib::registerProcedure("UPAA15", [calls = calls, deleteResponse, lockAfterDelete] {
            calls->push_back(noted("UPAA15"));
            rt::TableCopy& devices = table("AA15");
            rt::Record& r = devices.record();
            glo::ThreadGlobals& g = glo::thread();
            g.RESPONSE = 2;
            if (g.REQUEST == glo::request::Insert) {
                r.setText("AA15:IDLPU", fieldText(table("AA11"), "AA11:ID"));
                r.setText("AA15:IDO", fieldText(table("AA11"), "AA11:IDO"));
                r.setText("AA15:IDMT", "N1");
                r.setText("AA15:IDMTC", glo::process().IDMTC);
                r.setText("AA15:INVN", "TMP1");
                r.setText("AA15:PINV", "1");
                if (fieldText(devices, "AA15:NAMEMT").empty())
                    r.setText("AA15:NAMEMT", "Новое изделие");
                if (devices.add() == 0)
                    g.RESPONSE = 1;
            } else if (g.REQUEST == glo::request::Delete && deleteResponse == 1) {
                if (devices.get(devices.description().keyIndex("AA15:KIDMT")) == 0 && devices.erase() == 0)
                    g.RESPONSE = 1;
                if (lockAfterDelete) {
                    sqlite3_open(fileOf("AA15").c_str(), lockAfterDelete.get());
                    sqlite3_exec(*lockAfterDelete, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                }
            }
        });
    }

    static Call noted(const std::string& form)
    {
        rt::TableCopy& devices = table("AA15");
        return {form,
                glo::thread().REQUEST,
                glo::process().IDMTC,
                fieldText(devices, "AA15:IDMT"),
                fieldText(devices, "AA15:NAMEMT"),
                fieldText(devices, "AA15:MODEL"),
                fieldText(devices, "AA15:NFORM"),
                fieldText(devices, "AA15:INVN"),
                fieldText(table("AA11"), "AA11:IDO"),
                fieldText(table("AA10"), "AA10:IDF")};
    }

    // The data file of a table, as another station opens it.
    static std::string fileOf(const std::string& label)
    {
        const std::string name = data::tableFileName(data::tableNumber(label));
        return name.substr(0, name.find("\\!"));
    }

    // The tree with the surgery, the set and the intensive care open:
    //  4 Хирургия, 5 D1 (ventilator), 9 D4 (the set), 10 C1 (clamp), 11 C2 (scalpel),
    //  15 Реанимация, 16 D9, 17 C9, 20 Поликлиника, 21 Областная больница.
    static lib::DriverWindow openTree(lib::WindowDriver& driver)
    {
        driver.start([] { TRLPU1(); });
        auto w = driver.window(Title);
        w.expand(Tree, 2).expand(Tree, 3).expand(Tree, 4).expand(Tree, 9).expand(Tree, 15).expand(Tree, 16);
        return w;
    }

    // Parent and department of each stored device, "IDMT|IDMTC|IDO".
    static std::vector<std::string> devicesStored()
    {
        return stored("AA15", "AA15:KIDMT", {"AA15:IDMT", "AA15:IDMTC", "AA15:IDO"});
    }
    static std::string storedDevice(const std::string& id)
    {
        for (const std::string& row : devicesStored())
            if (row.rfind(id + "|", 0) == 0)
                return row;
        return "(none)";
    }

    std::shared_ptr<std::vector<Call>> calls;
};

TEST_F(EquipmentEditsTest, TheTreeShowsTheAddedRowsWhereTheTestsExpectThem)
{
    lib::WindowDriver driver;
    auto w = openTree(driver);
    const std::pair<int, const char*> rows[] = {{4, "Хирургия"},
                                                {15, "Реанимация"},
                                                {20, "Поликлиника городской больницы"},
                                                {21, "Областная больница"}};
    for (const auto& [row, text] : rows)
        EXPECT_EQ(w.cell(Tree, row, 1), text) << row;
    EXPECT_EQ(w.cell(Tree, 16, 1).rfind("Аспиратор", 0), 0u);
    EXPECT_EQ(w.cell(Tree, 17, 1).rfind("Банка", 0), 0u);
    w.close();
}

struct AddCase {
    int row;
    const char* idmtc; // GLO:IDMTC handed to the card
    const char *name, *model, *nform;
    const char* selected; // the start of the row selected after the insert
    int selectedLevel;    // 4 a device, 5 a component
};

TEST_F(EquipmentEditsTest, AddPreparesTheCardFromTheSelectedRowAndSelectsTheNewRecord)
{
    const AddCase cases[] = {
        // A department: a new device there, from a clear record.
        {4, "", "", "", "", "Новое изделие", 4},
        // A plain device: a new device copied from it, its device fields blank.
        {5, "", "Аппарат ИВЛ", "Hamilton C3", "", "Аппарат ИВЛ", 4},
        // A set: a component of it, its component fields blank.
        {9, "D4", "", "", "", "Новое изделие", 5},
        // A component: a sibling.
        {10, "D4", "", "", "", "Новое изделие", 5},
        // A device with components (not a set): a component.
        {16, "D9", "", "", "", "Новое изделие", 5},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.row);
        TearDown();
        SetUp();
        lib::WindowDriver driver;
        auto w = openTree(driver);
        const int rows = w.rowCount(Tree);
        w.choose(Tree, c.row).press("?BINS");
        ASSERT_EQ(calls->size(), 1u);
        const Call& call = calls->front();
        EXPECT_EQ(call.form, "UPAA15");
        EXPECT_EQ(call.request, glo::request::Insert);
        EXPECT_EQ(call.idmtc, c.idmtc);
        EXPECT_EQ(call.name, c.name);
        EXPECT_EQ(call.model, c.model);
        EXPECT_EQ(call.nform, c.nform);
        EXPECT_EQ(w.rowCount(Tree), rows + 1);
        const int selected = w.choice(Tree);
        EXPECT_EQ(w.cell(Tree, selected, 1).rfind(c.selected, 0), 0u) << w.cell(Tree, selected, 1);
        w.close();
        EXPECT_EQ(storedDevice("N1").substr(3), std::string(c.idmtc) + "|" + (c.row >= 15 ? "O2" : "O1"));
    }
}

TEST_F(EquipmentEditsTest, ChangeAndDeleteOpenTheFormOfTheRowsLevel)
{
    lib::WindowDriver driver;
    auto w = openTree(driver);
    // A double click opens the device card on a device, nothing on a department or a hospital.
    w.doubleClick(Tree, 18).doubleClick(Tree, 21);
    EXPECT_TRUE(calls->empty());
    w.doubleClick(Tree, 5);
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ(calls->back().form, "UPAA15");
    EXPECT_EQ(calls->back().request, glo::request::Change);
    EXPECT_EQ(calls->back().idmt, "D1");
    EXPECT_EQ(calls->back().idmtc, "");
    // A component: in the AA15 buffer, and GLO:IDMTC is its own identifier.
    w.choose(Tree, 11).press("?BCHAN");
    ASSERT_EQ(calls->size(), 2u);
    EXPECT_EQ(calls->back().idmt, "C2");
    EXPECT_EQ(calls->back().name, "Скальпель");
    EXPECT_EQ(calls->back().idmtc, "C2");
    // "Удалить" on a department opens the departments window on its subordinate hospital; the
    // department stays.
    const int rows = w.rowCount(Tree);
    w.choose(Tree, 15).press("?BDEL");
    ASSERT_EQ(calls->size(), 3u);
    EXPECT_EQ(calls->back().form, "UPBRAA11");
    EXPECT_EQ(calls->back().request, glo::request::Change);
    EXPECT_EQ(calls->back().subordinate, testing::id::MainBuilding);
    EXPECT_EQ(w.rowCount(Tree), rows);
    // Buttons on the other levels.
    w.choose(Tree, 3).press("?BCHAN");
    EXPECT_EQ(calls->back().form, "UPAA10");
    w.choose(Tree, 2).press("?BCHAN");
    EXPECT_EQ(calls->back().form, "UPAA1");
    // At "LPU" the tree holds one hospital: a second is not added.
    const std::size_t before = calls->size();
    w.choose(Tree, 1).press("?BINS");
    EXPECT_EQ(calls->size(), before);
    w.close();
}

TEST_F(EquipmentEditsTest, DeletingASetFreesItsComponentsAsDevicesOfTheirDepartment)
{
    lib::WindowDriver driver;
    auto w = openTree(driver);
    w.choose(Tree, 9).press("?BDEL");
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ(calls->back().request, glo::request::Delete);
    EXPECT_EQ(calls->back().idmtc, "");
    // The clamp and the scalpel are devices of the surgery now, in the devices' order.
    std::vector<std::string> surgery;
    for (int row = 5; row <= 11; ++row)
        surgery.push_back(w.cell(Tree, row, 1).substr(0, w.cell(Tree, row, 1).find("  ")));
    EXPECT_EQ(surgery, (std::vector<std::string>{"Аппарат ИВЛ", "Дефибриллятор", "Дефибриллятор старый",
                                                 "Зажим", "Монитор пациента", "Скальпель", "Тонометр"}));
    w.close();
    EXPECT_EQ(storedDevice("D4"), "(none)");
    EXPECT_EQ(storedDevice("C1"), "C1||O1");
    EXPECT_EQ(storedDevice("C2"), "C2||O1");
    EXPECT_EQ(storedDevice("C9"), "C9|D9|O2");
}

TEST_F(EquipmentEditsTest, ADeleteNotCompletedFreesNothing)
{
    standInCard(2);
    lib::WindowDriver driver;
    auto w = openTree(driver);
    w.choose(Tree, 16).press("?BDEL");
    w.close();
    EXPECT_EQ(storedDevice("D9"), "D9||O2");
    EXPECT_EQ(storedDevice("C9"), "C9|D9|O2");
}

TEST_F(EquipmentEditsTest, AFreeingThatCannotWriteFreesNoneAndShowsWarning15)
{
    auto other = std::make_shared<sqlite3*>(nullptr);
    standInCard(1, other);
    lib::WindowDriver driver;
    auto w = openTree(driver);
    w.choose(Tree, 9).press("?BDEL");
    ASSERT_TRUE(driver.runUntil([&] { return driver.windowTitles().size() > 1; }, 10000));
    lib::DriverWindow warning = driver.window(driver.windowTitles().back());
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "15");
    warning.press(lib::WarningButton6);
    sqlite3_exec(*other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(*other);
    w.close();
    EXPECT_EQ(storedDevice("C1"), "C1|D4|O1");
    EXPECT_EQ(storedDevice("C2"), "C2|D4|O1");
}

struct MoveCase {
    const char* what;
    int source, target;
    std::vector<std::string> stored; // the moved records afterwards, "IDMT|IDMTC|IDO"
};

TEST_F(EquipmentEditsTest, AMoveWritesTheDepartmentAndParentAsTheTargetRowSays)
{
    const MoveCase cases[] = {
        {"device to a department", 5, 15, {"D1||O2"}},
        {"device with components to a department", 9, 15, {"C1|D4|O2", "C2|D4|O2", "D4||O2"}},
        {"component to a department", 10, 15, {"C1||O2"}},
        {"device with components to a device", 9, 16, {"C1|D4|O2", "C2|D4|O2", "D4||O2"}},
        {"device to a device", 5, 16, {"D1|D9|O2"}},
        {"component to a device", 10, 16, {"C1|D9|O2"}},
        {"device with components to a component", 16, 11, {"C9|D9|O1", "D9||O1"}},
        {"device to a component", 5, 17, {"D1|D9|O2"}},
        {"component to a component", 10, 17, {"C1|D9|O2"}},
        {"device to a department of a branch", 5, 21, {"D1||O5"}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        lib::WindowDriver driver;
        auto w = openTree(driver);
        if (c.target == 21)
            w.expand(Tree, 20); // the polyclinic's department

        w.choose(Tree, c.source).press("?BMOV");
        EXPECT_EQ(w.text("?BMOV"), "Отменить");
        EXPECT_EQ(w.window().pointer(), rt::Window::Pointer::DragDrop);
        w.choose(Tree, c.target);
        EXPECT_EQ(w.text("?BMOV"), "Переместить");
        EXPECT_EQ(w.window().pointer(), rt::Window::Pointer::Arrow);
        EXPECT_EQ(w.choice(Tree), c.target) << "the row number is selected again";
        w.close();
        std::vector<std::string> moved;
        for (const std::string& row : devicesStored())
            for (const std::string& expected : c.stored)
                if (row.substr(0, 3) == expected.substr(0, 3))
                    moved.push_back(row);
        EXPECT_EQ(moved, c.stored);
        EXPECT_TRUE(calls->empty()) << "a move opens no form";
    }
}

TEST_F(EquipmentEditsTest, AMoveIsRefusedOutsideItsHospitalAndAboveTheDevices)
{
    lib::WindowDriver driver;
    auto w = openTree(driver);
    // Hospitals and subordinate hospitals keep the move pending; another hospital's department
    // ends it with nothing written.
    w.choose(Tree, 5).press("?BMOV");
    w.choose(Tree, 21).choose(Tree, 20);
    EXPECT_EQ(w.text("?BMOV"), "Отменить");
    w.expand(Tree, 21).expand(Tree, 22);
    ASSERT_EQ(w.cell(Tree, 23, 1), "Кардиология");
    driver.expectMessage("Перемеcтить можно только в том же ЛПУ", "OK");
    w.choose(Tree, 23);
    driver.verifyScriptDone();
    EXPECT_EQ(w.text("?BMOV"), "Переместить");
    // "Отменить" writes nothing; the moved record dropped on itself neither.
    w.choose(Tree, 5).press("?BMOV").press("?BMOV");
    EXPECT_EQ(w.text("?BMOV"), "Переместить");
    EXPECT_EQ(w.window().pointer(), rt::Window::Pointer::Arrow);
    w.choose(Tree, 15);
    w.choose(Tree, 5).press("?BMOV").doubleClick(Tree, 5);
    EXPECT_EQ(w.text("?BMOV"), "Переместить");
    w.close();
    EXPECT_EQ(storedDevice("D1"), "D1||O1");
    EXPECT_TRUE(calls->empty());
}

TEST_F(EquipmentEditsTest, WhileAMoveIsPendingTheEditingButtonsDoNothing)
{
    lib::WindowDriver driver;
    auto w = openTree(driver);
    w.choose(Tree, 5).press("?BMOV");
    for (const char* button : {"?BINS", "?BCHAN", "?BDEL", "?BUSV"})
        w.press(button);
    EXPECT_TRUE(calls->empty());
    EXPECT_EQ(w.text("?BMOV"), "Отменить");
    w.press("?BMOV");
    w.close();
}

TEST_F(EquipmentEditsTest, AMoveKeepsWhatAnotherStationChangedMeanwhile)
{
    lib::WindowDriver driver;
    auto w = openTree(driver);
    w.choose(Tree, 5).press("?BMOV");
    driver.start([] {
        data::TableDirectory("", "AA15", 1, 0);
        rt::TableCopy& devices = table("AA15");
        devices.record().clear();
        devices.record().setText("AA15:IDMT", "D1");
        ASSERT_EQ(devices.get(devices.description().keyIndex("AA15:KIDMT")), 0);
        devices.record().setText("AA15:SUMALL", "42");
        ASSERT_EQ(devices.put(), 0);
        data::TableDirectory("", "AA15", 0, 0);
    });
    w.choose(Tree, 15);
    w.close();
    const auto rows = stored("AA15", "AA15:KIDMT", {"AA15:IDMT", "AA15:IDO", "AA15:SUMALL"});
    EXPECT_NE(std::find(rows.begin(), rows.end(), "D1|O2|42"), rows.end()) << ::testing::PrintToString(rows);
}

TEST_F(EquipmentEditsTest, IntensityOpensTheUsageLogOfIndividuallyCountedDevices)
{
    const std::pair<int, const char*> rows[] = {
        {5, "D1"}, {9, ""}, {10, "C1"}, {11, ""}, {12, ""}, {17, "C9"},
    };
    lib::WindowDriver driver;
    auto w = openTree(driver);
    for (const auto& [row, device] : rows) {
        SCOPED_TRACE(row);
        calls->clear();
        w.choose(Tree, row).press("?BUSV");
        if (*device == '\0') {
            EXPECT_TRUE(calls->empty());
            continue;
        }
        ASSERT_EQ(calls->size(), 1u);
        EXPECT_EQ(calls->back().form, "BRAA156");
        EXPECT_EQ(calls->back().idmt, device);
    }
    w.close();
}

} // namespace
} // namespace tree_edits
} // namespace hospital

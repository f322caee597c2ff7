// The equipment table by hospital type, department and kind: quantities saved per capacity level,
// kinds taken over and removed, what the lists leave out, and the workplaces using a kind.
#include "standards/tests/standards_fixture.h"
#include "standards/type_equipment.h"

#include "library/globals/globals.h"

using namespace standardstest;
using lib::WindowDriver;
namespace ec = standards::typeEquipmentControl;

namespace type_equipment_test {

// Drives the BRPOWER window over one usable type and department with two capacity levels. A LOV
// record takes a kind into a type's department, and an LM record holds the quantities for one
// pair: the level's identifier in LM:IDM and the LOV record's in LM:IDV. The tests therefore
// choose a kind and a level before typing quantities, and compare the LM and LOV records through
// storedNow while the window is open. Colours show which kinds have quantities and which are
// already taken over.
constexpr const char* Title = "ЛПУ - отделение - вид";
constexpr int WarningOk = 6;
constexpr int Cyan = 0xFFFF00;
constexpr int Grey = 0xC0C0C0;

class TypeEquipment : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override { seedAll(); }
    // Kept apart from SetUp so that a test can rebuild the folder between its cases.
    void seedAll()
    {
        setUp();
        seed("B2", {{{"B2:T", "1"}, {"B2:NAME", "Городская больница"}, {"B2:COD", "1"}},
                    {{"B2:T", "3"}, {"B2:NAME", "Не выбирать"}, {"B2:COD", "3"}, {"B2:NS", "1"}}});
        seed("BB5", {{{"B5:KOD", "1"}, {"B5:NAME", "Терапевтическое"}, {"B5:PP", "1"}},
                     {{"B5:KOD", "3"}, {"B5:NAME", "Стационар"}, {"B5:PP", "3"}, {"B5:NS", "1"}}});
        // L3 leads to a department and L4 to a type marked NS; both must stay out of the lists
        // although the links exist.
        seed("B2P", {{{"B2P:T", "1"}, {"B2P:KOD", "1"}, {"B2P:ID", "L1"}},
                     {{"B2P:T", "1"}, {"B2P:KOD", "3"}, {"B2P:ID", "L3"}},
                     {{"B2P:T", "3"}, {"B2P:KOD", "1"}, {"B2P:ID", "L4"}}});
        seed("B2M", {{{"B2M:ID", "L1"}, {"B2M:MAX", "  10"}, {"B2M:IDM", "M10"}},
                     {{"B2M:ID", "L1"}, {"B2M:MAX", "  20"}, {"B2M:IDM", "M20"}}});
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Аппарат ИВЛ"}},
                     {{"BB4:V", "6"}, {"BB4:NAME", "Монитор"}},
                     {{"BB4:V", "7"}, {"BB4:NAME", "Стерилизатор"}, {"BB4:DEL", "1"}}});
        // The department has kinds 5, 6 and 7, while the type below already holds 5 and 7. That
        // leaves 6 as the one kind to take over.
        seed("LV", {{{"LV:KOD", "1"}, {"LV:VID", "5"}},
                    {{"LV:KOD", "1"}, {"LV:VID", "6"}},
                    {{"LV:KOD", "1"}, {"LV:VID", "7"}}});
        seed("LOV", {{{"LOV:TLPU", "1"}, {"LOV:KOD", "1"}, {"LOV:VID", "5"}, {"LOV:ID", "V5"}},
                     {{"LOV:TLPU", "1"}, {"LOV:KOD", "1"}, {"LOV:VID", "7"}, {"LOV:ID", "V7"}}});
        seed("BB3", {{{"BB3:RM", "1201"}, {"BB3:NAME", "Операционная"}}});
        seed("BB5R", {{{"B5R:KOD", "1"}, {"B5R:RM", "1201"}}});
        // Workplace 1201 needs kind 5 for type 1, and no workplace needs kind 7, which gives one
        // full and one empty list.
        seed("D1T", {{{"D1T:RM", "1201"}, {"D1T:VID", "5"}, {"D1T:TLPU", "1"}, {"D1T:KOL", "2"}}});
    }
    void TearDown() override { tearDown(); }
    static lib::DriverWindow open(WindowDriver& driver)
    {
        driver.start(call(std::make_shared<Outcome>(), "BRPOWER", 0));
        return driver.window(Title);
    }
    // A row reads level, kind's link and the two quantities: "M10|V5|3|0" is 3 and 0 for kind 5 at
    // level 10.
    static std::vector<std::string> quantities(WindowDriver& driver)
    {
        return storedNow(driver, "LM", "LM:KIDV", {"LM:IDM", "LM:IDV", "LM:KOL", "LM:KOLP"});
    }
    static std::vector<std::string> kinds(WindowDriver& driver)
    {
        return storedNow(driver, "LOV", "LOV:KTKRV", {"LOV:TLPU", "LOV:KOD", "LOV:VID"});
    }
    static int background(lib::DriverWindow& w, const char* list, int row)
    {
        return w.window().cellStyle(w.number(list), row, 1).background;
    }
};

TEST_F(TypeEquipment, QuantitiesAreSavedPerLevelAndRemovedAtZero)
{
    const struct {
        const char* name;
        bool seeded; // the level has quantities 4 and 1 already
        const char* kol;
        const char* kolp;
        int saves;
        std::vector<std::string> stored;
        bool cyan;
    } cases[] = {
        {"zeros on a level without quantities", false, "0", "0", 1, {}, false},
        {"three and zero twice", false, "3", "0", 2, {"M10|V5|3|0"}, true},
        {"zeros on a level with quantities", true, "0", "0", 1, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tells the first case by its address, which works because the loop takes the cases by
        // reference. SetUp has already made the folder for that one.
        if (&c != &cases[0]) { // each case on a fresh folder
            tearDown();
            seedAll();
        }
        // Seeded before the window opens, so that choosing the level brings up the stored 4.
        if (c.seeded)
            seed("LM", {{{"LM:IDM", "M10"}, {"LM:IDV", "V5"}, {"LM:KOL", "4"}, {"LM:KOLP", "1"}}});
        {
            // The driver lives in a block of its own, so it is gone before the next case tears the
            // folder down.
            WindowDriver driver;
            auto w = open(driver);
            EXPECT_EQ(column(w, 1, ec::Kinds), (std::vector<std::string>{"Аппарат ИВЛ", "Стерилизатор"}));
            w.choose(ec::Kinds, 1).choose(ec::Levels, 1);
            EXPECT_EQ(w.value(ec::Quantity), c.seeded ? "4" : "");
            // Typing into the two fields is enough to save; no button is pressed. Repeating 3 and
            // 0 must leave one record, and two zeros must leave none.
            for (int i = 0; i < c.saves; ++i)
                w.type(ec::Quantity, c.kol).type(ec::Perspective, c.kolp);
            EXPECT_EQ(quantities(driver), c.stored);
            EXPECT_EQ(background(w, ec::Kinds, 1) == Cyan, c.cyan);
            // The level's row shows the quantity when a record is left, and 3 is the only quantity
            // that any case leaves.
            EXPECT_EQ(rt::clip(w.cell(ec::Levels, 1, 2)), c.stored.empty() ? "" : "3");
            w.close();
        }
    }
}

TEST_F(TypeEquipment, KindsAreTakenOverOnceAndThoseWithQuantitiesStay)
{
    // Kind 7 gets a quantity at the second level, which is what must hold it back when all kinds
    // are removed.
    seed("LM", {{{"LM:IDM", "M20"}, {"LM:IDV", "V7"}, {"LM:KOL", "2"}, {"LM:KOLP", "0"}}});
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(column(w, 1, ec::Types), std::vector<std::string>{"1"});
    EXPECT_EQ(column(w, 1, ec::Departments), std::vector<std::string>{"Терапевтическое"});
    // The deleted kind stays in the type's table but is not offered.
    EXPECT_EQ(column(w, 1, ec::AllKinds), (std::vector<std::string>{"Аппарат ИВЛ", "Монитор"}));
    EXPECT_EQ(background(w, ec::AllKinds, 1), Grey);
    EXPECT_NE(background(w, ec::AllKinds, 2), Grey);
    // No row is chosen first: the window opens on type 1 and department 1. Kind 6 is added, and
    // the second press finds nothing new.
    w.press(ec::TakeAll);
    EXPECT_EQ(kinds(driver), (std::vector<std::string>{"1|1|5", "1|1|6", "1|1|7"}));
    w.press(ec::TakeAll);
    EXPECT_EQ(kinds(driver), (std::vector<std::string>{"1|1|5", "1|1|6", "1|1|7"}));
    EXPECT_EQ(background(w, ec::AllKinds, 2), Grey);

    w.press(ec::RemoveAll);
    // One warning appears for kind 7, the kind with a quantity; 5 and 6 have none and are removed.
    driver.window("Разрушение связей при удалении записи").press(WarningOk);
    EXPECT_EQ(kinds(driver), std::vector<std::string>{"1|1|7"});
    EXPECT_EQ(column(w, 1, ec::Kinds), std::vector<std::string>{"Стерилизатор"});
    w.close();
}

TEST_F(TypeEquipment, TheWorkplacesUsingTheKindAreListed)
{
    WindowDriver driver;
    auto w = open(driver);
    w.choose(ec::Kinds, 1);
    EXPECT_EQ(w.rows(ec::Workplaces), (std::vector<std::vector<std::string>>{{"1201", "Операционная"}}));
    EXPECT_EQ(w.text(ec::Count), "Выбрано: 1");
    // Row 2 is kind 7. Both the list and the count must follow the choice, not keep the workplace
    // of kind 5.
    w.choose(ec::Kinds, 2);
    EXPECT_EQ(w.rowCount(ec::Workplaces), 0);
    EXPECT_EQ(w.text(ec::Count), "Выбрано: 0");
    w.close();
}

} // namespace type_equipment_test

// The regions' equipment tables through their windows: a hospital type added with its standard
// departments, levels, kinds and quantities; departments and their shared levels; a department's
// kinds and their quantities; the tree of every region's table.
#include "region/tests/equipment_tables_fixture.h"

#include "library/globals/globals.h"

#include <QCoreApplication>
#include <QTreeWidget>

using namespace regiontest;
using lib::WindowDriver;

namespace equipment_tables_test {

// Drives the three table windows and the tree as a user would, then compares the lists on screen
// and the stored rows with the seeded standard. A typical test seeds F rows, starts a procedure
// through one of the caller helpers, takes the window by its title, presses buttons and closes it
// before reading the tables. The helpers fill the record buffers from which a procedure learns its
// owner, type and department. Parameterized suites cover the entry rules, where the cases differ
// in the typed text and the expected rows.
constexpr const char* TypesTitle = "Стандартный табель оснащения. ЛПУ";
constexpr const char* DepartmentsTitle = "Табель оснащения. Отделения ЛПУ";
constexpr const char* KindsTitle = "Табель оснащения. Виды МИ";
constexpr const char* TreeTitle = "Стандартный табель оснащения";
// Red sits in the low byte here, the reverse of the usual RRGGBB notation.
constexpr int Red = 0x0000FF;

// Rows and columns count from 1. The result has one text for each row, so an empty list gives an
// empty vector.
std::vector<std::string> column(lib::DriverWindow& w, const std::string& list, int col = 1)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount(list); ++r)
        out.push_back(w.cell(list, r, col));
    return out;
}

using Texts = std::vector<std::string>;

// The types window of an owner: the region's code in AA_R1's buffer, or in agency mode the agency's
// code in S11OKOGU's.
rt::Procedure typesOf(std::shared_ptr<Outcome> out, const std::string& owner, bool agency = false)
{
    // The mode and the buffer go together: "1" makes the window read the owner from S11OKOGU, an
    // empty mode from AA_R1. The last arguments name the field handed back in the outcome, F11:T.
    if (agency)
        return caller(out, "UPBRF11", 0, "1", {{"S11OKOGU", {{"S11U:OKOGU", owner}}}}, "F11", {"F11:T"});
    return caller(out, "UPBRF11", 0, "", {{"AA_R1", {{"AAR1:GAI", owner}}}}, "F11", {"F11:T"});
}

// Owner and type are put into both buffers, F11 for the parent row and F12 for the rows being
// listed. The mode has to match the kind of owner, "1" for an agency.
rt::Procedure departmentsOf(std::shared_ptr<Outcome> out, const std::string& owner, const std::string& type,
                            const std::string& mode = {})
{
    return caller(
        out, "UPBRF12", 0, mode,
        {{"F11", {{"F11:R", owner}, {"F11:T", type}}}, {"F12", {{"F12:R", owner}, {"F12:T", type}}}});
}

// The department is identified by owner, type and department code together, repeated in the F12
// and F13 buffers.
rt::Procedure kindsOf(std::shared_ptr<Outcome> out, const std::string& owner, const std::string& type,
                      const std::string& department)
{
    return caller(out, "UPBRF13", 0, "",
                  {{"F12", {{"F12:R", owner}, {"F12:T", type}, {"F12:D", department}}},
                   {"F13", {{"F13:R", owner}, {"F13:T", type}, {"F13:D", department}}}});
}

// ---- UPBRF11

TEST_F(EquipmentTables, ATypeIsAddedWithItsStandardDepartmentsLevelsKindsAndQuantities)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(typesOf(out, "77"));
    auto w = driver.window(TypesTitle);
    EXPECT_EQ(w.value("?OWNER"), "Москва");
    EXPECT_EQ(column(w, "?Q:BR:1"), (Texts{"1 Больница", "1.2 Поликлиника", "2 Группа типов"}));
    w.choose("?Q:BR:1", "1 Больница").press("?BINS");
    EXPECT_EQ(column(w, "?Q:BR"), (Texts{"Больница"}));
    // Owner and type are shown padded with zeros, 77 to four digits and 1 to three.
    EXPECT_EQ(w.cell("?Q:BR", 1, 2), "0077");
    EXPECT_EQ(w.cell("?Q:BR", 1, 3), "001");
    EXPECT_EQ(column(w, "?Q:BR:1"), (Texts{"1.2 Поликлиника", "2 Группа типов"}))
        << "the type leaves the list";
    // The window is closed before the outcome and the tables are read, since the response and the
    // returned fields belong to the finished call.
    w.press("?CLOSE");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["F11:T"], "1");

    // The last field is empty because a region's row carries no mode.
    EXPECT_EQ(types(), (Texts{"77|1|Больница|"}));
    // The copy keeps the ids S10 and S20 of the standard instead of making new ones, and through
    // them the levels are found.
    EXPECT_EQ(departments(), (Texts{"77|1|10|Хирургия|S10", "77|1|20|Терапия|S20"}));
    EXPECT_EQ(levels(), (Texts{"S10|  10|M1", "S10|  50|M2", "S20|   5|M3"}));
    EXPECT_EQ(kinds(),
              (Texts{"77|1|10|100|Аппарат ИВЛ", "77|1|10|300|Электрокардиограф", "77|1|20|200|Тонометр"}))
        << "the standard's kind missing from the dictionary is skipped";
    // Kind 300 has one row, because the standard gives it a quantity at M2 and none at M1.
    EXPECT_EQ(quantities(), (Texts{"77|Аппарат ИВЛ|M1|2", "77|Аппарат ИВЛ|M2|4", "77|Тонометр|M3|1",
                                   "77|Электрокардиограф|M2|7"}));
}

struct AddCase {
    // Googletest uses this as the suffix of the test's name, so it must be unique within the suite
    // and consist of letters, digits or underscores. The same holds for the name in the other case
    // structs.
    const char* name;
    const char* owner;
    bool agency;
    const char* row; // the type chosen in the dictionary
    Texts types;     // F11 afterwards
};

class TypeAdds : public EquipmentTables, public ::testing::WithParamInterface<AddCase> {};

// Runs the same add for each case and checks that no departments, kinds or levels follow it. An
// empty list of types in the case means that the add itself was refused.
TEST_P(TypeAdds, AddOnlyTheTypeRowWhenThereIsNothingToCopy)
{
    const AddCase& c = GetParam();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(typesOf(out, c.owner, c.agency));
    auto w = driver.window(TypesTitle);
    w.choose("?Q:BR:1", c.row).press("?BINS").press("?CLOSE");
    EXPECT_EQ(types(), c.types);
    EXPECT_TRUE(departments().empty());
    EXPECT_TRUE(kinds().empty());
    EXPECT_TRUE(levels().empty());
}

// The three cases reach "nothing copied" in different ways: type 2 has no B2P rows, an agency's
// table takes type 1 without its standard departments, and type 3 is not selectable.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypeAdds,
    ::testing::Values(
        AddCase{"TypeWithoutStandardDepartments", "77", false, "1.2 Поликлиника", {"77|2|Поликлиника|"}},
        AddCase{"AgencysTableGetsNoDepartments", "13210", true, "1 Больница", {"13210|1|Больница|1"}},
        AddCase{"NotSelectableTypeIsRefused", "77", false, "2 Группа типов", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EquipmentTables, DeletingATypeAsksAndTakesItsDepartmentsAndKinds)
{
    // Region 78 holds the same type, department and kind as region 77, so a delete that ignored
    // the owner would take its rows too.
    seed("F11", {hospitalType("77", "1", "Больница"), hospitalType("78", "1", "Больница")});
    seed("F12",
         {department("77", "1", "10", "Хирургия", "X1"), department("78", "1", "10", "Хирургия", "X2")});
    seed("F13", {kind("77", "1", "10", "100", "Аппарат ИВЛ", "K1"),
                 kind("78", "1", "10", "100", "Аппарат ИВЛ", "K2")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(typesOf(out, "77"));
    auto w = driver.window(TypesTitle);
    w.press("?BDEL");
    // The first question is cancelled to show that the row survives, then the same button is
    // pressed again and confirmed.
    auto no = driver.window("Подтвердите");
    EXPECT_EQ(no.value("?VIEW"), "Удалить?\nБудут удалены отделения и виды!");
    no.press("?CANCEL");
    EXPECT_EQ(column(w, "?Q:BR"), (Texts{"Больница"}));
    w.press("?BDEL");
    driver.window("Подтвердите").press("?OK");
    EXPECT_EQ(column(w, "?Q:BR"), Texts{});
    w.press("?CLOSE");
    EXPECT_EQ(types(), (Texts{"78|1|Больница|"}));
    EXPECT_EQ(departments(), (Texts{"78|1|10|Хирургия|X2"}));
    EXPECT_EQ(kinds(), (Texts{"78|1|10|100|Аппарат ИВЛ"}));
}

// ---- UPBRF12

TEST_F(EquipmentTables, ADepartmentAddedInEitherModeCopiesTheStandard)
{
    // The F11 row carries mode "1" to agree with the mode passed to the window. Here the standard
    // is copied for an agency, although adding the type from the types window copies no
    // departments for it.
    seed("F11", {hospitalType("13210", "1", "Больница", "1")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(departmentsOf(out, "13210", "1", "1"));
    auto w = driver.window(DepartmentsTitle);
    EXPECT_EQ(w.value("?OWNER"), "Минздрав / Больница");
    EXPECT_EQ(column(w, "?Q:BR:1"), (Texts{"Хирургия", "Терапия"}))
        << "a deleted department kind is not listed";
    w.choose("?Q:BR:1", "Хирургия").press("?BINS");
    EXPECT_EQ(column(w, "?Q:BR"), (Texts{"Хирургия"}));
    // The window shows the labels without their padding, "  10" as "10".
    EXPECT_EQ(column(w, "?Q:BR:2"), (Texts{"10", "50"}));
    w.press("?CLOSE");
    EXPECT_EQ(departments(), (Texts{"13210|1|10|Хирургия|S10"}));
    EXPECT_EQ(kinds(), (Texts{"13210|1|10|100|Аппарат ИВЛ", "13210|1|10|300|Электрокардиограф"}));
    EXPECT_EQ(quantities(),
              (Texts{"13210|Аппарат ИВЛ|M1|2", "13210|Аппарат ИВЛ|M2|4", "13210|Электрокардиограф|M2|7"}));
}

TEST_F(EquipmentTables, ADepartmentWithoutAStandardGetsANewIdAndNoLevels)
{
    seed("F11", {hospitalType("77", "2", "Поликлиника")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(departmentsOf(out, "77", "2"));
    auto w = driver.window(DepartmentsTitle);
    EXPECT_EQ(w.value("?OWNER"), "Москва / Поликлиника");
    w.choose("?Q:BR:1", "Терапия").press("?BINS");
    w.choose("?Q:BR:1", "Терапия").press("?BINS"); // the type has it already: nothing
    w.press("?CLOSE");
    const Texts rows = departments();
    // The count must be asserted before rows[0] is used, because an empty vector would make the
    // next lines read out of bounds.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].starts_with("77|2|20|Терапия|")) << rows[0];
    // The id is new, so its value is not compared, just its length of 32. Both sizes are in bytes,
    // so the Cyrillic letters count the same on either side.
    EXPECT_EQ(rows[0].size(), std::string("77|2|20|Терапия|").size() + 32) << rows[0];
    EXPECT_TRUE(levels().empty());
}

struct LabelCase {
    const char* name;
    const char* typed;
    Texts labels; // the department's levels afterwards, as stored
};

class LevelLabels : public EquipmentTables, public ::testing::WithParamInterface<LabelCase> {};

// Starts from the single level "  10", types a label and presses ?B1. A refused entry leaves that
// one level, and an accepted one must come back in padded form and in its sorted place.
TEST_P(LevelLabels, AreAddedInTheirStoredForm)
{
    const LabelCase& c = GetParam();
    seed("F11", {hospitalType("77", "1", "Больница")});
    seed("F12", {department("77", "1", "10", "Хирургия", "S10")});
    seed("F121", {level("S10", "  10", "M1")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(departmentsOf(out, "77", "1"));
    auto w = driver.window(DepartmentsTitle);
    w.type("?MX", c.typed).press("?B1").press("?CLOSE");
    // The rows are compared in the order of the F121:KID key, without sorting here, so the
    // expected labels also pin the order: "   5" comes before "  10", and ">" after the digits.
    EXPECT_EQ(stored("F121", "F121:KID", {"F121:MAX"}), c.labels);
}

// A number is accepted when it is whole, above zero and not present yet; 10000 no longer fits the
// four places. Text that begins with ">" is cut to that sign, so ">100" is stored as ">".
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelLabels,
    ::testing::Values(LabelCase{"Twenty", "20", {"  10", "  20"}},
                      LabelCase{"TwentyAfterBlanks", "  20", {"  10", "  20"}},
                      LabelCase{"FiveSortsFirst", "5", {"   5", "  10"}},
                      LabelCase{"MoreThanAll", ">", {"  10", ">"}},
                      LabelCase{"TextBeginningWithMore", ">100", {"  10", ">"}},
                      LabelCase{"Zero", "0", {"  10"}}, LabelCase{"Letters", "abc", {"  10"}},
                      LabelCase{"TooLarge", "10000", {"  10"}}, LabelCase{"Negative", "-3", {"  10"}},
                      LabelCase{"Fraction", "2.5", {"  10"}}, LabelCase{"Existing", "10", {"  10"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChangeCase {
    const char* name;
    const char* typed;
    Texts shown; // list 3 afterwards
};

class LevelChanges : public EquipmentTables, public ::testing::WithParamInterface<ChangeCase> {};

// Changes the level 10 while 50 exists beside it. A refused entry must leave both labels as they
// were.
TEST_P(LevelChanges, WriteOnlyANewNumber)
{
    const ChangeCase& c = GetParam();
    seed("F11", {hospitalType("77", "1", "Больница")});
    seed("F12", {department("77", "1", "10", "Хирургия", "S10")});
    seed("F121", {level("S10", "  10", "M1"), level("S10", "  50", "M2")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(departmentsOf(out, "77", "1"));
    auto w = driver.window(DepartmentsTitle);
    // Choosing a level loads its label into ?MX, and ?B2 then rewrites that chosen level, where
    // ?B1 would add another.
    w.choose("?Q:BR:2", "10");
    EXPECT_EQ(w.value("?MX"), "10");
    w.type("?MX", c.typed).press("?B2");
    EXPECT_EQ(column(w, "?Q:BR:2"), c.shown);
    w.press("?CLOSE");
}

// Unlike an added level, a changed one does not take ">": the list stays at 10 and 50.
INSTANTIATE_TEST_SUITE_P(Cases, LevelChanges,
                         ::testing::Values(ChangeCase{"ToAnotherNumber", "30", {"30", "50"}},
                                           ChangeCase{"ToAnExistingLabel", "50", {"10", "50"}},
                                           ChangeCase{"ToMoreThanAll", ">", {"10", "50"}},
                                           ChangeCase{"ToZero", "0", {"10", "50"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EquipmentTables, ALevelIsDeletedWithItsQuantitiesWithoutAQuestion)
{
    seed("F11", {hospitalType("77", "1", "Больница")});
    seed("F12", {department("77", "1", "10", "Хирургия", "S10")});
    seed("F121", {level("S10", "  10", "M1"), level("S10", "  50", "M2")});
    seed("F13", {kind("77", "1", "10", "100", "Аппарат ИВЛ", "K1")});
    seed("F131", {quantity("M1", "K1", "2"), quantity("M2", "K1", "4")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(departmentsOf(out, "77", "1"));
    auto w = driver.window(DepartmentsTitle);
    // No question window is fetched after ?B3; the level goes at once.
    w.choose("?Q:BR:2", "50").press("?B3");
    EXPECT_EQ(column(w, "?Q:BR:2"), (Texts{"10"}));
    w.press("?CLOSE");
    // The kind K1 remains, so a leftover quantity of M2 would show here as "77|Аппарат ИВЛ|M2|4".
    EXPECT_EQ(quantities(), (Texts{"77|Аппарат ИВЛ|M1|2"}));
}

// Levels hang on F12:ID, which both copies take from the standard as S10, while quantities hang on
// the kind rows, which are separate for each owner. A change to levels in one region's table
// therefore reaches the other's.
TEST_F(EquipmentTables, TheSameStandardDepartmentInTwoTablesSharesLevelsButNotQuantities)
{
    // The regions are filled one after the other, each with its own driver and outcome, so the
    // second copy meets levels that are already stored.
    for (const char* owner : {"77", "78"}) {
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        driver.start(typesOf(out, owner));
        driver.window(TypesTitle).choose("?Q:BR:1", "1 Больница").press("?BINS").press("?CLOSE");
    }
    EXPECT_EQ(levels(), (Texts{"S10|  10|M1", "S10|  50|M2", "S20|   5|M3"}))
        << "the second copy adds no levels";
    {
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        driver.start(departmentsOf(out, "77", "1"));
        driver.window(DepartmentsTitle)
            .choose("?Q:BR", "Хирургия")
            .type("?MX", "20")
            .press("?B1")
            .press("?CLOSE");
    }
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(departmentsOf(out, "78", "1"));
    auto w = driver.window(DepartmentsTitle);
    w.choose("?Q:BR", "Хирургия");
    EXPECT_EQ(column(w, "?Q:BR:2"), (Texts{"10", "20", "50"}))
        << "a level added in one table shows in the other";
    w.press("?CLOSE");
    const Texts q = quantities();
    // Four is the full set of quantities from the standard. The new level 20 adds none, and the
    // second region's copy neither replaced nor doubled the first one's rows.
    EXPECT_EQ(std::count_if(q.begin(), q.end(), [](const std::string& s) { return s.starts_with("77|"); }),
              4);
    EXPECT_EQ(std::count_if(q.begin(), q.end(), [](const std::string& s) { return s.starts_with("78|"); }),
              4);
}

// ---- UPBRF13

struct QuantityCase {
    const char* name;
    const char* level; // the level chosen
    const char* typed;
    Texts quantities;
};

class KindQuantities : public EquipmentTables, public ::testing::WithParamInterface<QuantityCase> {};

// M1 has a stored quantity of 2 and M2 has none, so choosing level 10 or 50 selects whether the
// entry meets an existing row.
TEST_P(KindQuantities, AreWrittenAddedOrDeletedByTheEntry)
{
    const QuantityCase& c = GetParam();
    seed("F12", {department("77", "1", "10", "Хирургия", "S10")});
    seed("F121", {level("S10", "  10", "M1"), level("S10", "  50", "M2")});
    seed("F13", {kind("77", "1", "10", "100", "Аппарат ИВЛ", "K1")});
    seed("F131", {quantity("M1", "K1", "2")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(kindsOf(out, "77", "1", "10"));
    auto w = driver.window(KindsTitle);
    EXPECT_EQ(w.value("?OWNER"), "Москва / Больница / Хирургия");
    // A level without a quantity row shows an empty cell, not a zero.
    EXPECT_EQ(column(w, "?Q:BR:2", 2), (Texts{"2", ""}));
    // There is no save button in this path: the typed number is stored by the time the window has
    // closed.
    w.choose("?Q:BR:2", c.level).type("?KOL", c.typed);
    w.press("?CLOSE");
    EXPECT_EQ(quantities(), c.quantities);
}

// Zero means "no row": at level 10 it deletes the stored 2, at level 50 it creates nothing.
// Another number updates the row or adds one, so 3 at level 50 gives a second row under M2.
INSTANTIATE_TEST_SUITE_P(
    Cases, KindQuantities,
    ::testing::Values(QuantityCase{"ZeroWithoutARow", "50", "0", {"77|Аппарат ИВЛ|M1|2"}},
                      QuantityCase{"ZeroWithARow", "10", "0", {}},
                      QuantityCase{
                          "ValueWithoutARow", "50", "3", {"77|Аппарат ИВЛ|M1|2", "77|Аппарат ИВЛ|M2|3"}},
                      QuantityCase{"ValueWithARow", "10", "5", {"77|Аппарат ИВЛ|M1|5"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EquipmentTables, AKindIsAddedWithTheStandardsQuantitiesAndDeletedAfterTheQuestion)
{
    seed("F12", {department("77", "1", "10", "Хирургия", "S10")});
    seed("F121", {level("S10", "  10", "M1"), level("S10", "  50", "M2")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(kindsOf(out, "77", "1", "10"));
    auto w = driver.window(KindsTitle);
    w.choose("?Q:BR:1", "Аппарат ИВЛ").press("?BAD");
    // The standard lists kind 200 for department 20, not for department 10, so here it comes
    // without quantities.
    w.choose("?Q:BR:1", "Тонометр").press("?BAD"); // no standard row: no quantities
    EXPECT_EQ(column(w, "?Q:BR"), (Texts{"Аппарат ИВЛ", "Тонометр"}));
    w.choose("?Q:BR", "Аппарат ИВЛ");
    EXPECT_EQ(column(w, "?Q:BR:2", 2), (Texts{"2", "4"})) << "the standard's quantities";
    w.choose("?Q:BR", "Тонометр");
    EXPECT_EQ(column(w, "?Q:BR:2", 2), (Texts{"", ""}));
    // The filter works on both lists. Тонометр disappears from view but stays stored, as the final
    // check of the kinds shows.
    w.check("?PR");
    EXPECT_EQ(column(w, "?Q:BR"), (Texts{"Аппарат ИВЛ"})) << "only kinds subject to accounting";
    // Аппарат ИВЛ is still on offer although the department has it; an added type, in contrast,
    // leaves its list.
    EXPECT_EQ(column(w, "?Q:BR:1"), (Texts{"Аппарат ИВЛ", "Электрокардиограф"}));
    w.choose("?Q:BR", "Аппарат ИВЛ").press("?BDL");
    auto question = driver.window("Подтвердите");
    EXPECT_EQ(question.value("?VIEW"), "Удалить?\nБудет удален вид!");
    question.press("?OK");
    w.press("?CLOSE");
    EXPECT_EQ(kinds(), (Texts{"77|1|10|200|Тонометр"}));
    // The deleted kind's quantities 2 and 4 went with it; Тонометр had none.
    EXPECT_TRUE(quantities().empty());
}

// ---- TRRTABF

TEST_F(EquipmentTables, TheTreeShowsFiveLevelsAndKindsNoLongerInTheDictionaryInRed)
{
    seed("F11", {hospitalType("77", "1", "Больница")});
    seed("F12", {department("77", "1", "10", "Хирургия", "S10")});
    // Six levels are seeded, one more than the tree has columns for. F, the ">" level, sorts last
    // and is the one left out.
    seed("F121", {level("S10", "   5", "A"), level("S10", "  10", "B"), level("S10", "  20", "C"),
                  level("S10", "  30", "D"), level("S10", "  40", "E"), level("S10", ">", "F")});
    // Kind 555 has no row in BB4, which is what the red text marks.
    seed("F13", {kind("77", "1", "10", "100", "Аппарат ИВЛ", "K1"),
                 kind("77", "1", "10", "555", "Снятый вид", "K2")});
    seed("F131", {quantity("B", "K1", "2"), quantity("F", "K1", "9")});
    WindowDriver driver;
    driver.start([] { region::TRRTABF(); });
    auto w = driver.window(TreeTitle);
    EXPECT_EQ(w.cell("?Q:BR", 1, 1), "     Т А Б Е Л И   О С Н А Щ Е Н И Я   В С Е Х   Р Е Г И О Н О В");
    // The branches are opened from the top down, because a child's row is looked up after its
    // parent has been expanded.
    w.expand("?Q:BR", rowOf(w, "Москва"));
    w.expand("?Q:BR", rowOf(w, "Больница"));
    const int department = rowOf(w, "Хирургия");
    w.expand("?Q:BR", department);
    // rowOf counts from 1 and the vector from 0, hence the subtraction. The row holds the name
    // followed by five level labels.
    EXPECT_EQ(w.rows("?Q:BR")[std::size_t(department - 1)], (Texts{"Хирургия", "5", "10", "20", "30", "40"}))
        << "the sixth level is not shown";
    // The 2 stands under 10, the second level. The 9 stored for the sixth level appears nowhere in
    // the row.
    EXPECT_EQ(w.rows("?Q:BR")[std::size_t(rowOf(w, "Аппарат ИВЛ") - 1)],
              (Texts{"Аппарат ИВЛ", "", "2", "", "", ""}));
    EXPECT_EQ(w.rowTextColour("?Q:BR", rowOf(w, "Снятый вид")), Red);
    EXPECT_NE(w.rowTextColour("?Q:BR", rowOf(w, "Аппарат ИВЛ")), Red);
    w.press("?CLOSE");
    {
        // The sixth level is listed in the department's window.
        auto out = std::make_shared<Outcome>();
        WindowDriver second;
        second.start(departmentsOf(out, "77", "1"));
        auto departments = second.window(DepartmentsTitle);
        EXPECT_EQ(departments.rowCount("?Q:BR:2"), 6);
        departments.press("?CLOSE");
    }
}

TEST_F(EquipmentTables, TheTreeKeepsATypeRowWhoseWindowDeletedNothing)
{
    // The level is set before the tree starts and changes its heading from the one for all regions
    // to the one for a region. Both regions are still listed.
    glo::process().LEVEL = "REGION";
    seed("F11", {hospitalType("77", "1", "Больница"), hospitalType("77", "2", "Поликлиника")});
    WindowDriver driver;
    driver.start([] { region::TRRTABF(); });
    auto w = driver.window(TreeTitle);
    EXPECT_EQ(w.cell("?Q:BR", 1, 1), "     Т А Б Е Л И   О С Н А Щ Е Н И Я   Р Е Г И О Н А");
    w.expand("?Q:BR", rowOf(w, "Москва"));
    // On a type row the button does not delete directly; it opens the types window of the owning
    // region, where the deletion takes place or not.
    w.choose("?Q:BR", rowOf(w, "Поликлиника")).press("?BDEL");
    auto types = driver.window(TypesTitle);
    EXPECT_EQ(types.value("?OWNER"), "Москва");
    types.press("?CLOSE");
    EXPECT_EQ(treeTexts(w), (Texts{"     Т А Б Е Л И   О С Н А Щ Е Н И Я   Р Е Г И О Н А", "Москва",
                                   "Больница", "Поликлиника", "Санкт-Петербург"}));
    // The selection must also stay on the same type after the window has closed without a change.
    EXPECT_EQ(w.choice("?Q:BR"), rowOf(w, "Поликлиника"));
    // A delete that took the type: the tree is read again without it.
    w.press("?BDEL");
    auto again = driver.window(TypesTitle);
    again.choose("?Q:BR", "Поликлиника").press("?BDEL");
    driver.window("Подтвердите").press("?OK");
    again.press("?CLOSE");
    EXPECT_EQ(treeTexts(w), (Texts{"     Т А Б Е Л И   О С Н А Щ Е Н И Я   Р Е Г И О Н А", "Москва",
                                   "Больница", "Санкт-Петербург"}));
    // An insert on a region row opens the types of that region; the added type shows.
    w.choose("?Q:BR", rowOf(w, "Санкт-Петербург")).press("?BINS");
    auto spb = driver.window(TypesTitle);
    EXPECT_EQ(spb.value("?OWNER"), "Санкт-Петербург");
    spb.choose("?Q:BR:1", "1.2 Поликлиника").press("?BINS").press("?CLOSE");
    // The region had no types before, so it is expanded now to bring the added one into view as
    // the last row.
    w.expand("?Q:BR", rowOf(w, "Санкт-Петербург"));
    EXPECT_EQ(treeTexts(w).back(), "Поликлиника");
    w.press("?CLOSE");
}

// Measures how the width is shared out: the extra space must go to the first column, while the
// second keeps its width.
TEST_F(EquipmentTables, TheTreeColumnTakesEveryChangeOfTheListsWidth)
{
    WindowDriver driver;
    driver.start([] { region::TRRTABF(); });
    auto w = driver.window(TreeTitle);
    auto* tree = qobject_cast<QTreeWidget*>(w.widget("?Q:BR"));
    // The cast gives null when the widget is not a QTreeWidget, and the test has to stop before it
    // is dereferenced.
    ASSERT_NE(tree, nullptr);
    QWidget* frame = w.window().frame();
    // Resizing alone is not enough: the pending Qt events and then the driver have to run before
    // the column widths can be read.
    auto widen = [&](int width) {
        frame->resize(width, frame->height());
        QCoreApplication::processEvents();
        driver.run();
    };
    // The first resize sets a known starting layout, so the comparison does not depend on the
    // width the window opened with.
    widen(1000);
    const int column = tree->columnWidth(0), figures = tree->columnWidth(1);
    // The viewport is measured rather than the frame, which leaves borders and a vertical scroll
    // bar out of the sum. If the difference is the same after widening, the first column took the
    // whole gain.
    const int difference = tree->viewport()->width() - column;
    widen(1200);
    EXPECT_GT(tree->columnWidth(0), column);
    EXPECT_EQ(tree->viewport()->width() - tree->columnWidth(0), difference);
    EXPECT_EQ(tree->columnWidth(1), figures);
    w.press("?CLOSE");
}

} // namespace equipment_tables_test

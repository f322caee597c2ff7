// Equipment characteristics through their windows: the tree and its rows, the exchange of two
// characteristics' places, select mode, where an insert puts its record, the list tab, the level
// rule, and the forms of a characteristic and of its attachment to a kind of device.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/registry/procedure_registry.h"
#include "runtime/expressions/bindings.h"
#include "runtime/windows/window.h"

#include <QWidget>

#include <algorithm>
#include <span>

using namespace dicttest;
using lib::WindowDriver;

namespace characteristics_test {

constexpr const char* TreeTitle = "Характеристики оборудования";

// Group 10 "Электрические" holds 3 "Напряжение" (7) and 4 "Мощность" (8); group 20 "Механические"
// holds 5 "Масса" (9); group 30 "Оптические" is empty. Kind 1 has characteristic 7 attached.
void seedCharacteristics()
{
    // The names sort in another order than the numbers: by name the groups run 20, 30, 10, so a
    // tree ordered by BGX:SYSGR would fail the tests. Only the first group has a BGX:ENAME, which
    // the tree's second column shows.
    DictionaryFixture::seed("BGX", {{{"BGX:NAME", "Электрические"}, {"BGX:ENAME", "Electrical"}, {"BGX:SYSGR", "10"}},
                                    {{"BGX:NAME", "Механические"}, {"BGX:SYSGR", "20"}},
                                    {{"BGX:NAME", "Оптические"}, {"BGX:SYSGR", "30"}}});
    // Places start at 3 and not at 1, and group 20 starts at 5, right after group 10's last place
    // 4. An exchange that ignored the group would therefore find a neighbour across the border.
    // The highest BX:SYSID is 9, so the next new record must get 10.
    DictionaryFixture::seed("BX", {{{"BX:SYSGR", "10"},
                                    {"BX:PP", "3"},
                                    {"BX:NAME", "Напряжение"},
                                    {"BX:ENAME", "Voltage"},
                                    {"BX:SYSID", "7"}},
                                   {{"BX:SYSGR", "10"}, {"BX:PP", "4"}, {"BX:NAME", "Мощность"}, {"BX:SYSID", "8"}},
                                   {{"BX:SYSGR", "20"}, {"BX:PP", "5"}, {"BX:NAME", "Масса"}, {"BX:SYSID", "9"}}});
    // The attachment refers to its characteristic by BX:SYSID 7, not by place, so a change of
    // places must leave this row as it is.
    DictionaryFixture::seed("BB4X", {{{"B4X:V", "1"}, {"B4X:PP", "1"}, {"B4X:SYSID", "7"}}});
}

std::vector<std::string> characteristics()
{
    // Each record becomes one text with its fields joined by bars in this order, as
    // "10|3|Напряжение|7". The expected literals below depend on that order.
    return DictionaryFixture::stored("BX", "BX:KGRID", {"BX:SYSGR", "BX:PP", "BX:NAME", "BX:SYSID"});
}

// Runs the windows against the seeded tables. Tests start a procedure through the driver, work its
// window by control names, and after it closes compare the stored records or what the procedure
// left in the shared outcome.
class Characteristics : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        // The installation comes first: seeding needs the data folder and its tables.
        setUp();
        seedCharacteristics();
    }
    void TearDown() override { tearDown(); }

    // A stand-in for a form called by name: notes the request and, for an insert, the group in the
    // BGX buffer.
    void standIn(const char* name, long response)
    {
        // The name is captured as a bare pointer, so callers must pass a literal or other text
        // that outlives the registration. The list is captured as a shared pointer and stays valid
        // for as long as the registered procedure does.
        lib::registerProcedure(name, [calls = calls, name, response] {
            std::string entry = std::string(name) + " " + std::to_string(glo::thread().REQUEST);
            // Only an insert notes the group, so an insert into group 30 reads "UPBX 1 30" while a
            // change reads just "UPBX 2".
            if (glo::thread().REQUEST == 1)
                entry += " " + fieldText(table("BGX"), "BGX:SYSGR");
            calls->push_back(entry);
            glo::thread().RESPONSE = response;
        });
    }

    // Starts TRBGX as a caller on its own thread does, with the BX buffer holding that characteristic
    // and the formula vocabulary's CompileFind standing in: the rows whose searched text is the typed
    // one.
    lib::DriverWindow open(long request = 0, const std::string& sysid = "0")
    {
        driver.start([out = out, request, sysid] {
            // The parameters used are the typed text, the expression searched and a third that
            // selects the answer: empty gives the filter, otherwise the fixed "Ok!" text. Typing
            // Масса for an expression E gives (E = 'Масса'), an exact comparison and not a search
            // for a part.
            rt::currentBindings().bindProcedure("CompileFind", 3, [](std::span<const std::string> p) {
                return p[2].empty() ? "(" + p[1] + " = '" + p[0] + "')" : std::string("Ok!\r\n");
            });
            // The default "0" belongs to no seeded characteristic. BX:SYSID and BX:NAME are copied
            // to the outcome after TRBGX returns and before the table is closed, so a test may
            // read them once the window is gone.
            call(out, dict::TRBGX, request, "BX", {{"BX:SYSID", sysid}}, {"BX:SYSID", "BX:NAME"})();
        });
        return driver.window(TreeTitle);
    }

    // Both results are held by shared pointer because the lambdas that fill them are copied into
    // the driver and the registry.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    WindowDriver driver;
};

TEST_F(Characteristics, TreeShowsGroupsByNameAndTheirCharacteristicsInOrder)
{
    auto w = open();
    EXPECT_EQ(w.number("?Tree"), 5);
    EXPECT_EQ(w.number("?Close"), 24);
    EXPECT_EQ(w.text("?CounterLabel"), "Строк:");
    EXPECT_EQ(treeTexts(w), (std::vector<std::string>{"Группа / Характеристика", "Механические", "Оптические",
                                                  "Электрические"}));
    // The counter includes the root row: 1 root and 3 collapsed groups make 4.
    EXPECT_EQ(w.text("?Counter"), "4");
    // Icons tell the kinds of row apart: 3 for the root, 1 for a collapsed group, and further down
    // 2 for an expanded group and 4 for a characteristic.
    EXPECT_EQ(w.window().rowIcon(w.number("?Tree"), 1), 3);
    EXPECT_EQ(w.window().rowIcon(w.number("?Tree"), 2), 1);
    EXPECT_EQ(w.rowTextColour("?Tree", 2), 15859712);
    w.expand("?Tree", treeRow(w, "Электрические"));
    EXPECT_EQ(treeTexts(w), (std::vector<std::string>{"Группа / Характеристика", "Механические", "Оптические",
                                                  "Электрические", "3  Напряжение", "4  Мощность"}));
    // The vector counts from 0 and the tree from 1, so index 3 is row 4, the expanded group, and
    // index 4 its first characteristic.
    EXPECT_EQ(treeTexts(w, 2)[3], "Electrical");
    EXPECT_EQ(treeTexts(w, 2)[4], "Voltage");
    EXPECT_EQ(w.window().rowIcon(w.number("?Tree"), 4), 2);
    EXPECT_EQ(w.window().rowIcon(w.number("?Tree"), 5), 4);
    // Outside select mode both select buttons show and do nothing.
    EXPECT_FALSE(w.hidden("?Select"));
    EXPECT_FALSE(w.hidden("?ListSelect"));
    // A characteristic is the kind of row select mode accepts, so the window stays open here
    // because of the request 0 and not because of the row.
    w.choose("?Tree", treeRow(w, "3  Напряжение"));
    w.press("?Select");
    EXPECT_TRUE(w.isOpen());
    w.press("?Close");
    // The outcome starts at -1, so 0 also shows that the procedure has returned.
    EXPECT_EQ(out->response, 0);
}

// One press of a move button: the row chosen before it, and the whole BX table and the selected
// row expected after it.
struct MoveCase {
    const char* name;
    const char* button;
    const char* chosen;
    std::vector<std::string> stored;
    const char* selected; // the row selected after the move
};

class CharacteristicMoves : public Characteristics, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CharacteristicMoves, ExchangeWithTheNeighbourInsideTheGroupOnly)
{
    const MoveCase& c = GetParam();
    auto w = open();
    w.expand("?Tree", treeRow(w, "Механические"));
    // Row numbers are looked up again after each expansion because rows shift: opening
    // "Механические" moves "Электрические" from row 4 to row 5.
    w.expand("?Tree", treeRow(w, "Электрические"));
    w.choose("?Tree", treeRow(w, c.chosen));
    w.press(c.button);
    // The selection follows the record and not the row, and its label already carries the new
    // place: "3  Напряжение" moved down is selected as "4  Напряжение".
    EXPECT_EQ(w.cell("?Tree", w.choice("?Tree"), 1), c.selected);
    w.press("?Close");
    EXPECT_EQ(characteristics(), c.stored);
    // The moved characteristic keeps its attachment to the kind of device.
    EXPECT_EQ(stored("BB4X", "B4X:KXPP", {"B4X:V", "B4X:PP", "B4X:SYSID"}), std::vector<std::string>{"1|1|7"});
}

// The table as seeded, expected whenever a move has no neighbour inside its group.
const std::vector<std::string> Unmoved = {"10|3|Напряжение|7", "10|4|Мощность|8", "20|5|Масса|9"};

// An exchange swaps only BX:PP; names and BX:SYSID stay together, so 8 goes with "Мощность" to
// place 3. The last two cases guard the border between groups: places 4 and 5 are adjacent numbers
// but belong to groups 10 and 20.
INSTANTIATE_TEST_SUITE_P(
    Steps, CharacteristicMoves,
    ::testing::Values(MoveCase{"DownOnThree",
                               "?Down",
                               "3  Напряжение",
                               {"10|3|Мощность|8", "10|4|Напряжение|7", "20|5|Масса|9"},
                               "4  Напряжение"},
                      MoveCase{"UpOnFour",
                               "?Up",
                               "4  Мощность",
                               {"10|3|Мощность|8", "10|4|Напряжение|7", "20|5|Масса|9"},
                               "3  Мощность"},
                      MoveCase{"UpOnTheFirst", "?Up", "3  Напряжение", Unmoved, "3  Напряжение"},
                      MoveCase{"DownOnTheLast", "?Down", "4  Мощность", Unmoved, "4  Мощность"},
                      MoveCase{"UpOnTheOnlyOne", "?Up", "5  Масса", Unmoved, "5  Масса"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Characteristics, SelectModeOpensExpandedOnTheCallersCharacteristicAndReturnsOnlyACharacteristic)
{
    // Request 4 is select mode, and 8 is "Мощность". With all groups expanded it stands in the
    // last of 7 rows, which the choice below must match.
    auto w = open(4, "8");
    EXPECT_EQ(treeTexts(w), (std::vector<std::string>{"Группа / Характеристика", "Механические", "5  Масса",
                                                  "Оптические", "Электрические", "3  Напряжение",
                                                  "4  Мощность"}));
    EXPECT_EQ(w.choice("?Tree"), 7);
    // The root and a group are refused: the window stays open without an answer.
    for (const char* notOne : {"Группа / Характеристика", "Электрические"}) {
        w.choose("?Tree", treeRow(w, notOne));
        w.press("?Select");
        EXPECT_TRUE(w.isOpen()) << notOne;
    }
    // A double click selects as the button does. Characteristic 9 differs from the 8 passed in, so
    // the returned fields can only come from this choice.
    w.doubleClick("?Tree", treeRow(w, "5  Масса"));
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["BX:SYSID"], "9");
    EXPECT_EQ(out->fields["BX:NAME"], "Масса");
}

TEST_F(Characteristics, InsertAddsAGroupOnTheRootAndACharacteristicOfTheRowsGroupElsewhere)
{
    standIn("UPBGX", 2);
    standIn("UPBX", 2);
    auto w = open();
    w.choose("?Tree", 1);
    w.press("?Insert");
    EXPECT_EQ(calls->back().substr(0, 7), "UPBGX 1");
    // An empty group has no characteristic to take the number from, so 30 must come from the
    // group's own row.
    w.choose("?Tree", treeRow(w, "Оптические"));
    w.press("?Insert");
    EXPECT_EQ(calls->back(), "UPBX 1 30");
    w.expand("?Tree", treeRow(w, "Электрические"));
    w.choose("?Tree", treeRow(w, "4  Мощность"));
    w.press("?Insert");
    EXPECT_EQ(calls->back(), "UPBX 1 10");
    // The selection is still on "4  Мощность", so the change goes to the characteristic's form and
    // not to the group's.
    w.press("?Change");
    EXPECT_EQ(calls->back(), "UPBX 2");
}

TEST_F(Characteristics, ListTabShowsTheGroupsAndItsInsertJoinsTheSelectedRowsGroup)
{
    standIn("UPBX", 2);
    auto w = open();
    w.choose("?Sheet", 2);
    // The list is sorted by characteristic name across the groups, which puts row 2 in group 10
    // and row 1 in group 20 for the inserts below.
    EXPECT_EQ(listColumn(w, 1), (std::vector<std::string>{"Масса", "Мощность", "Напряжение"}));
    EXPECT_EQ(listColumn(w, 2), (std::vector<std::string>{"Механические", "Электрические", "Электрические"}));
    w.choose("?List", 2);
    w.press("?ListInsert");
    EXPECT_EQ(calls->back(), "UPBX 1 10");
    w.choose("?List", 1);
    w.press("?ListInsert");
    EXPECT_EQ(calls->back(), "UPBX 1 20");
    // The search looks at the group's name too.
    w.press("?ListFind");
    driver.window("Поисковое выражение").type("?Text", "Масса Механические").press("?Find");
    EXPECT_EQ(listColumn(w, 1), std::vector<std::string>{"Масса"});
}

// The level also serves as the test's name suffix, so it must be unique and hold only letters,
// digits or underscores.
struct LevelCase {
    const char* level;
    bool edits;
};

class CharacteristicsByLevel : public Characteristics, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(CharacteristicsByLevel, TreeButtonsAndTheGroupBrowse)
{
    // Set before the first window opens, so that each window started below opens under this level.
    glo::process().LEVEL = GetParam().level;
    const bool edits = GetParam().edits;
    {
        auto w = open();
        for (const char* hidden : {"?Insert", "?Delete", "?Up", "?Down"})
            EXPECT_EQ(w.hidden(hidden), !edits) << hidden;
        // Away from the centre the button stays, with a caption that offers only viewing.
        EXPECT_EQ(w.text("?Change"), edits ? "Изменить" : "Просмотр");
        for (const char* shown : {"?Find", "?Select", "?ListInsert", "?ListChange", "?ListDelete"})
            EXPECT_FALSE(w.hidden(shown)) << shown;
        w.press("?Close");
    }
    driver.start(call(out, byName("BRBGX"), 0));
    auto groups = driver.window("Характеристик оборудования");
    for (const char* button : {"?Insert", "?Change", "?Delete"})
        EXPECT_EQ(groups.hidden(button), !edits) << button;
    groups.press("?Close");
    EXPECT_EQ(out->response, 0);
    // Away from the centre a characteristic's form only shows.
    driver.start(call(out, byName("UPBX"), 2, "BX", {{"BX:SYSID", "7"}}));
    auto form = driver.window(edits ? "Редактирование записи" : "Просмотр");
    EXPECT_EQ(form.hidden("?OK"), !edits);
    form.press("?Cancel");
}

// "CENTER1" shows that the level must match as a whole: beginning with "CENTER" grants no editing.
INSTANTIATE_TEST_SUITE_P(Levels, CharacteristicsByLevel,
                         ::testing::Values(LevelCase{"CENTER", true}, LevelCase{"CENTER1", false},
                                           LevelCase{"REGION", false}, LevelCase{"LPU", false}),
                         [](const auto& info) { return std::string(info.param.level); });

// ---- The forms --------------------------------------------------------------------------------

// A buffer the caller leaves: the table, the key its record is read by (empty: only set, not read)
// and the fields set first.
struct Buffer {
    std::string table;
    std::string key;
    Values values;
};

// Calls a form by name with the caller's buffers set.
std::function<void()> callForm(std::shared_ptr<Outcome> out, std::string procedure, long request,
                               std::vector<Buffer> buffers)
{
    return [=] {
        for (const Buffer& b : buffers) {
            data::TableDirectory("", b.table, 1, 0);
            rt::TableCopy& t = table(b.table);
            t.record().clear();
            for (const auto& [field, value] : b.values)
                t.record().setText(field, value);
            if (!b.key.empty()) {
                // A failed assertion leaves only this lambda: the form is not called and the
                // response stays -1.
                ASSERT_EQ(t.get(t.description().keyIndex(b.key)), 0) << b.table;
            }
        }
        glo::thread().REQUEST = request;
        ASSERT_TRUE(lib::callProcedure(procedure));
        out->response = glo::thread().RESPONSE;
        for (const Buffer& b : buffers)
            data::TableDirectory("", b.table, 0, 0);
    };
}

struct NumberCase {
    const char* name;
    const char* group;
    const char* stored;
};

class CharacteristicNumbers : public Characteristics, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(CharacteristicNumbers, FollowTheGroupsLastAndTheTablesHighest)
{
    const NumberCase& c = GetParam();
    // BGX is read by its key to give the form its group. BX has no key and no values, so its
    // buffer is only opened and cleared for the new record.
    driver.start(callForm(out, "UPBX", 1, {{"BGX", "BGX:KSYS", {{"BGX:SYSGR", c.group}}}, {"BX", "", {}}}));
    auto form = driver.window("Добавление записи");
    form.type("?BX:NAME", "Новая").press("?OK");
    EXPECT_EQ(out->response, 1);
    const auto all = characteristics();
    EXPECT_NE(std::find(all.begin(), all.end(), c.stored), all.end()) << c.stored;
}

// The place follows the group and the number follows the table: group 20 ends at 5 and gives 6,
// the empty group 30 gives 1, and both get BX:SYSID 10, one above the highest 9.
INSTANTIATE_TEST_SUITE_P(Groups, CharacteristicNumbers,
                         ::testing::Values(NumberCase{"AfterFive", "20", "20|6|Новая|10"},
                                           NumberCase{"EmptyGroup", "30", "30|1|Новая|10"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RegroupCase {
    const char* name;
    const char* chosen;
    const char* stored;
};

class CharacteristicRegroup : public Characteristics, public ::testing::WithParamInterface<RegroupCase> {};

TEST_P(CharacteristicRegroup, TakesTheNextPlaceOfAnotherGroupAndKeepsWhatWasTyped)
{
    const RegroupCase& c = GetParam();
    // The group browse stand-in chooses a group by its number.
    const std::string chosen = c.chosen;
    // Answers as a group browse does: the key field is set, the get loads the whole record into
    // the BGX buffer, and response 1 reports a choice.
    lib::registerProcedure("BRBGX", [chosen] {
        rt::TableCopy& t = table("BGX");
        t.record().setText("BGX:SYSGR", chosen);
        t.get(t.description().keyIndex("BGX:KSYS"));
        glo::thread().RESPONSE = 1;
    });
    driver.start(callForm(out, "UPBX", 2, {{"BX", "BX:KSYS", {{"BX:SYSID", "7"}}}}));
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.value("?BGX:NAME"), "Электрические");
    // Typed before the group is chosen, so the stored name shows whether the choice overwrote
    // unsaved input.
    form.type("?BX:NAME", "Напряжение сети");
    form.press("?Group");
    form.press("?OK");
    EXPECT_EQ(out->response, 1);
    const auto all = characteristics();
    EXPECT_NE(std::find(all.begin(), all.end(), c.stored), all.end()) << c.stored;
}

// Choosing the same group keeps place 3 and does not move the record to 5 behind the group's last.
// Group 20 gives 5 + 1 = 6 and the empty group 30 gives 1. BX:SYSID stays 7 throughout.
INSTANTIATE_TEST_SUITE_P(Groups, CharacteristicRegroup,
                         ::testing::Values(RegroupCase{"SameGroup", "10", "10|3|Напряжение сети|7"},
                                           RegroupCase{"AnotherGroup", "20", "20|6|Напряжение сети|7"},
                                           RegroupCase{"EmptyGroup", "30", "30|1|Напряжение сети|7"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Characteristics, AttachmentTakesTheChosenCharacteristicAndIsNumberedInsideTheKind)
{
    // The common seed attaches a characteristic to kind 1 but stores no such kind; the form's
    // caller reads it by BB4:KVID.
    seed("BB4", {{{"BB4:V", "1"}, {"BB4:NAME", "Тонометр"}}});
    lib::registerProcedure("TRBGX", [] {
        rt::TableCopy& t = table("BX");
        t.record().setText("BX:SYSID", "9");
        t.get(t.description().keyIndex("BX:KSYS"));
        glo::thread().RESPONSE = 1;
    });
    driver.start(callForm(out, "UPBB4X", 1,
                          {{"BB4", "BB4:KVID", {{"BB4:V", "1"}}}, {"BX", "", {}}, {"BB4X", "", {}}}));
    auto form = driver.window("Добавление записи");
    // Kind 1 already holds place 1, so the new attachment is offered 2.
    EXPECT_EQ(form.value("?B4X:PP"), "2");
    // None chosen yet: OK keeps the form open on the button.
    form.press("?OK");
    ASSERT_TRUE(form.isOpen());
    EXPECT_EQ(form.window().frame()->focusWidget(), form.widget("?Characteristic"));
    form.press("?Characteristic");
    EXPECT_EQ(form.value("?BX:NAME"), "Масса");
    form.press("?OK");
    EXPECT_EQ(out->response, 1);
    // The existing attachment is untouched and the new one carries the chosen characteristic's
    // BX:SYSID 9.
    EXPECT_EQ(stored("BB4X", "B4X:KXPP", {"B4X:V", "B4X:PP", "B4X:SYSID"}),
              (std::vector<std::string>{"1|1|7", "1|2|9"}));
}

} // namespace characteristics_test

// The forms of the equipment standards through their windows: a unit's capacity levels written as
// they are entered, a device-kind row's quantities stored cell by cell, the units and rows added
// before their form shows, the deletes the links refuse or carry on, and the forms that only show
// away from the centre.
#include "standards/standard_forms.h"
#include "standards/tests/standards_fixture.h"

#include "data/directory/table_directory.h"
#include "library/globals/globals.h"
#include "library/warnings/warning_content.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

using namespace standardstest;
using lib::WindowDriver;

namespace standard_forms_test {

constexpr const char* Added = "Добавление записи";
constexpr const char* Edited = "Редактирование записи";
constexpr const char* Links = "Разрушение связей при удалении записи";
constexpr const char* DeleteQuestion = "Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?";

// A form by name with the request, over the record of `label` read by the key from the values (a
// blank buffer with the values when none is stored); the parents' buffers hold their records first.
struct FormCall {
    std::string procedure;
    long request = 0;
    std::string label;
    Values buffer = {};
    // When empty, no record is read and the buffer keeps just the given values, as for a new unit.
    std::string key = {};
    // A new record takes its links from these buffers, so they stay open until the form has
    // returned.
    std::vector<std::pair<std::string, Values>> parents = {};
};

// The outcome and the call are copied into the function, because it runs after the helper that
// built it has returned.
std::function<void()> callForm(std::shared_ptr<Outcome> out, FormCall c)
{
    return [out, c] {
        auto load = [](const std::string& label, const Values& values, const std::string& key) {
            data::TableDirectory("", label, 1, 0);
            rt::TableCopy& t = table(label);
            t.record().clear();
            for (const auto& [field, value] : values)
                t.record().setText(field, value);
            // An empty key skips the read altogether. When the read finds nothing, the buffer is
            // cleared and filled again, so that nothing of the attempted read remains. A new row
            // opened with an empty BB94:IDV takes this path.
            if (!key.empty() && t.get(t.description().keyIndex(key)) != 0) {
                t.record().clear();
                for (const auto& [field, value] : values)
                    t.record().setText(field, value);
            }
        };
        for (const auto& [label, values] : c.parents)
            load(label, values, {});
        load(c.label, c.buffer, c.key);
        // Set last, just before the call, so that loading the buffers cannot disturb the request
        // the form reads.
        glo::thread().REQUEST = c.request;
        lib::callProcedure(c.procedure);
        // The response is copied as soon as the form returns, before the tables are released. Each
        // table opened by load is then released once.
        out->response = glo::thread().RESPONSE;
        data::TableDirectory("", c.label, 0, 0);
        for (const auto& parent : c.parents)
            data::TableDirectory("", parent.first, 0, 0);
    };
}

// The clipped, left-trimmed texts of a list's column (from 1).
std::vector<std::string> columnOf(lib::DriverWindow& w, int n)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount("?Q:BR"); ++r) {
        const std::string cell(rt::clip(w.cell("?Q:BR", r, n)));
        // The numbers are padded on the left: "  10" has its first other character at index 2 and
        // gives "10". For a blank cell the search returns npos, and taking the smaller of that and
        // the size makes substr start at the end and give an empty text instead of throwing.
        out.push_back(cell.substr(std::min(cell.size(), cell.find_first_not_of(' '))));
    }
    return out;
}

class StandardForms : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        // A parent section, a kind of help under it and a department kind, which the tests need as
        // parents or for a name shown on the form.
        seed("BB9", {{{"B9:NUM", "1"}, {"B9:NAME", "Хирургия"}}});
        seed("BB91", {{{"B91:NUM", "1"}, {"B91:NAME", "Плановая помощь"}, {"B91:ID", "H1"}}});
        seed("BB5", {{{"B5:KOD", "5"}, {"B5:PP", "1"}, {"B5:NAME", "Хирургическое"}}});
    }
    void TearDown() override { tearDown(); }

    // Unit U1 of department kind 5 with levels 10 (L1) and 20 (L2), and its device-kind row R1 with
    // 3 under level 10.
    static void seedUnit()
    {
        seed("BB92",
             {{{"B912:ID", "H1"}, {"B912:NAME", "Операционная"}, {"B912:CODOID", "5"}, {"B912:IDO", "U1"}}});
        // The bounds are texts padded to four characters, so that text order is also numeric
        // order: "   5" comes before "  10", where "10" would come before "5" unpadded.
        seed("BB93", {{{"BB93:IDO", "U1"}, {"BB93:MAX", "  10"}, {"BB93:IDM", "L1"}},
                      {{"BB93:IDO", "U1"}, {"BB93:MAX", "  20"}, {"BB93:IDM", "L2"}}});
        seed("BB94", {{{"BB94:IDO", "U1"}, {"BB94:NAME", "Монитор"}, {"BB94:IDV", "R1"}}});
        // A quantity belongs to one row and one level together. L2 has none, so its cell starts
        // empty.
        seed("BB95", {{{"BB95:IDM", "L1"}, {"BB95:IDV", "R1"}, {"BB95:KOL", "3"}}});
    }
    static std::vector<std::string> levels() { return stored("BB93", "BB93:KID", {"BB93:IDO", "BB93:MAX"}); }
    static std::vector<std::string> quantities()
    {
        return stored("BB95", "BB95:KIDV", {"BB95:IDV", "BB95:IDM", "BB95:KOL", "BB95:COM"});
    }
    static std::vector<std::string> units() { return stored("BB92", "B912:KIDO", {"B912:ID", "B912:NAME"}); }

    // No buffer and no key are given: the unit starts blank and is tied to its kind of help
    // through the H1 in the parent's buffer.
    void newUnit()
    {
        driver.start(callForm(out, {.procedure = "UPBB92",
                                    .request = glo::request::Insert,
                                    .label = "BB92",
                                    .parents = {{"BB91", {{"B91:ID", "H1"}, {"B91:NUM", "1"}}}}}));
    }
    void openUnit(long request)
    {
        driver.start(callForm(out, {.procedure = "UPBB92",
                                    .request = request,
                                    .label = "BB92",
                                    .buffer = {{"B912:IDO", "U1"}},
                                    .key = "B912:KIDO"}));
    }
    // An empty row name matches no stored record, so an insert starts from a blank buffer. The
    // unit's buffer is given in each case, because the form lists that unit's levels.
    void openRow(long request, const std::string& row = "R1", const std::string& unit = "U1")
    {
        driver.start(callForm(out, {.procedure = "UPBB94",
                                    .request = request,
                                    .label = "BB94",
                                    .buffer = {{"BB94:IDV", row}},
                                    .key = "BB94:KIDV",
                                    .parents = {{"BB92", {{"B912:IDO", unit}}}}}));
    }

    // Shared with the function that runs the form, and reused when a test opens several forms one
    // after another.
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    WindowDriver driver;
};

TEST_F(StandardForms, LevelsShowInNumericOrderAndRefusedBoundsAddNothing)
{
    newUnit();
    auto form = driver.window(Added);
    // The unit stands already while its form is open.
    EXPECT_EQ(storedNow(driver, "BB92", "B912:KIDO", {"B912:ID"}), std::vector<std::string>{"H1"});
    // The first 10 and the 5 are added. 10000, the second 10 and 0 are refused without a row,
    // which leaves 5 and 10 in numeric order and not in the order of entry.
    for (const char* bound : {"10", "5", "10000", "10", "0"})
        form.type("?MX", bound).press("?B1");
    EXPECT_EQ(columnOf(form, 1), (std::vector<std::string>{"5", "10"}));
    // A bound starting with ">" is kept as the sign alone, and it sorts after the numbers.
    form.type("?MX", ">5").press("?B1");
    EXPECT_EQ(columnOf(form, 1), (std::vector<std::string>{"5", "10", ">"}));
    // "Изменить" may turn the selected level into another bound under the same check.
    form.choose("?Q:BR", 1).type("?MX", "15").press("?B1:2");
    // Level 5 became 15, so the list is sorted again and the changed level moves behind 10.
    EXPECT_EQ(columnOf(form, 1), (std::vector<std::string>{"10", "15", ">"}));

    // Cancelling tries to remove the unit, which its levels keep: the form stays.
    form.press("?Cancel");
    auto warning = driver.window(Links);
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "13");
    // Once the warning is closed the form must still be usable, which the following name and OK
    // prove.
    warning.press(lib::WarningButton6);
    EXPECT_TRUE(driver.hasWindow(Added));
    form.type("?B912:NAME", "Перевязочная").press("?OK");
    EXPECT_FALSE(driver.hasWindow(Added));
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(units(), std::vector<std::string>{"H1|Перевязочная"});
    // The three are 10, 15 and ">": changing a level replaced its bound and did not add a fourth.
    EXPECT_EQ(levels().size(), 3u);
}

TEST_F(StandardForms, CancellingANewUnitWithoutLevelsRemovesIt)
{
    newUnit();
    // The unit was stored before its form showed, so cancelling has to delete it. With no levels
    // nothing holds it back, and the response is 2 instead of 1.
    driver.window(Added).press("?Cancel");
    EXPECT_EQ(out->response, 2);
    EXPECT_TRUE(units().empty());
}

TEST_F(StandardForms, DeletingALevelDeletesItsQuantities)
{
    seedUnit();
    openUnit(glo::request::Change);
    auto form = driver.window(Edited);
    EXPECT_EQ(form.value("?B5:NAME"), "Хирургическое");
    // Row 1 is level L1, the one with the quantity 3. That quantity has to go along, or it would
    // point to a level that no longer exists.
    form.choose("?Q:BR", 1).press("?B1:3");
    EXPECT_EQ(columnOf(form, 1), std::vector<std::string>{"20"});
    EXPECT_EQ(storedNow(driver, "BB95", "BB95:KIDV", {"BB95:IDM"}), std::vector<std::string>{});
    // Cancel closes the form but does not bring the level back, since the deletion was written at
    // once.
    form.press("?Cancel");
    EXPECT_EQ(levels(), std::vector<std::string>{"U1|  20"});
}

TEST_F(StandardForms, ASecondUnitOfOneDepartmentKindIsRefused)
{
    seedUnit();
    newUnit();
    auto form = driver.window(Added);
    // The seeded unit already has department kind 5 under the same help H1, so this pair is
    // refused on OK, not while it is typed.
    form.type("?B912:NAME", "Вторая").type("?B912:CODOID", "5").press("?OK");
    auto warning = driver.window("Ошибка при обновлении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "15");
    warning.press(lib::WarningButton6);
    // The refused unit is stored already under its blank start. Cancelling takes it away again,
    // and the seeded unit is the one left.
    form.press("?Cancel");
    EXPECT_EQ(units(), std::vector<std::string>{"H1|Операционная"});
}

TEST_F(StandardForms, QuantitiesAreStoredCellByCell)
{
    seedUnit();
    openRow(glo::request::Change);
    auto form = driver.window(Edited);
    EXPECT_EQ(columnOf(form, 1), (std::vector<std::string>{"10", "20"}));
    // The list has a row for each level of the unit, whether or not a quantity is stored for it.
    EXPECT_EQ(columnOf(form, 2), (std::vector<std::string>{"3", ""}));
    form.choose("?Q:BR", 2);
    // L2 has no record yet. The entries create one, and quantity and remark end up together in it.
    form.type("?KOL", "3").type("?COMM", "По требованию");
    EXPECT_EQ(storedNow(driver, "BB95", "BB95:KIDV", {"BB95:IDM", "BB95:KOL", "BB95:COM"}),
              (std::vector<std::string>{"L1|3|", "L2|3|По требованию"}));
    EXPECT_EQ(columnOf(form, 3), (std::vector<std::string>{"", "По требованию"}));
    // Nothing and "." clear the cell: its record goes.
    form.choose("?Q:BR", 1);
    // Choosing another row loads that row's values into the fields. Had L2's stayed there, the
    // next entries would work on the wrong cell.
    EXPECT_EQ(form.value("?KOL"), "3");
    // A record is kept while it has a quantity or a remark. L1 has neither after this, so its
    // record is deleted and not stored as a zero.
    form.type("?KOL", "0").type("?COMM", ".");
    form.press("?OK");
    EXPECT_EQ(quantities(), std::vector<std::string>{"R1|L2|3|По требованию"});
}

TEST_F(StandardForms, AUnitWithoutLevelsTakesNoQuantity)
{
    // U2 is a unit of its own without any level, so its row has no cell that a quantity could
    // belong to.
    seed("BB92", {{{"B912:ID", "H1"}, {"B912:NAME", "Пустое"}, {"B912:IDO", "U2"}}});
    seed("BB94", {{{"BB94:IDO", "U2"}, {"BB94:NAME", "Монитор"}, {"BB94:IDV", "R2"}}});
    openRow(glo::request::Change, "R2", "U2");
    auto form = driver.window(Edited);
    // Typing is accepted without a message, and OK closes the form; the check is that no record
    // without a level was written.
    form.type("?KOL", "3").type("?COMM", "По требованию").press("?OK");
    EXPECT_TRUE(quantities().empty());
}

TEST_F(StandardForms, ANewRowStandsUnderItsUnitAndGoesWhenCancelled)
{
    seedUnit();
    openRow(glo::request::Insert, "", "U1");
    auto form = driver.window(Added);
    // Two rows while the form is open: the seeded R1 and the new one, written before the form
    // showed.
    EXPECT_EQ(storedNow(driver, "BB94", "BB94:KIDV", {"BB94:IDO"}).size(), 2u);
    // The two levels come from unit U1 in the parent's buffer; the new row has no quantities of
    // its own.
    EXPECT_EQ(form.rowCount("?Q:BR"), 2);
    form.press("?Cancel");
    EXPECT_EQ(stored("BB94", "BB94:KIDV", {"BB94:IDV"}), std::vector<std::string>{"R1"});
}

TEST_F(StandardForms, DeletingAUnitWithRowsOrLevelsIsRefused)
{
    seedUnit();
    // The question has to be expected before the form starts, because it is asked during the call.
    driver.expectMessage(DeleteQuestion, "OK", "Подтвердите удаление");
    openUnit(glo::request::Delete);
    auto warning = driver.window(Links);
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "13");
    warning.press(lib::WarningButton6);
    // Closes the deletion form if it stayed open after the warning, so that the call ends before
    // the units are read.
    if (driver.hasWindow("Удаление записи"))
        driver.window("Удаление записи").press("?Cancel");
    EXPECT_EQ(units().size(), 1u);
}

TEST_F(StandardForms, DeletingARowDeletesItsQuantities)
{
    seedUnit();
    driver.expectMessage(DeleteQuestion, "OK", "Подтвердите удаление");
    openRow(glo::request::Delete);
    // After the confirmation no window is left to wait for, so the driver is run until the call
    // has returned; the response and the tables are read after that.
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_TRUE(stored("BB94", "BB94:KIDV", {"BB94:IDV"}).empty());
    // A row takes its quantities with it, whereas a unit is refused while rows or levels hang on
    // it.
    EXPECT_TRUE(quantities().empty());
}

TEST_F(StandardForms, ASecondKindOfHelpOfOneNameIsRefused)
{
    driver.start(callForm(out, {.procedure = "UPBB91",
                                .request = glo::request::Insert,
                                .label = "BB91",
                                .parents = {{"BB9", {{"B9:NUM", "1"}}}}}));
    // The seeded kind of help under section 1 has this very name, so the first OK must be refused.
    driver.window(Added).type("?B91:NAME", "Плановая помощь").press("?OK");
    // The warning's title is taken from the newest window, as this test checks its number and not
    // its title.
    auto warning = driver.window(driver.windowTitles().back());
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(lib::WarningButton6);
    // The same form is still open after the warning and accepts another name.
    driver.window(Added).type("?B91:NAME", "Экстренная помощь").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    const auto helps = stored("BB91", "B91:KNUM", {"B91:NUM", "B91:NAME", "B91:ID"});
    // Asserted and not merely expected, because the lines below index the second element.
    ASSERT_EQ(helps.size(), 2u);
    // The identifier is made by the program and differs from run to run, so it is cut off at the
    // last bar and the rest is compared exactly.
    EXPECT_EQ(helps[1].substr(0, helps[1].rfind('|')), "1|Экстренная помощь");
    // Of the identifier just the length can be checked: everything behind the last bar has to be
    // 32 characters.
    EXPECT_EQ(helps[1].size() - helps[1].rfind('|') - 1, 32u);
}

// Away from the centre every form only shows, its level and quantity controls disabled, and a
// delete request deletes nothing.
TEST_F(StandardForms, AtARegionTheFormsOnlyShow)
{
    seedUnit();
    glo::process().LEVEL = "REGION";
    // The request is Change, yet the viewing title is expected. Each form is cancelled before the
    // next one starts, as they share one driver.
    openUnit(glo::request::Change);
    auto unit = driver.window("Просмотр");
    EXPECT_TRUE(unit.hidden("?OK"));
    // The level controls stay visible and are disabled, unlike OK, which is hidden.
    for (const char* control : {"?MX", "?B1", "?B1:2", "?B1:3"})
        EXPECT_FALSE(unit.enabled(control)) << control;
    unit.press("?Cancel");
    openRow(glo::request::Change);
    auto row = driver.window("Просмотр");
    EXPECT_TRUE(row.hidden("?OK"));
    EXPECT_FALSE(row.enabled("?KOL"));
    EXPECT_FALSE(row.enabled("?COMM"));
    row.press("?Cancel");
    // No question is registered here: at this level the delete request has to end by itself,
    // without asking. The unit would be kept by its links in any case, so the row's delete below
    // is the stronger check.
    openUnit(glo::request::Delete);
    driver.run();
    openRow(glo::request::Delete);
    driver.run();
    EXPECT_EQ(units().size(), 1u);
    // Deleting the row would have removed this quantity as well, so its presence shows that the
    // request did nothing.
    EXPECT_EQ(quantities().size(), 1u);
}

} // namespace standard_forms_test

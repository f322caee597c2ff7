// The organisation classifiers through their windows: the twins' exchange of display order, their
// level rules and select mode; the government bodies' filters of deleted codes and grouping rows.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/warnings/warning_content.h"

#include <sqlite3.h>

using namespace dicttest;
using lib::WindowDriver;

namespace organisation_test {

// Tests the ownership and legal form lists, which share one behaviour under different field
// prefixes, and the list of government bodies, which has its own filters. The twins keep a display
// order apart from the code: Up and Down exchange it between neighbours, and an insert numbers it.
// Tests press the buttons, read the list again and, where data may change, compare the stored rows
// in display order. One test holds a database lock from a second connection to make the exchange
// fail.
constexpr const char* Ownership = "ОКФС - Общероссийский классификатор форм собственности";
constexpr const char* Legal = "ОКОПФ - Общероссийский классификатор организационно-правовых форм";
constexpr const char* Bodies = "ОКОГУ - Общероссийский классификатор органов государственного управления";

// Builds a row for either twin: p is the field prefix, so form("S11K", "10", 1, ...) fills
// S11K:KOD, S11K:PP and so on. A value of 1 for ns makes a row that cannot be chosen.
Values form(const std::string& p, const std::string& code, int order, const std::string& name, int ns = 0)
{
    return {{p + ":KOD", code},
            {p + ":PP", std::to_string(order)},
            {p + ":NAME", name},
            {p + ":NS", std::to_string(ns)}};
}

// The display orders 1, 3 and 5 have gaps on purpose of the checks: an exchange of values keeps
// these three numbers, while a renumbering would give 1, 2, 3.
class OrganisationClassifiers : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("S11KFC", {form("S11K", "10", 1, "Государственная"), form("S11K", "20", 3, "Частная"),
                        form("S11K", "30", 5, "Смешанная")});
    }
    void TearDown() override { tearDown(); }
    // Reads by the display order key, with the order number first, so both a changed number and a
    // changed position show up in the strings.
    static std::vector<std::string> forms()
    {
        return stored("S11KFC", "S11K:KPP", {"S11K:PP", "S11K:KOD", "S11K:NAME"});
    }
    // The second tab has a list of its own, ?Codes, so the list control can be named; the name is
    // in column 2 of either.
    static std::vector<std::string> names(lib::DriverWindow& w, const char* list = "?List")
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount(list); ++r)
            out.push_back(std::string(rt::clip(w.cell(list, r, 2))));
        return out;
    }
};

// The seeded rows as forms() returns them, for the tests in which an exchange must have no effect.
const std::vector<std::string> unchanged = {"1|10|Государственная", "3|20|Частная", "5|30|Смешанная"};

TEST_F(OrganisationClassifiers, DownExchangesTheOrderWithTheNextRow)
{
    WindowDriver driver;
    driver.start(dict::BRS11KFC);
    auto browse = driver.window(Ownership);
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Государственная", "Частная", "Смешанная"}));
    browse.choose("?Sheet", 2);
    EXPECT_EQ(names(browse, "?Codes"), (std::vector<std::string>{"Государственная", "Частная", "Смешанная"}));
    // Back to the first tab, because ?Down works here on the row chosen in ?List.
    browse.choose("?Sheet", 1);
    // Row 2 is code 20 with order 3 and its neighbour is code 30 with order 5. After the exchange
    // 30 has 3 and 20 has 5.
    browse.choose("?List", 2).press("?Down");
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Государственная", "Смешанная", "Частная"}));
    // The selection moves with the record, from row 2 to row 3, so a repeated press would go on
    // moving the same one.
    EXPECT_EQ(browse.choice("?List"), 3);
    browse.press("?Close");
    EXPECT_EQ(forms(), (std::vector<std::string>{"1|10|Государственная", "3|30|Смешанная", "5|20|Частная"}));
}

TEST_F(OrganisationClassifiers, UpOnTheFirstRowChangesNothingAndSaysNothing)
{
    WindowDriver driver;
    driver.start(dict::BRS11KFC);
    auto browse = driver.window(Ownership);
    browse.choose("?List", 1).press("?Up");
    // There is no row above to exchange with; the list being the only window proves that no
    // warning was raised.
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{Ownership});
    EXPECT_EQ(browse.choice("?List"), 1);
    browse.press("?Close");
    EXPECT_EQ(forms(), unchanged);
}

// Another station holds the data file longer than the exchange waits: warning 34, nothing changes.
TEST_F(OrganisationClassifiers, AnExchangeThatCannotStartGivesWarning34)
{
    const std::string name = data::tableFileName(data::tableNumber("S11KFC"));
    sqlite3* other = nullptr;
    // The table's file name carries the table after "\\!"; the part before it is the database file
    // that SQLite opens.
    ASSERT_EQ(sqlite3_open(name.substr(0, name.find("\\!")).c_str(), &other), SQLITE_OK);
    WindowDriver driver;
    driver.start(dict::BRS11KFC);
    auto browse = driver.window(Ownership);
    browse.choose("?List", 2);
    // Takes SQLite's write lock at once, without waiting for a first write. It comes after the
    // window is open and the row chosen, so it is the exchange that meets the lock.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    browse.press("?Down");
    // The warning appears only when the exchange has given up waiting, so the driver keeps running
    // until the window is there or the limit is reached.
    ASSERT_TRUE(driver.runUntil([&] { return driver.hasWindow("Ошибка выполнения транзакции"); }, 20000));
    // The lock is given back before the warning is answered, so the list and the stored rows are
    // read without it.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    auto warning = driver.window("Ошибка выполнения транзакции");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "34");
    warning.press(lib::WarningButton6);
    // The rows must stand as before on the screen and, below, in the table: a failed exchange may
    // not leave one of the two orders changed.
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Государственная", "Частная", "Смешанная"}));
    browse.press("?Close");
    EXPECT_EQ(forms(), unchanged);
}

// Away from the centre: no up, down, insert or delete, "Просмотр"; the form hides the level, "не
// выбирать" and the display order, and OK.
struct TwinCase {
    const char* name;
    void (*browse)();
    const char* title;
    const char* prefix;
};

// Adds the choice of twin to the common fixture, so SetUp still runs and the ownership rows are
// there for both cases.
class TwinsAtRegion : public OrganisationClassifiers, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(TwinsAtRegion, ShowAndViewOnly)
{
    const TwinCase& c = GetParam();
    const std::string p = c.prefix;
    // The fixture fills only the ownership table. The legal form list needs a row of its own, or
    // there would be nothing to open for viewing.
    if (p == "S11P")
        seed("S11KOPF", {form(p, "65", 1, "Общество")});
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    driver.start(c.browse);
    auto browse = driver.window(c.title);
    for (const char* hidden : {"?Up", "?Down", "?Insert", "?Delete"})
        EXPECT_TRUE(browse.hidden(hidden)) << hidden;
    EXPECT_EQ(browse.text("?Change"), "Просмотр");
    // Hiding the button is not enough: the Insert key on the list must not open a form either.
    browse.key("?List", rt::key::Insert);
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{c.title});
    browse.choose("?List", 1).press("?Change");
    auto view = driver.window("Просмотр");
    // Field names are built from the twin's prefix, for example "?S11K:LVL" and "?S11P:LVL", so
    // one loop serves both forms.
    for (const std::string& field : {p + ":LVL", p + ":NS", p + ":PP"})
        EXPECT_TRUE(view.hidden("?" + field)) << field;
    EXPECT_TRUE(view.hidden("?OK"));
    // The name stays visible, so the form hides particular fields and not its whole content.
    EXPECT_FALSE(view.hidden("?" + p + ":NAME"));
    view.press("?Cancel");
    browse.press("?Close");
}

INSTANTIATE_TEST_SUITE_P(Twins, TwinsAtRegion,
                         ::testing::Values(TwinCase{"Ownership", dict::BRS11KFC, Ownership, "S11K"},
                                           TwinCase{"Legal", dict::BRS11KOPF, Legal, "S11P"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Select mode: the caller's code finds its row although the list is in display order; an unknown
// code opens at the start.
TEST_F(OrganisationClassifiers, SelectModeOpensOnTheCallersCode)
{
    // Code 30 is in row 3. Code 99 does not exist, so the list opens on row 1, which is code 10.
    for (const auto& [code, row] : {std::pair{"30", 3}, std::pair{"99", 1}}) {
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        driver.start(call(out, dict::BRS11KFC, 4, "S11KFC", {{"S11K:KOD", code}}, {"S11K:KOD"}));
        auto browse = driver.window(Ownership);
        EXPECT_FALSE(browse.hidden("?Select"));
        EXPECT_EQ(browse.choice("?List"), row) << code;
        // Pressed without choosing a row first, so the returned code proves which record the
        // window had opened on.
        browse.press("?Select");
        EXPECT_EQ(out->response, 1);
        EXPECT_EQ(out->fields["S11K:KOD"], row == 3 ? "30" : "10");
    }
}

TEST_F(OrganisationClassifiers, NotSelectableRowsAreNotChosenOnEitherTab)
{
    seed("S11KFC", {form("S11K", "40", 7, "Группа", 1)});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // Code 40 has order 7 and is the fourth row. Starting on it lets ?Select be tried at once on a
    // row that cannot be chosen.
    driver.start(call(out, dict::BRS11KFC, 4, "S11KFC", {{"S11K:KOD", "40"}}));
    auto browse = driver.window(Ownership);
    browse.press("?Select");
    EXPECT_TRUE(browse.isOpen());
    // Each tab has its own list and its own select button, so the refusal has to be checked a
    // second time here; code 40 is fourth in this list too.
    browse.choose("?Sheet", 2).choose("?Codes", 4).press("?CodesSelect");
    EXPECT_TRUE(browse.isOpen());
    // An ordinary row on the same tab is accepted, so the refusal came from the row and not from
    // the tab.
    browse.choose("?Codes", 1).press("?CodesSelect");
    EXPECT_EQ(out->response, 1);
}

TEST_F(OrganisationClassifiers, InsertNumbersTheDisplayOrder)
{
    WindowDriver driver;
    driver.start(dict::BRS11KOPF);
    auto browse = driver.window(Legal);
    browse.press("?Insert");
    auto insert = driver.window("Добавление записи");
    // The table is empty at this point, so numbering starts at 1. The value is set before the user
    // types and is stored with the record.
    EXPECT_EQ(insert.value("?S11P:PP"), "1");
    insert.type("?S11P:KOD", "123").type("?S11P:NAME", "Товарищество").press("?OK");
    browse.press("?Close");
    EXPECT_EQ(stored("S11KOPF", "S11P:KPP", {"S11P:PP", "S11P:KOD", "S11P:NAME"}),
              std::vector<std::string>{"1|123|Товарищество"});
}

// ---- ОКОГУ ------------------------------------------------------------------------------------

TEST_F(OrganisationClassifiers, BodiesHideDeletedCodesAndGroupingRows)
{
    // One row for each kind: a grouping row with S11U:NS, an ordinary one, and a code with the
    // deletion mark. None is both marked and grouping, so the effect of each filter can be told
    // apart.
    seed("S11OKOGU", {{{"S11U:OKOGU", "1000000"}, {"S11U:NAME", "Органы власти"}, {"S11U:NS", "1"}},
                      {{"S11U:OKOGU", "1100000"}, {"S11U:NAME", "Министерство"}, {"S11U:LVL", "1"}},
                      {{"S11U:OKOGU", "1200000"}, {"S11U:NAME", "Комитет"}, {"S11U:DEL", "1"}}});
    WindowDriver driver;
    driver.start([] { lib::callProcedure("BRS11OKOGU"); });
    auto browse = driver.window(Bodies);
    // The blank at the end is part of the control's text.
    EXPECT_EQ(browse.text("?ShowDeleted"), "Показать удаленные ");
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Органы власти", "Министерство"}));
    browse.check("?ShowDeleted");
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Органы власти", "Министерство", "Комитет"}));
    const rt::Window::CellStyle deleted = browse.window().cellStyle(browse.number("?List"), 3, 2);
    EXPECT_EQ(deleted.text, 255);
    EXPECT_EQ(deleted.selectedText, 255);
    // Read before ?NV is checked, because that filter removes the grouping row and moves the
    // others up.
    const rt::Window::CellStyle grouping = browse.window().cellStyle(browse.number("?List"), 1, 1);
    EXPECT_EQ(grouping.background, 12632256);
    browse.check("?NV");
    // The marked code is still listed, so the two filters work independently of each other.
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Министерство", "Комитет"}));
    browse.press("?Close");
}

TEST_F(OrganisationClassifiers, BodiesDeleteRemovesTheRecord)
{
    seed("S11OKOGU", {{{"S11U:OKOGU", "1200000"}, {"S11U:NAME", "Комитет"}}});
    WindowDriver driver;
    driver.start([] { lib::callProcedure("BRS11OKOGU"); });
    auto browse = driver.window(Bodies);
    // One confirmation is enough here, and it must be prepared before the press that asks for it.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    // The only row is already the current one, so none has to be chosen.
    browse.press("?Delete");
    EXPECT_EQ(browse.rowCount("?List"), 0);
    browse.press("?Close");
    // The row is gone from the table itself; S11U:DEL is not used to keep it as a marked code.
    EXPECT_TRUE(stored("S11OKOGU", "S11U:KKOD", {"S11U:OKOGU"}).empty());
}

} // namespace organisation_test

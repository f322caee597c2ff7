// The enterprises window BRPREDSERT: the list with its marks and colours, the deletion mark, the
// level rule, the search tab, select mode, and the sheet of the selected enterprise.
#include "catalogue/tests/catalogue_fixture.h"

#include "library/memtables/memory_table.h"
#include "library/registry/job_starts.h"
#include "library/testing/sheet_tabs.h"
#include "library/testing/test_room.h"
#include "runtime/windows/window.h"

using namespace cataloguetest;

namespace enterprisewindowtest {

// The colours are whole numbers with red in the lowest byte and blue in the highest: 255 is
// 0x0000FF, red alone; 16777088 is 0xFFFF80, full blue and green over half red; 8454143 is
// 0x80FFFF, full red and green over half blue.
constexpr int Red = 255;
constexpr int Silver = 12632256;
constexpr int LightCyan = 16777088;
constexpr int LightYellow = 8454143;

// Builds one P1PRED row. Arguments left out become empty texts, so the fields are present but
// blank. The country code RU matches the S1OKSM row seeded in SetUp, from which the list gets
// "Россия". The result is a plain vector, so a test can push further fields onto it before
// seeding.
Values enterprise(int number, const std::string& name, const std::string& liquidated = {},
                  const std::string& deleted = {})
{
    return {{"P1P:SYSPR", std::to_string(number)},
            {"P1P:NAME", name},
            {"P1P:NUMLIC", liquidated},
            {"P1P:DEL", deleted},
            {"P1P:OKCM", "RU"}};
}

// Every test starts from the same three enterprises and two document kinds, opens the window with
// open(), works it through its control names, and reads the tables with stored() after the window
// has closed.
class EnterprisesWindow : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        seed("S1OKSM", {{{"S1:A2", "RU"}, {"S1:SNAME", "Россия"}}});
        // The three rows cover the mark combinations: 1 has neither, 2 is both liquidated and
        // marked as deleted, 3 is liquidated only. Expected row numbers in the tests follow from
        // this: without the box row 2 is Гамма, with it row 2 is Бета.
        seed("P1PRED",
             {enterprise(1, "Альфа"), enterprise(2, "Бета", "123", "1"), enterprise(3, "Гамма", "77")});
        // Kind 10 comes out as row 1 and kind 20 as row 2 in the lists of kinds, and the tests
        // choose kinds by those row numbers.
        seed("S4VIDD", {{{"S4:KOD", "10"}, {"S4:NAME", "Производство"}, {"S4:PP", "1"}},
                        {{"S4:KOD", "20"}, {"S4:NAME", "Ремонт"}, {"S4:PP", "2"}}});
    }
    // Starts the procedure and leaves its window open for the test to drive. The buffer primes the
    // P1PRED record before the call, and the fields named under read are put into the outcome when
    // the procedure ends.
    void open(long request = 0, Values buffer = {})
    {
        driver.start(call(out, {.procedure = "BRPREDSERT",
                                .request = request,
                                .label = "P1PRED",
                                .buffer = std::move(buffer),
                                .read = {"P1P:SYSPR"}}));
    }
    lib::DriverWindow window() { return driver.window("Предприятия"); }
    // Pressing the button is not enough by itself: driver.run() carries the started call to its
    // end, so tests read stored tables and the outcome after it.
    void close(lib::DriverWindow& w)
    {
        w.press("?Close");
        driver.run();
    }
    // Held by shared pointer because the started call fills it in, while the test reads it later.
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(EnterprisesWindow, MarkedEnterprisesShowOnlyWithTheBoxAndLiquidatedOnesAreRed)
{
    open();
    auto w = window();
    EXPECT_EQ(column(w, "?Q:BR"), (std::vector<std::string>{"Альфа", "Гамма"}));
    EXPECT_EQ(column(w, "?Q:BR", 2), (std::vector<std::string>{"Россия", "Россия"}));
    // cellStyle() is addressed by control number, not by name, so the name is translated once
    // here.
    const int list = w.number("?Q:BR");
    // Row 2 is Гамма at this point, liquidated but not marked: red text without the silver
    // background.
    EXPECT_EQ(w.window().cellStyle(list, 2, 1).text, Red);
    EXPECT_NE(w.window().cellStyle(list, 2, 1).background, Silver);
    EXPECT_NE(w.window().cellStyle(list, 1, 1).text, Red);
    w.press("?DL");
    // With the marked ones shown the list is Альфа, Бета, Гамма, so the same row number now means
    // another enterprise, one that is both liquidated and marked and so has both colours.
    EXPECT_EQ(rt::clip(w.cell("?Q:BR", 2, 1)), "Бета");
    EXPECT_EQ(w.window().cellStyle(list, 2, 1).text, Red);
    EXPECT_EQ(w.window().cellStyle(list, 2, 1).background, Silver);
    close(w);
}

// The column "Юридический адрес" shows the first 60 characters of the address, Russian letters
// counted as characters.
// In the frame the window opens wide enough for the whole titles of the tabs of both its sheets.
TEST_F(EnterprisesWindow, OpensInTheFrameWithEveryTabTitleInView)
{
    // Declared ahead of open(), so the window opens with the room already in place and the room
    // lasts until the test ends.
    lib::TestRoom room;
    open();
    auto w = window();
    EXPECT_TRUE(w.fits()) << w.placement();
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // titles that were cut.
    EXPECT_EQ(lib::tabsNotWhole(w), std::vector<std::string>{}) << w.placement();
    close(w);
}

TEST_F(EnterprisesWindow, TheLegalAddressShowsItsFirstSixtyCharacters)
{
    Values address = enterprise(4, "Дельта");
    address.push_back(
        {"P1P:ADDR", "Россия, 105064, г. Москва, ул. Земляной Вал, д. 9, стр. 1, офис 12, этаж 3"});
    seed("P1PRED", {address});
    open();
    auto w = window();
    // ASSERT stops the test here if the order differs, since the address below is read from the
    // same row.
    ASSERT_EQ(rt::clip(w.cell("?Q:BR", 3, 1)), "Дельта"); // after Альфа and Гамма
    // "Россия, 105064, г. Москва, ул. Земляной Вал, д. 9, стр. 1, " is 59 characters, so the
    // sixtieth is the first letter of "офис". In UTF-8 a Russian letter takes two bytes, and a cut
    // at 60 bytes would end much earlier.
    EXPECT_EQ(w.cell("?Q:BR", 3, 4), "Россия, 105064, г. Москва, ул. Земляной Вал, д. 9, стр. 1, о");
    close(w);
}

// Deletion sets P1P:DEL and keeps the row. A certificate, a licence and a concern link are seeded
// for enterprise 1 to prove that a deletion does not spread to them.
TEST_F(EnterprisesWindow, DeleteMarksTheEnterpriseOnceAndKeepsItsChildren)
{
    seed("PP1SERT", {{{"PR1:ID", "5"}, {"PR1:SYSPR", "1"}, {"PR1:SYSMT", "9"}}});
    seed("P1LIZ", {{{"P1L:SYSPR", "1"}, {"P1L:REGNOM", "Л-1"}, {"P1L:DATLIC", "80000"}}});
    seed("P2CONCERN", {{{"CON:SYSPRE", "1"}, {"CON:SYSPR", "3"}}});
    open();
    auto w = window();
    w.choose("?Q:BR", 1).press("?BDEL");
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите удалить?");
    question.press("?OK");
    // Бета was hidden from the start by its seeded mark, so hiding Альфа leaves one row.
    EXPECT_EQ(column(w, "?Q:BR"), (std::vector<std::string>{"Гамма"}));
    // Marked already: no question, nothing changes.
    w.press("?DL").choose("?Q:BR", 2).press("?BDEL");
    EXPECT_EQ(rt::clip(w.cell("?Q:BR", 1, 1)), "Альфа");
    EXPECT_EQ(rt::clip(w.cell("?Q:BR", 2, 1)), "Бета");
    close(w);
    // stored() gives one text per row in key order with the fields joined by a bar: "1|1" is
    // enterprise 1 with its new mark, "3|" is enterprise 3 with a blank one.
    EXPECT_EQ(stored("P1PRED", "P1P:KSYSPR", {"P1P:SYSPR", "P1P:DEL"}),
              (std::vector<std::string>{"1|1", "2|1", "3|"}));
    EXPECT_EQ(stored("PP1SERT", "PR1:KID", {"PR1:ID"}), std::vector<std::string>{"5"});
    EXPECT_EQ(stored("P1LIZ", "P1L:KSYSPR", {"P1L:REGNOM"}), std::vector<std::string>{"Л-1"});
    EXPECT_EQ(stored("P2CONCERN", "CON:KCC", {"CON:SYSPR"}), std::vector<std::string>{"3"});
}

TEST_F(EnterprisesWindow, WithoutTheRightDeleteDoesNothing)
{
    // An empty SERT in the current group is what takes the right away. It is cleared before the
    // window opens, and the button pressed below then leaves Альфа in the list.
    glo::currentGroup().SERT.clear();
    open();
    auto w = window();
    w.choose("?Q:BR", 1).press("?BDEL");
    EXPECT_EQ(column(w, "?Q:BR"), (std::vector<std::string>{"Альфа", "Гамма"}));
    close(w);
}

struct LevelCase {
    const char* level;
    bool centre;
};

class EnterpriseWindowLevels : public EnterprisesWindow, public ::testing::WithParamInterface<LevelCase> {};

// The level is set before open(). Controls that insert, delete, mark or link are hidden away from
// the centre, while the change buttons stay and turn into "Просмотр" where the card behind them
// can only be viewed.
TEST_P(EnterpriseWindowLevels, OnlyTheCentreIsOfferedWhatWrites)
{
    glo::process().LEVEL = GetParam().level;
    const bool centre = GetParam().centre;
    open();
    auto w = window();
    // The name is streamed into the check because one loop covers many controls, and a failure
    // would otherwise not tell which one it was.
    for (const char* name : {"?BINS", "?BDEL", "?BINS:2", "?BDEL:2", "?BINS:3", "?BDEL:3", "?BINS:5",
                             "?BDEL:5", "?BINS:4", "?BDEL:4", "?BADD1", "?BDEL1", "?BMARK1", "?BLINK"})
        EXPECT_EQ(w.hidden(name), !centre) << name;
    EXPECT_EQ(w.text("?BCHAN"), centre ? "Изменить" : "Просмотр");
    EXPECT_EQ(w.text("?BCHAN:2"), centre ? "Изменить" : "Просмотр");
    // This change button keeps its text at every level, unlike the two above.
    EXPECT_EQ(w.text("?BCHAN:3"), "Изменить");
    // The window was opened with request 0. The select button appears with request 4, as the
    // select mode test shows.
    EXPECT_TRUE(w.hidden("?BSEL"));
    close(w);
}

// CENTER1 is expected to behave like a region, so the level must match CENTER exactly and not just
// begin with it.
INSTANTIATE_TEST_SUITE_P(Levels, EnterpriseWindowLevels,
                         ::testing::Values(LevelCase{"LPU", false}, LevelCase{"REGION", false},
                                           LevelCase{"REGION1", false}, LevelCase{"CENTER", true},
                                           LevelCase{"CENTER1", false}));

TEST_F(EnterprisesWindow, TheSearchTabPositionsTheListOnTheFoundEnterprise)
{
    auto asked = std::make_shared<std::string>();
    auto found = std::make_shared<bool>(false);
    // The registered function takes the place of the search job. It records what was asked and,
    // once *found is set, puts one row into memory table 0, from which the window fills its list
    // of found enterprises. Both flags are shared pointers because the library keeps the function
    // beyond this statement.
    lib::setJobStarters(
        [asked, found](std::string_view action, std::string_view key) {
            *asked = std::string(action) + " " + std::string(key);
            if (*found) {
                lib::MemoryRow row;
                row.text[0] = "Гамма";
                row.text[1] = "Г";
                row.text[2] = "3";
                lib::memoryTable(0).append(row);
            }
            return std::string();
        },
        {});
    open();
    auto w = window();
    // Nothing found: the list stays where it was.
    w.choose("?SHEET1", 2).press("?BREF:2");
    EXPECT_EQ(*asked, "SELEXEC 0,2,0");
    EXPECT_EQ(w.text("?FoundCount"), "0");
    w.choose("?SHEET1", 1);
    // An empty search leaves the choice on row 1, Альфа, which makes the later move to Гамма
    // meaningful.
    EXPECT_EQ(w.choice("?Q:BR"), 1);
    *found = true;
    w.choose("?SHEET1", 2).press("?BREF:2");
    EXPECT_EQ(w.rows("?Q:FM"), (std::vector<std::vector<std::string>>{{"Гамма", "Г", "3"}}));
    EXPECT_EQ(w.text("?FoundCount"), "1");
    w.choose("?SHEET1", 1);
    // The starters belong to the library and not to this window, so empty ones are put back before
    // the test ends.
    lib::setJobStarters({}, {});
    EXPECT_EQ(rt::clip(w.cell("?Q:BR", w.choice("?Q:BR"), 1)), "Гамма");
    close(w);
}

TEST_F(EnterprisesWindow, SelectModeOpensOnThePrimedNameAndChoosesIt)
{
    // Only the name is primed, no number, so the window has to find the row by name: Гамма, the
    // second of the two listed.
    open(4, {{"P1P:NAME", "Гамма"}});
    auto w = window();
    EXPECT_FALSE(w.hidden("?BSEL"));
    EXPECT_EQ(rt::clip(w.cell("?Q:BR", w.choice("?Q:BR"), 1)), "Гамма");
    // Choosing ends the window by itself, so the test goes straight to driver.run() without
    // close().
    w.press("?BSEL");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["P1P:SYSPR"], "3");
}

// ---- The sheet of the selected enterprise.

TEST_F(EnterprisesWindow, PartnersRefuseTheEnterpriseItselfAndAPairTwice)
{
    // The registered procedure reads this text at each call, so changing it between presses
    // changes which enterprise the selection returns.
    auto chosen = std::make_shared<std::string>("1");
    // Answers as the real selection does for a choice: the number is left in the APRED record and
    // RESPONSE is 1.
    lib::registerProcedure("BRAPRED", [chosen] {
        table("APRED").record().setText("APR:SYSPR", *chosen);
        glo::thread().RESPONSE = 1;
    });
    open();
    auto w = window();
    // Row 1, enterprise 1, is the current one, and the selection returns 1 as well, so the pair
    // would join it to itself and no row appears.
    w.choose("?SHEET2", 3).press("?BADD1");
    EXPECT_EQ(w.rowCount("?Q:BR:4"), 0);
    *chosen = "3";
    w.press("?BADD1");
    EXPECT_EQ(column(w, "?Q:BR:4"), std::vector<std::string>{"Гамма"});
    w.press("?BADD1");
    // The number is padded with spaces on the left, so the cell is compared with its padding.
    EXPECT_EQ(rt::clip(w.cell("?Q:BR:4", 1, 6)), "        3");
    // Both refusals are silent: neither the enterprise itself nor the repeated pair brings up a
    // message.
    EXPECT_TRUE(driver.messagesShown().empty());
    // One deletion empties the list, which also proves that the second press for enterprise 3
    // added no second pair.
    w.press("?BDEL1");
    EXPECT_EQ(w.rowCount("?Q:BR:4"), 0);
    close(w);
    EXPECT_EQ(stored("P1PRED", "P1P:KSYSPR", {"P1P:SYSPR"}), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(EnterprisesWindow, UnmarkingAKindRemovesItsLicenceLinksWithTheMark)
{
    seed("P1LIZ", {{{"P1L:SYSPR", "1"}, {"P1L:REGNOM", "Л-1"}, {"P1L:DATLIC", "80000"}, {"P1L:VID", "x1"}}});
    open();
    auto w = window();
    const int licences = w.number("?Q:BR:6");
    // Reads the style afresh at each call, so the same check serves before and after every press.
    // A linked licence has a light yellow background in its second column.
    auto linked = [&w, licences] { return w.window().cellStyle(licences, 1, 2).background == LightYellow; };
    w.choose("?SHEET2", 4);
    // A kind whose code is not a number names no document kind.
    EXPECT_EQ(rt::clip(w.cell("?Q:BR:6", 1, 1)), "");
    // "Связь" on a kind that is not marked does nothing.
    w.choose("?Q:BR:5", 1).press("?BLINK");
    EXPECT_FALSE(linked());
    // Marking writes the kind's code into column 4 of its row, so row 1 shows 10 and the unmarked
    // row 2 stays blank.
    w.press("?BMARK1");
    EXPECT_EQ(rt::clip(w.cell("?Q:BR:5", 1, 4)), "10");
    EXPECT_EQ(rt::clip(w.cell("?Q:BR:5", 2, 4)), "");
    // Twice on a marked kind: linked, then not.
    w.press("?BLINK");
    EXPECT_TRUE(linked());
    w.press("?BLINK");
    EXPECT_FALSE(linked());
    w.press("?BLINK");
    EXPECT_TRUE(linked());
    // Unmarked: the mark and its link go together.
    w.press("?BMARK1");
    EXPECT_EQ(rt::clip(w.cell("?Q:BR:5", 1, 4)), "");
    EXPECT_FALSE(linked());
    close(w);
    // The tables are read as well as the screen, because a link row left behind without its mark
    // would not have to show in the window.
    EXPECT_TRUE(stored("P5VIDD", "P5V:KID", {"P5V:KOD"}).empty());
    EXPECT_TRUE(stored("P5LIZVIDD", "P5LV:KKL", {"P5LV:KOD"}).empty());
}

TEST_F(EnterprisesWindow, CertificatesAreCyanWhenLinkedAndRedWhenBanned)
{
    // Product 8 is the banned one, and certificate 2 belongs to it. Both certificates are linked
    // to kind 20 through R1VIDD, so the ban is the only difference between them that the colours
    // can follow.
    seed("R1PROD", {{{"PRO:SYSMT", "7"}, {"PRO:NAME", "Шприц"}},
                    {{"PRO:SYSMT", "8"}, {"PRO:NAME", "Бинт"}, {"PRO:NPRIZ", "запрет"}}});
    seed("PP1SERT", {{{"PR1:ID", "1"}, {"PR1:SYSPR", "1"}, {"PR1:SYSMT", "7"}},
                     {{"PR1:ID", "2"}, {"PR1:SYSPR", "1"}, {"PR1:SYSMT", "8"}}});
    seed("R1VIDD", {{{"R1V:ID", "1"}, {"R1V:KOD", "20"}}, {{"R1V:ID", "2"}, {"R1V:KOD", "20"}}});
    open();
    auto w = window();
    // The order is by product name and not by certificate number: Бинт, certificate 2, is row 1.
    EXPECT_EQ(column(w, "?Q:BR:1"), (std::vector<std::string>{"Бинт", "Шприц"}));
    EXPECT_EQ(w.text("?Count1"), "2");
    const int list = w.number("?Q:BR:1");
    // Kind 10 has no links, so nothing is cyan until the second kind, 20, is chosen.
    w.choose("?Q:BR:2", 1);
    EXPECT_NE(w.window().cellStyle(list, 2, 1).background, LightCyan);
    w.choose("?Q:BR:2", 2);
    EXPECT_EQ(w.window().cellStyle(list, 2, 1).background, LightCyan);
    EXPECT_EQ(w.window().cellStyle(list, 1, 1).text, Red);
    // This certificate is linked to kind 20 too, but a banned product keeps its red text and does
    // not take the cyan background.
    EXPECT_NE(w.window().cellStyle(list, 1, 1).background, LightCyan);
    close(w);
}

TEST_F(EnterprisesWindow, AwayFromTheCentreChangeOpensTheFormWhileInsertAndDeleteDoNothing)
{
    glo::process().LEVEL = "REGION";
    seed("P4GOBOROT", {{{"GOBR:SYSPR", "1"}, {"GOBR:GOD", "2020"}, {"GOBR:OB", "100"}}});
    auto calls = std::make_shared<std::vector<long>>();
    // Notes the request it was called with and answers 2, the response of a form left without
    // saving.
    lib::registerProcedure("UPP4GOBOROT", [calls] {
        calls->push_back(glo::thread().REQUEST);
        glo::thread().RESPONSE = 2;
    });
    open();
    auto w = window();
    w.choose("?SHEET2", 5).choose("?Q:BR:7", 1);
    w.press("?BCHAN:4");
    for (const char* item : {"Добавить", "Удалить"})
        EXPECT_FALSE(w.rowMenuOffers("?Q:BR:7", 1, item)) << item;
    close(w);
    // Exactly one call, with request 2, the one for a change: the form opens even at this level,
    // and nothing asked for an insertion or deletion.
    EXPECT_EQ(*calls, std::vector<long>{2});
}

} // namespace enterprisewindowtest

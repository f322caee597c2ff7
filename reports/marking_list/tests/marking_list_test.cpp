// The marking list driven as a user drives it, on jobs whose BROWSE line reads a small AA15 table;
// what OK ran is read afterwards from the memory table the job's lines add to.
#include "reports/marking_list/marking_list.h"

#include "reports/executor/job_run.h"
#include "reports/executor/tests/run_fixture.h"

#include "data/directory/table_directory.h"
#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"
#include "runtime/expressions/bindings.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <QWidget>

namespace reports::marking {
namespace {

using executor::testing::FixtureJob;
using executor::testing::JobLine;
using executor::testing::line;

// Serves twice: browse() quotes it into the SELECT line as the list's title, and start() finds the
// list's window by the same text, so both must come from one constant.
constexpr const char* Title = "Устройства";

// The 88 characters of settings: mode, rows, columns, the search placement left default, the
// flags, the update procedure.
std::string settings(const std::string& vid, const std::string& rows = {}, const std::string& cols = {},
                     bool nolc = false)
{
    // Fixed-width fields: resize fills a short value with blanks and cuts a long one, so the
    // offsets behind it hold either way. With vid "4", rows "3" and cols "40" the text begins "4 3
    // 40  ". The widths 2+4+4+16+1+1+20+40 give the 88, and nolc lands on the 28th character.
    auto pad = [](std::string s, std::size_t n) {
        s.resize(n, ' ');
        return s;
    };
    return pad(vid, 2) + pad(rows, 4) + pad(cols, 4) + pad("", 16) + " " + (nolc ? "1" : " ") + pad("", 20) +
           pad("", 40);
}

// The BROWSE line over AA15 in key order (IDO, NAMEMT, INVN), or without a key (keyed false), with
// a search text for "Найти".
JobLine browse(const std::string& settingsText, bool keyed = true)
{
    // The settings stand between the angle brackets straight after the table name. The part after
    // the ‡ names AA15:NAMEMT and is there with or without a key.
    std::string text = "BROWSE(AA15<" + settingsText + ">)··‡AA15:NAMEMT";
    if (keyed)
        text += "····· +AA15:IDO· · +AA15:NAMEMT· · +AA15:INVN";
    JobLine l = jobs::testing::jobLine("SELECT", text, "'" + std::string(Title) + "'");
    return l;
}

JobLine column(const std::string& formula, const std::string& title, const std::string& picture = "@S20")
{
    // The title is a quoted literal inside the job line, so a title with an apostrophe would need
    // it doubled. FRM carries the picture, by default 20 characters wide.
    JobLine l = jobs::testing::jobLine("STRING", formula, "'" + title + "'");
    l.FRM = picture;
    return l;
}

// The lines OK runs for a marked record: its name into M_1, then the row added to _MEMORY_.
std::vector<JobLine> addToMemory()
{
    // The order matters: M_1 has to hold the name before ADD(M_) stores the row, and start() reads
    // that name back as text[0] of each row.
    return {line("STRING", "M_1 := clip(AA15:NAMEMT)", "N"), jobs::testing::jobLine("FILE", "ADD(M_)")};
}

// Builds one level: BROWSE, the name column, the inner lines, END. The B_2 line stands behind END,
// outside the level, so B2 reading "после" shows that the job went on once the list had closed.
FixtureJob job(int number, const std::string& settingsText, std::vector<JobLine> inner = {},
               bool keyed = true)
{
    std::vector<JobLine> lines{browse(settingsText, keyed), column("AA15:NAMEMT", "Название")};
    for (JobLine& l : inner)
        lines.push_back(std::move(l));
    lines.push_back(line("END", ""));
    lines.push_back(line("STRING", "B_2 := 'после'", "N"));
    return {0, 4, number, "Отметка", lines};
}

class MarkingListTest : public executor::testing::RunTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first, because seed() works on what it prepares; TearDown goes
        // the opposite way.
        RunTest::SetUp();
        installMarkingList(true);
        std::vector<Values> records;
        for (int i = 1; i <= 12; ++i) {
            // The leading zero makes text order equal number order ("02" before "10"). AA15:IDO is
            // "O1" in all twelve records, so the order by key is decided by the name.
            const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
            records.push_back(
                {{"AA15:IDMT", n}, {"AA15:IDO", "O1"}, {"AA15:NAMEMT", "Прибор " + n}, {"AA15:INVN", n}});
        }
        seed("AA15", records);
    }
    void TearDown() override
    {
        installMarkingList(false);
        RunTest::TearDown();
    }
    using Values = std::vector<std::pair<std::string, std::string>>;

    // Starts job number on a thread of the driver; returns once its list is on screen.
    lib::DriverWindow start(int number)
    {
        // Cleared before the thread starts, since the wait below would otherwise return at once on
        // the value left by the previous job of the same test.
        ended = false;
        // number is captured by value because start() returns while the job is still running. The
        // fixture itself has to outlive the thread, which is why the tests finish each job with
        // waitEnd().
        thread = driver.start([this, number] {
            rt::TableCopy& jobTable = openJob(number);
            lib::jobState().clear();
            // A mark that no expected result uses: a B1 of "" afterwards proves that the run
            // emptied the value, not that it was left untouched.
            lib::runState().B[0] = "-";
            lib::keepNamed("_MEM_", "Yes");
            lib::memoryTable(0).clear();
            // Stands in for the update form. Each call is logged as its first two parameters, for
            // example "CHA UPAA15", and answered with updateAnswer, which is empty until a test
            // sets it to "OK".
            rt::currentBindings().bindProcedure("ExeProc", 6, [this](std::span<const std::string> q) {
                updates.push_back(q[0] + " " + q[1]);
                if (q[0] == "INS" && updateAnswer == "OK") {
                    // The form adds a copy of the record it was given under a name of its own.
                    rt::TableCopy& t = testdata::table("AA15");
                    // Only the identifier and the name are replaced; the other fields keep the
                    // values of the current record. The new name sorts between "Прибор 02" and
                    // "Прибор 03". A failed add answers with an empty string instead of "OK".
                    t.record().setText("AA15:IDMT", "99");
                    t.record().setText("AA15:NAMEMT", "Прибор 02а");
                    if (t.add() != 0)
                        return std::string();
                }
                return std::string(updateAnswer);
            });
            executor::RunJobWithoutWindow(jobTable);
            // The results are copied to the fixture on the job's own thread, before ended is set,
            // so a test may read them once waitEnd() has returned. added and updates are appended
            // to and not cleared here: a test that starts several jobs sees the sum of them.
            B1 = lib::runState().B[0];
            B2 = lib::runState().B[1];
            err = lib::ERR();
            stop = lib::jobState().STOPPROCESS;
            for (std::size_t i = 0; i < lib::memoryTable(0).size(); ++i)
                added.push_back(std::string(rt::clip(lib::memoryTable(0).row(i).text[0])));
            jobTable.close();
            ended = true;
        });
        // Waiting for ended as well lets a job that finishes without showing a list break the wait
        // early instead of using up the whole timeout.
        EXPECT_TRUE(driver.runUntil([&] { return driver.hasWindow(Title) || ended; }, 20000));
        return driver.window(Title);
    }
    void waitEnd()
    {
        EXPECT_TRUE(driver.runUntil([&] { return ended; }, 20000)) << "the job did not end";
    }

    // The icon number of the mark column, with rows counted from 1. The tests expect 1 on a marked
    // row and 0 on an unmarked one.
    static int icon(lib::DriverWindow& w, int row)
    {
        return rt::cellIcon(w.window(), w.number("?LIST"), row, 1);
    }

    bool ended = false;
    // thread is the number driver.start() returned; the close-down test posts its event to it.
    int thread = 0, stop = 0;
    std::string B1, B2, err, updateAnswer;
    std::vector<std::string> added, updates;
};

// Three jobs with different row and column settings are compared by list width, then a fourth
// checks the cells of a list with ten columns.
TEST_F(MarkingListTest, RowsColumnsAndWidthFollowTheSettings)
{
    std::vector<JobLine> nine;
    // Counting from 2 makes the suffix equal the cell's index in a row: index 0 is the mark, 1 the
    // name, and index 2 shows "01/2".
    for (int i = 2; i <= 10; ++i)
        nine.push_back(
            column("clip(AA15:INVN) & '/" + std::to_string(i) + "'", "К" + std::to_string(i), "@S8"));
    writeJobs({job(1, settings("4", "3", "40")), job(2, settings("4")), job(3, settings("4", "", "80")),
               job(4, settings("4"), nine)});
    int width[3] = {};
    for (int n = 1; n <= 3; ++n) {
        auto w = start(n);
        EXPECT_EQ(w.rowCount("?LIST"), 5) << "at least 5 rows";
        width[n - 1] = w.widget("?LIST")->minimumWidth();
        EXPECT_EQ(w.cell("?LIST", 1, 2), "Прибор 01");
        EXPECT_EQ(w.text("?COUNT"), "Кол(Key) :");
        w.press("?EXIT");
        waitEnd();
        EXPECT_EQ(B1, "");
        EXPECT_EQ(err, "1");
        EXPECT_EQ(B2, "после") << "the job goes on after the level";
    }
    EXPECT_EQ(width[0], width[1]) << "COLMAX 40 gives the default width";
    EXPECT_GT(width[2], width[1]);

    auto w = start(4);
    // rows() gives vectors counted from 0, while cell() counts rows and columns from 1, so
    // rows[0][1] is the same cell as cell("?LIST", 1, 2).
    auto rows = w.rows("?LIST");
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_EQ(rows[0].size(), 11u) << "the mark column and ten columns";
    EXPECT_EQ(rows[0][1], "Прибор 01");
    for (int c = 2; c <= 10; ++c)
        EXPECT_EQ(rows[0][std::size_t(c)], "01/" + std::to_string(c));
    EXPECT_EQ(w.rowCount("?LIST"), 5);
    w.press("?EXIT");
    waitEnd();
}

TEST_F(MarkingListTest, ModesLeaveTheirButtons)
{
    // The expected state of the buttons for one mode; updates covers ?INSERT, ?CHANGE and ?DELETE
    // together, as they are switched as a group.
    struct Case {
        const char* vid;
        const char* selectCaption;
        bool select, invert, reset, ok, updates;
    };
    // Besides modes 1 to 7 the table holds a blank mode and the unlisted "9". Those two leave
    // ?SELECT disabled but still allow updates, and they differ in ?INVERT, ?RESET and ?OK.
    const Case cases[] = {
        {"1", "Выбрать", true, false, false, false, true},
        {"2", "Выбрать", true, false, false, false, false},
        {"3", "Отметить", true, true, true, true, true},
        {"4", "Отметить", true, true, true, true, false},
        {"5", "Отметить", true, false, true, true, true},
        {"6", "Отметить", true, false, true, true, false},
        {"7", "Выбрать", false, false, false, true, false},
        {"", "Выбрать", false, false, false, false, true},
        {"9", "Выбрать", false, true, true, true, true},
    };
    std::vector<FixtureJob> jobs;
    // Job numbers start at 1, so case i is job i + 1, here and in the start() call below.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        jobs.push_back(job(int(i + 1), settings(cases[i].vid)));
    writeJobs(jobs);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string("VID ") + c.vid);
        auto w = start(int(i + 1));
        EXPECT_EQ(w.text("?SELECT"), c.selectCaption);
        EXPECT_EQ(w.enabled("?SELECT"), c.select);
        EXPECT_EQ(w.enabled("?INVERT"), c.invert);
        EXPECT_EQ(w.enabled("?RESET"), c.reset);
        EXPECT_EQ(w.enabled("?OK"), c.ok);
        for (const char* b : {"?INSERT", "?CHANGE", "?DELETE"})
            EXPECT_EQ(w.enabled(b), c.updates) << b;
        EXPECT_TRUE(w.enabled("?FIND"));
        EXPECT_TRUE(w.enabled("?EXIT"));
        EXPECT_EQ(w.window().tip(w.number("?OK")), "Ok для отмеченных");
        w.press("?EXIT");
        waitEnd();
    }
}

// Marking moves the choice one row down, so three presses from row 1 mark rows 1, 2 and 3 and
// leave the choice on row 4.
TEST_F(MarkingListTest, MarkingThreeTimesMarksThreeRecordsAndOkRunsTheLinesForThem)
{
    writeJobs({job(1, settings("4"), addToMemory())});
    auto w = start(1);
    w.choose("?LIST", 1);
    for (int i = 0; i < 3; ++i)
        w.press("?SELECT");
    EXPECT_EQ(w.choice("?LIST"), 4);
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(w.cell("?LIST", row, 1), row <= 3 ? "V" : "") << row;
        EXPECT_EQ(icon(w, row), row <= 3 ? 1 : 0) << row;
    }
    EXPECT_EQ(w.text("?MARKED"), "Отмечено: 3");
    // A second press on a marked row takes its mark back.
    w.choose("?LIST", 2).press("?SELECT");
    EXPECT_EQ(w.text("?MARKED"), "Отмечено: 2");
    w.press("?OK");
    waitEnd();
    EXPECT_EQ(B1, "1");
    // Record 02 lost its mark before OK, so the lines ran for 01 and 03 only, in list order.
    EXPECT_EQ(added, (std::vector<std::string>{"Прибор 01", "Прибор 03"}));
}

// In mode 4 OK without a mark does nothing and ?EXIT is needed to end the job. In mode 7 OK closes
// the list and sets B1 to "1", yet the inner lines run for no record, so added stays empty in
// both.
TEST_F(MarkingListTest, OkWithNothingMarkedStaysOpenExceptInModeSeven)
{
    writeJobs({job(1, settings("4"), addToMemory()), job(2, settings("7"), addToMemory())});
    auto w = start(1);
    w.press("?OK");
    EXPECT_TRUE(w.isOpen());
    w.press("?EXIT");
    waitEnd();
    EXPECT_TRUE(added.empty());

    auto seven = start(2);
    seven.press("?OK");
    waitEnd();
    EXPECT_EQ(B1, "1");
    EXPECT_TRUE(added.empty());
}

// The page shows 5 rows but the table has 12 records: the count and the 12 added names show that
// inverting reaches records that are not on the page.
TEST_F(MarkingListTest, InvertWithNothingListedMarksEveryRecord)
{
    // Without a key the level reads through its view and knows its record count.
    writeJobs({job(1, settings("3"), addToMemory(), false)});
    auto w = start(1);
    EXPECT_EQ(w.text("?COUNT"), "Кол-во : 12");
    EXPECT_EQ(w.text("?MARKED"), "");
    w.press("?INVERT");
    EXPECT_EQ(w.text("?MARKED"), "Отмечено: 12");
    EXPECT_EQ(icon(w, 1), 1);
    w.press("?OK");
    waitEnd();
    EXPECT_EQ(added.size(), 12u);
}

// Pages of 5 over 12 records: 01-05, then 06-10. Only two records remain after that, so the next
// page is filled up backwards to 08-12, and one page up from there shows 03-07.
TEST_F(MarkingListTest, PagingReadsByKeyInBothDirections)
{
    writeJobs({job(1, settings("4"))});
    auto w = start(1);
    w.key("?LIST", rt::key::PageDown);
    EXPECT_EQ(w.cell("?LIST", 1, 2), "Прибор 06");
    w.key("?LIST", rt::key::PageDown);
    EXPECT_EQ(w.cell("?LIST", 1, 2), "Прибор 08") << "the last page ends at the last record";
    EXPECT_EQ(w.cell("?LIST", 5, 2), "Прибор 12");
    w.key("?LIST", rt::key::PageUp);
    EXPECT_EQ(w.cell("?LIST", 1, 2), "Прибор 03");
    w.key("?LIST", rt::key::Ctrl + rt::key::End);
    EXPECT_EQ(w.cell("?LIST", 5, 2), "Прибор 12");
    EXPECT_EQ(w.choice("?LIST"), 5);
    w.key("?LIST", rt::key::Home);
    EXPECT_EQ(w.cell("?LIST", 1, 2), "Прибор 01");
    // Up on the first record leaves the page as it is, while Down on the bottom row scrolls by a
    // single record, from 01-05 to 02-06.
    w.choose("?LIST", 1).key("?LIST", rt::key::Up);
    EXPECT_EQ(w.cell("?LIST", 1, 2), "Прибор 01");
    w.choose("?LIST", 5).key("?LIST", rt::key::Down);
    EXPECT_EQ(w.cell("?LIST", 5, 2), "Прибор 06");
    w.press("?EXIT");
    waitEnd();
}

// All records have "O1" in the key item being searched, so "o" matches from the first record on
// and "o2" matches none.
TEST_F(MarkingListTest, TheLocatorPositionsUnlessSwitchedOff)
{
    writeJobs({job(1, settings("4")), job(2, settings("4", "", "", true))});
    // The locator goes into the first key item without a value: IDO.
    auto w = start(1);
    w.key("?LIST", 'O');
    w.key("?LIST", '2');
    EXPECT_EQ(w.value("?LOC"), "o2") << "the key compares without case";
    EXPECT_EQ(w.cell("?LIST", 5, 2), "Прибор 12") << "nothing from O2 on: the list goes to its end";
    w.key("?LIST", rt::key::Backspace);
    w.key("?LIST", rt::key::Backspace);
    w.key("?LIST", 'O');
    EXPECT_EQ(w.value("?LOC"), "o");
    EXPECT_EQ(w.cell("?LIST", 1, 2), "Прибор 01");
    w.key("?LIST", rt::key::PageDown);
    EXPECT_EQ(w.value("?LOC"), "") << "scrolling empties the locator";
    w.press("?EXIT");
    waitEnd();

    auto off = start(2);
    // Paging away from the top first makes the check meaningful: a working locator would take 'O'
    // back to "Прибор 01", whereas the list has to stay at "Прибор 06".
    off.key("?LIST", rt::key::PageDown);
    off.key("?LIST", 'O');
    EXPECT_EQ(off.value("?LOC"), "");
    EXPECT_EQ(off.cell("?LIST", 1, 2), "Прибор 06");
    off.doubleClick("?LIST", 1);
    EXPECT_EQ(off.cell("?LIST", 1, 1), "") << "no mark from a double click";
    EXPECT_EQ(off.text("?MARKED"), "");
    off.press("?EXIT");
    waitEnd();
}

// A double click marks in mode 4, and ?RESET takes the mark away again. In mode 2 ?SELECT takes
// the record and closes the list, so the second job ends without ?EXIT.
TEST_F(MarkingListTest, DoubleClickMarksAndSelectTakesTheRecord)
{
    writeJobs(
        {job(1, settings("4")), job(2, settings("2"), {line("STRING", "B_2 := clip(AA15:NAMEMT)", "N")})});
    auto w = start(1);
    w.doubleClick("?LIST", 2);
    EXPECT_EQ(w.cell("?LIST", 2, 1), "V");
    w.press("?RESET");
    EXPECT_EQ(w.cell("?LIST", 2, 1), "");
    w.press("?EXIT");
    waitEnd();

    auto choose = start(2);
    choose.choose("?LIST", 3).press("?SELECT");
    waitEnd();
    EXPECT_EQ(B1, "1");
}

// The list is on screen when a second thread deletes record 02, so row 2 still shows a record that
// no longer exists. The change has to notice this before it calls the update procedure.
TEST_F(MarkingListTest, AnUpdateOfARecordDeletedMeanwhileSaysSoAndTheListStays)
{
    writeJobs({job(1, settings("3"))});
    auto w = start(1);
    bool deleted = false;
    // Captures locals by reference, so the test must not go on until deleted is set. The record is
    // fetched by its identifier first, since erase() works on the record that was read.
    driver.start([&] {
        data::TableDirectory("", "AA15", 1, 0);
        rt::TableCopy& t = testdata::table("AA15");
        t.record().setText("AA15:IDMT", "02");
        EXPECT_EQ(t.get(1), 0);
        EXPECT_EQ(t.erase(), 0);
        data::TableDirectory("", "AA15", 0, 0);
        deleted = true;
    });
    ASSERT_TRUE(driver.runUntil([&] { return deleted; }, 20000));
    w.choose("?LIST", 2).press("?CHANGE");
    ASSERT_TRUE(driver.runUntil([&] { return driver.hasWindow("Сообщение"); }, 20000));
    auto box = driver.window("Сообщение");
    EXPECT_EQ(box.value("?VIEW"), "35 Эта запись удалена!");
    box.press("?OK");
    EXPECT_TRUE(updates.empty()) << "the update procedure was not opened";
    EXPECT_TRUE(w.isOpen());

    // A completed change refills the page around the record.
    updateAnswer = "OK";
    // Row 3 still holds "Прибор 03", as the refused change left the page alone. Afterwards the row
    // is looked up through choice(), because a refilled page may show the record at another
    // position.
    w.choose("?LIST", 3).press("?CHANGE");
    EXPECT_EQ(updates, (std::vector<std::string>{"CHA UPAA15"}));
    EXPECT_EQ(w.cell("?LIST", w.choice("?LIST"), 2), "Прибор 03");

    // An insert starts from the current record; the page is refilled around the new one.
    w.choose("?LIST", 2).press("?INSERT");
    EXPECT_EQ(updates.back(), "INS UPAA15");
    EXPECT_EQ(w.cell("?LIST", w.choice("?LIST"), 2), "Прибор 02а");
    w.press("?EXIT");
    waitEnd();
}

// The mark is set first so that its loss can be seen when the filter comes on. ?FIND turns red
// while a filter is active and blue again after ?All.
TEST_F(MarkingListTest, FindSetsTheSearchFilterAndResetsTheMarks)
{
    writeJobs({job(1, settings("4"))});
    auto w = start(1);
    w.choose("?LIST", 1).press("?SELECT");
    EXPECT_EQ(w.text("?MARKED"), "Отмечено: 1");
    w.press("?FIND");
    ASSERT_TRUE(driver.runUntil([&] { return driver.hasWindow("Поисковое выражение"); }, 20000));
    driver.window("Поисковое выражение").type("?Text", "1").press("?Find");
    EXPECT_EQ(w.text("?MARKED"), "") << "the marks are reset";
    EXPECT_EQ(w.textColour("?FIND"), rt::colourNumber(255, 0, 0));
    auto rows = w.rows("?LIST");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][1], "Прибор 01");
    // AA15:IDO is "O1" everywhere, so a search that looked there would keep all twelve records.
    // Requiring a 1 in each name shows that the name is what gets filtered: 01, 10, 11 and 12
    // match.
    for (const auto& row : rows)
        EXPECT_NE(row[1].find('1'), std::string::npos) << row[1];
    EXPECT_NE(rows.back()[1], "Прибор 05");
    w.press("?FIND");
    ASSERT_TRUE(driver.runUntil([&] { return driver.hasWindow("Поисковое выражение"); }, 20000));
    driver.window("Поисковое выражение").press("?All");
    EXPECT_EQ(w.textColour("?FIND"), rt::colourNumber(0, 0, 255));
    EXPECT_EQ(w.cell("?LIST", 2, 2), "Прибор 02");
    w.press("?EXIT");
    waitEnd();
}

TEST_F(MarkingListTest, DraggingARowHandsItsValueOrTheTemporaryFormula)
{
    FixtureJob withFormula = job(2, settings("4"));
    // Put in front of the BROWSE line so that the formula is known before the list opens. The
    // doubled quotes yield a quoted '!' inside the literal, so row 3 hands over "03!".
    withFormula.lines.insert(withFormula.lines.begin(),
                             line("STRING", "T_('-1', 'clip(AA15:INVN) & ''!''')", "N"));
    writeJobs({job(1, settings("4")), withFormula});
    // The data folder's own driver took the drop target back when it seeded the table.
    std::vector<std::string> dragged;
    rt::setDragHandler([&dragged](const std::string& text) { dragged.push_back(text); });
    auto formula = start(2);
    formula.dragRow("?LIST", 3);
    formula.press("?EXIT");
    waitEnd();
    // Run after the job with the formula on purpose: getting the plain name "Прибор 02" shows that
    // the formula did not carry over into the next job.
    auto w = start(1);
    w.dragRow("?LIST", 2);
    EXPECT_EQ(dragged, (std::vector<std::string>{"03!", "Прибор 02"}));
    // ?FONT is a toggle whose caption changes with the style: "ж" while the list is bold, "Ж" when
    // it is regular again.
    w.press("?FONT");
    EXPECT_EQ(w.text("?FONT"), "ж");
    EXPECT_EQ(w.font("?LIST").style, rt::fontStyle::Bold);
    w.press("?FONT");
    EXPECT_EQ(w.text("?FONT"), "Ж");
    EXPECT_EQ(w.font("?LIST").style, rt::fontStyle::Regular);
    w.press("?EXIT");
    waitEnd();
    // The handler refers to the local vector dragged, so it has to be removed before the test
    // returns.
    rt::setDragHandler({});
}

// A record is marked beforehand, so there would be work for the inner lines. The event goes to the
// job's thread and ends the run with STOPPROCESS at 2, B1 empty and no row added, unlike OK, which
// sets B1 to "1".
TEST_F(MarkingListTest, TheCloseDownEventStopsTheRun)
{
    writeJobs({job(1, settings("4"), addToMemory())});
    auto w = start(1);
    w.choose("?LIST", 1).press("?SELECT");
    rt::post(rt::Event{rt::event::CloseDown, 0, 0, 0}, thread);
    waitEnd();
    EXPECT_EQ(stop, 2);
    EXPECT_EQ(B1, "");
    EXPECT_TRUE(added.empty()) << "nothing ran";
}

} // namespace
} // namespace reports::marking

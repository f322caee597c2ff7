/*
 * Drives TableDirectory and TableRefByName on program threads and compares the returned text, the
 * thread's currentTable(), the open counts and the records that pass through a copy. The bodies
 * run on program threads because copies, views and the current table belong to a thread. File
 * names, ZUSER and ZGUSER are shared by the process and carry over between tests, so a test that
 * opens files first calls nameAllTables on its own TempFolder. The folder is set up before the
 * thread starts and is removed when the test returns, after the threads have run.
 */
#include "data/directory/table_directory.h"

#include "data/directory/current_table.h"
#include "data/directory/tests/binding_probe.h"
#include "data/directory/tests/directory_test_support.h"
#include "data/directory/thread_tables.h"
#include "runtime/data/data_view.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <QCoreApplication>

namespace data {
namespace {

using testing::runOnThread;
using testing::TempFolder;

// True when the thread has no table selected: strings empty, pointers null, numbers zero. One
// leftover, such as VID1 still at 1 from the table selected before, makes it false.
bool cleared(const CurrentTable& c)
{
    return c.LABEL1.empty() && c.PRE1.empty() && c.VID1 == 0 && !c.FILE1 && !c.REC1 && !c.VIEW1 && !c.USEF1 &&
           !c.NAME1 && c.DRIVER1.empty() && c.HAND1 == 0;
}

// A name as a caller may write it, paired with the label of the table it must select.
struct NameCase {
    const char* name;
    const char* label; // expected result; empty: nothing selected
};

// Case and outer blanks do not matter. A prefix counts only with its colon: RO1: gives AA_RO1, RO1
// gives nothing. AA1OKV: fails although AA1OKV is a label, because that table's prefix is AA1OK1.
// A number is a plain decimal from 1 to 191, so 66 selects AA15 while 066, +66 and 192 select
// nothing. The last name looks like the first but is typed with Cyrillic letters.
const NameCase nameCases[] = {
    {"AA15", "AA15"},   {"aa15", "AA15"},   {"   AA15  ", "AA15"},
    {"AA15:", "AA15"},  {"66", "AA15"},     {" 66", "AA15"},
    {"aa15:", "AA15"},  {"066", ""},        {"AA15:IDMT", ""},
    {"RO1", ""},        {"RO1:", "AA_RO1"}, {"", ""},
    {"    ", ""},       {"1", "S6NSKAT"},   {"S6:", "S6NSKAT"},
    {"S6", ""},         {"191", "APRED"},   {"192", ""},
    {"0", ""},          {"-1", ""},         {"PROPS", ""},
    {"BB4g", "BB4G"},   {"BB4p", "BB4P"},   {"AOC11b", "AOC11B"},
    {"AOC1b", "AOC1B"}, {"AAA15", "AAA15"}, {"187", "AAA15"},
    {"U:", "USER"},     {"ZUS:", "ZUSER"},  {"AA1OK1:", "AA1OKV"},
    {"AA1OKV:", ""},    {"+66", ""},        {"AA 15", ""},
    {"АА15", ""},
};

class DirectoryNameTest : public ::testing::TestWithParam<NameCase> {};

// Runs each name under four operations, because the choice of table must not depend on the
// operation. Only the result may differ: under the empty operation it is empty both for an unknown
// name and for a table without a file name, so the current table has to tell the two apart.
TEST_P(DirectoryNameTest, SelectsByLabelPrefixOrNumber)
{
    const NameCase c = GetParam();
    MainProgramEnd();
    // The empty operation below relies on this: with a file name left from an earlier test it
    // would return the label.
    clearTableFileNames();
    runOnThread([c] {
        for (const char* operation : {"HAND", "hand", "BIND", ""}) {
            // A table selected before must not stay current after a name that selects nothing.
            TableDirectory("HAND", "AA10");
            const std::string result = TableDirectory(operation, c.name, 0, 0);
            const CurrentTable& current = currentTable();
            if (std::string(c.label).empty()) {
                EXPECT_EQ(result, "") << c.name << " / " << operation;
                EXPECT_TRUE(cleared(current)) << c.name << " / " << operation;
            } else if (std::string(operation).empty()) {
                // No table has a physical name here: selected, but the result is empty.
                EXPECT_EQ(result, "") << c.name;
                // PRE1 holds the prefix with its colon, so AA_RO1 is expected to leave RO1: here.
                EXPECT_EQ(current.PRE1, tableByLabel(c.label)->prefix + ":") << c.name;
            } else {
                EXPECT_EQ(result, c.label) << c.name << " / " << operation;
                EXPECT_EQ(current.LABEL1, c.label);
                EXPECT_EQ(current.VID1, 1);
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Names, DirectoryNameTest, ::testing::ValuesIn(nameCases));

// Tries 1, 2, 3 and so on until a number selects nothing. With 191 tables, number 192 gives the
// empty label that ends the loop.
TEST(TableDirectory, WalkingByNumberGivesEveryLabelOnce)
{
    runOnThread([] {
        std::vector<std::string> labels;
        for (int n = 1;; ++n) {
            const std::string label = TableDirectory("BIND", std::to_string(n));
            if (label.empty())
                break;
            labels.push_back(label);
        }
        // Fatal on purpose: after a shorter walk the fixed index below could lie outside the
        // vector.
        ASSERT_EQ(labels.size(), std::size_t(kApplicationTableCount));
        EXPECT_EQ(labels.front(), "S6NSKAT");
        // Numbers start at 1 and the vector at 0, so index 65 holds table number 66.
        EXPECT_EQ(labels[65], "AA15");
        EXPECT_EQ(labels.back(), "APRED");
    });
}

// HAND points the current table at the thread's own objects. Both flags are passed as 1 to show
// that they neither open the file nor raise its count.
TEST(TableDirectory, HandFillsTheCurrentTableAndOpensNothing)
{
    TempFolder folder;
    testing::nameAllTables(folder.folder());
    runOnThread([] {
        EXPECT_EQ(TableDirectory("HAND", "AA15", 1, 1), "AA15");
        const CurrentTable& c = currentTable();
        ASSERT_NE(c.FILE1, nullptr);
        // Addresses are compared, not contents: the current table must refer to the very copy that
        // threadTable returns, not to an equal one.
        EXPECT_EQ(c.FILE1, &threadTable(66));
        EXPECT_EQ(c.REC1, &c.FILE1->record());
        ASSERT_NE(c.VIEW1, nullptr);
        EXPECT_EQ(c.VIEW1->file, c.FILE1);
        EXPECT_EQ(c.PRE1, "AA15:");
        EXPECT_EQ(c.DRIVER1, "NATIVE");
        EXPECT_EQ(c.NAME1, &tableFileName(66));
        // HAND1 is the address of the copy turned into an integer, so it differs from thread to
        // thread for a per-thread table.
        EXPECT_EQ(c.HAND1, reinterpret_cast<std::intptr_t>(c.FILE1));
        EXPECT_FALSE(c.FILE1->isOpen());
        EXPECT_EQ(*c.USEF1, 0);
    });
}

// A third argument of 1 adds one use and 0 takes one away; the file opens with the first use and
// closes with the last. The steps give the counts 1, 2, 1, 0, 0, 1: the extra close stays at 0
// instead of going to -1, so the next open really opens the file again.
TEST(TableDirectory, OpensAndClosesNest)
{
    TempFolder folder;
    testing::nameAllTables(folder.folder());
    runOnThread([] {
        rt::TableCopy& aa15 = threadTable(66);
        const struct {
            int open;
            int count;
            bool isOpen;
        } steps[] = {{1, 1, true}, {1, 2, true}, {0, 1, true}, {0, 0, false}, {0, 0, false}, {1, 1, true}};
        for (const auto& step : steps) {
            EXPECT_EQ(TableDirectory("", "AA15", step.open, 0), "AA15");
            EXPECT_EQ(aa15.openCount(), step.count);
            EXPECT_EQ(aa15.isOpen(), step.isOpen);
        }
        // "HAND" and "BIND" never change the count, whatever the flags.
        TableDirectory("HAND", "AA15", 1, 1);
        TableDirectory("BIND", "AA15", 0, 1);
        EXPECT_EQ(aa15.openCount(), 1);
        // The last step left the count at 1, so a single close is enough to shut the file.
        TableDirectory("", "AA15", 0, 0);
        EXPECT_FALSE(aa15.isOpen());
    });
}

// AAA15, number 187, is an alias of AA15, number 66. Each has its own copy, buffer and count, but
// both copies lead to the same table in the same file.
TEST(TableDirectory, AnAliasOpensItsTableThroughItsOwnCopy)
{
    TempFolder folder;
    testing::nameAllTables(folder.folder());
    runOnThread([] {
        TableDirectory("", "AA15", 1, 0);
        TableDirectory("", "AAA15", 1, 0);
        TableDirectory("", "AAA15", 1, 0);
        EXPECT_EQ(threadTable(66).openCount(), 1);
        // One open of AA15 and two of AAA15 must give 1 and 2; a count shared by both would be 3.
        EXPECT_EQ(threadTable(187).openCount(), 2);
        EXPECT_NE(&threadTable(66), &threadTable(187));
        EXPECT_EQ(threadTable(187).path(), threadTable(66).path());
        EXPECT_EQ(threadTable(187).nameInFile(), "AA15");
        // A record written through the alias is there for the table.
        rt::TableCopy& alias = threadTable(187);
        // The field is written under the alias's prefix and read back below under the table's
        // prefix, from the other copy's buffer. The value can therefore only arrive by way of the
        // file.
        alias.record().clear();
        alias.record().setText("AAA15:IDMT", "123");
        ASSERT_EQ(alias.add(), 0);
        rt::TableCopy& table = threadTable(66);
        // Goes back to the start, so that next() delivers the first record, the one just added in
        // the fresh folder.
        ASSERT_EQ(table.setStart(), 0);
        ASSERT_EQ(table.next(), 0);
        std::string id;
        table.record().text("AA15:IDMT", id);
        EXPECT_EQ(rt::clip(id), "123");
    });
}

// nameAllTables leaves XASCI and VERSIA without a file name. Opening or closing them returns an
// empty text, yet the table is still selected.
TEST(TableDirectory, ATableWithoutAPhysicalNameIsNeitherOpenedNorCounted)
{
    TempFolder folder;
    testing::nameAllTables(folder.folder());
    runOnThread([] {
        testing::BindingProbe scope;
        EXPECT_EQ(TableDirectory("", "XASCI", 1, 0), "");
        EXPECT_EQ(currentTable().PRE1, "XAS:"); // selected all the same
        EXPECT_EQ(threadTable(169).openCount(), 0);
        EXPECT_FALSE(threadTable(169).isOpen());
        // The fourth argument asks for binding. It is carried out although the open is not, so an
        // empty result does not mean that nothing happened.
        EXPECT_EQ(TableDirectory("", "XASCI", 1, 1), "");
        EXPECT_TRUE(scope.isBound("XAS:RECORD"));
        EXPECT_TRUE(scope.isBound(tableByLabel("XASCI")->fields.front().label));
        EXPECT_EQ(TableDirectory("", "VERSIA", 0, 0), "");
    });
}

// For these two tables the count goes up and down as usual while isOpen() stays false, so the
// count must not be taken as a sign that the copy holds an open file.
TEST(TableDirectory, TextAndBinaryFilesAreCountedButLeftToTheirDrivers)
{
    TempFolder folder;
    testing::nameAllTables(folder.folder());
    // SETPATH gives XASCI no name, and without one its uses would not be counted. TDOS1 already
    // has its name from the TEMP kind.
    tableFileName(169) = folder.folder() + "list.txt";
    runOnThread([] {
        for (const char* label : {"TDOS1", "XASCI"}) {
            EXPECT_EQ(TableDirectory("", label, 1, 0), label);
            EXPECT_EQ(TableDirectory("", label, 1, 0), label);
            EXPECT_EQ(*currentTable().USEF1, 2);
            EXPECT_FALSE(currentTable().FILE1->isOpen());
            // Two opens need two closes: this one takes the count from 2 to 1, the next one to 0.
            TableDirectory("", label, 0, 0);
            EXPECT_EQ(TableDirectory("", label, 0, 0), label);
            EXPECT_EQ(*currentTable().USEF1, 0);
        }
    });
}

// Binding makes the record's fields reachable by name. Besides the fields, the record as a whole
// is bound as AA15:RECORD, which serves here as the sign of whether binding took place.
TEST(TableDirectory, BindBindsEveryFieldUnderItsLabel)
{
    runOnThread([] {
        // Must exist before the first call, so that the names found are those bound within this
        // test.
        testing::BindingProbe scope;
        // Only selects: the operation with a leading blank is no "BIND".
        EXPECT_EQ(TableDirectory(" BIND", "AA15"), "AA15");
        EXPECT_FALSE(scope.isBound("AA15:RECORD"));
        EXPECT_EQ(TableDirectory("bind", "AA15"), "AA15");
        EXPECT_TRUE(scope.isBound("AA15:RECORD"));
        for (const rt::FieldDescription& f : tableByLabel("AA15")->fields)
            EXPECT_TRUE(scope.isBound(f.label)) << f.label;
        // The bindings read the thread's record buffer.
        threadTable(66).record().setText("AA15:IDMT", "77");
        // Assigning by name writes into the same buffer: the 77 put there through the record
        // becomes 78.
        EXPECT_TRUE(scope.assign("AA15:IDMT", "78"));
        std::string id;
        threadTable(66).record().text("AA15:IDMT", id);
        EXPECT_EQ(rt::clip(id), "78");
    });
}

// The first thread opens AA15 and ZUSER; the second opens both as well, then the first closes its
// two uses. AA15 counts 1 in each thread throughout, while the shared ZUSER goes 1, 2, 1 and
// closes only with the second thread's use.
TEST(TableDirectory, EachThreadHasItsOwnCountsAndBuffers)
{
    TempFolder folder;
    testing::nameAllTables(folder.folder());
    // The two threads take turns: each waits (yielding) until the other has done its step.
    int step = 0;
    bool firstDone = false, secondDone = false;
    // The sleep lets the other thread run; a loop without it would keep the turn and the step
    // would not advance.
    auto waitForStep = [&](int n) {
        while (step < n)
            rt::sleep(1);
    };
    // Set before step becomes 1, which is what the second thread waits for. The second thread may
    // use it until it sets step to 2; after that the first thread goes on to its end, which
    // destroys the copy.
    rt::TableCopy* firstCopy = nullptr;
    rt::start([&] {
        TableDirectory("", "AA15", 1, 0);
        TableDirectory("", "ZUSER", 1, 0);
        firstCopy = &threadTable(66);
        firstCopy->record().setText("AA15:IDMT", "1");
        step = 1;
        waitForStep(2);
        TableDirectory("", "AA15", 0, 0);
        TableDirectory("", "ZUSER", 0, 0);
        EXPECT_FALSE(firstCopy->isOpen());
        step = 3;
        firstDone = true;
    });
    rt::start([&] {
        waitForStep(1);
        rt::TableCopy& mine = threadTable(66);
        EXPECT_NE(&mine, firstCopy);
        EXPECT_EQ(mine.openCount(), 0);
        std::string id;
        mine.record().text("AA15:IDMT", id);
        // The first thread has already written 1 into its own buffer, so an empty field here
        // proves that the buffers are separate.
        EXPECT_EQ(rt::clip(id), "");
        TableDirectory("", "AA15", 1, 0);
        TableDirectory("", "ZUSER", 1, 0);
        EXPECT_EQ(mine.openCount(), 1);
        EXPECT_EQ(firstCopy->openCount(), 1);
        EXPECT_EQ(threadTable(176).openCount(), 2); // ZUSER's count is shared
        step = 2;
        waitForStep(3);
        // The first thread has closed its AA15 by now, which must leave this thread's copy open.
        EXPECT_TRUE(mine.isOpen());
        EXPECT_EQ(mine.openCount(), 1);
        EXPECT_TRUE(threadTable(176).isOpen());
        EXPECT_EQ(threadTable(176).openCount(), 1);
        TableDirectory("", "ZUSER", 0, 0);
        EXPECT_FALSE(threadTable(176).isOpen());
        secondDone = true;
    });
    // Runs both threads, which runOnThread with its single body cannot do. The locals above are
    // captured by reference and are in use until both flags are set.
    EXPECT_TRUE(rt::processUntil([&] { return firstDone && secondDone; }, 20000));
    EXPECT_EQ(step, 3);
}

// USER shares ZUSER's name in the file, yet it is a per-thread table. A name left in ZUSER's
// buffer is seen by the next thread, one left in USER's is gone. No file is opened; the record
// buffers alone show it.
TEST(TableDirectory, ZuserIsOneForTheProcessAndUserOnePerThread)
{
    // Drops a ZUSER made by an earlier test, so that this one starts with a new buffer.
    MainProgramEnd();
    runOnThread([] {
        threadTable(176).record().setText("ZUS:USERID", "Иванов");
        threadTable(179).record().setText("U:USERID", "Петров");
    });
    runOnThread([] {
        std::string name;
        threadTable(176).record().text("ZUS:USERID", name);
        EXPECT_EQ(rt::clip(name), "Иванов");
        threadTable(179).record().text("U:USERID", name);
        EXPECT_EQ(rt::clip(name), "");
    });
    // Keeps the name written above from reaching the tests that follow.
    MainProgramEnd();
}

// Leaves three tables open at a thread's end. The per-thread copies go with the thread, whereas
// ZGUSER, number 174, keeps its file open and its count.
TEST(TableDirectory, AThreadsEndClosesWhatItLeftOpen)
{
    TempFolder folder;
    testing::nameAllTables(folder.folder());
    runOnThread([] {
        TableDirectory("", "AA15", 1, 0);
        TableDirectory("", "S6NSKAT", 1, 0);
        TableDirectory("", "ZGUSER", 1, 0);
    });
    runOnThread([] {
        // Has to come before threadTable(66), which would make the copy; existingThreadTable only
        // looks for one.
        EXPECT_EQ(existingThreadTable(66), nullptr); // a new thread starts without copies
        EXPECT_EQ(threadTable(66).openCount(), 0);
        // The process-wide table outlives the thread that opened it.
        EXPECT_TRUE(threadTable(174).isOpen());
        // Gives back the use the first thread took, so the shared file is closed before the folder
        // is removed.
        TableDirectory("", "ZGUSER", 0, 0);
        EXPECT_FALSE(threadTable(174).isOpen());
    });
}

// Takes each table of the Data driver, aliases included, through open, add, read, erase and close,
// which shows that its description can create a working file.
TEST(TableDirectory, EveryTableIsWrittenAndReadInAFreshFolder)
{
    TempFolder folder;
    testing::nameAllTables(folder.folder());
    // SETPATH has no name for VERSIA, and a table without a name returns an empty text, which
    // would fail the label check in the loop.
    tableFileName(2) = folder.folder() + "LPU_MT.TPS\\!VERSIA";
    runOnThread([] {
        for (int n = 1; n <= kApplicationTableCount; ++n) {
            const rt::TableDescription& t = *tableByNumber(n);
            if (t.driver != rt::FileDriver::Data)
                continue; // text and binary files are read and written by their own drivers
            // By label, prefix and number in turn.
            const std::string name = n % 3 == 0 ? t.label : n % 3 == 1 ? t.prefix + ":" : std::to_string(n);
            // The remainder of n by 3 picks the form of the name: table 66 is asked for by its
            // label AA15, table 1 by its prefix S6: and table 2 by the text 2.
            ASSERT_EQ(TableDirectory("", name, 1, 0), t.label) << name;
            rt::TableCopy& copy = *currentTable().FILE1;
            ASSERT_TRUE(copy.isOpen()) << t.label;
            rt::Record& r = copy.record();
            r.clear();
            // Text fields get a Cyrillic letter, so the character conversion on the way to the
            // file and back is covered too.
            for (int f = 0; f < r.fieldCount(); ++f)
                r.setText(f, rt::isText(r.type(f)) ? "Я" : "7");
            ASSERT_EQ(copy.add(), 0) << t.label << ": " << copy.lastError().fileError;
            // Emptied so that the value compared below must come from the file and not from the
            // buffer just filled.
            r.clear();
            ASSERT_EQ(copy.setStart(), 0);
            ASSERT_EQ(copy.next(), 0) << t.label;
            EXPECT_EQ(rt::clip(r.text(0)), rt::isText(r.type(0)) ? "Я" : "7") << t.label;
            // An alias writes to the file of its table later in the loop, so the record is removed
            // and the alias again finds no record but its own.
            ASSERT_EQ(copy.erase(), 0) << t.label;
            EXPECT_EQ(TableDirectory("", name, 0, 0), t.label);
            EXPECT_FALSE(copy.isOpen()) << t.label;
        }
    });
}

// Unlike TableDirectory, this accepts labels only: a prefix with colon or a number is no match.
// Case and outer blanks are still ignored.
TEST(TableRefByName, HandsOutTheThreadsViewByLabel)
{
    runOnThread([] {
        // Checked before the first call, because that call marks the thread's views for good.
        EXPECT_FALSE(threadViewsMarked());
        EXPECT_EQ(TableRefByName("  aa15"), "1");
        EXPECT_TRUE(threadViewsMarked());
        TableView* view = currentTable().VIEW1;
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->number, 66);
        EXPECT_EQ(TableRefByName("AA15   "), "1");
        // The view is made once per thread and table, so asking again must hand out the same
        // object.
        EXPECT_EQ(currentTable().VIEW1, view);
        EXPECT_EQ(TableRefByName("AAA15"), "1");
        EXPECT_EQ(currentTable().VIEW1->number, 187);
        for (const char* notALabel : {"AA15:", "1", "PROPS", ""}) {
            // None of these is a label, so they go on to the library's function; its default
            // clears VIEW1 and returns an empty text.
            EXPECT_EQ(TableRefByName(notALabel), "") << notALabel;
            EXPECT_EQ(currentTable().VIEW1, nullptr) << notALabel;
        }
    });
}

// The view has its own position but fills the record buffer of the copy it was made from, so a
// record fetched through the view is read from the copy.
TEST(TableRefByName, TheViewReadsTheThreadsCopyAndTheThreadsEndClosesIt)
{
    TempFolder folder;
    testing::nameAllTables(folder.folder());
    runOnThread([] {
        TableDirectory("", "AA15", 1, 0);
        rt::TableCopy& t = threadTable(66);
        t.record().setText("AA15:IDMT", "5");
        ASSERT_EQ(t.add(), 0);
        // Without this the 5 would still be in the buffer from the add, and the check below would
        // pass without any reading.
        t.record().clear();
        TableView* view = currentTable().VIEW1;
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->view->open(), 0);
        ASSERT_EQ(view->view->next(), 0);
        std::string id;
        t.record().text("AA15:IDMT", id);
        EXPECT_EQ(rt::clip(id), "5");
        // Left open: the thread's end closes the view and then the table.
    });
}

// A name that matches none of the tables is handed on unchanged, blanks and case included. The
// handler knows just -1, so the same name with a leading blank returns an empty text.
TEST(TableDirectory, UnknownNamesGoToTheLibrarysDirectoryAsGiven)
{
    // Static so that the lambda can write to them although it captures nothing.
    static std::string seenOperation, seenName;
    setLibraryTableDirectory([](std::string_view operation, std::string_view name, int, int) {
        seenOperation = operation;
        seenName = name;
        return std::string(name == "-1" ? "PROPS" : "");
    });
    runOnThread([] {
        EXPECT_EQ(TableDirectory(" hand", " -1", 1, 0), "");
        EXPECT_EQ(seenName, " -1");
        EXPECT_EQ(TableDirectory("hand", "-1", 1, 0), "PROPS");
        EXPECT_EQ(seenOperation, "hand");
        EXPECT_EQ(TableDirectory("HAND", "AA15"), "AA15");
        seenName.clear();
        EXPECT_EQ(TableDirectory("HAND", "0"), "");
        EXPECT_EQ(seenName, "0");
    });
    // The handler outlasts the test, so it is taken out before other tests look up unknown names.
    setLibraryTableDirectory(nullptr);
}

} // namespace
} // namespace data

int main(int argc, char** argv)
{
    // Qt expects its application object before events are processed, so it is made ahead of the
    // tests and lives until they have returned.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

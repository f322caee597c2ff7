// The integrity engine on real data files: deletes with cascades, restricts and clears, updates
// that carry a changed key into the children or are refused, and the key snapshot.
#include "data/links/integrity.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/checked/checked_steps.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "library/warnings/held_error.h"
#include "library/warnings/warning_content.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace data {
namespace {

using Values = std::vector<std::pair<const char*, std::string>>;

TableHandle handle(const char* label)
{
    return {static_cast<std::uint16_t>(tableNumber(label))};
}

rt::TableCopy& opened(const char* label)
{
    rt::TableCopy& copy = threadTable(tableNumber(label));
    if (!copy.isOpen())
        TableDirectory("", label, 1, 0);
    return copy;
}

void set(rt::TableCopy& copy, const Values& values)
{
    for (const auto& [field, value] : values)
        EXPECT_TRUE(copy.record().setText(field, value)) << field;
}

void add(const char* label, const Values& values)
{
    rt::TableCopy& copy = opened(label);
    copy.record().clear();
    set(copy, values);
    EXPECT_EQ(copy.add(), 0) << label << ": " << copy.lastError().fileError;
}

std::string text(rt::TableCopy& copy, const char* field)
{
    std::string v;
    copy.record().text(field, v);
    return std::string(rt::clip(v));
}

// Reads the record whose key fields hold these values into the table's buffer.
bool readBy(const char* label, const char* key, const Values& values)
{
    rt::TableCopy& copy = opened(label);
    copy.record().clear();
    set(copy, values);
    return copy.get(copy.description().keyIndex(key)) == 0;
}

// The stored records of a table as "FIELD=value,..." of the fields asked for, in file order.
std::vector<std::string> rows(const char* label, std::initializer_list<const char*> fields)
{
    rt::TableCopy& copy = opened(label);
    std::vector<std::string> out;
    copy.setStart(-1);
    while (copy.next() == 0) {
        std::string row;
        for (const char* f : fields)
            row += (row.empty() ? "" : ",") + text(copy, f);
        out.push_back(row);
    }
    return out;
}

class IntegrityTest : public ::testing::Test, protected testdata::InstalledProgram {
protected:
    void SetUp() override
    {
        install("links");
        SETPATH(folder, "BASE");
        SETPATH(folder, "DICT");
        lib::takeHeldFileError();
    }
    void TearDown() override { uninstall(); }
    // Runs body on a program thread until it ends or waits at a warning.
    void start(std::function<void()> body)
    {
        finished = false;
        driver.start([this, body = std::move(body)] {
            body();
            finished = true;
        });
    }
    // Checks the warning now open and answers it.
    void expectWarning(const char* number, const std::string& namedFile)
    {
        ASSERT_FALSE(driver.windowTitles().empty()) << "no warning";
        lib::DriverWindow w = driver.window(driver.windowTitles().back());
        EXPECT_EQ(w.text(lib::WarningNumberControl), number);
        if (!namedFile.empty()) {
            const std::string all = w.text(lib::WarningLine1) + w.text(lib::WarningLine2);
            EXPECT_NE(all.find(namedFile), std::string::npos) << all;
        }
        w.press(lib::WarningButton6);
    }
    std::string fileOf(const char* label) { return tableFileName(tableNumber(label)); }

    lib::WindowDriver driver;
    bool finished = false;
};

TEST_F(IntegrityTest, DeletingAGroupDeletesItsUsers)
{
    int result = -1;
    start([&] {
        add("ZGUSER", {{"ZGU:NUM", "1"}});
        add("ZGUSER", {{"ZGU:NUM", "2"}});
        add("ZUSER", {{"ZUS:NUM", "1"}, {"ZUS:PP", "1"}, {"ZUS:USERID", "a"}});
        add("ZUSER", {{"ZUS:NUM", "1"}, {"ZUS:PP", "2"}, {"ZUS:USERID", "b"}});
        add("ZUSER", {{"ZUS:NUM", "2"}, {"ZUS:PP", "1"}, {"ZUS:USERID", "c"}});
        ASSERT_TRUE(readBy("ZGUSER", "ZGU:KNUM", {{"ZGU:NUM", "1"}}));
        result = RIDelete(handle("ZGUSER"));
        EXPECT_EQ(rows("ZGUSER", {"ZGU:NUM"}), std::vector<std::string>{"2"});
        EXPECT_EQ(rows("ZUSER", {"ZUS:NUM", "ZUS:USERID"}), std::vector<std::string>{"2,c"});
        EXPECT_FALSE(threadSession().inTransaction());
        EXPECT_FALSE(processSession().inTransaction());
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 0);
}

// A product named by a certificate: the cascades and the clear before the restrict are undone.
// Without the certificate the clear empties the link of that product's class records only.
TEST_F(IntegrityTest, ARestrictAfterCascadesAndAClearLeavesEverythingAndThenTheDeleteGoesThrough)
{
    int refused = -1, deleted = -1;
    start([&] {
        add("R1PROD", {{"PRO:SYSMT", "5"}, {"PRO:NAME", "прибор"}});
        add("CL5", {{"CL5:CLA", "1"}, {"CL5:TYP", "1"}, {"CL5:SYSMT", "5"}});
        add("CL5", {{"CL5:CLA", "1"}, {"CL5:TYP", "2"}, {"CL5:SYSMT", "5"}});
        add("CL5", {{"CL5:CLA", "1"}, {"CL5:TYP", "3"}, {"CL5:SYSMT", "6"}});
        add("DV", {{"DV:V", "7"}, {"DV:SYSMT", "5"}});
        add("PP1SERT", {{"PR1:ID", "1"}, {"PR1:SYSMT", "5"}});
        ASSERT_TRUE(readBy("R1PROD", "PRO:KSYSMT", {{"PRO:SYSMT", "5"}}));
        refused = RIDelete(handle("R1PROD"));
    });
    expectWarning("13", fileOf("PP1SERT"));
    EXPECT_TRUE(finished);
    EXPECT_EQ(refused, 1);
    start([&] {
        EXPECT_EQ(rows("CL5", {"CL5:TYP", "CL5:SYSMT"}), (std::vector<std::string>{"1,5", "2,5", "3,6"}));
        EXPECT_EQ(rows("DV", {"DV:SYSMT"}), std::vector<std::string>{"5"});
        EXPECT_EQ(rows("R1PROD", {"PRO:SYSMT"}), std::vector<std::string>{"5"});
        ASSERT_TRUE(readBy("PP1SERT", "PR1:KID", {{"PR1:ID", "1"}}));
        ASSERT_EQ(opened("PP1SERT").erase(), 0);
        ASSERT_TRUE(readBy("R1PROD", "PRO:KSYSMT", {{"PRO:SYSMT", "5"}}));
        deleted = RIDelete(handle("R1PROD"));
        EXPECT_EQ(rows("CL5", {"CL5:TYP", "CL5:SYSMT"}), (std::vector<std::string>{"1,0", "2,0", "3,6"}));
        EXPECT_TRUE(rows("DV", {"DV:SYSMT"}).empty());
        EXPECT_TRUE(rows("R1PROD", {"PRO:SYSMT"}).empty());
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(deleted, 0);
}

// A restrict below a cascade refuses the whole delete; the list rows the cascade had already
// deleted come back.
TEST_F(IntegrityTest, ARestrictReachedThroughACascadeRefusesTheDelete)
{
    int result = -1;
    start([&] {
        add("B2P", {{"B2P:T", "01"}, {"B2P:KOD", "1"}, {"B2P:ID", "p"}});
        add("LOV", {{"LOV:TLPU", "1"}, {"LOV:KOD", "1"}, {"LOV:VID", "1"}, {"LOV:ID", "l1"}});
        add("LOV", {{"LOV:TLPU", "1"}, {"LOV:KOD", "1"}, {"LOV:VID", "2"}, {"LOV:ID", "l2"}});
        add("LM", {{"LM:IDV", "l2"}, {"LM:IDM", "m"}});
        ASSERT_TRUE(readBy("B2P", "B2P:KTOT", {{"B2P:T", "01"}, {"B2P:KOD", "1"}}));
        result = RIDelete(handle("B2P"));
    });
    expectWarning("13", fileOf("LM"));
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 1);
    start([&] {
        EXPECT_EQ(rows("LOV", {"LOV:ID"}), (std::vector<std::string>{"l1", "l2"}));
        EXPECT_EQ(rows("B2P", {"B2P:ID"}), std::vector<std::string>{"p"});
    });
}

// Two departments of one id share their levels: a department (or its hospital type) deleted while
// another department of that id remains leaves the levels, and the other table's quantities at
// them; the last one takes them. Each table's own kinds and quantities go with it.
TEST_F(IntegrityTest, SharedLevelsGoOnlyWithTheLastDepartmentOfTheirId)
{
    int first = -1, second = -1;
    start([&] {
        for (const char* owner : {"77", "78"}) {
            add("F11", {{"F11:R", owner}, {"F11:T", "1"}});
            add("F12", {{"F12:R", owner}, {"F12:T", "1"}, {"F12:D", "10"}, {"F12:ID", "S"}});
            add("F12",
                {{"F12:R", owner}, {"F12:T", "1"}, {"F12:D", "20"}, {"F12:ID", std::string("U") + owner}});
            add("F13", {{"F13:R", owner},
                        {"F13:T", "1"},
                        {"F13:D", "10"},
                        {"F13:V", "5"},
                        {"F13:ID", std::string("K") + owner}});
            add("F131", {{"F131:ID", "M1"}, {"F131:IDV", std::string("K") + owner}, {"F131:KOL", "2"}});
        }
        add("F121", {{"F121:ID", "S"}, {"F121:MAX", "  10"}, {"F121:IDM", "M1"}});
        add("F121", {{"F121:ID", "S"}, {"F121:MAX", "  20"}, {"F121:IDM", "M2"}});
        add("F121", {{"F121:ID", "U77"}, {"F121:MAX", "  10"}, {"F121:IDM", "M3"}});
        ASSERT_TRUE(readBy("F11", "F11:KTYP", {{"F11:R", "77"}, {"F11:T", "1"}}));
        first = RIDelete(handle("F11"));
        EXPECT_EQ(rows("F12", {"F12:R", "F12:D"}), (std::vector<std::string>{"78,10", "78,20"}));
        EXPECT_EQ(rows("F121", {"F121:IDM"}), (std::vector<std::string>{"M1", "M2"}))
            << "the shared levels stay; the levels of the table's own department go";
        EXPECT_EQ(rows("F131", {"F131:IDV"}), std::vector<std::string>{"K78"});
        ASSERT_TRUE(readBy("F12", "F12:KTYP", {{"F12:R", "78"}, {"F12:T", "1"}, {"F12:D", "10"}}));
        second = RIDelete(handle("F12"));
        EXPECT_TRUE(rows("F121", {"F121:IDM"}).empty());
        EXPECT_TRUE(rows("F131", {"F131:IDV"}).empty());
        EXPECT_TRUE(rows("F13", {"F13:ID"}).empty());
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

// AA156:KMDT runs the dates, shifts and end dates downwards: the walk starts at their highest
// values and meets every record of the device.
TEST_F(IntegrityTest, ACascadeOverDescendingComponentsMeetsEveryChildRecord)
{
    int result = -1;
    start([&] {
        add("AA15", {{"AA15:IDMT", "d1"}});
        for (const char* date : {"80000", "80001", "80002"})
            add("AA156", {{"AA156:IDMT", "d1"}, {"AA156:DT", date}, {"AA156:NSM", "1"}});
        add("AA156", {{"AA156:IDMT", "d2"}, {"AA156:DT", "80000"}});
        ASSERT_TRUE(readBy("AA15", "AA15:KIDMT", {{"AA15:IDMT", "d1"}}));
        result = RIDelete(handle("AA15"));
        EXPECT_EQ(rows("AA156", {"AA156:IDMT"}), std::vector<std::string>{"d2"});
        EXPECT_TRUE(rows("AA15", {"AA15:IDMT"}).empty());
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 0);
}

TEST_F(IntegrityTest, AChangedKindCodeIsCarriedIntoEveryChildAndGrandchild)
{
    int result = -1;
    start([&] {
        add("BB5", {{"B5:KOD", "1"}, {"B5:NAME", "один"}});
        add("BB5", {{"B5:KOD", "5"}, {"B5:NAME", "пять"}});
        add("B2P", {{"B2P:T", "01"}, {"B2P:KOD", "1"}});
        add("B2P", {{"B2P:T", "01"}, {"B2P:KOD", "5"}});
        add("BB5P", {{"B5P:KOD", "1"}, {"B5P:ID", "x"}});
        add("BB5R", {{"B5R:KOD", "1"}, {"B5R:RM", "4"}});
        add("LV", {{"LV:KOD", "1"}, {"LV:VID", "3"}});
        add("LOV", {{"LOV:TLPU", "1"}, {"LOV:KOD", "1"}, {"LOV:VID", "3"}, {"LOV:ID", "a"}});
        add("LOV", {{"LOV:TLPU", "1"}, {"LOV:KOD", "5"}, {"LOV:VID", "3"}, {"LOV:ID", "b"}});
        // Reached only below the department row (type 1), only below the kind row (VID 3).
        add("LOV", {{"LOV:TLPU", "1"}, {"LOV:KOD", "1"}, {"LOV:VID", "9"}, {"LOV:ID", "c"}});
        add("LOV", {{"LOV:TLPU", "2"}, {"LOV:KOD", "1"}, {"LOV:VID", "3"}, {"LOV:ID", "d"}});
        ASSERT_TRUE(readBy("BB5", "B5:KNUM", {{"B5:KOD", "1"}}));
        RISnap("BB5");
        opened("BB5").record().setText("B5:KOD", "2");
        result = RIUpdate(handle("BB5"), 1);
        EXPECT_EQ(rows("BB5", {"B5:KOD"}), (std::vector<std::string>{"2", "5"}));
        EXPECT_EQ(rows("B2P", {"B2P:KOD"}), (std::vector<std::string>{"2", "5"}));
        EXPECT_EQ(rows("BB5P", {"B5P:KOD"}), std::vector<std::string>{"2"});
        EXPECT_EQ(rows("BB5R", {"B5R:KOD"}), std::vector<std::string>{"2"});
        EXPECT_EQ(rows("LV", {"LV:KOD"}), std::vector<std::string>{"2"});
        EXPECT_EQ(rows("LOV", {"LOV:ID", "LOV:KOD"}), (std::vector<std::string>{"a,2", "b,5", "c,2", "d,2"}));
        EXPECT_FALSE(threadSession().inTransaction());
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 0);
}

// The users move to the new group number, which lies beyond another group's users in the walked
// key: the walk still meets each user of the old group once and stops at the other group.
TEST_F(IntegrityTest, ANewGroupNumberIsCarriedIntoItsUsers)
{
    int result = -1;
    start([&] {
        add("ZGUSER", {{"ZGU:NUM", "1"}});
        add("ZGUSER", {{"ZGU:NUM", "2"}});
        add("ZUSER", {{"ZUS:NUM", "1"}, {"ZUS:PP", "1"}, {"ZUS:USERID", "a"}});
        add("ZUSER", {{"ZUS:NUM", "1"}, {"ZUS:PP", "2"}, {"ZUS:USERID", "b"}});
        add("ZUSER", {{"ZUS:NUM", "2"}, {"ZUS:PP", "1"}, {"ZUS:USERID", "c"}});
        ASSERT_TRUE(readBy("ZGUSER", "ZGU:KNUM", {{"ZGU:NUM", "1"}}));
        RISnap("ZGUSER");
        opened("ZGUSER").record().setText("ZGU:NUM", "3");
        result = RIUpdate(handle("ZGUSER"), 1);
        EXPECT_EQ(rows("ZUSER", {"ZUS:USERID", "ZUS:NUM"}), (std::vector<std::string>{"a,3", "b,3", "c,2"}));
        EXPECT_EQ(rows("ZGUSER", {"ZGU:NUM"}), (std::vector<std::string>{"3", "2"}));
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 0);
}

// The new code of a department row duplicates a unique key: every write of the call is undone.
TEST_F(IntegrityTest, AChildThatCannotTakeTheNewCodeUndoesTheWholeUpdate)
{
    int result = -1;
    start([&] {
        add("BB5", {{"B5:KOD", "1"}});
        add("BB5", {{"B5:KOD", "5"}, {"B5:NAME", "пять"}});
        add("B2P", {{"B2P:T", "01"}, {"B2P:KOD", "1"}});
        add("B2P", {{"B2P:T", "01"}, {"B2P:KOD", "2"}});
        ASSERT_TRUE(readBy("BB5", "B5:KNUM", {{"B5:KOD", "1"}}));
        RISnap("BB5");
        opened("BB5").record().setText("B5:KOD", "2");
        result = RIUpdate(handle("BB5"), 0);
    });
    expectWarning("15", fileOf("B2P"));
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 1);
    start([&] {
        EXPECT_EQ(rows("BB5", {"B5:KOD"}), (std::vector<std::string>{"1", "5"}));
        EXPECT_EQ(rows("B2P", {"B2P:KOD"}), (std::vector<std::string>{"1", "2"}));
    });
}

// A hospital type's code is refused while a department row or, read as a number, a list row
// holds the old code; the code goes back in the buffer.
TEST_F(IntegrityTest, ARestrictOnUpdateRefusesAndPutsTheOldCodeBack)
{
    struct Row {
        const char* child;
        Values values;
    };
    const Row rowsOfCases[] = {
        {"B2P", {{"B2P:T", "01"}, {"B2P:KOD", "1"}}},
        {"LOV", {{"LOV:TLPU", "1"}, {"LOV:KOD", "1"}, {"LOV:VID", "1"}}},
    };
    for (const Row& row : rowsOfCases) {
        SCOPED_TRACE(row.child);
        int result = -1;
        std::string bufferAfter;
        start([&] {
            opened("B2P").empty();
            opened("LOV").empty();
            opened("B2").empty();
            add("B2", {{"B2:T", "01"}, {"B2:NAME", "тип"}});
            add(row.child, row.values);
            ASSERT_TRUE(readBy("B2", "B2:KTYP", {{"B2:T", "01"}}));
            RISnap("b2 ");
            opened("B2").record().setText("B2:T", "02");
            result = RIUpdate(handle("B2"), 1);
            bufferAfter = text(opened("B2"), "B2:T");
        });
        expectWarning("12", fileOf(row.child));
        EXPECT_TRUE(finished);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(bufferAfter, "01");
        start([&] { EXPECT_EQ(rows("B2", {"B2:T"}), std::vector<std::string>{"01"}); });
    }
}

TEST_F(IntegrityTest, AnUnchangedKeyWritesTheRecordAlone)
{
    int result = -1;
    start([&] {
        add("B2", {{"B2:T", "01"}, {"B2:NAME", "тип"}});
        add("B2P", {{"B2P:T", "01"}, {"B2P:KOD", "1"}});
        ASSERT_TRUE(readBy("B2", "B2:KTYP", {{"B2:T", "01"}}));
        RISnap("B2");
        opened("B2").record().setText("B2:NAME", "новое имя");
        result = RIUpdate(handle("B2"), 1);
        EXPECT_EQ(rows("B2", {"B2:T", "B2:NAME"}), std::vector<std::string>{"01,новое имя"});
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 0);
}

// USER declares ZUSER again: its delete names ZUSER in the transaction, which must be open.
TEST_F(IntegrityTest, AnAliasNeedsTheTableItDeclaresAgain)
{
    int withoutTable = -1, withTable = -1;
    start([&] {
        add("USER", {{"U:NUM", "1"}, {"U:PP", "1"}, {"U:USERID", "a"}});
        ASSERT_TRUE(readBy("USER", "U:KNUM", {{"U:NUM", "1"}, {"U:PP", "1"}}));
        withoutTable = RIDelete(handle("USER"));
    });
    expectWarning("34", "");
    EXPECT_TRUE(finished);
    EXPECT_EQ(withoutTable, 1);
    start([&] {
        opened("ZUSER");
        ASSERT_TRUE(readBy("USER", "U:KNUM", {{"U:NUM", "1"}, {"U:PP", "1"}}));
        withTable = RIDelete(handle("USER"));
        EXPECT_TRUE(rows("USER", {"U:NUM"}).empty());
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(withTable, 0);
}

// Without the program's installation an integrity routine is a broken program, not data that
// refused: a debug build stops at once.
TEST(IntegrityWithoutInstallation, IsABrokenProgram)
{
#ifdef NDEBUG
    EXPECT_EQ(RIDelete(handle("B2")), 1);
#else
    EXPECT_DEATH(RIDelete(handle("B2")), "without the checked steps");
#endif
}

std::vector<std::string> libraryNames;

TEST_F(IntegrityTest, TheKeySnapshotAnswersLabelsOnly)
{
    libraryNames.clear();
    setLibraryKeySnapshot([](std::string_view name) { libraryNames.emplace_back(name); });
    const FieldHandle groupNumber = *fieldByLabel("ZGU:NUM");
    const FieldHandle cla = *fieldByLabel("CL3:CLA");
    start([&] {
        EXPECT_EQ(savedKeyText(groupNumber), "0");
        opened("ZGUSER").record().setText("ZGU:NUM", "7");
        RISnap("zguser  ");
        EXPECT_EQ(savedKeyText(groupNumber), "7");
        opened("CL3").record().setText("CL3:CLA", "3");
        RISnap("CL3");
        opened("CL3").record().setText("CL3:CLA", "4");
        RISnap("CL3");
        EXPECT_EQ(savedKeyText(cla), "4");
        EXPECT_EQ(savedKeyText(groupNumber), "7");
        EXPECT_EQ(savedKeyText(*fieldByLabel("B2:T")), std::string(8, ' '));
        EXPECT_EQ(savedKeyText(*fieldByLabel("AA15:IDMT")), std::nullopt);
        for (const char* other : {"B5", "BB5:", "AA15", "ZSQg", " CL3"})
            RISnap(other);
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(libraryNames, (std::vector<std::string>{"B5", "BB5:", "AA15", "ZSQg", " CL3"}));
    start([&] { EXPECT_EQ(savedKeyText(groupNumber), "0") << "a new thread starts blank"; });
    EXPECT_TRUE(finished);
}

// A case-insensitive key matches a child whatever its letter case: the restrict is not bypassed
// by a child that writes the hospital type's code in other letters.
TEST_F(IntegrityTest, ARestrictFindsAChildWhoseLinkDiffersInLetterCase)
{
    int result = -1;
    start([&] {
        add("B2", {{"B2:T", "ab"}, {"B2:NAME", "тип"}});
        add("B2P", {{"B2P:T", "AB"}, {"B2P:KOD", "1"}});
        ASSERT_TRUE(readBy("B2", "B2:KTYP", {{"B2:T", "ab"}}));
        result = RIDelete(handle("B2"));
    });
    expectWarning("13", fileOf("B2P"));
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 1);
    start([&] { EXPECT_EQ(rows("B2", {"B2:T"}), std::vector<std::string>{"ab"}); });
}

// A record of a clearing scan that cannot be written undoes the whole delete.
TEST_F(IntegrityTest, AFailedWriteInAClearingScanUndoesTheDelete)
{
    setCheckedSteps(
        [](rt::TableCopy& table, int fromForm, int key, std::string_view word) {
            if (word == "UPD" && table.description().label == "CL5") {
                table.session().rollback(); // as a failed checked step leaves it
                return 1;
            }
            return lib::CheckedPut(table, fromForm, key, word);
        },
        &lib::CheckedDelete);
    int result = -1;
    start([&] {
        add("R1PROD", {{"PRO:SYSMT", "5"}, {"PRO:NAME", "прибор"}});
        add("CL5", {{"CL5:CLA", "1"}, {"CL5:TYP", "1"}, {"CL5:SYSMT", "5"}});
        add("DV", {{"DV:V", "7"}, {"DV:SYSMT", "5"}});
        ASSERT_TRUE(readBy("R1PROD", "PRO:KSYSMT", {{"PRO:SYSMT", "5"}}));
        result = RIDelete(handle("R1PROD"));
        EXPECT_FALSE(threadSession().inTransaction());
        EXPECT_EQ(rows("R1PROD", {"PRO:SYSMT"}), std::vector<std::string>{"5"});
        EXPECT_EQ(rows("CL5", {"CL5:SYSMT"}), std::vector<std::string>{"5"});
        EXPECT_EQ(rows("DV", {"DV:SYSMT"}), std::vector<std::string>{"5"});
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 1);
}

// A caller's writes joined to an update or a delete are stored with the routine's own; when one of
// them fails (a write after a delete of the same record), the warning shows and nothing of the
// whole transaction is stored: not the joined delete before it, not the routine's record, not the
// children it carried or cascaded to.
TEST_F(IntegrityTest, JoinedWritesAreStoredWithTheRoutineOrUndoItAll)
{
    struct Case {
        bool update;
        bool fails;
        std::vector<std::string> parent, children, actions;
    };
    const std::string oldNumber = "ФС 2006/123", newNumber = "ФС 2010/7";
    const Case cases[] = {
        {true, false, {newNumber}, {newNumber}, {}},
        {true, true, {oldNumber}, {oldNumber}, {"a"}},
        {false, false, {}, {}, {}},
        {false, true, {"p"}, {"l1"}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.update ? "update" : "delete") + (c.fails ? ", failing" : ""));
        const char* parent = c.update ? "R1REG" : "B2P";
        const char* child = c.update ? "R1PROD" : "LOV";
        const char* parentField = c.update ? "RG:REGNUM" : "B2P:ID";
        const char* childField = c.update ? "PRO:REGNUM" : "LOV:ID";
        int result = -1;
        start([&] {
            for (const char* t : {parent, child, "AA_RO2"})
                opened(t).empty();
            add("AA_RO2", {{"RO2:IDMT", "a"}, {"RO2:DATNS", "1"}});
            const JoinedWrites joined{{handle("AA_RO2")}, [&] {
                                          if (!readBy("AA_RO2", "RO2:KIDMT", {{"RO2:IDMT", "a"}, {"RO2:DATNS", "1"}}))
                                              return 1;
                                          rt::TableCopy& actions = opened("AA_RO2");
                                          if (int rc = lib::CheckedDelete(actions, lib::NoKey, "DELS"))
                                              return rc;
                                          return c.fails ? lib::CheckedPut(actions, 0, lib::NoKey, "UPD") : 0;
                                      }};
            if (c.update) {
                add("R1REG", {{"RG:ID", "1"}, {"RG:REGNUM", oldNumber}});
                add("R1PROD", {{"PRO:SYSMT", "5"}, {"PRO:REGNUM", oldNumber}});
                ASSERT_TRUE(readBy("R1REG", "RG:KID", {{"RG:ID", "1"}}));
                RISnap("R1REG");
                opened("R1REG").record().setText("RG:REGNUM", newNumber);
                result = RIUpdate(handle("R1REG"), 1, joined);
            } else {
                add("B2P", {{"B2P:T", "01"}, {"B2P:KOD", "1"}, {"B2P:ID", "p"}});
                add("LOV", {{"LOV:TLPU", "1"}, {"LOV:KOD", "1"}, {"LOV:VID", "1"}, {"LOV:ID", "l1"}});
                ASSERT_TRUE(readBy("B2P", "B2P:KTOT", {{"B2P:T", "01"}, {"B2P:KOD", "1"}}));
                result = RIDelete(handle("B2P"), joined);
            }
        });
        if (c.fails)
            expectWarning("15", fileOf("AA_RO2"));
        EXPECT_TRUE(finished);
        EXPECT_EQ(result, c.fails ? 1 : 0);
        start([&] {
            EXPECT_FALSE(threadSession().inTransaction());
            EXPECT_EQ(rows(parent, {parentField}), c.parent);
            EXPECT_EQ(rows(child, {childField}), c.children);
            EXPECT_EQ(rows("AA_RO2", {"RO2:IDMT"}), c.actions);
        });
    }
}

// A register number longer than the products' field would be cut there and tie the products to
// another number: the change is refused and nothing is written.
TEST_F(IntegrityTest, ANewKeyThatDoesNotFitTheChildsFieldIsRefused)
{
    const std::string tooLong(28, '7');
    int result = -1;
    std::string bufferAfter;
    start([&] {
        add("R1REG", {{"RG:ID", "1"}, {"RG:REGNUM", "ФС 2006/123"}});
        add("R1PROD", {{"PRO:SYSMT", "5"}, {"PRO:REGNUM", "ФС 2006/123"}});
        ASSERT_TRUE(readBy("R1REG", "RG:KID", {{"RG:ID", "1"}}));
        RISnap("R1REG");
        opened("R1REG").record().setText("RG:REGNUM", tooLong);
        result = RIUpdate(handle("R1REG"), 1);
        bufferAfter = text(opened("R1REG"), "RG:REGNUM");
    });
    expectWarning("12", fileOf("R1PROD"));
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(bufferAfter, "ФС 2006/123");
    start([&] {
        EXPECT_EQ(rows("R1REG", {"RG:REGNUM"}), std::vector<std::string>{"ФС 2006/123"});
        EXPECT_EQ(rows("R1PROD", {"PRO:REGNUM"}), std::vector<std::string>{"ФС 2006/123"});
    });
}

// Another station changed the device since this form read it: the update routine shows 38 (15 when
// not called from a form), writes nothing and leaves the other station's version in the buffer.
TEST_F(IntegrityTest, AWatchedChangeAfterAnotherStationWroteIsRefusedAndReRead)
{
    for (int fromForm : {1, 0}) {
        SCOPED_TRACE(fromForm);
        int result = -1;
        std::string nameAfter;
        start([&] {
            opened("AA15").empty();
            add("AA15", {{"AA15:IDMT", "d1"}, {"AA15:NAMEMT", "старое"}});
            rt::TableCopy& mine = opened("AA15");
            mine.watch();
            ASSERT_TRUE(readBy("AA15", "AA15:KIDMT", {{"AA15:IDMT", "d1"}}));
            RISnap("AA15");
            {
                rt::DataSession other;
                rt::TableCopy theirs(mine.description(), other);
                ASSERT_EQ(theirs.open(mine.path(), "AA15"), 0);
                theirs.record().setText("AA15:IDMT", "d1");
                ASSERT_EQ(theirs.get(mine.description().keyIndex("AA15:KIDMT")), 0);
                theirs.record().setText("AA15:NAMEMT", "их");
                ASSERT_EQ(theirs.put(), 0);
            }
            mine.record().setText("AA15:NAMEMT", "моё");
            result = RIUpdate(handle("AA15"), fromForm);
            nameAfter = text(mine, "AA15:NAMEMT");
            EXPECT_FALSE(threadSession().inTransaction());
        });
        expectWarning(fromForm ? "38" : "15", fileOf("AA15"));
        EXPECT_TRUE(finished);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(nameAfter, "их");
        start([&] { EXPECT_EQ(rows("AA15", {"AA15:NAMEMT"}), std::vector<std::string>{"их"}); });
    }
}

// Another station holds the file in a transaction: the delete cannot start within its 2 seconds,
// shows 34 and deletes nothing.
TEST_F(IntegrityTest, ATransactionThatCannotStartShowsWarning34)
{
    int result = -1;
    rt::DataSession other;
    std::unique_ptr<rt::TableCopy> theirs;
    std::unique_ptr<rt::DataTransaction> held;
    start([&] {
        add("ZGUSER", {{"ZGU:NUM", "1"}});
        add("ZUSER", {{"ZUS:NUM", "1"}, {"ZUS:PP", "1"}, {"ZUS:USERID", "a"}});
        rt::TableCopy& groups = opened("ZGUSER");
        theirs = std::make_unique<rt::TableCopy>(groups.description(), other);
        ASSERT_EQ(theirs->open(groups.path(), "ZGUSER"), 0);
        held = std::make_unique<rt::DataTransaction>(other, std::vector<rt::TableCopy*>{theirs.get()}, 1);
        ASSERT_EQ(held->error(), 0);
        ASSERT_TRUE(readBy("ZGUSER", "ZGU:KNUM", {{"ZGU:NUM", "1"}}));
        result = RIDelete(handle("ZGUSER"));
    });
    driver.runUntil([&] { return !driver.windowTitles().empty() || finished; }, 10000);
    expectWarning("34", "");
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 1);
    held.reset();
    theirs.reset();
    start([&] {
        EXPECT_EQ(rows("ZGUSER", {"ZGU:NUM"}), std::vector<std::string>{"1"});
        EXPECT_EQ(rows("ZUSER", {"ZUS:USERID"}), std::vector<std::string>{"a"});
    });
}

TEST(IntegrityRoutines, AreFoundByName)
{
    const auto del = integrityRoutine("RIDelete_AA_RO1");
    ASSERT_TRUE(del.has_value());
    EXPECT_FALSE(del->update);
    EXPECT_EQ(tableOf(del->table).label, "AA_RO1");
    const auto upd = integrityRoutine("riupdate_zguser");
    ASSERT_TRUE(upd.has_value());
    EXPECT_TRUE(upd->update);
    EXPECT_EQ(tableOf(upd->table).label, "ZGUSER");
    for (const char* none :
         {"RIDelete_XASCI", "RIUpdate_TDOS1", "RIDelete_", "RIDelete_AA15:", "RISnap_AA15"})
        EXPECT_FALSE(integrityRoutine(none).has_value()) << none;
}

} // namespace
} // namespace data

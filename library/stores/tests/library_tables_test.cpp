/*
 * Checks the library's table declarations, the ways a name finds a table, opening and closing
 * through the directory calls, the record and field calls that take names, and the stored objects.
 * The first two tests only look things up and need no store. The others derive from StoreTest,
 * which gives each a fresh folder, and do their work inside run() because the table copies belong
 * to a program thread. A table must be given a file name before a directory call can open it.
 */
#include "store_fixture.h"

#include <filesystem>

#include "data/directory/current_table.h"
#include "library/dialogs/job_state.h"
#include "library/stores/blob_store.h"
#include "library/stores/object_store.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"

namespace lib::testing {
namespace {

struct LengthCase {
    int table;
    const char* label;
    std::size_t length;
};

// Pins the record length that each declaration adds up to, so a field added, dropped or resized
// shows here. ZSQL is the sum of its 13700 bytes and 64001 for the memo, 77701 in all.
TEST(LibraryTables, DeclarationsHoldTheirRecordLengths)
{
    // ZSQL's memo (64,000 characters) is a field of its record here, beyond the 13,700 bytes.
    static constexpr LengthCase cases[] = {
        {PROPS, "PROPS", 8129}, {ZOBJ, "ZOBJ", 8288},    {SYSTAB, "SYSTAB", 8423},
        {ZDOS, "ZDOS", 64000},  {ZASCI, "ZASCI", 65520}, {ZSQG, "ZSQG", 134},
        {ZSQGP, "ZSQGP", 138},  {ZFF, "ZFF", 225},       {ZSQL, "ZSQL", 13700 + 64001},
    };
    for (const LengthCase& c : cases) {
        EXPECT_EQ(libraryTable(c.table).label, c.label);
        EXPECT_EQ(libraryTable(c.table).recordLength(), c.length) << c.label;
    }
}

struct NameCase {
    const char* name;
    int number;
};

// A name may be a label, a prefix with its colon, or an ordinal whose minus sign is ignored, so 7
// and -7 both give ZSQGP. Case and outer blanks don't matter. Zero means no table: ordinal 10 is
// past the nine tables, and ZSQ without its colon is neither a label nor a prefix.
TEST(LibraryTables, NamesAnswerByLabelPrefixAndOrdinal)
{
    static constexpr NameCase cases[] = {
        {"7", ZSQGP},   {"-7", ZSQGP}, {"ZSQP:", ZSQGP}, {"ZSQGP", ZSQGP}, {" zsqgp ", ZSQGP},
        {"P_:", PROPS}, {"-1", PROPS}, {"ZSQ:", ZSQL},   {"ZSQL", ZSQL},   {"ss_:", SYSTAB},
        {"0", 0},       {"10", 0},     {"ZSQ", 0},       {"", 0},          {"AA15", 0},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(libraryTableNumber(c.name), c.number) << c.name;
}

TEST_F(StoreTest, TheApplicationDirectoryHandsLibraryNamesOn)
{
    // Gives ZSQGP a physical name; the opening calls below depend on it.
    nameJobFile(folder + "app.J");
    run([] {
        EXPECT_EQ(data::TableDirectory("HAND", "-7"), "ZSQGP");
        EXPECT_EQ(data::currentTable().PRE1, "ZSQP:");
        EXPECT_EQ(data::currentTable().DRIVER1, "NATIVE");
        EXPECT_NE(data::currentTable().VIEW1, nullptr);
        // Arguments 1, 0 open the thread's copy and 0, 0 close it. Opens are counted: this call
        // and the one by ordinal make two, so the first close leaves the table open and only the
        // second shuts it.
        EXPECT_EQ(data::TableDirectory("", "ZSQP:", 1, 0), "ZSQGP");
        EXPECT_TRUE(libraryThreadTable(ZSQGP).isOpen());
        EXPECT_EQ(data::TableDirectory("", "-7", 1, 0), "ZSQGP");
        EXPECT_EQ(libraryThreadTable(ZSQGP).openCount(), 2);
        data::TableDirectory("", "ZSQGP", 0, 0);
        EXPECT_TRUE(libraryThreadTable(ZSQGP).isOpen());
        data::TableDirectory("", "ZSQGP", 0, 0);
        EXPECT_FALSE(libraryThreadTable(ZSQGP).isOpen());
        // An ordinal with no table answers an empty string and also empties the current table, so
        // a caller can't go on working with ZSQGP, the one selected before.
        EXPECT_EQ(data::TableDirectory("", "-12"), "");
        EXPECT_TRUE(data::currentTable().LABEL1.empty());
        EXPECT_EQ(data::currentTable().VID1, 0);
    });
    EXPECT_TRUE(finished);
    // Opening the table was enough to create its file on disk.
    EXPECT_TRUE(std::filesystem::exists(folder + "app.J"));
}

TEST_F(StoreTest, ATableWithoutAPhysicalNameIsSelectedButNotOpened)
{
    run([] {
        // SetUp cleared the library's file names and nothing names SYSTAB here, so the open
        // answers an empty string and leaves the copy closed. The HAND call needs no file and
        // still answers the label.
        EXPECT_EQ(LibraryTableDirectory("", "SYSTAB", 1, 0), "");
        EXPECT_FALSE(libraryThreadTable(SYSTAB).isOpen());
        EXPECT_EQ(LibraryTableDirectory("HAND", "SYSTAB"), "SYSTAB");
    });
    EXPECT_TRUE(finished);
}

TEST_F(StoreTest, TheThreadsEndClosesWhatItLeftOpen)
{
    // A physical name is the file, a backslash and exclamation mark, then the table inside that
    // file.
    libraryTableFileName(SYSTAB) = folder + "app.S\\!SYSTAB";
    // Points at a copy owned by the program thread, so it may be used only inside the first body;
    // after run() returns it must not be followed.
    rt::TableCopy* seen = nullptr;
    run([&] {
        LibraryTableDirectory("", "SYSTAB", 1, 0);
        seen = &libraryThreadTable(SYSTAB);
        EXPECT_TRUE(seen->isOpen());
    });
    EXPECT_TRUE(finished);
    // A second thread has copies of its own: the first one's copy is gone with its thread.
    run([&] { EXPECT_FALSE(libraryThreadTable(SYSTAB).isOpen()); });
    EXPECT_TRUE(finished);
}

struct RecordOpCase {
    const char* operation;
    const char* table;
    int result;
};

// Checks the result codes first, then takes one record through insert, change and delete. Code 3
// means the table can't be used, as for NOSUCH, ZDOS and ZASCI; code 4 means the operation isn't
// known for a table that is; 0 is success.
TEST_F(StoreTest, RecordOperationsByName)
{
    libraryTableFileName(PROPS) = folder + "app.L\\!PROP";
    static constexpr RecordOpCase cases[] = {
        {"PUT", "ZASCI", 3},  {"DEL", "ZDOS", 3},   {"XYZ", "PROPS", 4}, {"", "PROPS", 4},
        {"ADD", "NOSUCH", 3}, {"CHA", "NOSUCH", 3}, {"4", "PROPS", 4},
    };
    run([] {
        for (const RecordOpCase& c : cases)
            EXPECT_EQ(LibraryRecordOpByName(c.operation, c.table), c.result) << c.operation << " " << c.table;
        LibraryTableDirectory("", "PROPS", 1, 0);
        rt::TableCopy& props = libraryThreadTable(PROPS);
        // The record buffer keeps what was last in it, so it is cleared before the fields are
        // filled.
        props.record().clear();
        setField(props, "P_:NAME", "ONE");
        setField(props, "P_:VAL", "1");
        EXPECT_EQ(LibraryRecordOpByName("insert", "P_:"), 0);
        setField(props, "P_:VAL", "2");
        // The ordinal 2 stands for a change: it rewrites the record just inserted, which the read
        // below proves by finding the value 2. The table is named here by its label in small
        // letters, above by its prefix.
        EXPECT_EQ(LibraryRecordOpByName("2", "props"), 0);
        // Clearing the buffer makes sure the value checked below comes from the file. The key is
        // given as one while ONE was stored, so the lookup must ignore case.
        props.record().clear();
        setField(props, "P_:NAME", "one");
        ASSERT_EQ(props.get(0), 0);
        EXPECT_EQ(fieldText(props, "P_:VAL"), "2");
        // Deletes the record that the get above made current; without that read there would be
        // nothing selected to delete.
        EXPECT_EQ(LibraryRecordOpByName("DEL", "PROPS"), 0);
        EXPECT_EQ(props.count().value(), 0);
        LibraryTableDirectory("", "PROPS", 0, 0);
    });
    EXPECT_TRUE(finished);
}

// A field name answers 1 for a blob, 2 for a memo and an empty string for any other field. The
// result is left in the current table: a blob fills BLOB1 with its table and number, a memo points
// ANY1 at its text, and each call clears what the one before it left.
TEST_F(StoreTest, BlobAndMemoReferences)
{
    run([] {
        data::CurrentTable& current = data::currentTable();
        EXPECT_EQ(LibraryBlobFieldByName("ZOBJ:BOBJ"), "1");
        EXPECT_EQ(current.BLOB1.table, &libraryThreadTable(ZOBJ));
        EXPECT_EQ(current.BLOB1.number, 1);
        EXPECT_EQ(LibraryBlobFieldByName("zsq:bobj"), "1");
        EXPECT_EQ(current.BLOB1.number, 2);
        setField(libraryThreadTable(ZSQL), "ZSQ:FIELDS", "строки");
        EXPECT_EQ(LibraryBlobFieldByName("ZSQ:FIELDS"), "2");
        ASSERT_NE(current.ANY1, nullptr);
        EXPECT_EQ(*static_cast<std::string*>(current.ANY1), "строки");
        EXPECT_EQ(current.BLOB1.table, nullptr);
        EXPECT_EQ(LibraryBlobFieldByName("ZSQ:NAME"), "");
        EXPECT_EQ(current.ANY1, nullptr);
        EXPECT_EQ(LibraryTableRefByName("zobj"), "1");
        EXPECT_NE(current.VIEW1, nullptr);
        // Unlike libraryTableNumber, this call takes the label but not the prefix, and a miss
        // resets VIEW1 to null.
        EXPECT_EQ(LibraryTableRefByName("ZOBJ:"), "");
        EXPECT_EQ(current.VIEW1, nullptr);
    });
    EXPECT_TRUE(finished);
}

// Takes one object through set, out, dup, list and del, comparing the bytes after each way out.
TEST_F(StoreTest, ObjectsKeepTheirBytes)
{
    std::string bytes;
    // Since 7 and 256 share no factor, the pattern runs through all 256 byte values, zero
    // included, before repeating: 0, 7, 14 and so on, with i = 37 giving 259 % 256 = 3. The size,
    // 200003 bytes with the blanks, is well beyond any record length above.
    for (int i = 0; i < 200000; ++i)
        bytes.push_back(char(i * 7 % 256));
    bytes += "   "; // trailing blanks are content too
    ASSERT_TRUE(writeWholeFile(folder + "MACRO.XLS", bytes));
    run([&] {
        EXPECT_EQ(Obj("SYSSET", "macro", folder + "MACRO.XLS", "Макросы"), folder + "MACRO.XLS");
        EXPECT_EQ(Obj("sysout", "MACRO", folder + "OUT.XLS"), folder + "OUT.XLS");
        EXPECT_EQ(readWholeFile(folder + "OUT.XLS"), bytes);
        EXPECT_EQ(Obj("SYSDUP", "MACRO", "macro1"), "macro1");
        EXPECT_EQ(Obj("SYSDUP", "MACRO", "MACRO1"), "MACRO1"); // exists already: nothing added
        EXPECT_EQ(Obj("SYSOUT", "MACRO1", folder + "OUT1.XLS"), folder + "OUT1.XLS");
        EXPECT_EQ(readWholeFile(folder + "OUT1.XLS"), bytes);
        // Without separators the list uses a tab between fields and CR LF between rows. Two rows
        // prove the second SYSDUP added nothing, and the names show that macro and macro1 were
        // stored in capitals.
        EXPECT_EQ(Obj("SYSLIST", "", ""), "MACRO\tМакросы\tXLS\r\nMACRO1\tМакросы\tXLS");
        EXPECT_EQ(Obj("SYSDEL", "MACRO"), "");
        EXPECT_EQ(Obj("SYSOUT", "MACRO", folder + "X.XLS"), "");
        EXPECT_EQ(Obj("GLOFOO", "MACRO"), "OBJECT! Нет функции! GLOFOO");
        EXPECT_EQ(jobState().ERR, "OBJECT! Нет функции! GLOFOO");
        // The verb is stripped of leading blanks and line ends and put in capitals before it is
        // looked up, and the message shows it in that form.
        EXPECT_EQ(Obj(" \r\nxxxSET", "MACRO"), "OBJECT! Нет функции! XXXSET");
    });
    EXPECT_TRUE(finished);
}

// A SET from a file that cannot be read keeps the stored object as it was and answers '', the
// file's error left in the thread's message text.
TEST_F(StoreTest, ObjectSetFromAFileThatCannotBeReadChangesNothing)
{
    ASSERT_TRUE(writeWholeFile(folder + "MACRO.XLS", "workbook"));
    std::filesystem::create_directory(folder + "folder.XLS");
    run([&] {
        ASSERT_EQ(Obj("SYSSET", "MACRO", folder + "MACRO.XLS", "Макросы"), folder + "MACRO.XLS");
        // One path doesn't exist and the other is a directory, so both the failure to find and the
        // failure to read are covered, each with its own message.
        const struct {
            std::string file;
            const char* error;
        } cases[] = {{folder + "NONE.XLS", "2 Файл не найден"}, {folder + "folder.XLS", "5 Нет доступа"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            // Cleared on each pass, so that a message left by the case before can't satisfy the
            // check.
            jobState().ERR.clear();
            EXPECT_EQ(Obj("SYSSET", "MACRO", c.file, "Другое"), "");
            EXPECT_EQ(jobState().ERR, c.error);
            // The description is still the first one, so the failed SET changed neither the bytes
            // nor the text fields.
            EXPECT_EQ(Obj("SYSLIST", "", ""), "MACRO\tМакросы\tXLS");
            // The file from the pass before is removed; otherwise a SYSOUT that wrote nothing
            // would still find the right content here.
            std::filesystem::remove(folder + "OUT.XLS");
            EXPECT_EQ(Obj("SYSOUT", "MACRO", folder + "OUT.XLS"), folder + "OUT.XLS");
            EXPECT_EQ(readWholeFile(folder + "OUT.XLS"), "workbook");
        }
    });
    EXPECT_TRUE(finished);
}

TEST_F(StoreTest, ObjectSetTakesTheKindFromTheFileName)
{
    ASSERT_TRUE(writeWholeFile(folder + "a", "x"));
    std::filesystem::create_directory(folder + "d");
    ASSERT_TRUE(writeWholeFile(folder + "d/BOOK.XLS", "first"));
    ASSERT_TRUE(writeWholeFile(folder + "d/BOOK2.XLS", "second"));
    // The current folder belongs to the whole process. It is put back before TearDown deletes the
    // folder the body moved into.
    const std::filesystem::path before = std::filesystem::current_path();
    run([&] {
        // A file name with one point: the kind is its extension; SET replaces an object.
        std::filesystem::current_path(folder + "d");
        EXPECT_EQ(Obj("GLOSET", "book", "BOOK.XLS", "Книга"), "BOOK.XLS");
        EXPECT_EQ(Obj("GLOSET", "BOOK", "BOOK2.XLS", "Книга 2"), "BOOK2.XLS");
        // The second argument replaces the default separators. A single row with the second
        // description shows that SET replaced the object instead of adding another.
        EXPECT_EQ(Obj("GLOLIST", ",,,;"), "BOOK,Книга 2,XLS");
        EXPECT_EQ(Obj("GLOOUT", "BOOK", "copy.bin"), "copy.bin");
        EXPECT_EQ(readWholeFile("copy.bin"), "second");
    });
    std::filesystem::current_path(before);
    EXPECT_TRUE(finished);
}

} // namespace
} // namespace lib::testing

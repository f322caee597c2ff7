// Opening data files: bad files, folders and rights, layouts; backups and the integrity check.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>

#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_transfer.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/data/tests/full_disk.h"
#include "runtime/values/text.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// Opens the table and reads it all: the first error met.
int openAndReadAll(const std::string& path)
{
    const auto d = testing::peopleTable();
    DataSession s;
    TableCopy t(d, s);
    if (const int e = t.open(path))
        return e;
    for (int key : {-1, 0, 1}) {
        t.setStart(key);
        int e = 0;
        while ((e = t.next()) == 0) {
        }
        if (e != DataErr::RecordNotAvailable)
            return e;
    }
    return 0;
}

struct BadFile {
    const char* name;
    std::string (*make)(const std::string& goodFile);
};

std::string randomBytes(const std::string&)
{
    std::mt19937 gen(7);
    std::string s(8192, '\0');
    for (auto& c : s)
        c = char(gen());
    return s;
}
std::string foreignHeader(const std::string&)
{
    std::string s = "FRGN\x00\x00\x01\x00";
    s.resize(4096, '\x20');
    return s;
}
std::string emptyFile(const std::string&)
{
    return {};
}
std::string headerOnly(const std::string& good)
{
    return testing::readBytes(good).substr(0, 150);
}
std::string truncatedHalf(const std::string& good)
{
    const auto bytes = testing::readBytes(good);
    return bytes.substr(0, bytes.size() / 2);
}
std::string someoneElsesDatabase(const std::string& good)
{
    auto bytes = testing::readBytes(good);
    bytes[68] = bytes[69] = bytes[70] = bytes[71] = 0; // another application's id
    return bytes;
}
std::string scrambledPages(const std::string& good)
{
    auto bytes = testing::readBytes(good);
    std::mt19937 gen(11);
    for (std::size_t i = 4096; i < bytes.size(); ++i)
        bytes[i] = char(gen());
    return bytes;
}

class BadDataFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadDataFile, GivesError36AndLeavesTheFileAsItWas)
{
    testing::TempFolder folder;
    const std::string good = folder.file("GOOD.TPS");
    testing::fillPeople(good, 2000);
    const std::string bad = folder.file("BAD.TPS");
    testing::writeBytes(bad, GetParam().make(good));
    const std::string before = testing::readBytes(bad);
    EXPECT_EQ(openAndReadAll(bad), DataErr::BadDataFile);
    EXPECT_EQ(dataErrorText(DataErr::BadDataFile), "Поврежденный файл данных");
    EXPECT_EQ(testing::readBytes(bad), before);
    EXPECT_FALSE(fs::exists(bad + "-journal"));
    EXPECT_EQ(checkDataFile(bad), DataErr::BadDataFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadDataFile,
                         ::testing::Values(BadFile{"RandomBytes", randomBytes},
                                           BadFile{"ForeignHeader", foreignHeader},
                                           BadFile{"Empty", emptyFile}, BadFile{"HeaderOnly", headerOnly},
                                           BadFile{"TruncatedHalf", truncatedHalf},
                                           BadFile{"AnotherApplication", someoneElsesDatabase},
                                           BadFile{"ScrambledPages", scrambledPages}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataFiles, MissingFolderFileAndTable)
{
    testing::TempFolder folder;
    auto d = testing::peopleTable();
    DataSession s;
    TableCopy t(d, s);
    EXPECT_EQ(t.open(folder.file("NO/SUCH/TEST.TPS")), DataErr::PathNotFound);
    EXPECT_EQ(dataErrorText(t.lastError().code), "Путь не найден");
    d.createWhenMissing = false;
    EXPECT_EQ(t.open(folder.file("TEST.TPS")), DataErr::FileNotFound);
    EXPECT_FALSE(fs::exists(folder.file("TEST.TPS")));
    // The file exists but not the table inside it.
    testing::fillPeople(folder.file("TEST.TPS"), 1);
    const auto other = testing::peopleTable("OTHER");
    auto otherNoCreate = other;
    otherNoCreate.createWhenMissing = false;
    TableCopy o(otherNoCreate, s);
    EXPECT_EQ(o.open(folder.file("TEST.TPS")), DataErr::FileNotFound);
    EXPECT_EQ(t.open(folder.file("TEST.TPS")), 0);
    EXPECT_EQ(t.count().value(), 1);
}

// A working data file taken away while the program runs (moved away after its tables were closed,
// or while one of them was still open on the connection, which keeps the file it opened) is never
// made anew by an open: every way of opening a table fails with 2, naming the file, and nothing is
// made in its place. A table missing inside a working file that is there is still made, and so is a
// file that is not a working one.
TEST(DataFiles, AWorkingDataFileTakenAwayIsNeverMadeAnew)
{
    enum class Away { AfterClose, WhileOpen, RemovedWhileOpen };
    enum class Way { Open, Create, CreateTables, ThroughALink, NextSession };
    const struct {
        const char* name;
        Away away;
        Way way;
    } cases[] = {
        {"moved after close, open", Away::AfterClose, Way::Open},
        {"moved after close, create", Away::AfterClose, Way::Create},
        {"moved after close, tables created", Away::AfterClose, Way::CreateTables},
        {"moved after close, open through a link to the folder", Away::AfterClose, Way::ThroughALink},
        {"moved while open, open after close", Away::WhileOpen, Way::Open},
        {"moved while open, create after close", Away::WhileOpen, Way::Create},
        {"moved while open, open by the next session on the kept connection", Away::WhileOpen,
         Way::NextSession},
        {"removed while open, open after close", Away::RemovedWhileOpen, Way::Open},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const std::string working = folder.file("WORK.TPS"), away = folder.file("WORK.TPS.AWAY");
        testing::fillPeople(working, 3);
        fs::create_directory_symlink(folder.path(), folder.file("link"));
        setWorkingDataFiles({{working}});
        const auto d = testing::peopleTable();
        // The sessions leave their connection (and the file it held) to the next one.
        auto session = std::make_unique<DataSession>(SessionScope::SeveralFiles, SessionConnection::Reused);
        auto table = std::make_unique<TableCopy>(d, *session);
        ASSERT_EQ(table->open(working), 0);
        if (c.away == Away::AfterClose)
            table->close();
        if (c.away == Away::RemovedWhileOpen)
            fs::remove(working);
        else
            fs::rename(working, away);
        table->close();
        if (c.way == Way::NextSession) {
            table.reset();
            session = std::make_unique<DataSession>(SessionScope::SeveralFiles, SessionConnection::Reused);
            table = std::make_unique<TableCopy>(d, *session);
        }
        DataSession& s = *session;
        TableCopy& t = *table;

        int error = 0;
        switch (c.way) {
        case Way::Open:
        case Way::NextSession:
            error = t.open(working);
            break;
        case Way::Create:
            error = t.create(working);
            break;
        case Way::CreateTables: {
            DataError detail;
            error = createTables(s, working, {{&d, {}}}, &detail);
            EXPECT_EQ(detail.fileError, working);
            break;
        }
        case Way::ThroughALink:
            error = t.open(folder.file("link/WORK.TPS"));
            break;
        }
        EXPECT_EQ(error, DataErr::FileNotFound);
        EXPECT_EQ(dataErrorText(error), "Файл не найден");
        if (c.way != Way::CreateTables)
            EXPECT_EQ(t.lastError().fileError,
                      c.way == Way::ThroughALink ? folder.file("link/WORK.TPS") : working);
        EXPECT_FALSE(t.isOpen());
        EXPECT_FALSE(fs::exists(working));
        if (c.away != Away::RemovedWhileOpen) {
            // Back in its place, the file is found as it was.
            fs::rename(away, working);
            ASSERT_EQ(t.open(working), 0);
            EXPECT_EQ(t.count().value(), 3);
            // A table that the working file lacks is made inside it.
            const auto other = testing::peopleTable("OTHER");
            TableCopy o(other, s);
            EXPECT_EQ(o.open(working), 0);
            t.close();
        }
        // A file that is not a working one is made when its table is opened.
        TableCopy n(d, s);
        EXPECT_EQ(n.open(folder.file("OTHER.TPS")), 0);
        n.close();
        table.reset();
        session.reset();
        closeIdleConnections();
        setWorkingDataFiles({});
    }
}

// A working data file made when first needed (the acts' file, the users' file of a new folder) is
// made by the first open only while it has never been there since the list was set: once found or
// made, by whatever path, it is a working file like the others.
TEST(DataFiles, AFileMadeWhenFirstNeededIsMadeOnlyUntilItWasThere)
{
    const struct {
        const char* name;
        bool thereWhenNoted;
        bool madeThroughALink; // made by an open through a link to its folder
    } cases[] = {
        {"there when noted", true, false},
        {"made by the first open", false, false},
        {"made by the first open through a link to its folder", false, true},
    };
    const auto d = testing::peopleTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const std::string later = folder.file("LATER.TPS"), away = folder.file("LATER.TPS.AWAY");
        fs::create_directory_symlink(folder.path(), folder.file("link"));
        if (c.thereWhenNoted)
            testing::fillPeople(later, 1);
        setWorkingDataFiles({{later, true}});
        {
            DataSession s;
            TableCopy t(d, s);
            EXPECT_EQ(t.open(c.madeThroughALink ? folder.file("link/LATER.TPS") : later), 0);
            t.close();
            ASSERT_TRUE(fs::exists(later));
            fs::rename(later, away);
            EXPECT_EQ(t.open(later), DataErr::FileNotFound);
            EXPECT_EQ(t.lastError().fileError, later);
            EXPECT_EQ(t.create(folder.file("link/LATER.TPS")), DataErr::FileNotFound);
            EXPECT_FALSE(fs::exists(later));
        }
        closeIdleConnections();
        setWorkingDataFiles({});
    }
}

// A save into a working data file that was taken away or replaced while its table was open says that
// the file is not found, naming it: its name no longer leads to the file the connection writes.
TEST(DataFiles, ASaveIntoAFileTakenAwaySaysItIsNotFoundAndNamesIt)
{
    enum class Away { Moved, Replaced, Removed };
    const struct {
        const char* name;
        Away away;
    } cases[] = {{"moved away", Away::Moved}, {"replaced", Away::Replaced}, {"removed", Away::Removed}};
    const auto d = testing::peopleTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const std::string working = folder.file("WORK.TPS"), other = folder.file("OTHER.TPS");
        testing::fillPeople(working, 1);
        DataSession s;
        TableCopy t(d, s);
        ASSERT_EQ(t.open(working), 0);
        switch (c.away) {
        case Away::Moved:
            fs::rename(working, folder.file("WORK.TPS.AWAY"));
            break;
        case Away::Replaced:
            testing::fillPeople(other, 1);
            fs::rename(other, working);
            break;
        case Away::Removed:
            fs::remove(working);
            break;
        }
        DataTransaction saving(s, {&t}, 1);
        ASSERT_EQ(saving.error(), 0);
        t.record().clear();
        t.record().setInteger(0, 10);
        EXPECT_EQ(t.add(), DataErr::FileNotFound);
        EXPECT_EQ(t.lastError().fileError, working);
        EXPECT_EQ(s.lastError().code, DataErr::FileNotFound);
        EXPECT_EQ(dataErrorText(t.lastError().code), "Файл не найден");
    }
}

// Something other than a file in a data file's place is refused with 5, without waiting on it (a pipe
// nobody writes) and without creating a file beside it.
TEST(DataFiles, SomethingElseInTheFilesPlaceIsError5)
{
    const struct {
        const char* name;
        void (*make)(const std::string& path);
    } cases[] = {
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
        {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        c.make(folder.file("TEST.TPS"));
        const auto d = testing::peopleTable();
        DataSession s;
        TableCopy t(d, s);
        EXPECT_EQ(t.open(folder.file("TEST.TPS")), DataErr::AccessDenied);
        EXPECT_FALSE(fs::is_regular_file(folder.file("TEST.TPS")));
    }
}

TEST(DataFiles, ADeclarationThatDiffersFromTheStoredTableIsError47)
{
    testing::TempFolder folder;
    testing::fillPeople(folder.file("TEST.TPS"), 3);
    struct Change {
        const char* what;
        void (*apply)(TableDescription&);
    };
    for (const auto& c : std::vector<Change>{
             {"longer text", [](TableDescription& d) { d.fields[1].size = 21; }},
             {"another type", [](TableDescription& d) { d.fields[4].type = FieldType::Long; }},
             {"one field more",
              [](TableDescription& d) {
                  d.fields.push_back({"P:NEW", FieldType::Long, 0, 0});
              }},
             {"key not unique", [](TableDescription& d) { d.keys[0].unique = false; }},
             {"key descending", [](TableDescription& d) { d.keys[1].components[0].descending = true; }}}) {
        SCOPED_TRACE(c.what);
        auto d = testing::peopleTable();
        c.apply(d);
        DataSession s;
        TableCopy t(d, s);
        EXPECT_EQ(t.open(folder.file("TEST.TPS")), DataErr::BadLayout);
        EXPECT_FALSE(t.isOpen());
    }
    // Another prefix with the same layout (an alias) opens the same table.
    auto alias = testing::peopleTable();
    for (auto& f : alias.fields)
        f.label = "A" + f.label;
    DataSession s;
    TableCopy t(alias, s);
    ASSERT_EQ(t.open(folder.file("TEST.TPS")), 0);
    EXPECT_EQ(t.count().value(), 3);
}

// Runs statements on the data file through a connection of its own, as another program would.
void alter(const std::string& path, const std::string& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    registerCollations(db);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
    sqlite3_free(message);
    sqlite3_close(db);
}

// A file of another program may hold a table under its name and layout record whose columns are
// others; the open passes, the check of the real columns does not.
TEST(DataFiles, TheRealColumnsAreCheckedAgainstTheDeclaration)
{
    const struct {
        const char* name;
        const char* change; // '' for none
        int checked;
    } cases[] = {
        {"AsDeclared", "", 0},
        {"ARenamedColumn", "ALTER TABLE PEOPLE RENAME COLUMN RATE TO RATE2", DataErr::BadLayout},
        {"ADroppedColumn", "ALTER TABLE PEOPLE DROP COLUMN FLAG", DataErr::BadLayout},
        {"AnotherType",
         "CREATE TABLE X (__rev INTEGER, ID INTEGER, NAME TEXT, CITY TEXT, SUM INTEGER, RATE TEXT, BORN "
         "INTEGER, KIND INTEGER, FLAG INTEGER); DROP TABLE PEOPLE; ALTER TABLE X RENAME TO PEOPLE",
         DataErr::BadLayout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const std::string path = folder.file("TEST.TPS");
        testing::fillPeople(path, 2);
        alter(path, c.change);
        const auto d = testing::peopleTable();
        DataSession s;
        TableCopy t(d, s);
        ASSERT_EQ(t.open(path), 0);
        EXPECT_EQ(TableTransfer(t).checkColumns(), c.checked);
    }
}

// Values that another program stored against the column's type read as 0; they are told apart.
TEST(DataFiles, ValuesThatDoNotFitTheirFieldsAreCounted)
{
    testing::TempFolder folder;
    const std::string path = folder.file("TEST.TPS");
    testing::fillPeople(path, 6);
    // RATE REAL, BORN DATE, FLAG BYTE, SUM DECIMAL(9,2), KIND SHORT; row 6 stays sound, and so does
    // row 5, whose whole number in the REAL field and NULL for the empty value fit.
    alter(path, "UPDATE PEOPLE SET RATE = '1500,50' WHERE ID = 1; UPDATE PEOPLE SET BORN = '01.02.2020' "
                "WHERE ID = 2; UPDATE PEOPLE SET FLAG = 300 WHERE ID = 3; UPDATE PEOPLE SET SUM = 2.5 WHERE "
                "ID = 4; UPDATE PEOPLE SET RATE = 7 WHERE ID = 5; CREATE TABLE N (__rev INTEGER, ID INTEGER, "
                "NAME TEXT, CITY TEXT, SUM INTEGER, RATE REAL, BORN INTEGER, KIND INTEGER, FLAG INTEGER); "
                "INSERT INTO N SELECT __rev, ID, NAME, CITY, SUM, RATE, BORN, NULL, FLAG FROM PEOPLE; "
                "DROP TABLE PEOPLE; ALTER TABLE N RENAME TO PEOPLE");
    const auto d = testing::peopleTable();
    DataSession s;
    TableCopy t(d, s);
    ASSERT_EQ(t.open(path), 0);
    EXPECT_EQ(TableTransfer(t).checkColumns(), 0);
    const DataResult<std::int64_t> unfit = TableTransfer(t).unfitRows();
    ASSERT_TRUE(unfit) << unfit.error().fileError;
    EXPECT_EQ(*unfit, 4);
    std::vector<int> sound;
    t.setStart(-1);
    while (t.next() == 0)
        if (t.readFits())
            sound.push_back(int(t.record().integer(0)));
    EXPECT_EQ(sound, (std::vector<int>{5, 6}));
}

// NOTES: texts only, the second field in no key. 0 N:ID STRING(12) unique; 1 N:BODY STRING(60).
TableDescription notesTable()
{
    TableDescription d;
    d.label = "NOTES";
    d.prefix = "N";
    d.file = "TEST.TPS";
    d.nameInFile = "NOTES";
    d.fields = {{"N:ID", FieldType::String, 12, 0}, {"N:BODY", FieldType::String, 60, 0}};
    d.keys = {{"N:KID", true, true, false, false, {{0, false}}}};
    return d;
}

// A page of a text-only table that cannot be read fails the check that reads every value. The
// count does not find it: it is taken through the key's entries, which the damage did not reach,
// and gives every record. That is why a load checks every value before it trusts a count.
TEST(DataFiles, ADamagedPageOfATextOnlyTableFailsTheCheckOfEveryValue)
{
    testing::TempFolder folder;
    const std::string path = folder.file("TEST.TPS");
    const auto d = notesTable();
    {
        DataSession s;
        TableCopy t(d, s);
        ASSERT_EQ(t.open(path), 0);
        DataTransaction tr(s, {&t}, 1);
        for (int i = 1; i <= 2000; ++i) {
            t.record().clear();
            t.record().setText(0, std::to_string(i));
            t.record().setText(1, "запись-" + std::to_string(100000 + i) + " текст");
            ASSERT_EQ(t.add(), 0);
        }
        ASSERT_EQ(tr.commit(), 0);
    }
    // The page that holds record 1000's text, overwritten as a failing disk would.
    std::string bytes = testing::readBytes(path);
    const std::size_t at = bytes.find("запись-101000");
    ASSERT_NE(at, std::string::npos);
    const std::size_t pageSize = std::size_t(std::uint8_t(bytes[16])) << 8 | std::uint8_t(bytes[17]);
    const std::size_t page = at / pageSize * pageSize;
    bytes.replace(page, pageSize, std::string(pageSize, '\x5a'));
    testing::writeBytes(path, bytes);

    DataSession s;
    TableCopy t(d, s);
    ASSERT_EQ(t.open(path, {}, OpenMode::ReadOnly), 0);
    EXPECT_EQ(TableTransfer(t).checkColumns(), 0);
    const DataResult<std::int64_t> unfit = TableTransfer(t).unfitRows();
    ASSERT_FALSE(unfit);
    EXPECT_EQ(unfit.error().code, DataErr::BadDataFile);
    const DataResult<std::int64_t> all = t.count();
    ASSERT_TRUE(all) << all.error().code;
    EXPECT_EQ(*all, 2000);
}

// A BLOB in a text field would read as a blank or a cut text: it does not fit; a text that is
// only too long fits and is cut where it is read.
TEST(DataFiles, ABlobInATextFieldDoesNotFit)
{
    testing::TempFolder folder;
    const std::string path = folder.file("TEST.TPS");
    testing::fillPeople(path, 3);
    alter(path, "UPDATE PEOPLE SET NAME = x'd0b8d0bc' WHERE ID = 1; "
                "UPDATE PEOPLE SET CITY = '" +
                    std::string(3000, 'z') + "' WHERE ID = 2");
    const auto d = testing::peopleTable();
    DataSession s;
    TableCopy t(d, s);
    ASSERT_EQ(t.open(path), 0);
    const DataResult<std::int64_t> unfit = TableTransfer(t).unfitRows();
    ASSERT_TRUE(unfit) << unfit.error().fileError;
    EXPECT_EQ(*unfit, 1);
}

// Adding a table's rows in one statement stores what adding them one by one stores: a text too
// long for its field cut to its characters (Cyrillic ones take two bytes), trailing blanks gone.
TEST(DataFiles, RowsAddedInOneStatementAreCutAsRecordsAreCut)
{
    testing::TempFolder folder;
    const std::string from = folder.file("FROM.TPS"), bulk = folder.file("BULK.TPS"),
                      one = folder.file("ONE.TPS");
    testing::fillPeople(from, 4);
    const std::string name = "Я" + std::string(18, 'x') + "ЖЩ  ";       // 21 characters before the blanks
    const std::string city = std::string(14, 'c') + "Ё" + "Ю" + "Ы   "; // 17 characters before the blanks
    alter(from, "UPDATE PEOPLE SET NAME = '" + name + "', CITY = '" + city +
                    "' WHERE ID = 1; "
                    "UPDATE PEOPLE SET NAME = '" +
                    std::string(3000, 'n') +
                    "' WHERE ID = 2; "
                    "UPDATE PEOPLE SET NAME = 'Пётр   ', CITY = 'Омск ' WHERE ID = 3");
    const auto d = testing::peopleTable();
    DataSession s;
    TableCopy source(d, s), byStatement(d, s), byRecord(d, s);
    ASSERT_EQ(source.open(from), 0);
    ASSERT_EQ(byStatement.open(bulk), 0);
    ASSERT_EQ(byRecord.open(one), 0);
    std::int64_t added = 0;
    ASSERT_EQ(TableTransfer(byStatement).appendRowsOf(source, &added), 0)
        << byStatement.lastError().fileError;
    EXPECT_EQ(added, 4);
    source.setStart(-1);
    while (source.next() == 0) {
        byRecord.record() = source.record();
        ASSERT_EQ(byRecord.add(), 0);
    }
    auto rows = [](TableCopy& t) {
        std::vector<std::string> texts;
        t.setStart(-1);
        while (t.next() == 0) {
            std::string row;
            for (int f = 0; f < t.record().fieldCount(); ++f)
                row += t.record().text(f) + "|";
            texts.push_back(row);
        }
        return texts;
    };
    const auto stored = rows(byStatement);
    EXPECT_EQ(stored, rows(byRecord));
    ASSERT_EQ(stored.size(), 4u);
    byStatement.record().setInteger(0, 1);
    ASSERT_EQ(byStatement.get(0), 0);
    EXPECT_EQ(std::string(clip(byStatement.record().text(1))), "Я" + std::string(18, 'x') + "Ж");
    EXPECT_EQ(byStatement.record().text(2), std::string(14, 'c') + "Ё");
    // As stored: without the blanks, no longer than the field.
    EXPECT_EQ(testing::storedNumbers(bulk, "SELECT max(length(NAME)), sum(NAME GLOB '* ') FROM PEOPLE"),
              (std::vector<std::int64_t>{20, 0}));
}

// A write that finds the disk full says so, with SQLite's own reason.
TEST(DataFiles, AWriteThatFindsNoRoomSaysTheDiskIsFull)
{
    testing::TempFolder folder;
    const std::string path = folder.file("TEST.TPS");
    testing::fillPeople(path, 1);
    testing::FullDisk full(folder.path().string(), sqlite3_int64(fs::file_size(path)));
    const auto d = testing::peopleTable();
    DataSession s;
    TableCopy t(d, s);
    ASSERT_EQ(t.open(path), 0);
    int e = 0;
    for (int i = 2; i <= 500 && e == 0; ++i) {
        t.record().clear();
        t.record().setInteger(0, i);
        t.record().setText(1, std::string(20, 'x'));
        e = t.add();
    }
    EXPECT_EQ(e, DataErr::DriverError);
    EXPECT_TRUE(t.lastError().diskFull);
    EXPECT_NE(t.lastError().fileError.find("database or disk is full"), std::string::npos)
        << t.lastError().fileError;
    // Another error after it is not a full disk.
    EXPECT_EQ(t.get(99), DataErr::Unsupported);
    EXPECT_FALSE(t.lastError().diskFull);
}

TEST(DataFiles, ReadOnlyAccessAndReadOnlyFolder)
{
    testing::TempFolder folder;
    const std::string file = folder.file("TEST.TPS");
    testing::fillPeople(file, 3);
    const auto d = testing::peopleTable();
    {
        DataSession s;
        TableCopy t(d, s);
        ASSERT_EQ(t.open(file, {}, OpenMode::ReadOnly | OpenMode::DenyNone), 0);
        EXPECT_EQ(t.count().value(), 3);
        t.record().setInteger(0, 99);
        EXPECT_EQ(t.add(), DataErr::AccessDenied);
    }
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    const std::string before = testing::readBytes(file);
    // What a user without write rights meets; the count of checks that failed.
    auto checks = [&] {
        int failed = 0;
        DataSession s;
        TableCopy t(d, s);
        failed += t.open(file, {}, OpenMode::Shared) != DataErr::AccessDenied;
        failed += t.open(file, {}, OpenMode::ReadOnly | OpenMode::DenyNone) != 0;
        failed += t.count().value() != 3;
        t.close();
        TableCopy created(d, s);
        failed += created.open(folder.file("NEW.TPS")) != DataErr::AccessDenied;
        failed += fs::exists(folder.file("NEW.TPS"));
        return failed;
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(checks(), 0);
    } else {
        // The superuser passes every right: the checks run as an ordinary user in a child process.
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(100);
            ::_exit(checks());
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(testing::readBytes(file), before);
}

TEST(DataFiles, PathsWithBlanksCyrillicAndUriCharacters)
{
    testing::TempFolder folder;
    const std::string sub = folder.file("Мои данные #1 ?50% & co");
    std::filesystem::create_directories(sub);
    const std::string file = sub + "/LPU_MT.TPS";
    testing::fillPeople(file, 3);
    EXPECT_EQ(openAndReadAll(file), 0);
    EXPECT_EQ(checkDataFile(file), 0);
    const auto d = testing::peopleTable();
    DataSession s;
    TableCopy t(d, s);
    ASSERT_EQ(t.open(file), 0);
    EXPECT_EQ(t.count().value(), 3);
}

TEST(DataFiles, BackupAndIntegrityCheck)
{
    testing::TempFolder folder;
    const std::string file = folder.file("TEST.TPS");
    testing::fillPeople(file, 500);
    EXPECT_EQ(checkDataFile(file), 0);
    // A backup taken while another connection holds the file open.
    const auto d = testing::peopleTable();
    DataSession s;
    TableCopy t(d, s);
    ASSERT_EQ(t.open(file), 0);
    DataError err;
    ASSERT_EQ(backupDataFile(file, folder.file("COPY.TPS"), &err), 0) << err.fileError;
    EXPECT_EQ(checkDataFile(folder.file("COPY.TPS")), 0);
    TableCopy copy(d, s);
    ASSERT_EQ(copy.open(folder.file("COPY.TPS")), 0);
    EXPECT_EQ(copy.count().value(), 500);
    EXPECT_EQ(backupDataFile(folder.file("NONE.TPS"), folder.file("X.TPS")), DataErr::FileNotFound);
    testing::writeBytes(folder.file("JUNK.TPS"), "not a data file");
    EXPECT_EQ(backupDataFile(folder.file("JUNK.TPS"), folder.file("X.TPS")), DataErr::BadDataFile);
}

// A copy in steps beside a station that commits again and again, resting now and then as stations
// do: each copy is one state of the file as some commit left it (sound, and with the records of
// whole transactions only, two by two), and the copy comes to its end although commits keep sending
// it back to the first page.
TEST(DataFiles, ACopyInStepsIsOneStateOfTheFileWhileAnotherStationCommits)
{
    testing::TempFolder folder;
    const std::string file = folder.file("TEST.TPS");
    const std::string stop = folder.file("stop");
    // Several steps of the copy.
    testing::fillPeople(file, 100000);
    ASSERT_GT(fs::file_size(file), 3u * 4096 * 1024);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const auto d = testing::peopleTable();
        DataSession s;
        TableCopy t(d, s);
        if (t.open(file) != 0)
            ::_exit(1);
        for (int id = 1000001; !fs::exists(stop) && id < 1100000; id += 2) {
            DataTransaction tr(s, {&t}, 5);
            for (const int i : {id, id + 1}) {
                t.record().clear();
                t.record().setInteger(0, i);
                t.record().setText(1, "Пара " + std::to_string(i));
                if (tr.error() || t.add() != 0)
                    ::_exit(2);
            }
            if (tr.commit() != 0)
                ::_exit(3);
            ::usleep(id % 80 == 1 ? 500000 : 5000);
        }
        ::_exit(0);
    }
    const auto d = testing::peopleTable();
    std::int64_t grown = 0;
    for (int n = 0; n < 2; ++n) {
        const std::string copy = folder.file("COPY" + std::to_string(n) + ".TPS");
        DataError err;
        ASSERT_EQ(snapshotDataFile(file, copy, &err), 0) << err.fileError;
        EXPECT_EQ(checkDataFile(copy), 0);
        DataSession s;
        TableCopy t(d, s);
        ASSERT_EQ(t.open(copy), 0);
        const std::int64_t records = t.count().value();
        EXPECT_EQ(records % 2, 0) << records;
        EXPECT_GE(records, grown);
        grown = records;
    }
    testing::writeBytes(stop, "stop");
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The station committed while the copies were taken.
    EXPECT_GT(grown, 100000);
}

// A writer that died inside a transaction leaves its journal beside the file: a backup copies the
// file as it was before that transaction, as any connection reads it.
TEST(DataFiles, ABackupRollsBackTheJournalOfAWriterThatDied)
{
    testing::TempFolder folder;
    const std::string file = folder.file("TEST.TPS");
    testing::fillPeople(file, 2000);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
            ::_exit(1);
        registerCollations(db);
        // A small cache writes the changed pages into the file before the commit.
        sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN; DELETE FROM PEOPLE;", nullptr, nullptr, nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(fs::exists(file + "-journal"));
    DataError err;
    ASSERT_EQ(backupDataFile(file, folder.file("COPY.TPS"), &err), 0) << err.fileError;
    EXPECT_EQ(checkDataFile(folder.file("COPY.TPS")), 0);
    const auto d = testing::peopleTable();
    DataSession s;
    TableCopy copy(d, s);
    ASSERT_EQ(copy.open(folder.file("COPY.TPS")), 0);
    EXPECT_EQ(copy.count().value(), 2000);
}

// A table whose stored layout is given up goes with its layout: the new layout is created in its
// place, and the other tables of the file stay as they were.
TEST(DataFiles, DroppedTablesGoWithTheirLayouts)
{
    testing::TempFolder folder;
    const std::string file = folder.file("TEST.TPS");
    testing::fillPeople(file, 3);
    const auto otherTable = testing::peopleTable("OTHER");
    {
        DataSession s;
        TableCopy other(otherTable, s);
        ASSERT_EQ(other.create(file, "OTHER"), 0);
        other.record().clear();
        other.record().setInteger(0, 7);
        ASSERT_EQ(other.add(), 0);
    }
    auto wider = testing::peopleTable();
    wider.fields.push_back({"P:NEW", FieldType::Long, 0, 0});
    DataSession s;
    TableCopy t(wider, s);
    ASSERT_EQ(t.open(file), DataErr::BadLayout);
    DataError err;
    ASSERT_EQ(dropDataTables(file, {"PEOPLE", "NOT THERE"}, &err), 0) << err.fileError;
    ASSERT_EQ(t.create(file), 0);
    EXPECT_EQ(testing::records(t), 0);
    TableCopy other(otherTable, s);
    ASSERT_EQ(other.open(file, "OTHER"), 0);
    EXPECT_EQ(other.count().value(), 1);
    EXPECT_EQ(checkDataFile(file), 0);
    testing::writeBytes(folder.file("JUNK.TPS"), "not a data file");
    EXPECT_EQ(dropDataTables(folder.file("JUNK.TPS"), {"PEOPLE"}), DataErr::BadDataFile);
}

} // namespace
} // namespace rt

namespace rt {
namespace {

// A table moved aside, a new layout created under its name and the records carried over, as one
// transaction: committed, the file holds the new table alone; rolled back, the old one whole.
TEST(DataFiles, TableRenamedAndReplacedInOneTransaction)
{
    for (const bool commit : {true, false}) {
        testing::TempFolder folder;
        const std::string file = folder.file("TEST.TPS");
        testing::fillPeople(file, 3);
        const auto old = testing::peopleTable();
        auto wider = testing::peopleTable();
        wider.fields.push_back({"P:NEW", FieldType::Long, 0, 0});
        {
            DataSession s;
            TableCopy before(old, s);
            ASSERT_EQ(before.open(file), 0);
            DataTransaction tr(s, {&before}, 1);
            ASSERT_EQ(tr.error(), 0);
            before.close(); // the file stays attached until the transaction ends
            DataError err;
            ASSERT_EQ(renameDataTable(s, file, "PEOPLE", "TMP", &err), 0) << err.fileError;
            TableCopy moved(old, s), now(wider, s);
            ASSERT_EQ(now.create(file), 0);
            ASSERT_EQ(moved.openExisting(file, "TMP"), 0);
            EXPECT_EQ(renameDataTable(s, file, "PEOPLE", "TMP"), DataErr::DuplicateKey);
            EXPECT_EQ(renameDataTable(s, file, "GONE", "OTHER"), DataErr::FileNotFound);
            moved.setStart();
            while (moved.next() == 0) {
                now.record().clear();
                now.record().setInteger(0, moved.record().integer(0));
                now.record().setInteger(8, 10 * moved.record().integer(0));
                ASSERT_EQ(now.add(), 0);
            }
            moved.close();
            ASSERT_EQ(dropDataTable(s, file, "TMP", &err), 0) << err.fileError;
            ASSERT_EQ(commit ? tr.commit() : tr.rollback(), 0);
        }
        DataSession s;
        TableCopy current(commit ? wider : old, s), rest(old, s);
        ASSERT_EQ(current.openExisting(file), 0) << commit;
        EXPECT_EQ(current.count().value(), 3);
        current.record().setInteger(0, 2);
        ASSERT_EQ(current.get(0), 0); // the key of the table under its own name answers
        EXPECT_EQ(rest.openExisting(file, "TMP"), DataErr::FileNotFound);
        current.close();
        EXPECT_EQ(checkDataFile(file), 0);
    }
}

TEST(DataFiles, OpenExistingCreatesNothing)
{
    testing::TempFolder folder;
    const auto d = testing::peopleTable();
    DataSession s;
    TableCopy t(d, s);
    EXPECT_EQ(t.openExisting(folder.file("NEW.TPS")), DataErr::FileNotFound);
    EXPECT_FALSE(fs::exists(folder.file("NEW.TPS")));
    testing::fillPeople(folder.file("TEST.TPS"), 1);
    EXPECT_EQ(t.openExisting(folder.file("TEST.TPS"), "ELSE"), DataErr::FileNotFound);
    ASSERT_EQ(t.open(folder.file("TEST.TPS"), "PEOPLE"), 0);
}

// The journal mode the file's header keeps: "wal" or "delete" (the rollback journal's modes are not
// kept in the file).
std::string keptJournalMode(const std::string& path)
{
    sqlite3* db = nullptr;
    std::string mode;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return mode;
}

// A file another program left with a write-ahead log goes back to the rollback journal when the
// system opens it (a transaction over several files commits all or nothing only so); a file with the
// rollback journal stays as it is; both read the same.
TEST(DataFiles, AWriteAheadLogLeftByAnotherProgramGoesBackToTheRollbackJournal)
{
    struct Case {
        const char* name;
        bool leftWithLog;
    };
    const Case cases[] = {{"rollback journal", false}, {"write-ahead log", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const std::string file = folder.file("TEST.TPS");
        testing::fillPeople(file, 3);
        if (c.leftWithLog) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        ASSERT_EQ(keptJournalMode(file), c.leftWithLog ? "wal" : "delete");
        {
            const auto d = testing::peopleTable();
            DataSession s;
            TableCopy t(d, s);
            ASSERT_EQ(t.open(file, {}, OpenMode::Shared), 0);
            t.record().clear();
            t.record().setInteger(0, 2);
            EXPECT_EQ(t.get(0), 0);
            EXPECT_EQ(t.count().value(), 3);
        }
        EXPECT_EQ(keptJournalMode(file), "delete");
    }
}

} // namespace
} // namespace rt

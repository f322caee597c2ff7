// A commit that cannot complete is a failure on every write path of the integrity engine: another
// station reads the data file from before the commit until past the commit's time-out, so the
// commit cannot take the file. The routine answers 1 with its warning, and the file holds exactly
// what it held before.
#include "store_fixture.h"

#include "data/application_tables.h"
#include "data/directory/current_table.h"
#include "data/links/integrity.h"
#include "data/tables/STAT.h"
#include "library/warnings/held_error.h"
#include "library/warnings/warning_content.h"
#include "runtime/data/table_copy.h"

#include <sqlite3.h>

#include <ostream>
#include <string>
#include <vector>

namespace lib::testing {
namespace {

// Another station's reading connection: from hold() until release() it keeps the file's shared
// lock, as a reader in the middle of a read transaction does.
class Reader {
public:
    ~Reader() { release(); }
    void hold(const std::string& path)
    {
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    void release()
    {
        if (db_)
            sqlite3_close_v2(db_); // ends the read transaction
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// Every row of a table inside a data file as the file holds it, read by a connection of its own.
std::vector<std::string> storedRows(const std::string& path, const std::string& nameInFile)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT * FROM \"" + nameInFile + "\" ORDER BY rowid";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* text = sqlite3_column_text(st, c);
                row += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

void setText(rt::TableCopy& table, const char* field, const std::string& value)
{
    ASSERT_TRUE(table.record().setText(field, value)) << field;
}

// One record in the table, read back into the thread's buffer.
void addAndRead(rt::TableCopy& table, const char* field, const char* value, const char* otherField)
{
    table.record().clear();
    setText(table, field, value);
    setText(table, otherField, "как было");
    ASSERT_EQ(table.add(), 0) << table.lastError().fileError;
    table.record().clear();
    setText(table, field, value);
    ASSERT_EQ(table.get(0), 0);
}

struct FailedCommitCase {
    const char* name;
    const char* table;        // as the table directory names it
    const char* keyField;     // the record is added with this field set, and read by the first key
    const char* changedField; // an update writes a new value into it
    bool library;             // a table of the library's own stores
    bool update;              // RIUpdate; otherwise RIDelete
    const char* caption;      // the warning the failed commit shows
    int number;               // and its number
};

void PrintTo(const FailedCommitCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailedCommitTest : public StoreTest, public ::testing::WithParamInterface<FailedCommitCase> {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        data::SETPATH(folder, "BASE");
        data::SETPATH(folder, "DICT");
        libraryTableFileName(PROPS) = folder + "app.L\\!PROP";
        takeHeldFileError();
    }
};

TEST_P(FailedCommitTest, AnswersOneWithItsWarningAndKeepsTheFileAsItWas)
{
    const FailedCommitCase& c = GetParam();
    const data::TableHandle handle = c.library ? libraryHandle(libraryTableByLabel(c.table)) : STAT::table;
    std::string path, nameInFile;
    std::vector<std::string> before;
    Reader reader;
    int result = -1;
    run([&] {
        data::TableDirectory("", c.table, 1, 0);
        rt::TableCopy& table = *data::currentTable().FILE1;
        addAndRead(table, c.keyField, "1", c.changedField);
        path = table.path();
        nameInFile = table.nameInFile();
        before = storedRows(path, nameInFile);
        reader.hold(path);
        if (c.update) {
            data::RISnap(c.table);
            setText(table, c.changedField, "новое");
            result = data::RIUpdate(handle, 1);
        } else {
            result = data::RIDelete(handle);
        }
        data::TableDirectory("", c.table, 0, 0);
    });
    ASSERT_TRUE(driver.runUntil([&] { return driver.hasWindow(c.caption) || finished; }, 20000));
    ASSERT_TRUE(driver.hasWindow(c.caption)) << c.name;
    DriverWindow warning = driver.window(c.caption);
    EXPECT_EQ(warning.text(WarningNumberControl), std::to_string(c.number));
    warning.press(WarningButton6);
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 1);
    reader.release();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(storedRows(path, nameInFile), before);
}

constexpr FailedCommitCase kCases[] = {
    {"RIUpdate", "STAT", "ST:STAT", "ST:NAME", false, true, "Ошибка при обновлении записи", 15},
    {"RIDelete", "STAT", "ST:STAT", "ST:NAME", false, false, "Ошибка при удалении записи", 17},
    {"StoreUpdate", "PROPS", "P_:NAME", "P_:VAL", true, true, "Ошибка при обновлении записи", 15},
};

INSTANTIATE_TEST_SUITE_P(Routines, FailedCommitTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lib::testing

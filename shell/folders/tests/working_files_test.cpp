// The acts' file of the data folder, made when first needed after the real start by the first open
// that needs it, and the users' file beside the dictionaries, which the start makes or finds: from
// then on, like every working data file, never made anew by an open once taken away.
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "runtime/data/physical_name.h"
#include "shell/folders/tests/folders_fixture.h"

#include <filesystem>

namespace shell {
namespace {

namespace fs = std::filesystem;

// The table's file by the name the start gave it, opened as a window opens it: made where its
// description says so. The open's error and the file it names.
std::pair<int, std::string> openAsAWindowDoes(const char* label)
{
    const int number = data::tableNumber(label);
    const rt::PhysicalName where = rt::splitPhysicalName(data::tableFileName(number));
    rt::TableCopy& t = data::threadTable(number);
    const int error = t.open(where.path, where.nameInFile, rt::OpenMode::Shared);
    const std::string named = error ? t.lastError().fileError : std::string();
    if (t.isOpen())
        t.close();
    return {error, named};
}

TEST_F(DataFoldersTest, AFileMadeWhenFirstNeededIsNeverMadeAnewOnceItWasThere)
{
    const std::string base = program + "BASE_MT/";
    const struct {
        const char* table;
        const char* file;
        bool thereAtTheStart; // found by the start, or made after it by the first open
        bool madeByTheStart;  // the users' file: the start makes it in a folder new to the station
    } cases[] = {
        {"AKT", "INV_MT.TPS", false, false},
        {"AKT", "INV_MT.TPS", true, false},
        {"ZUSER", "USER_MT.TPS", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) +
                     (c.thereAtTheStart ? ", there at the start" : ", made after the start"));
        const std::string file = base + c.file, away = file + ".AWAY";
        if (!c.madeByTheStart) {
            std::error_code ec;
            fs::remove(file, ec);
        }
        startUp();
        ASSERT_TRUE(finished);
        ASSERT_EQ(fs::exists(file), c.madeByTheStart);
        if (c.thereAtTheStart && !c.madeByTheStart) {
            run([&] { EXPECT_EQ(openAsAWindowDoes(c.table).first, 0); });
            ASSERT_TRUE(finished);
            startUp();
            ASSERT_TRUE(finished);
        }
        run([&] {
            // Made when first needed, or found.
            EXPECT_EQ(openAsAWindowDoes(c.table).first, 0);
            ASSERT_TRUE(fs::exists(file));
            fs::rename(file, away);
            const auto [error, named] = openAsAWindowDoes(c.table);
            EXPECT_EQ(error, rt::DataErr::FileNotFound);
            EXPECT_EQ(named, file);
            EXPECT_FALSE(fs::exists(file)) << "made anew";
            // Back in its place, it is found as it was.
            fs::rename(away, file);
            EXPECT_EQ(openAsAWindowDoes(c.table).first, 0);
        });
        EXPECT_TRUE(finished);
    }
    EXPECT_EQ(closeDowns, 0);
}

} // namespace
} // namespace shell

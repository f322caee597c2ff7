#include "shell/folders/data_folders.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/startup/start_app.h"
#include "library/startup/work_functions.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/program_end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace shell {
namespace {

namespace fs = std::filesystem;

const std::string Needed = "Нужна - 1.91\r\n";
// A message box breaks the lines where the text has "\r\n".
const std::string NeededShown = "Нужна - 1.91\n";

class DataFoldersTest : public ::testing::Test, protected testdata::InstalledProgram {
protected:
    void SetUp() override
    {
        install("folders");
        root = folder;
        program = root + "prog/";
        fs::create_directories(program);
        lib::setStoreBases({}, {});
        lib::setProgramLocation(program, "yarven");
        lib::setProgramStop([](const std::string&) {});
        setCloseDown([this] { ++closeDowns; });
        lib::setProgramEndAction([this](const std::string& text) { endText = text; });
        {
            rt::DataSession session;
            rt::TableCopy props(lib::libraryTable(lib::PROPS), session);
            EXPECT_EQ(props.create(program + "yarven.S", "PROP"), 0);
            props.close();
        }
    }
    void TearDown() override
    {
        setCloseDown({});
        lib::setProgramEndAction({});
        lib::setProgramStop({});
        lib::setProgramLocation({}, {});
        lib::setStoreBases({}, {});
        uninstall();
    }
    // A data file holding VERSIA with these records (none: an empty VERSIA).
    static void dataFile(const std::string& path, std::initializer_list<const char*> versions)
    {
        fs::create_directories(fs::path(path).parent_path());
        rt::DataSession session;
        rt::TableCopy versia(*data::tableByLabel("VERSIA"), session);
        ASSERT_EQ(versia.create(path, "VERSIA"), 0);
        for (const char* v : versions) {
            versia.record().clear();
            versia.record().setText(0, v);
            ASSERT_EQ(versia.add(), 0);
        }
        versia.close();
    }
    static std::string sqliteVersion(const std::string& path)
    {
        const std::string command = "sqlite3 '" + path + "' 'SELECT NAME FROM VERSIA' 2>&1";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p))
                out += buffer;
            pclose(p);
        }
        return out;
    }
    // Starts the library and runs the folders step on a program thread.
    void startUp(bool expected = true)
    {
        finished = false;
        driver.start([this, expected] {
            ASSERT_TRUE(lib::InitSystemFiles());
            outcome = setDataFolders();
            EXPECT_EQ(outcome, expected);
            finished = true;
        });
    }
    void run(std::function<void()> body)
    {
        finished = false;
        driver.start([this, body = std::move(body)] {
            body();
            finished = true;
        });
    }

    std::string root, program, endText;
    int closeDowns = 0;
    bool finished = false, outcome = false;
    lib::WindowDriver driver;
};

TEST_F(DataFoldersTest, AFreshProgramFolderNamesEveryTable)
{
    startUp();
    ASSERT_TRUE(finished);
    const std::string base = program + "BASE_MT/";
    const glo::ProcessGlobals& g = glo::process();
    EXPECT_EQ(g.PATHBASE, base);
    EXPECT_EQ(g.PATHBASE1, base);
    EXPECT_EQ(g.PATHIMAGE, base + "IMAGE/");
    EXPECT_EQ(g.VERSIA, "1.91      ");
    EXPECT_TRUE(fs::is_directory(base + "IMAGE"));
    EXPECT_EQ(sqliteVersion(base + "LPU_MT.TPS"), "1.91\n");
    EXPECT_EQ(sqliteVersion(base + "REG_MT.TPS"), "1.91\n");
    EXPECT_EQ(data::tableFileName(data::tableNumber("AA1OKV")), base + "LPU_MT.TPS\\!AA1okv");
    EXPECT_EQ(data::tableFileName(data::tableNumber("AA15")), base + "LPU_MT.TPS\\!AA15");
    EXPECT_EQ(data::tableFileName(data::tableNumber("ZUSER")), base + "USER_MT.TPS\\!ZUSER");
    EXPECT_EQ(data::tableFileName(data::tableNumber("TMP1")), program + "TEMP/TMP.TPS\\!TMP1");
    EXPECT_EQ(data::tableFileName(data::tableNumber("XTEMP")), program + "TEMP/XTEMP.TPS");
    // Every table but those named elsewhere (VERSIA, XASCI, the old layouts) has its name.
    int unnamed = 0;
    for (int n = 1; n <= data::kApplicationTableCount; ++n)
        if (data::tableFileName(n).empty())
            ++unnamed;
    EXPECT_LE(unnamed, 7);
    run([&] {
        EXPECT_EQ(lib::Loc("PATHBASE"), base);
        EXPECT_EQ(lib::Loc("PATHDICTBASE"), base);
        EXPECT_EQ(lib::Loc("PATHIMAGE"), base + "IMAGE/");
        EXPECT_EQ(lib::Loc("pathtemp"), program + "TEMP/");
    });
    EXPECT_EQ(closeDowns, 0);
    // A second start finds the same folders in the local store and passes the check.
    startUp();
    EXPECT_TRUE(finished);
    EXPECT_EQ(glo::process().PATHBASE, base);
}

TEST_F(DataFoldersTest, AnOldDataVersionAsksForAnotherFolderAndClosesDownWhenThatFailsToo)
{
    const std::string old = root + "old/", older = root + "older/";
    dataFile(old + "LPU_MT.TPS", {"1.80"});
    dataFile(old + "REG_MT.TPS", {"1.91"});
    dataFile(older + "LPU_MT.TPS", {"1.80"});
    dataFile(older + "REG_MT.TPS", {"1.80"});
    run([&] {
        lib::InitSystemFiles();
        lib::Prop("LOCSET", "PATHBASE", old, "Путь к БАЗЕ");
    });
    driver.expectMessage("Версия - LPU_MT.TPS = 1.80\n" + NeededShown, "OK");
    driver.expectFileDialog(older, "Найдите путь к БАЗЕ");
    driver.expectMessage(
        "Версия - LPU_MT.TPS = 1.80\n" + NeededShown + "Версия - REG_MT.TPS = 1.80\n" + NeededShown, "OK");
    rt::setExitStatus(0);
    startUp(false);
    EXPECT_TRUE(finished);
    EXPECT_EQ(closeDowns, 1);
    EXPECT_EQ(rt::exitStatus(), rt::FatalEnd); // the program ends as a failure
    EXPECT_EQ(glo::process().PATHBASE, "");
    run([&] { EXPECT_EQ(lib::Loc("PATHBASE"), old); }); // a failing folder is not stored
}

TEST_F(DataFoldersTest, ACancelledFolderDialogEndsTheStartUp)
{
    const std::string old = root + "old/";
    dataFile(old + "LPU_MT.TPS", {"1.80"});
    dataFile(old + "REG_MT.TPS", {"1.91"});
    run([&] {
        lib::InitSystemFiles();
        lib::Prop("LOCSET", "PATHBASE", old, "Путь к БАЗЕ");
    });
    const std::string texts = "Версия - LPU_MT.TPS = 1.80\n" + NeededShown;
    driver.expectMessage(texts, "OK");
    driver.expectFileDialog("", "Найдите путь к БАЗЕ");
    driver.expectMessage(texts, "OK");
    rt::setExitStatus(0);
    startUp(false);
    EXPECT_TRUE(finished);
    EXPECT_EQ(closeDowns, 1);
    EXPECT_EQ(rt::exitStatus(), rt::FatalEnd); // the program ends as a failure
    EXPECT_EQ(glo::process().PATHBASE, "");
}

TEST_F(DataFoldersTest, AGoodFolderFromTheDialogIsKept)
{
    const std::string old = root + "old/", good = root + "good/";
    dataFile(old + "LPU_MT.TPS", {"1.80"});
    dataFile(old + "REG_MT.TPS", {"1.91"});
    dataFile(good + "LPU_MT.TPS", {"Версия 1.91 от 2012"});
    dataFile(good + "REG_MT.TPS", {"1.91"});
    run([&] {
        lib::InitSystemFiles();
        lib::Prop("LOCSET", "PATHBASE", old, "Путь к БАЗЕ");
    });
    driver.expectMessage("Версия - LPU_MT.TPS = 1.80\n" + NeededShown, "OK");
    driver.expectFileDialog(good, "Найдите путь к БАЗЕ");
    startUp(true);
    EXPECT_TRUE(finished);
    EXPECT_EQ(closeDowns, 0);
    EXPECT_EQ(glo::process().PATHBASE, good);
    EXPECT_EQ(data::tableFileName(data::tableNumber("AA1OKV")), good + "LPU_MT.TPS\\!AA1okv");
    run([&] { EXPECT_EQ(lib::Loc("PATHBASE"), good); });
}

struct VersionCase {
    const char* name;
    std::vector<const char*> records;
    bool passes;
};

TEST_F(DataFoldersTest, TheVersionRecordDecides)
{
    const std::vector<VersionCase> cases = {
        {"exact", {"1.91"}, true},
        {"within a text", {"Версия 1.91 от 2012"}, true},
        {"first record counts", {"1.80", "1.91"}, false},
        {"shorter", {"1.9"}, false},
        {"empty table", {}, false},
    };
    run([&] {
        glo::process().VERSIA = rt::fixedString(DataVersion, 10);
        for (const VersionCase& c : cases) {
            const std::string file = root + c.name + "/LPU_MT.TPS";
            fs::create_directories(root + c.name);
            {
                rt::TableCopy versia(*data::tableByLabel("VERSIA"), data::threadSession());
                ASSERT_EQ(versia.create(file, "VERSIA"), 0);
                for (const char* v : c.records) {
                    versia.record().clear();
                    versia.record().setText(0, v);
                    ASSERT_EQ(versia.add(), 0);
                }
                versia.close();
            }
            const std::string result = CHECKVERSIA(file);
            EXPECT_EQ(result, c.passes ? "Версия 1.91      " : "") << c.name;
            if (!c.passes) {
                const std::string shown = c.records.size() ? std::string(c.records.front()) : std::string();
                EXPECT_EQ(lib::jobState().ERR, "Версия - " + file + " = " + shown + "\r\n" + Needed)
                    << c.name;
            } else {
                EXPECT_EQ(lib::jobState().ERR, "") << c.name;
            }
        }
    });
    EXPECT_TRUE(finished);
}

TEST_F(DataFoldersTest, AMissingVersionTableIsReported)
{
    const std::string folder = root + "data/";
    fs::create_directories(folder);
    {
        rt::DataSession session;
        rt::TableCopy other(*data::tableByLabel("AA15"), session);
        ASSERT_EQ(other.create(folder + "LPU_MT.TPS", "AA15"), 0);
        other.close();
    }
    dataFile(folder + "REG_MT.TPS", {"1.91"});
    run([&] {
        glo::process().VERSIA = rt::fixedString(DataVersion, 10);
        glo::process().PATHBASE = folder;
        EXPECT_EQ(CHECKVERSIA(), "");
        const std::string& err = lib::jobState().ERR;
        EXPECT_TRUE(err.starts_with("Отсутствует! " + folder + "LPU_MT.TPS\\!VERSIA 2 ")) << err;
        EXPECT_TRUE(err.ends_with("\r\n")) << err;
        // A file argument that names no file fails the same way and creates nothing.
        EXPECT_EQ(CHECKVERSIA(folder + "NONE.TPS"), "");
        EXPECT_TRUE(lib::jobState().ERR.starts_with("Отсутствует! " + folder + "NONE.TPS\\!VERSIA "));
    });
    EXPECT_TRUE(finished);
    EXPECT_FALSE(fs::exists(folder + "NONE.TPS"));
    EXPECT_EQ(sqliteVersion(folder + "LPU_MT.TPS"), "Error: in prepare, no such table: VERSIA\n");
}

TEST_F(DataFoldersTest, ADictionariesFolderThatCannotBeFoundEndsTheStartUp)
{
    run([&] {
        lib::InitSystemFiles();
        lib::Prop("LOCSET", "PATHDICTBASE", root + "gone/", "Путь к справочникам");
    });
    driver.expectFileDialog("", "Найдите путь к СПРАВОЧНИКАМ");
    // The stored folder stays in force (the dialog was cancelled): start-up goes on with it.
    startUp(true);
    EXPECT_TRUE(finished);
    EXPECT_EQ(glo::process().PATHBASE1, root + "gone/");
    driver.expectFileDialog("", "Найдите путь к СПРАВОЧНИКАМ");
    driver.expectMessage("Путь к справочникам не найден!", "OK");
    run([&] {
        glo::process().PATHBASE1.clear();
        EXPECT_FALSE(dictionariesFolderStep(""));
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(closeDowns, 1);
}

} // namespace
} // namespace shell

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
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/whole_data_file.h"
#include "runtime/values/text.h"
#include "runtime/windows/program_end.h"
#include "shell/folders/tests/folders_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace shell {
namespace {

namespace fs = std::filesystem;

const std::string Needed = "Нужна - 1.91\r\n";
// A message box breaks the lines where the text has "\r\n".
const std::string NeededShown = "Нужна - 1.91\n";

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
    // Each data file holds every table it declares from the start.
    for (const char* name : {"LPU_MT.TPS", "REG_MT.TPS", "BASE_MT.TPS"})
        expectWhole(base, name);
    EXPECT_EQ(rt::checkDataFile(base + "USER_MT.TPS"), 0);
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

// What an earlier build's first start left when it was cut short: the file's mark, none, some or
// all of its tables, no version record and no record anywhere. Made by the calls that build made,
// in its order (the file, then its tables in one go).
struct LeftFile {
    const char* name;
    std::vector<std::string> tables; // "*": every table the file declares
    bool record = false;             // a record in AA15: somebody's data
};

rt::DataResult<std::int64_t> recordsIn(const std::string& file, const char* label)
{
    rt::DataSession session;
    rt::TableCopy t(*data::tableByLabel(label), session);
    if (const int e = t.openExisting(file, label, rt::OpenMode::ReadOnly))
        return rt::DataError{e, file};
    return t.count();
}

void leaveFile(const std::string& file, const LeftFile& left)
{
    fs::create_directories(fs::path(file).parent_path());
    std::vector<rt::TableInFile> tables;
    if (left.tables == std::vector<std::string>{"*"})
        tables = data::declaredTables("LPU_MT.TPS");
    for (const std::string& label : left.tables)
        if (label != "*")
            tables.push_back({data::tableByLabel(label), label});
    rt::DataSession session;
    ASSERT_EQ(rt::createTables(session, file, tables), 0);
    if (left.record) {
        rt::TableCopy t(*data::tableByLabel("AA15"), session);
        ASSERT_EQ(t.openExisting(file, "AA15"), 0);
        t.record().clear();
        t.record().setText(0, "Прибор");
        ASSERT_EQ(t.add(), 0);
    }
}

TEST_F(DataFoldersTest, AFileWhoseCreationWasCutShortIsCompletedByTheNextStart)
{
    const LeftFile cases[] = {
        {"MarkOnly", {}},
        {"EmptyVersionTable", {"VERSIA"}},
        {"SomeTables", {"AA1", "AA15"}},
        {"EveryTable", {"*"}},
    };
    for (const LeftFile& c : cases) {
        SCOPED_TRACE(c.name);
        // The default data folder of a program folder of its own: the start cut short had not stored it.
        const std::string own = root + c.name + "/";
        makeProgramFolder(own);
        lib::setProgramLocation(own, "yarven");
        const std::string data = own + "BASE_MT/";
        leaveFile(data + "LPU_MT.TPS", c);
        startUp(true);
        EXPECT_TRUE(finished);
        EXPECT_EQ(closeDowns, 0);
        EXPECT_EQ(glo::process().PATHBASE, data);
        expectWhole(data, "LPU_MT.TPS");
        expectWhole(data, "REG_MT.TPS");
    }
}

TEST_F(DataFoldersTest, AFileHoldingRecordsWithoutItsVersionIsStillRefused)
{
    const std::string missing = root + "missing/", empty = root + "empty/";
    leaveFile(missing + "LPU_MT.TPS", {"RecordsWithoutVersionTable", {"AA15"}, true});
    leaveFile(empty + "LPU_MT.TPS", {"RecordsAndAnEmptyVersionTable", {"VERSIA", "AA15"}, true});
    for (const std::string& folder : {missing, empty})
        dataFile(folder + "REG_MT.TPS", {"1.91"});
    const struct {
        std::string folder, shown;
    } cases[] = {
        {missing, "Отсутствует! " + missing + "LPU_MT.TPS\\!VERSIA 2 " + rt::dataErrorText(2) + "\n"},
        {empty, "Версия - LPU_MT.TPS = \n" + NeededShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        run([&] {
            lib::InitSystemFiles();
            lib::Prop("LOCSET", "PATHBASE", c.folder, "Путь к БАЗЕ");
        });
        driver.expectMessage(c.shown, "OK");
        driver.expectFileDialog("", "Найдите путь к БАЗЕ");
        driver.expectMessage(c.shown, "OK");
        closeDowns = 0;
        startUp(false);
        EXPECT_TRUE(finished);
        EXPECT_EQ(closeDowns, 1);
        // The file is as it was: its record kept, no version given to it.
        const rt::DataResult<std::int64_t> devices = recordsIn(c.folder + "LPU_MT.TPS", "AA15");
        ASSERT_TRUE(devices.has_value());
        EXPECT_EQ(*devices, 1);
        const rt::DataResult<std::int64_t> versions = recordsIn(c.folder + "LPU_MT.TPS", "VERSIA");
        EXPECT_TRUE(c.folder == missing ? !versions.has_value() : versions.has_value() && *versions == 0);
    }
    // The check by itself says the same, and a file argument that names no file creates nothing.
    run([&] {
        glo::process().PATHBASE = missing;
        EXPECT_EQ(CHECKVERSIA(), "");
        const std::string& err = lib::jobState().ERR;
        EXPECT_TRUE(err.starts_with("Отсутствует! " + missing + "LPU_MT.TPS\\!VERSIA 2 ")) << err;
        EXPECT_TRUE(err.ends_with("\r\n")) << err;
        EXPECT_EQ(CHECKVERSIA(missing + "NONE.TPS"), "");
        EXPECT_TRUE(lib::jobState().ERR.starts_with("Отсутствует! " + missing + "NONE.TPS\\!VERSIA "));
    });
    EXPECT_TRUE(finished);
    EXPECT_FALSE(fs::exists(missing + "NONE.TPS"));
    EXPECT_EQ(sqliteVersion(missing + "LPU_MT.TPS"), "Error: in prepare, no such table: VERSIA\n");
}

// A start that cannot write its data folder says why and goes no further: a disk that is full or a
// folder that cannot be written when the dictionaries file or the data files are to be made, and
// data files that are there but cannot be written. A dictionaries file it cannot make leaves the
// folder unstored, so that the next start makes it there without asking.
struct UnwritableStart {
    const char* name;
    bool madeBefore;       // an earlier start made the data files
    bool dictionariesMade; // the dictionaries file is there (an earlier start made it)
    int refusal;           // what the file system answers every write
    std::string (*line)(const std::string& data, const char* file);
};

std::string fullDiskLine(const std::string& data, const char* file)
{
    return "Недостаточно места на диске. Файл " + data + file + " не создан.\n";
}

std::string unwritableFolderLine(const std::string& data, const char* file)
{
    return "Нет доступа на запись в папку " + data.substr(0, data.size() - 1) + ": файл " + file +
           " не создан.\n";
}

// A start whose every write of a file being made or placed is answered by refusal: it shows why and
// stops, and asks for the close-down once.
void startRefused(lib::WindowDriver& driver, int refusal, int& closeDowns)
{
    bool finished = false, outcome = true;
    driver.start([&] {
        ASSERT_TRUE(lib::InitSystemFiles());
        rt::FilePlacingSeam seam;
        seam.refusal = refusal;
        rt::setFilePlacingSeam(seam);
        outcome = setDataFolders();
        rt::setFilePlacingSeam({});
        finished = true;
    });
    EXPECT_TRUE(finished);
    EXPECT_FALSE(outcome);
    EXPECT_EQ(closeDowns, 1);
    driver.verifyScriptDone();
}

const UnwritableStart unwritableStarts[] = {
    {"FullDisk", false, false, ENOSPC, fullDiskLine},
    {"FullDiskAfterTheDictionaries", false, true, ENOSPC, fullDiskLine},
    {"FolderCannotBeWritten", false, false, EROFS, unwritableFolderLine},
    {"FolderCannotBeWrittenAfterTheDictionaries", false, true, EROFS, unwritableFolderLine},
    {"FilesCannotBeWritten", true, true, EACCES,
     [](const std::string& data, const char* file) {
         return "Нет доступа на запись! " + data + file + "\\!VERSIA 5 " + rt::dataErrorText(5) + "\n";
     }},
};

TEST_F(DataFoldersTest, AStartThatCannotWriteItsDataFolderSaysWhyAndGoesNoFurther)
{
    for (const UnwritableStart& c : unwritableStarts) {
        SCOPED_TRACE(c.name);
        // A program folder of its own, with the default data folder beside the program.
        const std::string own = root + c.name + "/";
        makeProgramFolder(own);
        lib::setProgramLocation(own, "yarven");
        const std::string data = own + "BASE_MT/";
        if (c.madeBefore) {
            startUp(true);
            EXPECT_TRUE(finished);
        } else if (c.dictionariesMade) {
            fs::create_directories(data);
            for (const char* name : {"BASE_MT.TPS", "USER_MT.TPS"})
                ASSERT_EQ(rt::makeWholeDataFile(data + name, data::declaredTables(name), {}), 0);
        }
        const std::string shown = c.dictionariesMade ? c.line(data, "LPU_MT.TPS") + c.line(data, "REG_MT.TPS")
                                                     : c.line(data, "BASE_MT.TPS");
        driver.expectMessage(shown, "OK");
        if (c.madeBefore) {
            // The folder found failing, another one is asked for; none is given.
            driver.expectFileDialog("", "Найдите путь к БАЗЕ");
            driver.expectMessage(shown, "OK");
        }
        closeDowns = 0;
        startRefused(driver, c.refusal, closeDowns);
        EXPECT_EQ(fs::exists(data + "LPU_MT.TPS"), c.madeBefore);
        EXPECT_EQ(fs::exists(data + "REG_MT.TPS"), c.madeBefore);
        EXPECT_EQ(fs::exists(data + "BASE_MT.TPS"), c.dictionariesMade);
        // The dictionaries folder is stored only with its file in it.
        std::string stored;
        run([&] { stored = std::string(rt::clip(lib::Loc("PATHDICTBASE"))); });
        EXPECT_EQ(stored.empty(), !c.dictionariesMade) << stored;
    }
}

// A first start without room for the dictionaries file says so and stops, the folder unstored; the
// next start, with room, makes the file in the default folder without asking for one, and starts.
TEST_F(DataFoldersTest, AFirstStartWithoutRoomForTheDictionariesFileSaysSoAndTheNextStartMakesIt)
{
    const std::string data = program + "BASE_MT/";
    driver.expectMessage(fullDiskLine(data, "BASE_MT.TPS"), "OK");
    startRefused(driver, ENOSPC, closeDowns);
    EXPECT_FALSE(fs::exists(data + "BASE_MT.TPS"));
    // No question for the folder: the start makes the file where it failed to before.
    startUp(true);
    EXPECT_TRUE(finished);
    driver.verifyScriptDone();
    expectWhole(data, "LPU_MT.TPS");
    EXPECT_EQ(rt::checkDataFile(data + "BASE_MT.TPS"), 0);
}

// The stored dictionaries folder gone: the start names it and the file it held.
std::string goneFolderMessage(const std::string& gone)
{
    return "Папка " + gone +
           " не найдена: в ней был файл BASE_MT.TPS, с которым эта станция уже работала.\n" +
           "Файл могли перенести, или папка в сети временно недоступна.\nВерните файл и нажмите "
           "«Повторить» " +
           "или выберите другую папку.";
}

// A dictionaries folder chosen in place of a stored one that lost its file gets the dictionaries file
// whole at once, as a new default folder does: no open of a dictionary makes that file later.
TEST_F(DataFoldersTest, AChosenDictionariesFolderWithoutItsFileGetsItWhole)
{
    const std::string chosen = root + "dictionaries/";
    fs::create_directories(chosen);
    run([&] {
        lib::InitSystemFiles();
        lib::Prop("LOCSET", "PATHDICTBASE", root + "gone/", "Путь к справочникам");
    });
    driver.expectMessage(goneFolderMessage(root + "gone/"), "Другая папка");
    driver.expectFileDialog(chosen, "Найдите путь к СПРАВОЧНИКАМ");
    startUp(true);
    EXPECT_TRUE(finished);
    driver.verifyScriptDone();
    EXPECT_EQ(glo::process().PATHBASE1, chosen);
    expectWhole(chosen, "BASE_MT.TPS");
    EXPECT_EQ(rt::checkDataFile(chosen + "USER_MT.TPS"), 0);
}

TEST_F(DataFoldersTest, ADictionariesFolderThatCannotBeFoundEndsTheStartUp)
{
    const std::string gone = root + "gone/";
    run([&] {
        lib::InitSystemFiles();
        lib::Prop("LOCSET", "PATHDICTBASE", gone, "Путь к справочникам");
    });
    driver.expectMessage(goneFolderMessage(gone), "Другая папка");
    driver.expectFileDialog("", "Найдите путь к СПРАВОЧНИКАМ");
    // No other folder chosen: the start ends with the file named, rather than going on without it.
    driver.expectMessage(
        "Папка " + gone + " не найдена: в ней был файл BASE_MT.TPS, с которым эта станция уже работала.\n" +
            "Другая папка не выбрана: работа программы завершена.",
        "OK");
    startUp(false);
    EXPECT_TRUE(finished);
    EXPECT_EQ(closeDowns, 1);
    EXPECT_FALSE(fs::exists(gone));
    driver.verifyScriptDone();
    closeDowns = 0;
    driver.expectFileDialog("", "Найдите путь к СПРАВОЧНИКАМ");
    driver.expectMessage("Путь к справочникам не найден!", "OK");
    run([&] {
        glo::process().PATHBASE1.clear();
        EXPECT_FALSE(dictionariesFolderStep(""));
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(closeDowns, 1);
}

// An unload stopped while it held its copy of the hospital file in the temporary folder leaves it
// there under its building name: the next start removes it, and nothing else of the folder.
TEST_F(DataFoldersTest, AStoppedUnloadsCopyInTheTemporaryFolderGoesAtTheNextStart)
{
    startUp();
    ASSERT_TRUE(finished);
    const std::string temp = program + "TEMP/";
    const std::string left = temp + ".LPU_MT.TPS.0123456789abcdef.building";
    std::ofstream(left) << "the copy of a stopped unload";
    std::ofstream(temp + "report.htm") << "a report";
    startUp();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(temp + "report.htm"));
}

} // namespace
} // namespace shell

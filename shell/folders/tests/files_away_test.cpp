// A working data file away from the folders this station used, met by the program's start (the
// first start made the folders and logged a user in): the start names the file and its folder and
// makes nothing in its place; the user looks again once the file is back, or chooses another folder,
// and the same folder chosen again gets a new empty file only when the user asks for it.
#include "library/dialogs/job_state.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/whole_data_file.h"
#include "runtime/windows/program_end.h"
#include "shell/folders/tests/folders_fixture.h"
#include "shell/login/login.h"
#include "shell/service.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

struct WorkingFile {
    const char* name;
    const char* dialog; // the question for another folder of its kind
};

const WorkingFile workingFiles[] = {
    {"REG_MT.TPS", "Найдите путь к БАЗЕ"},
    {"LPU_MT.TPS", "Найдите путь к БАЗЕ"},
    {"BASE_MT.TPS", "Найдите путь к СПРАВОЧНИКАМ"},
    {"USER_MT.TPS", "Найдите путь к СПРАВОЧНИКАМ"},
};

class FilesAwayAtStart : public DataFoldersTest {
protected:
    void SetUp() override
    {
        DataFoldersTest::SetUp();
        setCommandLineParameter([] { return std::string(); });
        setLoginStop([this](const std::string& text) { loginStop = text; });
        data = program + "BASE_MT/";
        away = root + "away/";
        fs::create_directories(away);
        // The first start: the level, a user added and logged in.
        startProgram();
        driver.window("Первый запуск").press("Ok");
        logIn(true);
        ASSERT_TRUE(started) << loginStop;
    }
    void TearDown() override
    {
        setLoginStop({});
        setCommandLineParameter({});
        DataFoldersTest::TearDown();
    }

    // The program's own start on a program thread, up to its first window or its end.
    void startProgram()
    {
        done = started = false;
        closeDowns = 0;
        driver.start([this] {
            started = shell::startUp();
            done = true;
        });
    }
    // The login of the start: the first start adds the user "Иванов", a later one chooses him.
    void logIn(bool add = false)
    {
        if (add) {
            driver.window("Выбор пользователя").press("Добавить");
            driver.window("Добавление записи").type("?ZUS:USERID", "Иванов").press("OK");
        }
        driver.window("Выбор пользователя").press("Выбрать");
        EXPECT_TRUE(driver.runUntil([this] { return done; }, 60000));
    }
    std::string stored(const char* setting)
    {
        std::string value;
        run([&] { value = std::string(rt::clip(lib::Loc(setting))); });
        return value;
    }
    std::string missing(const char* name, const std::string& folder) const
    {
        return "В папке " + folder + " нет файла " + name + ", с которым эта станция уже работала.";
    }
    std::string awayMessage(const char* name) const
    {
        return missing(name, data) +
               "\nФайл могли перенести, или папка в сети временно недоступна.\nВерните файл и нажмите "
               "«Повторить» или выберите другую папку.";
    }
    std::string makeQuestion(const char* name) const
    {
        return "Создать в папке " + data + " новый пустой файл " + name +
               "?\nВсё, что эта и другие станции " + "сохранили в прежнем файле " + name +
               ", в новом видно не будет.";
    }

    std::string data, away, loginStop;
    bool done = false, started = false;
};

// Nothing is made, the file and its folder are named; no other folder chosen ends the start with
// the file named again, and so does "Завершить работу".
TEST_F(FilesAwayAtStart, TheStartNamesTheFileAndEndsWhenNoOtherFolderIsChosen)
{
    for (const WorkingFile& f : workingFiles) {
        for (const bool folderQuestion : {true, false}) {
            SCOPED_TRACE(std::string(f.name) +
                         (folderQuestion ? ", the folder question cancelled" : ", ended"));
            const std::string file = data + f.name;
            fs::rename(file, away + f.name);
            if (folderQuestion) {
                driver.expectMessage(awayMessage(f.name), "Другая папка");
                driver.expectFileDialog("", f.dialog);
                driver.expectMessage(
                    missing(f.name, data) + "\nДругая папка не выбрана: работа программы завершена.", "OK");
            } else {
                driver.expectMessage(awayMessage(f.name), "Завершить работу");
            }
            startProgram();
            EXPECT_TRUE(driver.runUntil([this] { return done; }, 60000));
            driver.verifyScriptDone();
            EXPECT_FALSE(started);
            EXPECT_EQ(closeDowns, 1);
            EXPECT_EQ(rt::exitStatus(), rt::FatalEnd);
            EXPECT_FALSE(driver.hasWindow("Выбор пользователя"));
            EXPECT_FALSE(fs::exists(file)) << "a new file was made in the missing one's place";
            EXPECT_EQ(stored("PATHBASE"), data);
            EXPECT_EQ(stored("PATHDICTBASE"), data);
            fs::rename(away + f.name, file);
            rt::setExitStatus(0);
        }
    }
}

// The same folder chosen again, by another path that leads there: a new file is offered and
// declined, the question comes back, the file comes back meanwhile and "Повторить" goes on with it:
// the user logs in as himself, and the file is the one that went away.
TEST_F(FilesAwayAtStart, TheSameFolderChosenAgainMakesNothingUnlessAskedAndTheFileBackIsUsed)
{
    const std::string link = root + "link";
    fs::create_directory_symlink(data, link);
    for (const WorkingFile& f : workingFiles) {
        SCOPED_TRACE(f.name);
        const std::string file = data + f.name;
        const rt::FileIdentity before = rt::identityOf(file);
        fs::rename(file, away + f.name);
        driver.expectMessage(awayMessage(f.name), "Повторить"); // still away: the same question again
        driver.expectMessage(awayMessage(f.name), "Другая папка");
        driver.expectFileDialog(link + "/", f.dialog);
        driver.expectMessage(makeQuestion(f.name), "Нет");
        driver.expectMessage(awayMessage(f.name), "Повторить", {}, [&] { fs::rename(away + f.name, file); });
        startProgram();
        driver.verifyScriptDone();
        logIn();
        EXPECT_TRUE(started) << loginStop;
        EXPECT_EQ(closeDowns, 0);
        EXPECT_EQ(glo::currentUser().USERID, "Иванов");
        EXPECT_EQ(rt::identityOf(file), before);
        EXPECT_EQ(stored("PATHBASE"), data);
        EXPECT_EQ(stored("PATHDICTBASE"), data);
    }
}

// Asked for, a new empty file is made whole in the same folder and the start goes on with it.
TEST_F(FilesAwayAtStart, TheSameFolderChosenAgainGetsANewEmptyFileWhenTheUserAsksForIt)
{
    for (const WorkingFile& f : workingFiles) {
        SCOPED_TRACE(f.name);
        const std::string file = data + f.name;
        fs::rename(file, away + f.name);
        driver.expectMessage(awayMessage(f.name), "Другая папка");
        driver.expectFileDialog(data, f.dialog);
        driver.expectMessage(makeQuestion(f.name), "Да");
        startUp(true); // the start's folders step
        EXPECT_TRUE(finished);
        driver.verifyScriptDone();
        EXPECT_EQ(closeDowns, 0);
        EXPECT_EQ(rt::checkDataFile(file), 0);
        expectWhole(data, f.name);
        fs::remove(file);
        fs::rename(away + f.name, file);
    }
}

// A folder chosen that this station never used gets what it lacks made: an empty data folder its
// two files, a dictionaries folder brought from the centre without a users file that file; the
// folder is stored.
TEST_F(FilesAwayAtStart, AnotherFolderChosenGetsWhatItLacksMade)
{
    const struct {
        const char* name;
        const char* setting;
        const char* brought; // a file the chosen folder holds
        std::vector<const char*> made;
    } cases[] = {
        {"REG_MT.TPS", "PATHBASE", nullptr, {"LPU_MT.TPS", "REG_MT.TPS"}},
        {"USER_MT.TPS", "PATHDICTBASE", "BASE_MT.TPS", {"USER_MT.TPS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string other = root + "other-" + c.setting + "/";
        fs::create_directories(other);
        if (c.brought)
            fs::copy_file(data + c.brought, other + c.brought);
        const rt::FileIdentity brought = c.brought ? rt::identityOf(other + c.brought) : rt::FileIdentity{};
        fs::rename(data + c.name, away + c.name);
        driver.expectMessage(awayMessage(c.name), "Другая папка");
        driver.expectFileDialog(other, c.setting == std::string("PATHBASE") ? "Найдите путь к БАЗЕ"
                                                                            : "Найдите путь к СПРАВОЧНИКАМ");
        startUp(true);
        EXPECT_TRUE(finished);
        driver.verifyScriptDone();
        for (const char* made : c.made)
            EXPECT_EQ(rt::checkDataFile(other + made), 0) << made;
        if (c.brought) {
            EXPECT_EQ(rt::identityOf(other + c.brought), brought);
        }
        EXPECT_EQ(stored(c.setting), other);
        EXPECT_FALSE(fs::exists(data + c.name));
        fs::rename(away + c.name, data + c.name);
    }
}

// The version check of the data folder in use (as a load runs it) makes no missing file either, and
// says which; the folder step of the settings window offers a new file in that folder and, declined,
// changes nothing.
TEST_F(FilesAwayAtStart, TheVersionCheckAndTheSettingsFolderStepMakeNoMissingFileOfTheFolderInUse)
{
    fs::rename(data + "REG_MT.TPS", away + "REG_MT.TPS");
    driver.expectFileDialog(data, "Найдите путь к БАЗЕ");
    driver.expectMessage(makeQuestion("REG_MT.TPS"), "Нет");
    run([&] {
        EXPECT_EQ(CHECKVERSIA(), "");
        EXPECT_EQ(lib::jobState().ERR, missing("REG_MT.TPS", data) + " Новый файл не создан.\r\n");
        EXPECT_EQ(dataFolderStep({}), FolderResult::Cancelled);
    });
    EXPECT_TRUE(finished);
    driver.verifyScriptDone();
    EXPECT_EQ(closeDowns, 0);
    EXPECT_EQ(glo::process().PATHBASE, data);
    EXPECT_FALSE(fs::exists(data + "REG_MT.TPS"));
}

} // namespace
} // namespace shell

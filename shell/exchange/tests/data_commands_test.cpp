// The copies of whole data files: the backup, the full copy's refusal, the transport disk and mail,
// on real data files in a folder of the test's own.
#include "shell/exchange/data_commands.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "data/application_tables.h"
#include "data/tables/AA15.h"
#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/tests/fresh_station.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

void makeDataFile(const std::string& path, int devices)
{
    const rt::TableDescription& t = data::tableOf(AA15::table);
    rt::DataSession session;
    rt::TableCopy copy(t, session);
    ASSERT_EQ(copy.create(path), 0);
    rt::DataTransaction tr(session, {&copy}, 1);
    for (int i = 0; i < devices; ++i) {
        copy.record().clear();
        copy.record().setText(AA15::IDMT.index, "M" + std::to_string(i));
        ASSERT_EQ(copy.add(), 0);
    }
    ASSERT_EQ(tr.commit(), 0);
}

// Runs the command on a program thread to its end; then every scripted dialog must have come.
void runToEnd(lib::WindowDriver& driver, const std::function<void()>& body)
{
    bool done = false;
    driver.start([&] {
        body();
        done = true;
    });
    EXPECT_TRUE(driver.runUntil([&] { return done; }, 30000));
    driver.verifyScriptDone();
}

class DataCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = (folder.path() / "base").string() + "/";
        fs::create_directories(data);
        glo::process().PATHBASE = data;
        glo::process().PATHBASE1 = data;
        glo::process().PATHTEMP = (folder.path() / "temp").string() + "/";
        fs::create_directories(glo::process().PATHTEMP);
        for (const char* name : {"REG_MT.TPS", "LPU_MT.TPS", "INV_MT.TPS", "BASE_MT.TPS", "USER_MT.TPS"})
            makeDataFile(data + name, 2);
        driver.fixClock(rt::dayNumber(2026, 3, 7), rt::timeNumber(9, 5, 3));
    }
    void run(const std::function<void()>& body) { runToEnd(driver, body); }
    std::size_t filesIn(const std::string& where)
    {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(where))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    lib::Installation installation;
    lib::WindowDriver driver;
    rt::testing::TempFolder folder;
    std::string data;
};

TEST_F(DataCommands, BackupCopiesFiveFilesAtTheCentreAndThreeElsewhere)
{
    for (const auto& [level, files] : {std::pair{"CENTER", 5u}, std::pair{"CENTER1", 3u}}) {
        fs::remove_all(data + "SAVE");
        glo::process().LEVEL = rt::fixedString(level, 10);
        run([] { EXPECT_TRUE(backUpDataFiles()); });
        EXPECT_EQ(filesIn(data + "SAVE/20260307"), files) << level;
        EXPECT_EQ(rt::checkDataFile(data + "SAVE/20260307/LPU_MT.TPS"), 0);
    }
    // A second backup on the same day replaces the first.
    makeDataFile(data + "REG2.TPS", 5);
    fs::rename(data + "REG2.TPS", data + "REG_MT.TPS");
    run([] { EXPECT_TRUE(backUpDataFiles()); });
    rt::DataSession session;
    rt::TableCopy copy(data::tableOf(AA15::table), session);
    ASSERT_EQ(copy.openExisting(data + "SAVE/20260307/REG_MT.TPS"), 0);
    EXPECT_EQ(copy.count().value(), 5);
}

TEST_F(DataCommands, BackupWaitsForAWriterAndNeverCopiesHalfAFile)
{
    glo::process().LEVEL = rt::fixedString("LPU", 10);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        rt::DataSession session;
        rt::TableCopy copy(data::tableOf(AA15::table), session);
        if (copy.open(data + "LPU_MT.TPS") != 0)
            ::_exit(1);
        rt::DataTransaction tr(session, {&copy}, 1);
        for (int i = 100; i < 300; ++i) {
            copy.record().clear();
            copy.record().setText(AA15::IDMT.index, "W" + std::to_string(i));
            copy.add();
        }
        (void)!::write(ready[1], "x", 1);
        ::usleep(300000);
        ::_exit(tr.commit() == 0 ? 0 : 2);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    bool ok = false;
    run([&] { ok = backUpDataFiles(); });
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    if (ok) {
        EXPECT_EQ(rt::checkDataFile(data + "SAVE/20260307/LPU_MT.TPS"), 0);
        rt::DataSession session;
        rt::TableCopy copy(data::tableOf(AA15::table), session);
        ASSERT_EQ(copy.openExisting(data + "SAVE/20260307/LPU_MT.TPS"), 0);
        EXPECT_TRUE(copy.count().value() == 2 || copy.count().value() == 202) << copy.count().value();
    } else {
        EXPECT_FALSE(driver.messagesShown().empty()); // told, naming the file
    }
}

struct RefusalRow {
    const char* name;
    std::string (*target)(const std::string& root); // root: the folder that holds the data folder
    bool refused;
};

class FullCopyRefusal : public DataCommands, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(FullCopyRefusal, RefusesTheDataFolderAndWhatIsAboveIt)
{
    const std::string root = folder.path().string() + "/";
    fs::create_directories(root + "base2");
    fs::create_directory_symlink(root + "base", root + "link");
    const std::string target = GetParam().target(root);
    driver.expectFileDialog(target, "Выберите маршрут для копирования");
    if (GetParam().refused)
        driver.expectMessage("Выберите другой путь, вы выбрали путь к рабочей базе!", "OK", "Ошибка");
    run([] { fullCopy(); });
    if (!GetParam().refused) {
        EXPECT_EQ(filesIn(target), 3u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullCopyRefusal,
    ::testing::Values(RefusalRow{"DataFolder", [](const std::string& r) { return r + "base/"; }, true},
                      RefusalRow{"Parent", [](const std::string& r) { return r; }, true},
                      RefusalRow{"Dots", [](const std::string& r) { return r + "base2/../base/"; }, true},
                      RefusalRow{"Link", [](const std::string& r) { return r + "link/"; }, true},
                      RefusalRow{"SiblingSharingTheName", [](const std::string& r) { return r + "base2/"; },
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// A station just installed never opened an act window, so it has no INV_MT.TPS yet: its backup and
// its full copy copy what it has and end without a word (a box the test did not expect fails it).
// A working file that is there and cannot be copied is still told.
class FreshCommands;

struct FreshCommand {
    const char* name;
    // Runs the command as the user does: the folder its copies went into; ok, what it answered.
    std::string (*run)(FreshCommands& test, bool& ok);
};

class FreshCommands : public exchangetest::FreshStation, public ::testing::WithParamInterface<FreshCommand> {
public:
    using FreshStation::driver;
    using FreshStation::folder;
    void runToEnd(const std::function<void()>& body)
    {
        // The boxes come after the command's own dialogs.
        for (const std::string& box : boxes)
            driver.expectMessage(box, "OK", "Ошибка");
        shell::runToEnd(driver, body);
    }
    std::string base;
    std::vector<std::string> boxes;
};

const FreshCommand freshCommands[] = {
    {"Backup",
     [](FreshCommands& t, bool& ok) {
         t.runToEnd([&] { ok = backUpDataFiles(); });
         return t.base + "SAVE/20260307/";
     }},
    {"FullCopy",
     [](FreshCommands& t, bool& ok) {
         const std::string out = t.folder + "copy/";
         fs::create_directories(out);
         t.driver.expectFileDialog(out, "Выберите маршрут для копирования");
         t.runToEnd([] { fullCopy(); });
         ok = true;
         return out;
     }},
};

TEST_P(FreshCommands, EndQuietlyWithoutTheActFileAndTellAFileThatCannotBeCopied)
{
    base = firstStart("station", exchangetest::FirstLevel::Hospital);
    driver.fixClock(rt::dayNumber(2026, 3, 7), rt::timeNumber(9, 5, 3));
    ASSERT_FALSE(fs::exists(base + "INV_MT.TPS"));
    bool ok = false;
    const std::string out = GetParam().run(*this, ok);
    EXPECT_TRUE(ok);
    std::vector<std::string> copied;
    for (const auto& e : fs::directory_iterator(out))
        copied.push_back(e.path().filename().string());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"LPU_MT.TPS", "REG_MT.TPS"}));

    // An act file that is there but is no data file.
    rt::testing::writeBytes(base + "INV_MT.TPS", "not a data file");
    rt::DataError detail;
    ASSERT_NE(rt::backupDataFile(base + "INV_MT.TPS", folder + "probe.TPS", &detail), 0);
    boxes = {rt::failureText(detail, "Файл " + base + "INV_MT.TPS не скопирован")};
    GetParam().run(*this, ok);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreshCommands, ::testing::ValuesIn(freshCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataCommands, TransportDiskOnTheDataFolderCopiesNothing)
{
    const std::string before = rt::testing::readBytes(data + "REG_MT.TPS");
    driver.expectFileDialog(data, "Укажите транспортное устройство!");
    run([] { transportDisk(); });
    EXPECT_TRUE(rt::testing::readBytes(data + "REG_MT.TPS") == before);
    const std::string disk = folder.path().string() + "/disk/";
    fs::create_directories(disk);
    driver.expectFileDialog(disk, "Укажите транспортное устройство!");
    run([] { transportDisk(); });
    EXPECT_EQ(rt::checkDataFile(disk + "REG_MT.TPS"), 0);
}

// The mail program is looked up on PATH when the local setting names none: a recorder named as the
// mail program stands in the test's folder, put first on PATH.
class Mail : public DataCommands {
protected:
    void SetUp() override
    {
        DataCommands::SetUp();
        path = std::getenv("PATH") ? std::getenv("PATH") : "";
        bin = folder.path().string() + "/bin";
        fs::create_directories(bin);
        ::setenv("PATH", (bin + ":" + path).c_str(), 1);
        glo::process().MAIL = rt::fixedString("smtp.example.ru", 80);
        glo::process().MAIL1 = rt::fixedString("центр@example.ru", 80);
        glo::process().MAIL2 = rt::fixedString("лпу 1@example.ru", 80);
    }
    void TearDown() override { ::setenv("PATH", path.c_str(), 1); }
    // Writes its arguments one a line and exits with code.
    void recorder(int code)
    {
        const std::string program = bin + "/ZULAP.EXE";
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << log()
                               << "\"\nexit " << code << "\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    std::string log() const { return folder.path().string() + "/args.txt"; }
    // The folder of the files the mail program was given (the first one's), with its separator.
    std::string sentFolder() const
    {
        const std::string args = rt::testing::readBytes(log());
        std::size_t at = 0;
        for (int line = 0; line < 3 && at != std::string::npos; ++line)
            at = args.find('\n', at) + 1;
        const std::string file = args.substr(at, args.find('\n', at) - at);
        return fs::path(file).parent_path().string() + "/";
    }
    std::string path, bin;
};

// The copies are made in a folder of the mail's own inside the temporary folder, and go with it.
TEST_F(Mail, ArgumentsArriveOneByOneAndTheCopiesGo)
{
    recorder(0);
    bool sent = false;
    run([&] { sent = sendByMail(true); });
    EXPECT_TRUE(sent);
    const std::string temp = glo::process().PATHTEMP;
    const std::string args = rt::testing::readBytes(log());
    const std::string own = sentFolder();
    EXPECT_EQ(fs::path(own).parent_path().parent_path(), fs::path(temp).parent_path());
    EXPECT_EQ(args, "smtp.example.ru\nцентр@example.ru\nлпу 1@example.ru\n" + own + "REG_MT.TPS\n" + own +
                        "LPU_MT.TPS\n");
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::is_empty(temp));
}

// A temporary folder that holds the day's backup or an earlier whole copy under the names the mail
// sends keeps them as they were.
TEST_F(Mail, FilesOfTheSameNamesInTheTemporaryFolderStay)
{
    recorder(0);
    const std::string temp = glo::process().PATHTEMP;
    std::map<std::string, std::string> kept;
    for (const char* name : {"REG_MT.TPS", "LPU_MT.TPS", "INV_MT.TPS"}) {
        makeDataFile(temp + name, 5);
        kept[name] = rt::testing::readBytes(temp + name);
    }
    bool sent = false;
    run([&] { sent = sendByMail(true); });
    EXPECT_TRUE(sent);
    EXPECT_NE(sentFolder(), temp);
    std::map<std::string, std::string> now;
    for (const auto& entry : fs::directory_iterator(temp))
        now[entry.path().filename().string()] = rt::testing::readBytes(entry.path().string());
    EXPECT_EQ(now, kept);
}

TEST_F(Mail, AFailingOrMissingProgramIsTold)
{
    for (const bool present : {true, false}) {
        if (present)
            recorder(1);
        else
            fs::remove(bin + "/ZULAP.EXE");
        const std::string program = present ? bin + "/ZULAP.EXE" : "ZULAP.EXE";
        bool sent = true;
        driver.expectMessage("Почта не отправлена: программа " + program +
                                 " не запустилась или закончилась с ошибкой.",
                             "OK", "Ошибка");
        run([&] { sent = sendByMail(false); });
        EXPECT_FALSE(sent);
        EXPECT_FALSE(fs::exists(glo::process().PATHTEMP + "REG_MT.TPS"));
    }
}

// The temporary folder set to the data folder (or a second path to it): the mail is refused before
// anything is copied or removed, and the working files stay as they were.
TEST_F(Mail, ATemporaryFolderLeadingToTheWorkingBaseIsRefusedAndTheWorkingFilesStay)
{
    recorder(0);
    fs::create_directory_symlink(data, folder.path() / "link");
    for (const std::string& temp : {data, folder.path().string() + "/link/"}) {
        SCOPED_TRACE(temp);
        glo::process().PATHTEMP = temp;
        std::map<std::string, std::string> before;
        for (const char* name : {"REG_MT.TPS", "LPU_MT.TPS"})
            before[name] = rt::testing::readBytes(data + name);
        driver.expectMessage("Папка временных файлов " + temp + " ведёт к рабочей базе: почта не отправлена.",
                             "OK", "Ошибка");
        bool sent = true;
        run([&] { sent = sendByMail(true); });
        EXPECT_FALSE(sent);
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(rt::testing::readBytes(data + name), bytes) << name;
        EXPECT_FALSE(fs::exists(log())) << "the mail program ran";
    }
}

} // namespace
} // namespace shell

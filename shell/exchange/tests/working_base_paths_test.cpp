// The working base reached by a second path: the data folder mounted a second time (a bind mount,
// as a network share mounted twice looks to a user) or a working file hard-linked into another
// folder. Every operation that writes files into a folder or reads from one into the base refuses
// it as a user meets it, with its message, and the working files keep their bytes. The bind mounts
// need a process that may mount (root, as CI runs); elsewhere they skip and say why, while the
// hard links still try the same rule, unless the run must be able to mount: then they fail.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/testing/run_requirement.h"
#include "library/testing/window_driver.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/date_time.h"
#include "shell/exchange/data_commands.h"
#include "shell/exchange/load_window.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/exchange/unload.h"
#include "shell/folders/data_folders.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

constexpr const char* WorkingBase = "Выберите другой путь, вы выбрали путь к рабочей базе!";
constexpr const char* SelfWrite = "Запись в самого себя запрещено!";

// The data folder mounted a second time at a folder; unmounted when it goes, whatever happened.
class BindMount {
public:
    BindMount(const std::string& folder, const std::string& at) : at_(at)
    {
        if (::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0)
            mounted_ = true;
        else
            why_ = std::strerror(errno);
    }
    ~BindMount()
    {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

private:
    std::string at_, why_;
    bool mounted_ = false;
};

// Set where the run can mount (.ci/run sets it): a bind mount refused there fails its test.
constexpr const char* MountRequired = "YARVEN_MOUNT_REQUIRED";

// Ends the test where the mount was refused (YARVEN_END_WITHOUT).
#define END_WITHOUT_MOUNT(mount)                                                                             \
    YARVEN_END_WITHOUT((mount).mounted(), MountRequired, "the right to mount",                               \
                       "the data folder cannot be mounted a second time (" << (mount).why() << ")")

enum class Way { BindMount, HardLink };

struct Fixture;

// An operation: the folder it is given (or takes itself) under the test's folder root and the data
// folder base, and how the user runs it to its refusal.
struct Operation {
    const char* name;
    std::string (*folder)(const std::string& root, const std::string& base);
    void (*run)(Fixture& f, const std::string& folder);
};

struct Fixture {
    lib::WindowDriver& driver;
    // Runs body on a program thread to its end.
    void run(const std::function<void()>& body, const std::function<void()>& answer = {})
    {
        bool done = false;
        driver.start([&] {
            body();
            done = true;
        });
        if (answer)
            answer();
        EXPECT_TRUE(driver.runUntil([&] { return done; }, 30000));
        driver.verifyScriptDone();
    }
};

const Operation operations[] = {
    {"PeriodUnload", [](const std::string& root, const std::string&) { return root + "other/"; },
     [](Fixture& f, const std::string& folder) {
         f.driver.expectFileDialog(folder, "Выберите маршрут для копирования выбранного периода");
         f.driver.expectMessage(WorkingBase, "OK", "Ошибка");
         f.run([] { UNLOADDATA("ПЕРИОД"); },
               [&] {
                   f.driver.window("Выберите копируемый период!")
                       .choose("?YEAR", "2012")
                       .choose("?MODE", 2)
                       .choose("?QUARTER", 2)
                       .press("?OK");
               });
     }},
    {"YearArchive", [](const std::string&, const std::string& base) { return base + "SAVE/YEAR/QJB2012/"; },
     [](Fixture& f, const std::string&) {
         f.driver.expectMessage(
             "Если вы не уверены в надежности электропитания, \nто при выборе периода нажмите на "
             "кнопку \"Отменить\" \nи в настройках сделать \"Сохранить базу\"!",
             "OK", "Сообщение");
         f.driver.expectMessage(std::string("Выгрузка данных не завершена.\n") + WorkingBase, "OK", "Ошибка");
         f.run([] { UNLOADDATA("ГОД"); },
               [&] { f.driver.window("Выберите выгружаемый год!").choose("?YEAR", "2012").press("?OK"); });
     }},
    {"WholeCopy", [](const std::string& root, const std::string&) { return root + "other/"; },
     [](Fixture& f, const std::string& folder) {
         f.driver.expectFileDialog(folder, "Выберите маршрут для копирования");
         f.driver.expectMessage(WorkingBase, "OK", "Ошибка");
         f.run([] { fullCopy(); });
     }},
    {"Backup", [](const std::string&, const std::string& base) { return base + "SAVE/20130614/"; },
     [](Fixture& f, const std::string& folder) {
         f.driver.expectMessage("Папка " + folder + " ведёт к рабочей базе: копия не сделана.", "OK",
                                "Ошибка");
         bool done = true;
         f.run([&] { done = backUpDataFiles(); });
         EXPECT_FALSE(done);
     }},
    {"LoadAFile", [](const std::string& root, const std::string&) { return root + "other/"; },
     [](Fixture& f, const std::string& folder) {
         f.driver.expectFileDialog(folder + "LPU_MT.TPS", "Найдите файл ЛПУ (LPU_MT.TPS)");
         f.driver.expectMessage(SelfWrite, "OK", "Ошибка");
         f.run([] { LOADLPU("", "1"); });
     }},
    {"LoadAFolder", [](const std::string& root, const std::string&) { return root + "other/"; },
     [](Fixture& f, const std::string& folder) {
         std::string log;
         f.run([&] { log = LOADLPU(folder, "1"); });
         EXPECT_EQ(log, SelfWrite);
     }},
};

class SecondPath : public ::testing::TestWithParam<std::tuple<Operation, Way>> {
protected:
    void SetUp() override
    {
        root = folder.path().string() + "/";
        base = root + "base/";
        fs::create_directories(base);
        FileContent content;
        content.hospitals = {1, 2};
        writeExchangeFolder(base, content);
        fs::copy_file(base + "REG_MT.TPS", base + "INV_MT.TPS");
        glo::process().PATHBASE = base;
        glo::process().PATHBASE1 = base;
        glo::process().PATHTEMP = root + "temp/";
        glo::process().LEVEL = rt::fixedString("LPU", 10);
        glo::process().VERSIA = rt::fixedString(DataVersion, 10);
        fs::create_directories(glo::process().PATHTEMP);
        driver.fixClock(rt::dayNumber(2013, 6, 14), rt::timeNumber(10, 0, 0));
    }

    std::map<std::string, std::string> workingBytes() const
    {
        std::map<std::string, std::string> bytes;
        for (const char* name : {"REG_MT.TPS", "LPU_MT.TPS", "INV_MT.TPS"})
            bytes[name] = rt::testing::readBytes(base + name);
        return bytes;
    }

    lib::Installation installation;
    lib::WindowDriver driver;
    rt::testing::TempFolder folder;
    std::string root, base;
    // After the folder: unmounted before the folder is removed.
    std::unique_ptr<BindMount> mount;
};

TEST_P(SecondPath, IsRefusedAndTheWorkingFilesKeepTheirBytes)
{
    const auto& [operation, way] = GetParam();
    const std::string second = operation.folder(root, base);
    fs::create_directories(second);
    if (way == Way::BindMount) {
        mount = std::make_unique<BindMount>(base, second);
        END_WITHOUT_MOUNT(*mount);
        ASSERT_TRUE(fs::equivalent(second + "LPU_MT.TPS", base + "LPU_MT.TPS"));
    } else {
        for (const char* name : {"REG_MT.TPS", "LPU_MT.TPS"})
            fs::create_hard_link(base + name, second + name);
    }
    const auto before = workingBytes();
    Fixture f{driver};
    operation.run(f, second);
    EXPECT_EQ(workingBytes(), before);
    // Nothing was built beside the working files either.
    for (const auto& e : fs::directory_iterator(base))
        EXPECT_EQ(e.path().string().find(".NEW"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Cases, SecondPath,
                         ::testing::Combine(::testing::ValuesIn(operations),
                                            ::testing::Values(Way::BindMount, Way::HardLink)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Way::BindMount ? "ThroughASecondMount"
                                                                               : "ThroughAHardLink");
                         });

// The start of a bind-mount case whose mount is refused, whatever the process may do: the folder to
// mount is not there.
void testWithoutMount()
{
    rt::testing::TempFolder folder;
    const BindMount mount(folder.path().string() + "/missing", folder.path().string());
    END_WITHOUT_MOUNT(mount);
    ADD_FAILURE() << "the test went on without the mount";
}

TEST(MountNeeded, FailsWhereTheRunCanMountAndSkipsElsewhere)
{
    testrun::expectEndsAsTheRunRequires(
        MountRequired, testWithoutMount, "this run must have the right to mount",
        "this test needs the right to mount, and here the data folder cannot");
}

} // namespace
} // namespace shell

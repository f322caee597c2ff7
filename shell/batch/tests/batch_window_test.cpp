#include "shell/batch/batch_window.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "data/application_tables.h"
#include "data/directory/table_file_names.h"
#include "data/tables/AA15.h"
#include "library/registry/job_starts.h"
#include "library/stores/library_tables.h"
#include "library/testing/data_folder.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/window.h"

namespace shell {
namespace {

constexpr const char* Title = "Выполнение задания по дерикториям в выбранном пути";
constexpr const char* JobList = "Выберите задание";

// The protocol as lines, whatever line ends the text control keeps.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else if (c != '\r')
            line += c;
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}

class BatchWindowTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        glo::process().PATHBASE = folder;
        glo::process().PATHBASE1 = folder;
        glo::process().SJOB.clear();
        glo::process().SDIR.clear();
        root = folder + "root/";
        std::filesystem::create_directories(root);
        lib::libraryTableFileName(lib::ZSQL) = folder + "app.J\\!FMS";
        // The job stand-in: tells the key it was given and how many devices the data tables it
        // reads hold, which shows in which folder it ran.
        lib::setJobStarters({}, [this](std::string_view key) {
            keys.emplace_back(key);
            data::TableDirectory("", "AA15", 1, 0);
            devices.push_back(testdata::table("AA15").count().value());
            data::TableDirectory("", "AA15", 0, 0);
            // The hook runs after the count is recorded, so a job that is interrupted here still
            // leaves its entry in devices.
            if (onRun)
                onRun();
            return answer;
        });
    }
    // The starters and both globals outlive a single test, so they are reset here while the data
    // folder still exists.
    void TearDown() override
    {
        lib::setJobStarters({}, {});
        glo::process().SJOB.clear();
        glo::process().SDIR.clear();
        tearDown();
    }

    // The jobs of the current job file.
    void writeJobs()
    {
        onThread([] {
            data::TableDirectory("", "ZSQL", 1, 0);
            rt::TableCopy& t = lib::libraryThreadTable(lib::ZSQL);
            for (auto [gr, pgr, num, name] :
                 {std::tuple{0, 0, 1, "Скрытое"}, {1, 2, 3, "Отчёт по приборам"}, {2, 0, 1, "Сводка"}}) {
                t.record().clear();
                t.record().setText("ZSQ:GR", std::to_string(gr));
                t.record().setText("ZSQ:PGR", std::to_string(pgr));
                t.record().setText("ZSQ:NUM", std::to_string(num));
                t.record().setText("ZSQ:NAME", name);
                ASSERT_EQ(t.add(), 0);
            }
            data::TableDirectory("", "ZSQL", 0, 0);
        });
    }

    // A sub-folder of the root; with a hospital data file holding that many devices unless -1.
    void subFolder(const std::string& name, int deviceCount)
    {
        const std::string path = root + name + "/";
        std::filesystem::create_directories(path);
        if (deviceCount < 0)
            return;
        std::vector<testdata::Values> records;
        for (int i = 1; i <= deviceCount; ++i)
            records.push_back({{"AA15:IDMT", name + "-" + std::to_string(i)}, {"AA15:NAMEMT", "Прибор"}});
        // The table path is switched so that seed() writes into the sub-folder, and it is put back
        // at once; otherwise the checks on the own folder would start from the wrong place.
        data::SETPATH(path, "BASE");
        seed("AA15", records);
        data::SETPATH(folder, "BASE");
    }

    std::string hospitalFile(const std::string& name) const { return root + name + "/LPU_MT.TPS"; }

    // The file the device table is read from now.
    static std::string devicesFile() { return data::tableFileName(data::tableNumber("AA15")); }
    // Compares the beginning of the name, so anything that follows the file name in the table's
    // full name does not matter.
    bool tablesAtOwnFolder() const { return devicesFile().rfind(folder + "LPU_MT.TPS", 0) == 0; }

    // Opens the window on a thread that binds what the job list evaluates its columns and filter with.
    lib::DriverWindow open()
    {
        driver.start([] {
            rt::Bindings& scope = rt::currentBindings();
            // CALC evaluates its first argument as an expression and returns the value.
            scope.bindProcedure("CALC", 2, [](std::span<const std::string> q) {
                return rt::Expression::compile(q[0]).evaluate(rt::currentBindings());
            });
            // Filtr tests its argument as a condition and answers "1" for true and an empty text
            // for false.
            scope.bindProcedure("Filtr", 1, [](std::span<const std::string> q) -> std::string {
                return rt::Expression::compile(q[0]).test(rt::currentBindings()) ? "1" : "";
            });
            BATCHJOB();
        });
        return driver.window(Title);
    }

    std::string root;
    std::vector<std::string> keys;
    std::vector<std::int64_t> devices;
    std::string answer;
    std::function<void()> onRun;
    lib::WindowDriver driver;
};

// Control numbers follow the description's order, with the unnamed labels counted too: labels take
// 1, 4 and 7. The group takes number 9, just before its first button, so the run buttons are 10 to
// 13.
TEST_F(BatchWindowTest, TheWindowShowsItsFieldsInOrderWithTheirTips)
{
    auto w = open();
    const std::vector<std::pair<std::string, int>> numbered = {
        {"?BJOB", 2}, {"?GLO:SJOB", 3}, {"?BDIR", 5}, {"?GLO:SDIR", 6}, {"?RT", 8},
        {"?BH", 10},  {"?BE", 11},      {"?BW", 12},  {"?BT", 13},      {"?CANCEL", 14},
    };
    for (const auto& [name, number] : numbered)
        EXPECT_EQ(w.number(name), number) << name;
    rt::Window& win = w.window();
    EXPECT_EQ(win.text(1), "Задание:");
    EXPECT_EQ(win.text(4), "Путь:");
    EXPECT_EQ(win.text(7), "Протокол:");
    EXPECT_EQ(win.kind(9), rt::ControlKind::Group);
    EXPECT_EQ(win.text(9), "Выполнить");
    EXPECT_EQ(win.tip(10), "Вывод в HTML");
    EXPECT_EQ(win.tip(11), "Вывод HTML в Excel,\r\nесли есть заготовка то в Excel");
    EXPECT_EQ(win.tip(12), "Вывод в Winword");
    EXPECT_EQ(win.tip(13), "Вывод TXT редактор");
    EXPECT_EQ(win.icon(10), "Iexpl.bmp");
    w.press("?CANCEL");
    EXPECT_FALSE(driver.hasWindow(Title));
}

// The folders are created out of order to show that the sorting counts. The hidden folder holds a
// hospital file and notes.txt lies in the root, yet neither appears in the protocol.
TEST_F(BatchWindowTest, RunsTheJobInEachSubFolderWithAHospitalFileInNameOrder)
{
    writeJobs();
    subFolder("c3", 3);
    subFolder("b2", -1);
    subFolder("a1", 2);
    subFolder(".hidden", 1);
    std::ofstream(root + "notes.txt") << "not a folder";
    auto w = open();
    w.press("?BJOB");
    // Row 1 is the job of group 1, since the job of group 0 is filtered out.
    driver.window(JobList).doubleClick("?Q", 1);
    EXPECT_EQ(w.value("?GLO:SJOB"), "1,2,3 Отчёт по приборам");
    driver.expectFileDialog(root, "Заголовок");
    w.press("?BDIR");
    EXPECT_EQ(w.value("?GLO:SDIR"), root);
    w.press("?BH");
    EXPECT_EQ(lines(w.value("?RT")),
              (std::vector<std::string>{"Ok!       " + hospitalFile("a1"), "Нет базы! " + hospitalFile("b2"),
                                        "Ok!       " + hospitalFile("c3")}));
    // Two counts for three folders: b2 has no hospital file, so its job was not started.
    EXPECT_EQ(devices, (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(keys, (std::vector<std::string>{"1,2,3 ,H", "1,2,3 ,H"}));
    EXPECT_TRUE(tablesAtOwnFolder()) << devicesFile();
    // A second run adds to the protocol, with the output kind of its button.
    w.press("?BE");
    // Three lines from the first run and three from the second.
    EXPECT_EQ(lines(w.value("?RT")).size(), 6u);
    EXPECT_EQ(keys.back(), "1,2,3 ,E");
    EXPECT_TRUE(tablesAtOwnFolder()) << devicesFile();
    driver.verifyScriptDone();
}

// Three jobs are stored and two rows are listed. Choosing the second row also shows that the text
// reaches the global as well as the entry field.
TEST_F(BatchWindowTest, AJobOfGroupZeroIsNotOffered)
{
    writeJobs();
    auto w = open();
    w.press("?BJOB");
    auto list = driver.window(JobList);
    ASSERT_EQ(list.rowCount("?Q"), 2);
    for (int row = 1; row <= 2; ++row)
        EXPECT_NE(list.cell("?Q", row, 5), "Скрытое");
    list.doubleClick("?Q", 2);
    EXPECT_EQ(w.value("?GLO:SJOB"), "2,0,1 Сводка");
    EXPECT_EQ(glo::process().SJOB, "2,0,1 Сводка");
}

// Each case presses its button twice, so the protocol must hold the same line two times: a refused
// run keeps earlier lines. The case without job and folder shows that the job is checked first.
TEST_F(BatchWindowTest, ARunWithoutAJobOrAFolderOrSubFoldersWritesOneLine)
{
    struct Case {
        const char* what;
        std::string job, dir, button, line;
    };
    const Case cases[] = {
        {"no job", "", root, "?BH", "Нет задания!"},
        {"no job, no folder", "", "", "?BW", "Нет задания!"},
        {"no folder", "1,2,3 Отчёт", "", "?BT", "Нет пути!"},
        {"no sub-folders", "1,2,3 Отчёт", root, "?BE", "Нет поддиректорий с LPU_MT REG_MT!"},
    };
    for (const Case& c : cases) {
        glo::process().SJOB = c.job;
        glo::process().SDIR = c.dir;
        auto w = open();
        w.press(c.button);
        EXPECT_EQ(lines(w.value("?RT")), std::vector<std::string>{c.line}) << c.what;
        w.press(c.button);
        EXPECT_EQ(lines(w.value("?RT")), (std::vector<std::string>{c.line, c.line})) << c.what;
        // Closing the window ends this case's thread before the next case presets the globals and
        // opens a new window.
        w.press("?CANCEL");
        EXPECT_TRUE(keys.empty()) << c.what;
        EXPECT_TRUE(tablesAtOwnFolder()) << c.what;
    }
}

// Covers two things at once: the job's text replaces "Ok!", and a root without its closing
// separator lists its own sub-folders. If the pattern were "root*", the neighbour root-beside
// would show up in the protocol as well.
TEST_F(BatchWindowTest, AFailingJobGivesItsTextInsteadOfOk)
{
    subFolder("a1", 1);
    std::filesystem::create_directories(folder + "root-beside");
    glo::process().SJOB = "1,2,3 Отчёт";
    glo::process().SDIR = root.substr(0, root.size() - 1); // typed without its closing separator
    answer = "Ошибка вывода";
    auto w = open();
    w.press("?BT");
    EXPECT_EQ(lines(w.value("?RT")), std::vector<std::string>{"Ошибка вывода " + hospitalFile("a1")});
    EXPECT_EQ(keys, std::vector<std::string>{"1,2,3 ,T"});
}

// Both cases stop the batch during the job for a1, so the count for b2 must be missing and devices
// holds just 1.
TEST_F(BatchWindowTest, TheTablesNameTheOwnFolderAgainHoweverTheBatchEnds)
{
    struct Case {
        const char* what;
        std::function<void()> duringTheFirstJob;
        bool cancel; // the thread is cancelled while the first job waits
    };
    const Case cases[] = {
        {"window closed", [] { rt::findWindow(Title)->post(rt::event::CloseWindow); }, false},
        {"thread cancelled", [] { rt::sleep(600000); }, true},
    };
    subFolder("a1", 1);
    subFolder("b2", 2);
    for (const Case& c : cases) {
        glo::process().SJOB = "1,2,3 Отчёт";
        glo::process().SDIR = root;
        devices.clear();
        onRun = c.duringTheFirstJob;
        auto w = open();
        const int thread = w.thread();
        w.press("?BH");
        if (c.cancel) {
            // Proves that the path really was switched; without this check the last expectation
            // could pass with no restoring at all.
            EXPECT_FALSE(tablesAtOwnFolder()) << c.what << ": the job is still running";
            rt::cancel(thread);
            // Lets the cancelled thread unwind, which runs the destructor that restores the path.
            driver.run();
        }
        EXPECT_FALSE(driver.hasWindow(Title)) << c.what;
        EXPECT_EQ(rt::findThread(thread), nullptr) << c.what;
        EXPECT_EQ(devices, std::vector<std::int64_t>{1}) << c.what;
        EXPECT_TRUE(tablesAtOwnFolder()) << c.what << ": " << devicesFile();
    }
}

// A sub-folder whose devices are stored in the old layout is converted before the job reads it,
// after the own data files and the sub-folder's have been backed up.
TEST_F(BatchWindowTest, ASubFolderInTheOldLayoutIsBackedUpAndConvertedFirst)
{
    // The backup folder's name is built from the clock, so a fixed time makes the expected path
    // predictable.
    driver.fixClock(rt::dayNumber(2026, 3, 7), rt::timeNumber(9, 5, 3));
    subFolder("a1", 1); // the own folder's file is made beside it
    seed("AA15", {{{"AA15:IDMT", "own"}}});
    const std::string old = root + "b2/";
    std::filesystem::create_directories(old);
    {
        rt::DataSession session;
        rt::TableCopy t(*data::oldLayoutByPrefix("AA15O"), session);
        ASSERT_EQ(t.create(old + "LPU_MT.TPS", t.description().nameInFile), 0);
        for (const char* id : {"x1", "x2", "x3"}) {
            t.record().clear();
            t.record().setText(AA15::IDMT.index, id);
            ASSERT_EQ(t.add(), 0);
        }
    }
    glo::process().SJOB = "1,2,3 Отчёт";
    glo::process().SDIR = root;
    const std::string backup = folder + "SAVE/20260307 09-05-03/";
    driver.expectMessage("Конвертировать ?\nТекущее состояние будет сохранено в\n" + backup, "Да");
    auto w = open();
    w.press("?BW");
    // The conversion takes more than one step of the driver, so the test waits, up to a limit,
    // until both folders have their line.
    ASSERT_TRUE(driver.runUntil([&] { return lines(w.value("?RT")).size() == 2; }, 60000));
    EXPECT_EQ(lines(w.value("?RT")), (std::vector<std::string>{"Ok!       " + hospitalFile("a1"),
                                                               "Ok!       " + hospitalFile("b2")}));
    // The 3 shows that the three old-layout records were still there when the job counted them.
    EXPECT_EQ(devices, (std::vector<std::int64_t>{1, 3}));
    EXPECT_TRUE(std::filesystem::exists(backup + "LPU_MT.TPS"));
    EXPECT_TRUE(std::filesystem::exists(backup + "SOURCE/LPU_MT.TPS"));
    EXPECT_TRUE(tablesAtOwnFolder()) << devicesFile();
    driver.verifyScriptDone();
}

// The text is typed here and not chosen, which shows that the bound fields alone carry it into the
// globals.
TEST_F(BatchWindowTest, TheChosenJobAndFolderPresetTheReopenedWindow)
{
    auto w = open();
    EXPECT_EQ(w.value("?GLO:SJOB"), "");
    w.type("?GLO:SJOB", "4,5,6 Сводка по региону");
    w.type("?GLO:SDIR", root);
    // The root has no sub-folders, so this run just writes a protocol line; that line must be gone
    // in the reopened window.
    w.press("?BH");
    w.press("?CANCEL");
    EXPECT_EQ(glo::process().SJOB, "4,5,6 Сводка по региону");
    EXPECT_EQ(glo::process().SDIR, root);
    auto again = open();
    EXPECT_EQ(again.value("?GLO:SJOB"), "4,5,6 Сводка по региону");
    EXPECT_EQ(again.value("?GLO:SDIR"), root);
    EXPECT_EQ(again.value("?RT"), "");
}

} // namespace
} // namespace shell

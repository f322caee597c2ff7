// The jobs shipped with the program installed by the library start into the global store: a job
// the store lacks is written under its key with its group and subgroup; a job of that key that the
// store holds already stays as it is.
#include "reports/jobs/shipped_jobs.h"

#include "data/directory/thread_tables.h"
#include "library/registry/procedure_registry.h"
#include "library/startup/job_conversion.h"
#include "library/startup/start_app.h"
#include "library/startup/work_functions.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "reports/jobs/tests/job_fixture.h"
#include "runtime/data/table_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace reports::jobs {
namespace {

// What the global store holds for a key.
struct StoredJob {
    // Stays false, with the name and programs empty, when the key isn't in the store.
    bool found = false;
    std::string name;
    std::vector<std::string> programs; // PROG of each line
};

// Gives each test a program folder of its own, registers jobs with lib::shipJob, runs a start and
// then reads the global store back from its file. The start and the reading each run on a thread
// of their own, so what a test sees has gone through the file and not through buffers left by the
// start.
class ShippedJobsTest : public ::testing::Test, protected testdata::InstalledProgram {
protected:
    void SetUp() override
    {
        install("shipped",
                {{[] { supplyShippedJobInstaller(true); }, [] { supplyShippedJobInstaller(false); }}});
        program = folder + "prog/";
        std::filesystem::create_directories(program);
        // The program's folder and the name "yarven" lead the start to yarven.S and yarven.G;
        // store() must name the same file as the start uses, or the tests would look into the
        // wrong one.
        lib::setStoreBases({}, {});
        lib::setProgramLocation(program, "yarven");
        // A stop asked for during a start does nothing here, so a failed start shows up as a false
        // InitSystemFiles.
        lib::setProgramStop([](const std::string&) {});
        onThread([this] {
            rt::TableCopy props(lib::libraryTable(lib::PROPS), data::threadSession());
            ASSERT_EQ(props.create(program + "yarven.S", "PROP"), 0);
            props.close();
        });
    }
    void TearDown() override
    {
        // The registered jobs outlive the fixture. Left in place, they would be installed by the
        // next test's start and upset its counts.
        for (const lib::JobSource& job : lib::shippedJobs())
            lib::withdrawShippedJob(job.GR, job.PGR, job.NUM);
        lib::setProgramStop({});
        lib::setProgramLocation({}, {});
        lib::setStoreBases({}, {});
        uninstall();
        lib::clearLibraryTableFileNames();
    }

    // The body has finished when this returns: stored() fills its result inside the body by
    // reference and reads it straight afterwards.
    void onThread(const std::function<void()>& body)
    {
        lib::WindowDriver driver;
        driver.start(body);
    }
    void start()
    {
        onThread([] { ASSERT_TRUE(lib::InitSystemFiles()); });
    }
    std::string store() const { return program + "yarven.G"; }

    // The job of the key in the global store, and how many records of each job table it holds.
    StoredJob stored(std::int64_t gr, std::int64_t pgr, std::int64_t num,
                     std::vector<std::int64_t>* counts = nullptr)
    {
        StoredJob out;
        onThread([&] {
            // The order of this array is the order of the counts: groups, subgroups, jobs. {1, 1,
            // 2} thus means one group, one subgroup and two jobs.
            const struct {
                int table;
                const char* name;
            } tables[] = {{lib::ZSQG, "FMG"}, {lib::ZSQGP, "FMP"}, {lib::ZSQL, "FMS"}};
            for (const auto& t : tables) {
                rt::TableCopy copy(lib::libraryTable(t.table), data::threadSession());
                // Opens only what exists, so each call of stored() also checks that the start left
                // all three tables in the file. On a failure the ASSERT leaves just the lambda,
                // and the caller gets a job not found.
                ASSERT_EQ(copy.openExisting(store(), t.name), 0) << t.name;
                if (counts)
                    counts->push_back(copy.count().value());
                if (t.table == lib::ZSQL) {
                    // The key is looked up from the record buffer, so all three of its fields must
                    // be set before get; 0 means the record was found and loaded.
                    lib::setFieldNumber(copy, "ZSQ:GR", gr);
                    lib::setFieldNumber(copy, "ZSQ:PGR", pgr);
                    lib::setFieldNumber(copy, "ZSQ:NUM", num);
                    if (copy.get(copy.description().keyIndex("ZSQ:KNUM")) == 0) {
                        out.found = true;
                        out.name = lib::fieldText(copy, "ZSQ:NAME");
                        for (const JobLine& line : decodeJobLines(lib::fieldText(copy, "ZSQ:FIELDS")))
                            out.programs.push_back(line.PROG);
                    }
                }
                copy.close();
            }
        });
        return out;
    }

    // Group 7, subgroup 8 and a single FORMULA line are common to the jobs shipped here; only the
    // number, name and program differ.
    static lib::JobSource shipped(std::int64_t num, std::string name, std::string prog)
    {
        return {.GR = 7,
                .PGR = 8,
                .NUM = num,
                .NAME = std::move(name),
                .lines = {testing::jobLine("FORMULA", std::move(prog))},
                .groupName = "Поставляемые",
                .subgroupName = "Проба"};
    }

    // Ends with a slash, so file names are simply appended to it.
    std::string program;
};

TEST_F(ShippedJobsTest, AStartOnAnEmptyGlobalStoreInstallsARegisteredJob)
{
    lib::shipJob(shipped(9, "Проба поставки", "T_1 := '1'"));
    start();
    std::vector<std::int64_t> counts;
    const StoredJob job = stored(7, 8, 9, &counts);
    EXPECT_TRUE(job.found);
    EXPECT_EQ(job.name, "Проба поставки");
    EXPECT_EQ(job.programs, (std::vector<std::string>{"T_1 := '1'"}));
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 1, 1}));
    // A second start finds the job and writes nothing more.
    start();
    // stored() appends to the vector, so without this the second check would see six numbers.
    counts.clear();
    EXPECT_EQ(stored(7, 8, 9, &counts).programs, job.programs);
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 1, 1}));
}

// Once every job is in the store, a start looks through the store again only when the store was
// written since, or the jobs shipped have changed.
TEST_F(ShippedJobsTest, TheStoreIsLookedThroughAgainOnlyWhenItOrTheJobsChanged)
{
    int looks = 0;
    // Counts the calls and passes each on to installJobs, so the jobs are still written and the
    // start sees the real result.
    lib::setShippedJobInstaller([&looks](const std::string& file, const std::vector<lib::JobSource>& jobs) {
        ++looks;
        return installJobs(file, jobs);
    });
    // The looks through the store that one start takes.
    auto looksOfAStart = [&] {
        // The counter runs through the whole test; the difference gives the looks of this start
        // alone.
        const int before = looks;
        start();
        return looks - before;
    };
    lib::shipJob(shipped(9, "Проба поставки", "T_1 := '1'"));
    // The start that writes the job looks once more, finds it there and keeps the store's stamp.
    ASSERT_EQ(looksOfAStart(), 2);
    EXPECT_EQ(looksOfAStart(), 0) << "the start after the install";
    EXPECT_EQ(looksOfAStart(), 0) << "nothing changed";
    onThread([this] {
        rt::TableCopy jobs(lib::libraryTable(lib::ZSQL), data::threadSession());
        // Deletes the job behind the start's back: the store's file changes while the registered
        // jobs stay the same. The get must come first, since erase removes the record it loaded.
        ASSERT_EQ(jobs.openExisting(store(), "FMS"), 0);
        lib::setFieldNumber(jobs, "ZSQ:GR", 7);
        lib::setFieldNumber(jobs, "ZSQ:PGR", 8);
        lib::setFieldNumber(jobs, "ZSQ:NUM", 9);
        ASSERT_EQ(jobs.get(jobs.description().keyIndex("ZSQ:KNUM")), 0);
        ASSERT_EQ(jobs.erase(), 0);
        jobs.close();
    });
    // Two looks again, one that puts the missing job back and one that finds it there.
    EXPECT_EQ(looksOfAStart(), 2) << "the store was written";
    EXPECT_TRUE(stored(7, 8, 9).found);
    EXPECT_EQ(looksOfAStart(), 0);
    // The other cause of a new look: the store is as the last start left it, but the list of jobs
    // has grown.
    lib::shipJob(shipped(10, "Другое", "T_1 := '3'"));
    EXPECT_EQ(looksOfAStart(), 2) << "another job shipped";
    EXPECT_EQ(stored(7, 8, 10).name, "Другое");
}

TEST_F(ShippedJobsTest, AJobOfThatKeyInTheStoreStaysAsItIs)
{
    onThread([this] {
        // The store is written before the start, with the key 7,8,9 that is shipped below under
        // another name and program.
        ASSERT_EQ(testing::writeJobFile(
                      store(), {.groups = {{7, "Свои"}},
                                .subgroups = {{7, 8, "Свои задания"}},
                                .jobs = {{7, 8, 9, "Своё", {testing::jobLine("FORMULA", "T_1 := '2'")}}}}),
                  0);
    });
    lib::shipJob(shipped(9, "Проба поставки", "T_1 := '1'"));
    lib::shipJob(shipped(10, "Другое", "T_1 := '3'"));
    start();
    std::vector<std::int64_t> counts;
    const StoredJob own = stored(7, 8, 9, &counts);
    EXPECT_EQ(own.name, "Своё");
    EXPECT_EQ(own.programs, (std::vector<std::string>{"T_1 := '2'"}));
    // Group 7 and subgroup 8 exist already and aren't added twice, while the jobs are the store's
    // own 9 and the shipped 10.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 1, 2}));
    EXPECT_EQ(stored(7, 8, 10).name, "Другое");
}

TEST_F(ShippedJobsTest, AJobTableOfThePreviousLayoutIsConvertedAndKeepsItsJobs)
{
    onThread([this] {
        // Only FMS is created, in the previous layout; the group and subgroup tables have to come
        // from the start.
        rt::TableCopy old(lib::previousJobLayout(), data::threadSession());
        ASSERT_EQ(old.create(store(), "FMS"), 0);
        old.record().clear();
        old.record().setText("ZSQ:GR", "0");
        old.record().setText("ZSQ:PGR", "4");
        old.record().setText("ZSQ:NUM", "1");
        old.record().setText("ZSQ:NAME", "Старое");
        ASSERT_EQ(old.add(), 0);
        old.close();
    });
    lib::shipJob(shipped(9, "Проба поставки", "T_1 := '1'"));
    start();
    EXPECT_EQ(stored(7, 8, 9).name, "Проба поставки");
    // The old job is read through the current layout, so finding it under 0,4,1 proves that the
    // key and the name came through the conversion.
    EXPECT_EQ(stored(0, 4, 1).name, "Старое");
}

TEST_F(ShippedJobsTest, RegisteringAKeyAgainReplacesTheSource)
{
    lib::shipJob(shipped(9, "Первое", "T_1 := '1'"));
    lib::shipJob(shipped(9, "Второе", "T_1 := '2'"));
    // The second source takes the place of the first under 7,8,9, so the start has one job to
    // install and not two of the same key.
    ASSERT_EQ(lib::shippedJobs().size(), 1u);
    start();
    EXPECT_EQ(stored(7, 8, 9).name, "Второе");
}

TEST_F(ShippedJobsTest, AStoreThatCannotBeWrittenLeavesALineInTheLog)
{
    lib::clearRunLog();
    lib::shipJob(shipped(9, "Проба поставки", "T_1 := '1'"));
    // The folder "missing" is not created, so the store can't be made there. installJobs is called
    // directly, without a start, and has to report the failure both by its result and in the log.
    onThread([this] { EXPECT_NE(installJobs(program + "missing/yarven.G", lib::shippedJobs()), 0); });
    ASSERT_EQ(lib::runLog().size(), 1u);
    // Checks only how the line begins, with the job's key; the reason after the colon is left
    // open.
    EXPECT_EQ(lib::runLog()[0].rfind("Задание 7,8,9 не установлено: ", 0), 0u) << lib::runLog()[0];
}

} // namespace
} // namespace reports::jobs

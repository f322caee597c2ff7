// Tests of the executor over a data folder of their own: the job file written by the job fixture
// builder, the application tables seeded per test, the vocabulary bound on every program thread
// and the run's table words supplied. Jobs run on a program thread of the test's window driver.
#pragma once

#include "reports/executor/run_output.h"
#include "reports/jobs/job_file.h"
#include "reports/jobs/tests/job_fixture.h"

#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "library/runtables/table_by_name.h"
#include "library/stores/library_tables.h"
#include "library/testing/data_folder.h"
#include "reports/jobs/table_operations.h"
#include "reports/vocabulary.h"
#include "runtime/data/table_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace reports::executor::testing {

using jobs::JobLine;
using jobs::testing::FixtureJob;
using jobs::testing::jobLine;

// A job line of the given kind and program with its first group's fields.
inline JobLine line(std::string typ, std::string prog, std::string nno = {}, std::string lfcol = {},
                    std::string tr = {}, std::string sr = {})
{
    JobLine l = jobLine(std::move(typ), std::move(prog));
    l.NNO = std::move(nno);
    l.LFCOL = std::move(lfcol);
    l.TR = std::move(tr);
    l.SR = std::move(sr);
    return l;
}

class RunTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        registerVocabulary();
        jobs::supplyTableFunctions(true);
        supplyRunFunctions(true);
        lib::setBindEveryTable([] { BindAllTables("1"); });
        jobFile = folder + "app.j";
    }
    void TearDown() override
    {
        lib::setBindEveryTable({});
        supplyRunFunctions(false);
        jobs::supplyTableFunctions(false);
        tearDown();
        lib::clearLibraryTableFileNames();
    }

    // Writes the jobs (group 0, subgroup 4) into the job file.
    void writeJobs(const std::vector<FixtureJob>& fixtures)
    {
        onThread([&] {
            ASSERT_EQ(
                jobs::testing::writeJobFile(jobFile, {{{0, "Группа"}}, {{0, 4, "Подгруппа"}}, fixtures}), 0);
        });
    }

    // On a program thread: the thread's job table opened at job 0.4.number.
    rt::TableCopy& openJob(int number) const
    {
        rt::TableCopy& jobTable = lib::libraryThreadTable(lib::ZSQL);
        EXPECT_EQ(jobTable.open(jobFile, "FMS"), 0);
        lib::setFieldNumber(jobTable, "ZSQ:GR", 0);
        lib::setFieldNumber(jobTable, "ZSQ:PGR", 4);
        lib::setFieldNumber(jobTable, "ZSQ:NUM", number);
        EXPECT_EQ(jobTable.get(0), 0);
        return jobTable;
    }

    // On a program thread of the driver: the job table opened at job 0.4.number, then body. The
    // wait is generous: a body may start an office process, which is slow on a loaded machine.
    void withJob(int number, std::function<void(rt::TableCopy&)> body)
    {
        bool ended = false;
        driver.start([&] {
            rt::TableCopy& jobTable = openJob(number);
            body(jobTable);
            jobTable.close();
            ended = true;
        });
        EXPECT_TRUE(driver.runUntil([&] { return ended; }, 90000)) << "the job's thread did not end";
    }

    std::string jobFile;
    lib::WindowDriver driver;
};

// Runs that write their output into the test's folder (the temporary folder) and show it with a
// viewer program that only records the files it was asked to open.
class OutputTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        glo::process().PATHTEMP = folder;
        recorder = folder + "recorder.sh";
        recorded = folder + "recorded.txt";
        std::ofstream(recorder) << "#!/bin/sh\necho \"$@\" >> '" << recorded << "'\n";
        std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    }
    void TearDown() override
    {
        glo::process().PATHTEMP.clear();
        RunTest::TearDown();
    }

    // A job over _MEMORY_ with a row per record; the rows are put there before the run, and the
    // run takes one slice of the run window's timer per 50 of them.
    static FixtureJob memoryJob(int number, const std::string& name)
    {
        return {0,
                4,
                number,
                name,
                {line("SELECT", "SELECT(M_)"), line("STRING", "M_1", "", "", "T"), line("END", "")}};
    }
    static void fillMemory(int rows, const std::string& prefix = {})
    {
        lib::keepNamed("_MEM_", "Yes");
        for (int i = 1; i <= rows; ++i) {
            lib::MemoryRow row;
            row.text[0] = prefix + std::to_string(i);
            lib::memoryTable(0).append(row);
        }
    }

    // The recorder has written its line: the shell creates the file before echo writes into it.
    bool recorderCalled() const
    {
        const std::string written = contents(recorded);
        return !written.empty() && written.back() == '\n';
    }
    // The text of a file.
    static std::string contents(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The pages written into the temporary folder.
    std::vector<std::string> pages() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".HTM")
                found.push_back(entry.path().string());
        return found;
    }

    std::string recorder, recorded;
};

} // namespace reports::executor::testing

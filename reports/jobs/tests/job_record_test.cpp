/*
 * Writes a job file through the fixture, opens its job table again and checks what the record
 * functions give back. ReadJobLines and JobText take no table as argument, so each test first
 * makes a record current in the thread's copy of the job table. For that reason the bodies run
 * through the window driver and not directly in the test.
 */
#include "reports/jobs/job_file.h"
#include "reports/jobs/tests/job_fixture.h"

#include "library/stores/library_tables.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"

#include <gtest/gtest.h>

#include <functional>

namespace reports::jobs {
namespace {

class JobRecordTest : public ::testing::Test, protected testdata::InstalledProgram {
protected:
    void SetUp() override { install("jobs"); }
    void TearDown() override
    {
        uninstall();
        // Clears names held outside the fixture, so that they do not carry over into the next
        // test.
        lib::clearLibraryTableFileNames();
    }
    // Expects the driver's start to come back only after body has ended, since finished is read
    // straight after it. A failed ASSERT inside body returns from body alone, so finished still
    // becomes true and the failure is reported by the ASSERT itself.
    void run(std::function<void()> body)
    {
        finished = false;
        driver.start([this, body = std::move(body)] {
            body();
            finished = true;
        });
        EXPECT_TRUE(finished);
    }

    lib::WindowDriver driver;
    bool finished = false;
};

TEST_F(JobRecordTest, AJobWrittenThroughTheFixtureReadsBackWhole)
{
    const std::string file = folder + "app.j";
    testing::FixtureJob job{0, 4, 1, "Список", {}};
    job.lines = {testing::jobLine("SELECT", "SELECT(AA15)"), testing::jobLine("STRING", "AA15:NAME", "AUTO"),
                 testing::jobLine("END", "")};
    job.lines[1].YDSC = "1";
    job.lines[1].TR = "T";
    job.settings.NOSTOP = "1";
    job.settings.DEFMARK = "ШЩЮ01";
    job.settings.PAG = "Альбомная";
    job.settings.SBODY = "bgcolor=#EEEEEE";
    job.headers = {{"C", "<b>", "</b>", "Заголовок"}};
    job.footers = {{"R", "", "", "'Итого'"}, {"L", "", "", "Подпись"}};
    run([&] {
        ASSERT_EQ(testing::writeJobFile(file, {{{0, "Скрытая"}}, {{0, 4, "Подгруппа"}}, {job}}), 0);
        rt::TableCopy& jobs = lib::libraryThreadTable(lib::ZSQL);
        ASSERT_EQ(jobs.open(file, "FMS"), 0);
        jobs.setStart(0);
        // Makes the job the current record, on which the field reads, ReadJobLines and JobText
        // below depend.
        ASSERT_EQ(jobs.next(), 0);
        EXPECT_EQ(jobKeyText(lib::fieldNumber(jobs, "ZSQ:GR"), lib::fieldNumber(jobs, "ZSQ:PGR"),
                             lib::fieldNumber(jobs, "ZSQ:NUM")),
                  "0.4.1");
        // SBODY is the last field filled: it starts at character 187 and "bgcolor=#EEEEEE" has 15
        // characters. The fields after it are blank and do not count.
        EXPECT_EQ(rt::charCount(lib::fieldText(jobs, "ZSQ:GRFUNC")), 187u + 15u);
        JobEdit edit;
        ReadJobLines(edit);
        ASSERT_EQ(edit.lines.size(), 3u);
        EXPECT_EQ(edit.lines[0].TYP, "SELECT");
        EXPECT_EQ(edit.lines[1].PROG, "AA15:NAME");
        EXPECT_EQ(edit.lines[1].DESCR, "AUTO");
        EXPECT_EQ(edit.lines[1].YDSC, "1");
        EXPECT_EQ(edit.lines[1].TR, "T");
        EXPECT_EQ(edit.lines[2].TYP, "END");
        EXPECT_EQ(edit.settings.NOSTOP, "1");
        EXPECT_EQ(edit.settings.PAG, "2");
        EXPECT_EQ(edit.settings.SBODY, "bgcolor=#EEEEEE");
        // Never set in the job: a blank colour gets its default even in a record with the marker.
        EXPECT_EQ(edit.settings.THCOL, "#E6F2FF");
        ASSERT_EQ(edit.headers.size(), 1u);
        EXPECT_EQ(edit.headers[0].HFBODY, "Заголовок");
        ASSERT_EQ(edit.footers.size(), 2u);
        EXPECT_EQ(edit.footers[1].LCR, "L");

        std::vector<HeadEntry> list;
        EXPECT_EQ(JobText(list, "2"), "0.4.1");
        // Loads the footers into list. The returned text is empty, as the result is the list
        // itself.
        EXPECT_EQ(JobText(list, "5"), "");
        EXPECT_EQ(list.size(), 2u);
        // Leaves only the 'Итого' entry, so that the header field gets a list unlike both stored
        // ones.
        list.pop_back();
        JobText(list, "44"); // the footer list into the header field
        // Reads the header field again, where the footer entry has taken the place of "Заголовок".
        JobText(list, "4");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].HFBODY, "'Итого'");
        EXPECT_EQ(JobText(list, "3"), "");
        jobs.close();
    });
}

TEST_F(JobRecordTest, ARecordWithoutTheMarkerGetsTheDefaultsOnReading)
{
    const std::string file = folder + "app.j";
    testing::FixtureJob job{1, 2, 3, "Старое", {testing::jobLine("", "A")}};
    // DEFMARK stays blank in this job, so reading must replace this colour with the default.
    job.settings.SBODY = "bgcolor=#000000";
    run([&] {
        ASSERT_EQ(testing::writeJobFile(file, {{}, {}, {job}}), 0);
        rt::TableCopy& jobs = lib::libraryThreadTable(lib::ZSQL);
        ASSERT_EQ(jobs.open(file, "FMS"), 0);
        jobs.setStart(0);
        ASSERT_EQ(jobs.next(), 0);
        JobEdit edit;
        ReadJobLines(edit);
        // The checks need only edit, so the table is closed first and a failed ASSERT below cannot
        // leave it open.
        jobs.close();
        EXPECT_EQ(edit.settings.DEFMARK, "ШЩЮ01");
        EXPECT_EQ(edit.settings.SBODY, "bgcolor=#FFFFFF");
        EXPECT_EQ(edit.settings.PAG, "1");
        ASSERT_EQ(edit.lines.size(), 1u);
    });
}

} // namespace
} // namespace reports::jobs

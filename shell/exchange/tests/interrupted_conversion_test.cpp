// A conversion killed at a random moment leaves its data file sound and its table whole, in one
// layout or the other; the next conversion completes it.
#include "shell/exchange/layout_check.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "data/application_tables.h"
#include "data/tables/AA15.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// The record count doubles as the mark of completeness: a killed file passes only when exactly
// 20000 records read back through one of the two layouts.
constexpr int Devices = 20000;

// A failed open yields the negated error code in place of the count, so one number answers for
// either layout and can be compared with Devices directly.
std::int64_t recordsIn(const rt::TableDescription& layout, const std::string& path)
{
    rt::DataSession session;
    rt::TableCopy t(layout, session);
    const int e = t.openExisting(path, layout.nameInFile, 0);
    return e ? -e : t.count().value();
}

TEST(InterruptedConversion, LeavesTheTableWholeInOneLayout)
{
    const rt::TableDescription& old = *data::oldLayoutByPrefix("AA15O");
    const rt::TableDescription& now = data::tableOf(AA15::table);
    rt::testing::TempFolder folder;
    const std::string fixture = folder.file("FIXTURE.TPS");
    {
        rt::DataSession session;
        rt::TableCopy t(old, session);
        ASSERT_EQ(t.create(fixture, old.nameInFile), 0);
        // All the adds share one transaction, committed once after the loop.
        rt::DataTransaction tr(session, {&t}, 1);
        for (int i = 0; i < Devices; ++i) {
            t.record().clear();
            t.record().setText(AA15::IDMT.index, "ID" + std::to_string(i));
            t.record().setText(AA15::SERNUM.index, "SN" + std::to_string(i));
            ASSERT_EQ(t.add(), 0);
        }
        ASSERT_EQ(tr.commit(), 0);
    }
    // How long a whole conversion takes here, to kill the next ones somewhere inside it.
    const std::string timed = folder.file("TIMED.TPS");
    fs::copy_file(fixture, timed);
    const auto start = std::chrono::steady_clock::now();
    // Besides giving the time, this shows that an undisturbed conversion of the fixture is
    // complete before any is killed.
    ASSERT_EQ(convertTable(old, now, timed, now.nameInFile).converted, Devices);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    std::mt19937 random(std::random_device{}());
    // The range runs a quarter past the measured time: with 400000 us measured, moments go up to
    // 500000 us, so a run may also be killed late or finish by itself.
    std::uniform_int_distribution<std::int64_t> moment(0, whole.count() * 5 / 4);
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        const std::string lpu = folder.file("LPU" + std::to_string(run) + ".TPS");
        fs::copy_file(fixture, lpu);
        const pid_t pid = ::fork();
        // The child leaves through _exit, so it neither goes on with the parent's loop nor runs
        // the destructors of the objects it inherited by the fork.
        if (pid == 0) {
            const Conversion c = convertTable(old, now, lpu, now.nameInFile);
            ::_exit(c.error == 0 && c.converted == Devices ? 0 : 1);
        }
        ::usleep(useconds_t(moment(random)));
        ::kill(pid, SIGKILL);
        // The wait ends only when the child is gone, so nothing is writing the file during the
        // checks. Its status is not examined, as a killed child and a finished one are both
        // accepted.
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(rt::checkDataFile(lpu), 0);
        const std::int64_t asOld = recordsIn(old, lpu);
        const std::int64_t asNew = recordsIn(now, lpu);
        // Exactly one layout must hold all the records: 20000 through the old and an error through
        // the new passes, while 20000 through both fails, which a plain "or" would let through.
        EXPECT_TRUE((asOld == Devices) != (asNew == Devices)) << asOld << " " << asNew;
        if (asOld == Devices) {
            // The second conversion has work only if the kill came before the change of layout;
            // otherwise the table is already in the new one.
            EXPECT_EQ(convertTable(old, now, lpu, now.nameInFile).converted, Devices);
        }
        EXPECT_EQ(recordsIn(now, lpu), Devices);
        EXPECT_EQ(rt::checkDataFile(lpu), 0);
    }
}

} // namespace
} // namespace shell

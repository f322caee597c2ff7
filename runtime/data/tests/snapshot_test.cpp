// The copy of a live data file in steps (snapshotDataFile) beside another station that saves into it
// the whole time: the station's saves never wait for the copy past a moment, the copy never takes
// longer than its patience, and a copy sent back by the station's commits ends once the station
// pauses, as one state of the file. The file is read as from a slow disk (SlowReads), so that a copy
// in one step would hold its read lock for seconds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/data/tests/slow_reads.h"

namespace rt {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// The wait of a save's transaction: no save may wait for the copy as long.
constexpr int UsualWaitMs = 1000;
// Each page of the file read by the copy takes this long: the whole file, a second and a half.
constexpr std::chrono::microseconds PerPage{2000};
constexpr int Records = 20000;

long long elapsedMs(SteadyClock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count();
}

std::vector<long> numbersOfLine(const std::string& text)
{
    std::vector<long> numbers;
    for (const char* p = text.data(); p < text.data() + text.size();) {
        long n = 0;
        const auto [next, error] = std::from_chars(p, text.data() + text.size(), n);
        if (error == std::errc())
            numbers.push_back(n);
        p = next == p ? p + 1 : next;
    }
    return numbers;
}

// Another station, a process of its own, that saves two records into the file every 20 ms from
// "start <ms>" on, for that long (0: until told), each save in a transaction that waits as a save
// waits; at "stop" it answers how many saves it made, how many failed and the longest in ms.
class Saver {
public:
    explicit Saver(const std::string& file)
    {
        int toSaver[2], fromSaver[2];
        if (::pipe(toSaver) != 0 || ::pipe(fromSaver) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toSaver[1]);
            ::close(fromSaver[0]);
            ::_exit(run(file, toSaver[0], fromSaver[1]));
        }
        ::close(toSaver[0]);
        ::close(fromSaver[1]);
        to_ = toSaver[1];
        from_ = fromSaver[0];
        ready_ = testing::lineWithin(from_, 10000) == std::optional<std::string>("ready");
    }
    ~Saver()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(to_);
        ::close(from_);
    }
    bool ready() const { return ready_; }
    void start(int forMs) { testing::lineTo(to_, "start " + std::to_string(forMs)); }
    // Saves, failed saves, the longest save in ms; empty when the station did not answer.
    std::vector<long> stop()
    {
        testing::lineTo(to_, "stop");
        const std::optional<std::string> answer = testing::lineWithin(from_, 10000);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return answer && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? numbersOfLine(*answer)
                                                                       : std::vector<long>{};
    }

private:
    static int run(const std::string& file, int in, int out)
    {
        const auto d = testing::peopleTable();
        DataSession s;
        TableCopy t(d, s);
        if (t.open(file) != 0)
            return 1;
        testing::lineTo(out, "ready");
        const std::vector<long> told = numbersOfLine(testing::lineFrom(in));
        const long forMs = told.empty() ? 0 : told[0];
        const auto started = SteadyClock::now();
        long saves = 0, failed = 0, longest = 0;
        for (int id = 1000001;; id += 2) {
            if (forMs == 0 || elapsedMs(started) < forMs) {
                const auto t0 = SteadyClock::now();
                int e = 0;
                {
                    DataTransaction tr(s, {&t}, 1);
                    e = tr.error();
                    for (const int i : {id, id + 1}) {
                        t.record().clear();
                        t.record().setInteger(0, i);
                        t.record().setText(1, "Пара " + std::to_string(i));
                        if (e == 0)
                            e = t.add();
                    }
                    if (e == 0)
                        e = tr.commit();
                }
                ++saves;
                failed += e != 0 ? 1 : 0;
                longest = std::max(longest, long(elapsedMs(t0)));
            }
            pollfd told{in, POLLIN, 0};
            if (::poll(&told, 1, 20) > 0)
                break;
        }
        testing::lineTo(out,
                        std::to_string(saves) + " " + std::to_string(failed) + " " + std::to_string(longest));
        return 0;
    }

    pid_t pid_ = 0;
    int to_ = -1, from_ = -1;
    bool ready_ = false;
};

class Snapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::fillPeople(file, Records);
        setSnapshotPatience(2000);
    }
    void TearDown() override { setSnapshotPatience(30000); }

    // The copy of the file, read slowly, while a station saves into it for savingMs from the copy's
    // start: its result, its time, and the station's saves (saves, failed, the longest in ms), each
    // within the wait of a save.
    struct Beside {
        int result = -1;
        DataError error;
        long long ms = 0;
        std::vector<long> saves;
    };
    Beside copyBesideASaver(int savingMs)
    {
        Beside b;
        Saver saver(file);
        EXPECT_TRUE(saver.ready());
        const testing::SlowReads slow(file, PerPage);
        saver.start(savingMs);
        const auto t0 = SteadyClock::now();
        b.result = snapshotDataFile(file, copy, &b.error);
        b.ms = elapsedMs(t0);
        b.saves = saver.stop();
        if (b.saves.size() != 3)
            ADD_FAILURE() << "the station did not report";
        else {
            EXPECT_EQ(b.saves[1], 0) << "saves refused";
            EXPECT_LT(b.saves[2], UsualWaitMs) << "a save waited for the copy";
        }
        return b;
    }

    testing::TempFolder folder;
    const std::string file = folder.file("TEST.TPS"), copy = folder.file("COPY.TPS");
};

// A station saves every 20 ms while the copy runs: it never waits for the copy past a moment (a copy
// holding its read lock for the whole file would keep each save waiting a second and a half, and
// refuse it), and the copy, left no quiet moment, ends within its patience and says so. The station
// saves far longer than the patience: a copy that never gave up would end only when it pauses.
TEST_F(Snapshot, AStationSavingAllTheWhileIsNeverHeldUpAndTheCopyEndsWithinItsPatience)
{
    const Beside b = copyBesideASaver(15000);
    ASSERT_EQ(b.saves.size(), 3u);
    EXPECT_EQ(b.result, DataErr::FileLocked) << b.error.fileError;
    EXPECT_TRUE(b.error.keptChanging);
    EXPECT_EQ(b.error.fileError, file);
    // Its patience of two seconds, with room for a slow machine.
    EXPECT_GE(b.ms, 2000);
    EXPECT_LT(b.ms, 8000);
    EXPECT_GE(b.saves[0], 10) << "the station saved too little while the copy ran";
}

// A station's saves send the copy back to its first page; once the station pauses, the copy ends,
// within its time, as one state of the file: the file with every pair the station saved.
TEST_F(Snapshot, ACopySentBackByAStationEndsOnceItPausesAsOneStateOfTheFile)
{
    const Beside b = copyBesideASaver(1000);
    ASSERT_EQ(b.saves.size(), 3u);
    ASSERT_EQ(b.result, 0) << b.error.fileError;
    EXPECT_GE(b.saves[0], 3);
    EXPECT_LT(b.ms, 20000);
    EXPECT_EQ(checkDataFile(copy), 0);
    const auto d = testing::peopleTable();
    DataSession s;
    TableCopy t(d, s);
    ASSERT_EQ(t.open(copy), 0);
    EXPECT_EQ(t.count().value(), Records + 2 * b.saves[0]);
}

} // namespace
} // namespace rt

/*
 * Exercises the thread runtime declared in program_thread.h from the GUI stack: a test starts
 * procedures as lambdas, drives the scheduler with processUntilIdle() or processUntil(), then
 * compares a log or counter with the expected one. start() returns as soon as the new thread waits
 * or ends, so what precedes the first wait can be checked at once, while the effect of a post,
 * wake or cancel is looked for only after the event loop has run. Lambdas write into the test's
 * locals by reference, so a thread that outlives the test body must not touch them after its last
 * wait. The fixture ends whatever threads a test leaves waiting and compares the count of fiber
 * stacks with the one taken before it.
 */
#include "runtime/threads/program_thread.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rt::Event;

// Every test ends with no program thread and no fiber stack left.
class ProgramThreadTest : public ::testing::Test {
protected:
    void SetUp() override { stacksBefore = rt::allocatedStacks(); }
    void TearDown() override
    {
        rt::closeDownAll();
        // A handler set by a test can hold references to that test's locals, so it must not stay
        // registered for the next one.
        rt::setThreadErrorHandler(nullptr);
        EXPECT_EQ(rt::liveThreadCount(), 0);
        EXPECT_EQ(rt::allocatedStacks(), stacksBefore);
    }
    std::size_t stacksBefore = 0;
};

TEST_F(ProgramThreadTest, StartRunsTheNewThreadAtOnceUntilItsFirstWait)
{
    std::vector<std::string> log;
    int number = rt::start([&log] {
        log.push_back("before wait on " + std::to_string(rt::threadNumber()));
        Event e = rt::waitEvent();
        log.push_back("got " + std::to_string(e.number));
    });
    EXPECT_EQ(number, 1);
    EXPECT_EQ(log, std::vector<std::string>{"before wait on 1"});
    EXPECT_EQ(rt::threadNumber(), 0); // back on the GUI stack
    ASSERT_TRUE(rt::post(1024, number));
    EXPECT_EQ(log.size(), 1u); // posting queues; the thread runs on the scheduler's pass
    rt::processUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"before wait on 1", "got 1024"}));
    EXPECT_EQ(rt::findThread(number), nullptr);
}

TEST_F(ProgramThreadTest, AThreadStartedByAThreadRunsBeforeTheStarterGoesOn)
{
    std::vector<std::string> log;
    rt::start([&log] {
        log.push_back("outer starts");
        int inner = rt::start([&log] {
            log.push_back("inner runs on " + std::to_string(rt::threadNumber()));
            rt::waitEvent();
            log.push_back("inner ends");
        });
        log.push_back("outer on " + std::to_string(rt::threadNumber()) + " started " + std::to_string(inner));
        rt::post(rt::event::CloseDown, inner);
        // Nothing is posted to the outer thread, so it still waits here when the test body ends
        // and TearDown ends it. By then log is gone: code added after this wait must not use it.
        rt::waitEvent();
    });
    rt::processUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"outer starts", "inner runs on 2", "outer on 1 started 2",
                                             "inner ends"}));
}

TEST_F(ProgramThreadTest, APostedEventReachesOnlyItsThread)
{
    std::vector<std::pair<int, int>> got; // (thread, event)
    for (int i = 0; i < 3; ++i)
        rt::start([&got] {
            for (;;) {
                Event e = rt::waitEvent();
                got.emplace_back(rt::threadNumber(), e.number);
                if (e.number == rt::event::CloseDown)
                    return;
            }
        });
    EXPECT_EQ(rt::threadNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(rt::post(1114, 2));
    EXPECT_FALSE(rt::post(1114, 7)); // no such thread
    rt::processUntilIdle();
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{2, 1114}}));
    rt::postToAll(rt::event::CloseDown);
    rt::processUntilIdle();
    // One entry from the post to thread 2 plus one CloseDown for each of the three threads. The
    // order among the last three is left unchecked.
    EXPECT_EQ(got.size(), 4u);
    EXPECT_EQ(rt::liveThreadCount(), 0);
}

TEST_F(ProgramThreadTest, ThreadNumbersAreTheLowestFree)
{
    // Returns on whatever event comes first, so a single post ends the thread and frees its
    // number.
    auto waiter = [] { rt::waitEvent(); };
    EXPECT_EQ(rt::start(waiter), 1);
    EXPECT_EQ(rt::start(waiter), 2);
    EXPECT_EQ(rt::start(waiter), 3);
    rt::post(rt::event::CloseDown, 2);
    rt::processUntilIdle();
    EXPECT_EQ(rt::highestThreadNumber(), 3);
    // With 1 and 3 still live, 2 is the lowest free number; after that 1 to 3 are taken and the
    // next start gets 4.
    EXPECT_EQ(rt::start(waiter), 2);
    EXPECT_EQ(rt::start(waiter), 4);
}

// Counts into an int outside the fiber, since the object itself goes with the thread's stack. A
// count rather than a flag also shows a second destruction.
struct Sentinel {
    int* destroyed;
    ~Sentinel() { ++*destroyed; }
};

// Cancel reaches a thread at whichever wait it is in; its destructors run on the thread.
enum class WaitKind { Event, Sleep, Until, Never };
std::string waitName(WaitKind kind)
{
    switch (kind) {
    case WaitKind::Event:
        return "WaitEvent";
    case WaitKind::Sleep:
        return "Sleep";
    case WaitKind::Until:
        return "WaitUntilWithTimeOut";
    case WaitKind::Never:
        return "WaitUntil";
    }
    return {};
}
// Takes the fixture's set-up and tear-down as well as the parameter, so the check for leftover
// threads and stacks runs separately for each kind of wait.
class CancelAtWait : public ProgramThreadTest, public ::testing::WithParamInterface<WaitKind> {};

TEST_P(CancelAtWait, UnwindsTheThreadOnItsOwnStack)
{
    int destroyed = 0;
    // Stays -1 if the destructor never runs; 0 would mean that it ran on the GUI stack instead of
    // on the cancelled thread.
    int seenOnUnwind = -1;
    struct Probe {
        int* out;
        ~Probe() { *out = rt::threadNumber(); }
    };
    const WaitKind kind = GetParam();
    int number = rt::start([&, kind] {
        Sentinel s{&destroyed};
        Probe p{&seenOnUnwind};
        switch (kind) {
        case WaitKind::Event:
            rt::waitEvent();
            break;
        case WaitKind::Sleep:
            // A minute, far longer than the test takes, so that the cancel and not the time-out
            // ends the wait.
            rt::sleep(60'000);
            break;
        case WaitKind::Until:
            rt::waitUntil([] { return false; }, 60'000);
            break;
        case WaitKind::Never:
            rt::waitUntil([] { return false; });
            break;
        }
        // Reached only when a wait returns normally; the exception of a cancel skips it.
        ADD_FAILURE() << "the wait returned";
    });
    // The thread must still be in its wait here, otherwise the cancel would have nothing to
    // unwind.
    ASSERT_NE(rt::findThread(number), nullptr);
    rt::cancel(number);
    rt::processUntilIdle();
    EXPECT_EQ(rt::findThread(number), nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(seenOnUnwind, number);
}

INSTANTIATE_TEST_SUITE_P(Waits, CancelAtWait,
                         ::testing::Values(WaitKind::Event, WaitKind::Sleep, WaitKind::Until,
                                           WaitKind::Never),
                         [](const auto& info) { return waitName(info.param); });

TEST_F(ProgramThreadTest, ASwallowedCancelIsThrownAgainAtTheNextWait)
{
    int swallowed = 0;
    bool reachedEnd = false;
    int number = rt::start([&] {
        try {
            rt::waitEvent();
        } catch (const rt::ThreadCancelled&) {
            ++swallowed;
        }
        rt::waitEvent(); // throws again
        reachedEnd = true;
    });
    rt::cancel(number);
    rt::processUntilIdle();
    EXPECT_EQ(swallowed, 1);
    EXPECT_FALSE(reachedEnd);
    EXPECT_EQ(rt::liveThreadCount(), 0);
}

// The counter is static because local<T>() default-constructs the object and so cannot hand it a
// pointer, as Sentinel gets. A test has to reset it before use.
struct CountedLocal {
    static inline int destroyed = 0;
    ~CountedLocal() { ++destroyed; }
};

TEST_F(ProgramThreadTest, CloseDownUnwindsAThreadThatNeverStopsWaiting)
{
    int destroyed = 0;
    CountedLocal::destroyed = 0;
    rt::start([&] {
        rt::threadLocal<CountedLocal>();
        Sentinel s{&destroyed};
        // The loop has no exit of its own: it ignores the CloseDown event and swallows the cancel.
        // Both counters must still reach 1, which shows that the stack was unwound and the
        // thread's locals destroyed.
        for (;;) {
            try {
                rt::waitEvent();
            } catch (const rt::ThreadCancelled&) { // wrong, but it must not hang the close-down
            }
        }
    });
    rt::closeDownAll();
    EXPECT_EQ(rt::liveThreadCount(), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(CountedLocal::destroyed, 1);
}

TEST_F(ProgramThreadTest, SleepYieldsToTheOtherThreads)
{
    std::vector<std::string> log;
    rt::start([&log] {
        log.push_back("sleeper sleeps");
        rt::sleep(30);
        log.push_back("sleeper wakes");
    });
    int other = rt::start([&log] {
        rt::waitEvent();
        log.push_back("other handled its event");
    });
    rt::post(1024, other);
    // Running timers do not count as pending work, so this returns while the sleeper still sleeps.
    // Its end needs the processUntil() below, where 10'000 is an upper limit and not a delay.
    rt::processUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"sleeper sleeps", "other handled its event"}));
    ASSERT_TRUE(rt::processUntil([] { return rt::liveThreadCount() == 0; }, 10'000));
    EXPECT_EQ(log.back(), "sleeper wakes");
}

// A thread that yields in a loop (waking itself each time) must leave the event loop its turn, or the
// timer it waits for would never come.
TEST_F(ProgramThreadTest, AThreadThatYieldsInALoopLetsTheEventLoopRun)
{
    bool timerFired = false;
    int rounds = 0;
    QTimer::singleShot(20, [&timerFired] { timerFired = true; });
    rt::start([&] {
        while (!timerFired) {
            ++rounds;
            // The wake must come before suspend(), as no other code here wakes this thread. A
            // plain bool is enough for timerFired, since the timer callback and the thread share
            // one OS thread.
            rt::wake(rt::currentThread());
            rt::suspend();
        }
    });
    ASSERT_TRUE(rt::processUntil([] { return rt::liveThreadCount() == 0; }, 10'000));
    EXPECT_GT(rounds, 1);
}

TEST_F(ProgramThreadTest, WaitUntilAnswersTheConditionOrTheTimeOut)
{
    bool flag = false;
    std::vector<std::string> log;
    int waiter =
        rt::start([&] { log.push_back(rt::waitUntil([&] { return flag; }, 60'000) ? "ready" : "timeout"); });
    rt::start([&] { log.push_back(rt::waitUntil([] { return false; }, 1) ? "ready" : "timeout"); });
    flag = true;
    // Setting flag alone goes unnoticed: the condition is asked again only on a wake or at the
    // time-out, here a minute away. The woken thread is ready at once while the other still needs
    // its timer, hence "ready" before "timeout".
    rt::wake(rt::findThread(waiter));
    ASSERT_TRUE(rt::processUntil([] { return rt::liveThreadCount() == 0; }, 10'000));
    EXPECT_EQ(log, (std::vector<std::string>{"ready", "timeout"}));
}

// Per-thread state of higher layers: one object per type and thread, destroyed at the thread's end
// in reverse order of creation while the thread is still the current one.
std::vector<std::string> localLog;
// The destructor logs the current thread number, so an object destroyed after its thread had
// stopped being current would show up as "of 0".
struct Request {
    int value = 0;
    ~Request() { localLog.push_back("Request of " + std::to_string(rt::threadNumber())); }
};
struct MessageLog {
    std::vector<std::string> lines;
    ~MessageLog() { localLog.push_back("MessageLog of " + std::to_string(rt::threadNumber())); }
};

TEST_F(ProgramThreadTest, LocalsAreApartPerThreadAndDieWithTheirThread)
{
    localLog.clear();
    // The second thread makes its objects in the other order: each thread keeps its own order.
    auto body = [](int value) {
        return [value] {
            // Value 10 creates Request and then MessageLog, so MessageLog goes first at the end;
            // value 20 does the reverse. An order taken from the slot numbers, which are the same
            // in every thread, would fail for one of the two.
            if (value == 20)
                rt::threadLocal<MessageLog>().lines.push_back("v" + std::to_string(value));
            rt::threadLocal<Request>().value = value;
            if (value != 20)
                rt::threadLocal<MessageLog>().lines.push_back("v" + std::to_string(value));
            // Keeps both objects alive for the test to inspect from outside; the check after it
            // shows that the value outlasted the wait and the other thread's own Request.
            rt::waitEvent();
            EXPECT_EQ(rt::threadLocal<Request>().value, value);
        };
    };
    int a = rt::start(body(10));
    int b = rt::start(body(20));
    // The test runs on the GUI stack, where threadLocal() throws, so it reaches the objects
    // through the thread itself.
    EXPECT_EQ(rt::findThread(a)->local<Request>().value, 10);
    EXPECT_EQ(rt::findThread(b)->local<Request>().value, 20);
    EXPECT_EQ(rt::findThread(b)->findLocal<MessageLog>()->lines, std::vector<std::string>{"v20"});
    rt::post(rt::event::CloseDown, a);
    rt::processUntilIdle();
    EXPECT_EQ(localLog, (std::vector<std::string>{"MessageLog of 1", "Request of 1"}));
    rt::post(rt::event::CloseDown, b);
    rt::processUntilIdle();
    EXPECT_EQ(localLog, (std::vector<std::string>{"MessageLog of 1", "Request of 1", "Request of 2",
                                                  "MessageLog of 2"}));
}

TEST_F(ProgramThreadTest, HooksRunAtEachThreadsStartAndEndOnThatThread)
{
    // Hooks stay registered for the rest of the program: this test registers one pair that only
    // records while it is armed.
    static std::vector<std::string>* hookLog = nullptr;
    static bool registered = false;
    // Without this guard a repeated run in the same process would add a second pair and log each
    // start and end twice.
    if (!registered) {
        registered = true;
        rt::addThreadHooks(
            [](rt::ProgramThread& t) {
                if (hookLog)
                    hookLog->push_back("start " + std::to_string(t.number()) + " on " +
                                       std::to_string(rt::threadNumber()));
            },
            [](rt::ProgramThread& t) {
                if (hookLog)
                    hookLog->push_back("end " + std::to_string(t.number()) + " on " +
                                       std::to_string(rt::threadNumber()));
            });
    }
    std::vector<std::string> log;
    hookLog = &log;
    rt::setThreadErrorHandler([&log](int number, const std::string& text) {
        log.push_back("error " + std::to_string(number) + ": " + text);
    });
    rt::start([&log] { log.push_back("procedure"); });
    // Fails before any wait, so the end hook and then the error handler have both run by the time
    // start() returns. All three threads get number 1, as the one before has already ended.
    rt::start([] { throw std::runtime_error("broken"); });
    int waiting = rt::start([] { rt::waitEvent(); });
    rt::cancel(waiting);
    rt::processUntilIdle();
    // Must be cleared before log goes out of scope, or threads of later tests would write into a
    // dead vector. The cancelled thread adds its end entry but no error entry, because a cancel is
    // not reported as an error.
    hookLog = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"start 1 on 1", "procedure", "end 1 on 1", "start 1 on 1",
                                             "end 1 on 1", "error 1: broken", "start 1 on 1", "end 1 on 1"}));
}

TEST_F(ProgramThreadTest, LastFocusedThreadIsProcessWide)
{
    rt::setLastFocusedThread(3);
    int seen = 0;
    rt::start([&seen] { seen = rt::lastFocusedThread(); });
    // No event loop pass is needed: the procedure has no wait, so it has finished when start()
    // returns.
    EXPECT_EQ(seen, 3);
    // The value is shared by the whole process, so it is put back to the initial 0 for the other
    // tests.
    rt::setLastFocusedThread(0);
}

} // namespace

// The application object has to exist before the tests run, because their timers and the scheduler
// depend on Qt's event loop, and it stays alive until the last test has returned.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

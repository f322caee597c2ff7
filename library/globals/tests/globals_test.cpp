#include "library/globals/globals.h"

#include <gtest/gtest.h>

#include "runtime/threads/program_thread.h"

namespace {

// Each thread sets its own request and response and waits; the others must not see them.
TEST(ThreadGlobals, EachThreadHasItsOwnCopyStartingAtZero)
{
    glo::installThreadRoutines();
    struct Seen {
        long request = -1, response = -1, vc = -1;
        short duprec = -1;
    };
    std::vector<Seen> seen(3);
    std::vector<int> numbers;
    for (int i = 0; i < 3; ++i) {
        numbers.push_back(rt::start([i, &seen] {
            glo::ThreadGlobals& g = glo::thread();
            seen[i] = {g.REQUEST, g.RESPONSE, g.VC, g.DUPREC};
            g.REQUEST = 10 + i;
            g.RESPONSE = 20 + i;
            g.DUPREC = 1;
            rt::waitEvent(); // hold the values while the next thread starts
            seen[i].request = g.REQUEST;
            seen[i].response = g.RESPONSE;
        }));
    }
    for (int n : numbers) {
        rt::post(rt::event::CloseDown, n);
    }
    rt::processUntilIdle();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].vc, 0);
        EXPECT_EQ(seen[i].duprec, 0);
        EXPECT_EQ(seen[i].request, 10 + i) << "thread " << i;
        EXPECT_EQ(seen[i].response, 20 + i) << "thread " << i;
    }
    EXPECT_EQ(rt::liveThreadCount(), 0);
}

TEST(ThreadGlobals, ANewThreadStartsAtZeroWhileAnotherHoldsValues)
{
    glo::installThreadRoutines();
    long otherRequest = -1;
    const int holder = rt::start([] {
        glo::thread().REQUEST = 2;
        rt::waitEvent();
    });
    rt::start([&] { otherRequest = glo::thread().REQUEST; });
    rt::post(rt::event::CloseDown, holder);
    rt::processUntilIdle();
    EXPECT_EQ(otherRequest, 0);
}

TEST(ProcessGlobals, ProgramStartBlanksTextsAndZeroesNumbers)
{
    glo::process().LEVEL = "REGION";
    glo::process().MENU = 1;
    glo::process().MODE = "2";
    glo::process().YESEDITLPU = 1;
    glo::currentGroup().PROD = "1";
    glo::MainProgramStart();
    EXPECT_EQ(glo::process().LEVEL, "");
    EXPECT_EQ(glo::process().MENU, 0);
    EXPECT_EQ(glo::process().MODE, "");
    EXPECT_EQ(glo::process().YESEDITLPU, 0);
    EXPECT_EQ(glo::currentGroup().PROD, "");
}

TEST(ProcessGlobals, SharedByEveryThread)
{
    glo::MainProgramStart();
    std::string seen;
    rt::start([] { glo::process().MODE = "1"; });
    rt::start([&] { seen = glo::process().MODE; });
    rt::processUntilIdle();
    EXPECT_EQ(seen, "1");
}

} // namespace

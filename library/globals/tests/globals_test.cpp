/*
 * Checks that thread globals are separate for each program thread, that process globals are shared
 * and blanked at program start, and that the level converts between text and type. The thread
 * tests park a thread in waitEvent() while others run, then post it an event and run the scheduler
 * until idle. Process globals outlive a test, so the tests that depend on a clean state call
 * MainProgramStart() first.
 */
#include "library/globals/globals.h"

#include <gtest/gtest.h>

#include "runtime/threads/program_thread.h"

namespace {

// Each thread sets its own request and response and waits; the others must not see them.
TEST(ThreadGlobals, EachThreadHasItsOwnCopyStartingAtZero)
{
    // Called by more than one test; the hooks are registered once for the whole process.
    glo::installThreadRoutines();
    struct Seen {
        // The values start at -1 so that a thread that never ran cannot pass for one that saw
        // zeros.
        long request = -1, response = -1, vc = -1;
        short duprec = -1;
    };
    // Sized before the threads start, because each body writes to its own element by index.
    std::vector<Seen> seen(3);
    std::vector<int> numbers;
    for (int i = 0; i < 3; ++i) {
        numbers.push_back(rt::start([i, &seen] {
            glo::ThreadGlobals& g = glo::thread();
            // Of this snapshot vc and duprec last until the checks; request and response are read
            // again after the wait.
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
        // The event only ends the wait; the body then reads its globals again and returns, which
        // ends the thread.
        rt::post(rt::event::CloseDown, n);
    }
    rt::processUntilIdle();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].vc, 0);
        // Still 0 although every thread set its own DUPREC to 1 after the snapshot.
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
    // Stays at -1 if this thread never runs, so the check for 0 also proves that it ran.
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
    glo::process().SJOB = "0,4,0 Отчёт";
    glo::process().SDIR = "/data/";
    glo::process().IDMTC = "0123456789ABCDEF0123456789ABCDEF";
    glo::process().FROMCONTRACT = 1;
    glo::currentGroup().PROD = "1";
    // Resets the group record too, not just the process globals.
    glo::MainProgramStart();
    EXPECT_EQ(glo::process().SJOB, "");
    EXPECT_EQ(glo::process().SDIR, "");
    EXPECT_EQ(glo::process().LEVEL, "");
    EXPECT_EQ(glo::process().MENU, 0);
    EXPECT_EQ(glo::process().MODE, "");
    EXPECT_EQ(glo::process().YESEDITLPU, 0);
    EXPECT_EQ(glo::process().IDMTC, "");
    EXPECT_EQ(glo::process().FROMCONTRACT, 0);
    EXPECT_EQ(glo::currentGroup().PROD, "");
}

TEST(ProcessGlobals, SharedByEveryThread)
{
    // Clears a MODE left by an earlier test, so the "1" seen below must come from the first
    // thread.
    glo::MainProgramStart();
    std::string seen;
    rt::start([] { glo::process().MODE = "1"; });
    rt::start([&] { seen = glo::process().MODE; });
    rt::processUntilIdle();
    EXPECT_EQ(seen, "1");
}

// What each text of GLO:LEVEL reads as, and the rules each level falls under.
struct LevelRow {
    const char* text;
    glo::Level level;
    bool atCentre;
    bool centre;
    bool region;
};

class Levels : public ::testing::TestWithParam<LevelRow> {};

TEST_P(Levels, ReadFromGlobalLevelAndItsRules)
{
    const LevelRow& r = GetParam();
    glo::MainProgramStart();
    // Assigned directly instead of through setLevel(), which could not store an unpadded,
    // lower-case or unknown text.
    glo::process().LEVEL = r.text;
    EXPECT_EQ(glo::level(), r.level);
    EXPECT_EQ(glo::atCentre(), r.atCentre);
    EXPECT_EQ(glo::centreLevel(r.level), r.centre);
    EXPECT_EQ(glo::regionLevel(r.level), r.region);
}

using glo::Level;
// CENTER1 belongs to the centre's levels but is not atCentre(). Padding does not matter, letter
// case does, and "REG" names no level although it begins like the region's.
INSTANTIATE_TEST_SUITE_P(Rows, Levels,
                         ::testing::Values(LevelRow{"LPU", Level::LPU, false, false, false},
                                           LevelRow{"REGION", Level::REGION, false, false, true},
                                           LevelRow{"REGION1", Level::REGION1, false, false, true},
                                           LevelRow{"CENTER", Level::CENTER, true, true, false},
                                           LevelRow{"CENTER1", Level::CENTER1, false, true, false},
                                           LevelRow{"CENTER    ", Level::CENTER, true, true, false},
                                           LevelRow{"", Level::None, false, false, false},
                                           LevelRow{"center", Level::None, false, false, false},
                                           LevelRow{"REG", Level::None, false, false, false}));

TEST(SetLevel, KeepsTheSystemsTextOfTenCharacters)
{
    // None is stored as ten blanks and reads back as None.
    for (Level l : {Level::LPU, Level::REGION, Level::REGION1, Level::CENTER, Level::CENTER1, Level::None}) {
        glo::setLevel(l);
        EXPECT_EQ(glo::process().LEVEL.size(), 10u);
        // Compares only as many characters as the name has, three for "LPU"; the rest is padding.
        EXPECT_EQ(glo::process().LEVEL.substr(0, std::string(glo::levelName(l)).size()), glo::levelName(l));
        EXPECT_EQ(glo::level(), l);
    }
}

} // namespace

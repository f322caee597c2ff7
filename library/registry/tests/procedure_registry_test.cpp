/*
 * Tests the registry through its public functions: starting and calling by name, comparing names,
 * missing names, replacement, and the order kept by deferred registrations. The registry and its
 * log are process-wide, so the fixture empties both before and after each test. Procedures started
 * on program threads are driven by rt::processUntilIdle, so what they did is checked only after
 * it.
 */
#include "library/registry/procedure_registry.h"

#include <gtest/gtest.h>

#include "runtime/threads/program_thread.h"

namespace {

class ProcedureRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib::clearProcedures();
        lib::clearRunLog();
    }
    void TearDown() override
    {
        // Threads still live finish before the table and the log are cleared, so that no late log
        // line reaches the next test.
        rt::processUntilIdle();
        lib::clearProcedures();
        lib::clearRunLog();
    }
};

TEST_F(ProcedureRegistry, StartsTheProcedureOnANewThread)
{
    int ranOn = -1;
    lib::registerProcedure("BRBB4", [&ranOn] { ranOn = rt::threadNumber(); });
    const int started = lib::startProcedure("BRBB4");
    rt::processUntilIdle();
    EXPECT_NE(started, 0);
    EXPECT_EQ(ranOn, started);
    EXPECT_TRUE(lib::runLog().empty());
}

TEST_F(ProcedureRegistry, CallsTheProcedureOnTheCallingThread)
{
    // The two different starting values keep the last comparison from passing when neither lambda
    // has run.
    int ranOn = -1;
    int caller = 0;
    bool found = false;
    lib::registerProcedure("UPAA1", [&ranOn] { ranOn = rt::threadNumber(); });
    rt::start([&] {
        caller = rt::threadNumber();
        found = lib::callProcedure("upaa1");
    });
    rt::processUntilIdle();
    EXPECT_TRUE(found);
    EXPECT_EQ(ranOn, caller);
}

struct NameRow {
    const char* asked;
    bool found;
};

class RegistryNames : public ProcedureRegistry, public ::testing::WithParamInterface<NameRow> {};

TEST_P(RegistryNames, CompareUpperCasedWithoutLeadingOrTrailingBlanks)
{
    lib::registerProcedure("BRBB4", [] {});
    EXPECT_EQ(lib::findProcedure(GetParam().asked) != nullptr, GetParam().found) << GetParam().asked;
}

// "BRBB" and "BRBB41" show that the whole key must match: neither a shorter nor a longer name
// finds the procedure.
INSTANTIATE_TEST_SUITE_P(Names, RegistryNames,
                         ::testing::Values(NameRow{"BRBB4", true}, NameRow{"brbb4", true},
                                           NameRow{"  BrBb4", true}, NameRow{"BRBB4   ", true},
                                           NameRow{"BRBB", false}, NameRow{"BRBB41", false},
                                           NameRow{"", false}));

TEST_F(ProcedureRegistry, AMissingProcedureStartsNothingAndWritesOneLogLine)
{
    const int before = rt::liveThreadCount();
    EXPECT_EQ(lib::startProcedure("TRREG"), 0);
    EXPECT_EQ(rt::liveThreadCount(), before);
    EXPECT_EQ(lib::runLog(), std::vector<std::string>{"Процедура не построена: TRREG"});
    EXPECT_FALSE(lib::callProcedure("NOSUCH"));
    // callProcedure logs its own missing name, so the second line comes from "NOSUCH".
    EXPECT_EQ(lib::runLog().size(), 2u);
}

TEST_F(ProcedureRegistry, ALaterRegistrationReplacesTheEarlier)
{
    int which = 0;
    lib::registerProcedure("BRB2", [&which] { which = 1; });
    // Both spellings give the key BRB2, and the second call has the higher order number.
    lib::registerProcedure("brb2", [&which] { which = 2; });
    rt::start([] { lib::callProcedure("BRB2"); });
    rt::processUntilIdle();
    EXPECT_EQ(which, 2);
}

// A registration left for later runs at the first look-up that needs it and keeps its place in the
// order: it replaces what was registered before it, and what was registered after it replaces it.
TEST_F(ProcedureRegistry, ARegistrationLeftForLaterKeepsItsPlaceInTheOrder)
{
    int which = 0;
    int runs = 0;
    // The order counter is not reset by clearProcedures, so only relative places matter: this BRB1
    // takes n, the deferred registration n+1, the BRB3 below n+2 and BRB5 n+3.
    lib::registerProcedure("BRB1", [&which] { which = 1; });
    lib::registerLater([&] {
        ++runs;
        lib::registerProcedure("BRB1", [&which] { which = 2; });
        lib::registerProcedure("BRB3", [&which] { which = 3; });
    });
    lib::registerProcedure("BRB3", [&which] { which = 4; });
    lib::registerProcedure("BRB5", [&which] { which = 5; });
    // BRB5 at n+3 is later than the waiting n+1, so findProcedure answers without running it.
    ASSERT_NE(lib::findProcedure("BRB5"), nullptr);
    EXPECT_EQ(runs, 0) << "a name registered after it needs no waiting registration";
    struct Row {
        const char* name;
        int which;
    };
    // Looking up BRB1 (n) runs the waiting n+1: its BRB1 replaces the earlier one, giving 2, while
    // its BRB3 loses to n+2, leaving 4. Nothing waits afterwards, so the other rows leave runs at
    // 1.
    for (const Row row : {Row{"BRB1", 2}, Row{"BRB3", 4}, Row{"BRB5", 5}}) {
        const lib::NamedProcedure* found = lib::findProcedure(row.name);
        ASSERT_NE(found, nullptr) << row.name;
        (*found)();
        EXPECT_EQ(which, row.which) << row.name;
    }
    EXPECT_EQ(runs, 1);
    lib::registerLater([&] { ++runs; });
    lib::clearProcedures();
    EXPECT_EQ(lib::findProcedure("BRB1"), nullptr);
    EXPECT_EQ(runs, 1) << "the installation's end forgets what waits";
}

} // namespace

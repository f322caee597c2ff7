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
    EXPECT_EQ(lib::runLog().size(), 2u);
}

TEST_F(ProcedureRegistry, ALaterRegistrationReplacesTheEarlier)
{
    int which = 0;
    lib::registerProcedure("BRB2", [&which] { which = 1; });
    lib::registerProcedure("brb2", [&which] { which = 2; });
    rt::start([] { lib::callProcedure("BRB2"); });
    rt::processUntilIdle();
    EXPECT_EQ(which, 2);
}

} // namespace

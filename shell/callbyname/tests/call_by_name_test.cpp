#include "shell/callbyname/call_by_name.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "data/directory/table_file_names.h"
#include "data/tables/AA1OKV.h"
#include "data/tables/ZUSER.h"
#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"
#include "library/testing/window_driver.h"

namespace {

class CallByName : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib::clearRunLog();
        shell::setLoader({});
    }
    void TearDown() override { shell::setLoader({}); }

    // Runs ExeProc on a program thread; keeps the request the procedure saw.
    std::string call(std::string action, std::string name, std::string first = {}, std::string second = {})
    {
        // Filled by reference from the program thread and read once start returns, so the
        // procedure has to end within that start.
        std::string result;
        driver.start([&] { result = shell::ExeProc(action, name, first, second); });
        return result;
    }

    lib::Installation installation;
    lib::WindowDriver driver;
};

struct ActionRow {
    const char* action;
    long request;
    long response; // what the procedure leaves
    const char* result;
};

class ActionWords : public CallByName, public ::testing::WithParamInterface<ActionRow> {};

TEST_P(ActionWords, MapToRequestsAndAnswerByTheResponse)
{
    // Starts at -1 because 0 is a real request: a procedure that was not run cannot pass for one
    // called with an unknown action.
    long seen = -1;
    lib::registerProcedure("BRBB4", [&] {
        seen = glo::thread().REQUEST;
        glo::thread().RESPONSE = GetParam().response;
    });
    // The name is given in lower case with blanks around it and must still find BRBB4.
    EXPECT_EQ(call(GetParam().action, " brbb4 "), GetParam().result);
    EXPECT_EQ(seen, GetParam().request);
}

// Case and leading blanks of the action do not matter, but the word must be known: "sel" gives 4,
// while "SE" gives 0 and still runs the procedure. Response 1 answers "OK"; 0 and 2 answer an
// empty text.
INSTANTIATE_TEST_SUITE_P(Table, ActionWords,
                         ::testing::Values(ActionRow{"sel", 4, 1, "OK"}, ActionRow{"  INSERT", 1, 1, "OK"},
                                           ActionRow{"CHANGE", 2, 2, ""}, ActionRow{"Del", 3, 1, "OK"},
                                           ActionRow{"", 0, 2, ""}, ActionRow{"VIEW", 0, 0, ""},
                                           ActionRow{"SE", 0, 1, "OK"}));

TEST_F(CallByName, UnknownNamesAnswerWithTheNameAsGivenWhateverTheAction)
{
    EXPECT_EQ(call("SEL", "NOSUCH"), "Er: НЕТ NOSUCH");
    // The two blanks before nosuch are the message's own and the one given with the name, which is
    // not trimmed here.
    EXPECT_EQ(call("", " nosuch"), "Er: НЕТ  nosuch");
}

TEST_F(CallByName, ANameNotYetBuiltAnswersAsAnUnknownName)
{
    EXPECT_EQ(call("CHA", "UPAA1"), "Er: НЕТ UPAA1");
    EXPECT_EQ(call("", "LOADLPU", "1", "R"), "Er: НЕТ LOADLPU");
}

TEST_F(CallByName, AProcedureRegisteredOutsideTheTableIsNotReached)
{
    lib::registerProcedure("SERVICE", [] { glo::thread().RESPONSE = 1; });
    lib::registerProcedure("BRZGUSER", [] { glo::thread().RESPONSE = 1; });
    EXPECT_EQ(call("", "SERVICE"), "Er: НЕТ SERVICE");
    EXPECT_EQ(call("", "BRZGUSER"), "Er: НЕТ BRZGUSER");
}

// The table alone decides what the call by name reaches: every name in it whose procedure is
// registered answers, a form as well as a browse.
TEST_F(CallByName, EveryRegisteredNameOfTheTableIsReached)
{
    for (const char* name : {"BRB2", "UPS5RISK", "UPS4VIDD"}) {
        lib::registerProcedure(name, [] { glo::thread().RESPONSE = 1; });
        EXPECT_EQ(call("CHA", name), "OK") << name;
    }
}

TEST_F(CallByName, LoaderTakesTheSecondArgumentAsKindAndTheFirstAsReplacement)
{
    std::string kind, replace;
    shell::setLoader([&](std::string_view k, std::string_view r) {
        kind = k;
        replace = r;
        return std::string("готово");
    });
    EXPECT_EQ(call("", "loadlpu", "1", "R"), "готово");
    // The arguments arrive swapped: the second, "R", is the loader's first parameter.
    EXPECT_EQ(kind, "R");
    EXPECT_EQ(replace, "1");
}

TEST_F(CallByName, SetPathNamesTheTablesOfTheKindAndAnswersEmpty)
{
    EXPECT_EQ(call("SELECT", "SETPATH", "BASE", "/db/"), "");
    EXPECT_EQ(data::tableFileName(AA1OKV::table.number), "/db/LPU_MT.TPS\\!AA1okv");
    EXPECT_EQ(call("", "SETPATH", "dict", "/dic/"), "");
    EXPECT_EQ(data::tableFileName(ZUSER::table.number), "/dic/USER_MT.TPS\\!ZUSER");
}

TEST_F(CallByName, TestModesRunNothingAndAnswerTheMessageText)
{
    bool ran = false;
    lib::registerProcedure("BRBB4", [&] { ran = true; });
    std::string result;
    driver.start([&] {
        // Set in the same start as the call, so that both run on one program thread; call() has no
        // place for it.
        lib::setTestMode(1);
        result = shell::ExeProc("SEL", "BRBB4");
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(result, "Runtime only. или TESt1 !");
}

TEST(CallByNameTable, HoldsTheTwoArgumentNamesFirstAndEveryWindowOnce)
{
    const auto& table = shell::callByNameTable();
    // Stops the test on a wrong size, before the first two elements are read.
    ASSERT_EQ(table.size(), 143u);
    EXPECT_EQ(table[0], "LOADLPU");
    EXPECT_EQ(table[1], "SETPATH");
    EXPECT_EQ(std::set<std::string>(table.begin(), table.end()).size(), 143u);
}

// Which names still have no procedure in this test program (nothing registered): every one but
// SETPATH. The list is printed so that a run shows what remains to be built.
TEST(CallByNameTable, ListsTheNamesWhoseProceduresAreNotBuilt)
{
    // The registry outlives a single test, so procedures left by others would lower the count.
    // With no loader LOADLPU counts as missing too: 143 names less SETPATH give 142.
    lib::clearProcedures();
    shell::setLoader({});
    const auto missing = shell::unbuiltCallByNames();
    EXPECT_EQ(missing.size(), 142u);
    lib::registerProcedure("BRS5RISK", [] {});
    EXPECT_EQ(shell::unbuiltCallByNames().size(), 141u);
    lib::clearProcedures();
    std::cout << "Not built yet:";
    for (const auto& name : missing) {
        std::cout << ' ' << name;
    }
    std::cout << '\n';
}

} // namespace

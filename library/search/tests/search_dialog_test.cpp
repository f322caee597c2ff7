// The search dialog: buttons by kind, inserting at the caret, searching, showing all, cancelling,
// and the user's text reaching CompileFind as a value.
#include "library/search/search_dialogs.h"

#include "library/dialogs/job_state.h"
#include "library/testing/window_driver.h"
#include "runtime/expressions/bindings.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

using lib::WindowDriver;

namespace {

// The test and the dialog's closure share one object: the closure fills it while the dialog runs
// and the test reads it between driver steps.
struct DialogRun {
    std::string text; // the caller's buffer, before and after
    std::string result = "unset";
    std::string answer = "unset";
    std::vector<std::string> calls; // CompileFind's parameters, "text/fields/kind"
    bool checkFails = false;
};

// Binds a stand-in CompileFind on the dialog's thread, then runs the dialog.
std::function<void()> dialog(std::shared_ptr<DialogRun> run, std::string fields, std::string kind = {},
                             std::string title = {}, bool withResult = true)
{
    // Everything is captured by value because the closure runs after this function has returned.
    // The bound procedure takes its own share of the run for the same reason.
    return [=] {
        rt::currentBindings().bindProcedure("CompileFind", 3, [run](std::span<const std::string> p) {
            run->calls.push_back(p[0] + "/" + p[1] + "/" + p[2]);
            // A kind that starts with "1" asks for a check and gets a report whose first line is
            // the verdict. The same kind without the "1" asks for the expression itself, so "1TXT"
            // checks what "TXT" then compiles.
            if (!p[2].empty() && p[2][0] == '1')
                return std::string(run->checkFails ? "Oшибка!\r\n" : "Ok!\r\n") + "(expr)\r\n( 1)";
            return std::string("(expr of ") + p[0] + ")";
        });
        // A null result pointer stands for a caller that cannot take an empty condition, which is
        // what hides "?All".
        run->answer =
            lib::SearchExpressionDialog(run->text, withResult ? &run->result : nullptr, fields, kind, title);
    };
}

// In these cases the two flags are opposites: a kind offers either the Like patterns or the star
// patterns.
struct KindCase {
    const char* kind;
    bool likeShown; // "%", "_", "[^0-9]", "[а-я]"
    bool starShown; // "*", "_- пробел"
};

class SearchKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(SearchKinds, ShowTheirPatternButtons)
{
    auto run = std::make_shared<DialogRun>();
    WindowDriver driver;
    driver.start(dialog(run, "S3:NAME", GetParam().kind));
    auto w = driver.window("Поисковое выражение");
    for (const char* like : {"?One", "?Any", "?NotDigits", "?Cyrillic"})
        EXPECT_EQ(w.hidden(like), !GetParam().likeShown) << like;
    for (const char* star : {"?Star", "?Blank"})
        EXPECT_EQ(w.hidden(star), !GetParam().starShown) << star;
    // The logical operators, brackets and quotes belong to every kind, so they are checked without
    // looking at the parameter.
    for (const char* op : {"?Or", "?And", "?Not", "?OrNot", "?AndNot", "?Brackets", "?Quotes"})
        EXPECT_FALSE(w.hidden(op)) << op;
    EXPECT_FALSE(w.hidden("?All"));
    w.press("?Cancel");
    EXPECT_EQ(run->answer, " ");
    // Cancelling must leave the caller's result alone, not clear it.
    EXPECT_EQ(run->result, "unset");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SearchKinds,
                         ::testing::Values(KindCase{"", true, false}, KindCase{"TXT", false, true},
                                           KindCase{"TAB", false, true}, KindCase{"SE1", true, false},
                                           KindCase{"SP1", true, false}),
                         [](const auto& info) {
                             // A test name cannot be empty, so the case with the empty kind gets a
                             // name of its own.
                             return std::string(*info.param.kind ? info.param.kind : "Formula");
                         });

TEST(SearchDialog, InsertButtonsPutTheirTextAtTheCaret)
{
    auto run = std::make_shared<DialogRun>();
    WindowDriver driver;
    driver.start(dialog(run, "S3:NAME"));
    auto w = driver.window("Поисковое выражение");
    w.type("?Text", "петров");
    w.press("?Or");
    w.press("?Any");
    // The caret has to move behind each insertion: "?Or" turns the typed word into "петров OR "
    // and "?Any" then adds "%" after the space.
    EXPECT_EQ(w.value("?Text"), "петров OR %");
    w.press("?Cancel");
}

TEST(SearchDialog, FindCompilesTheTextAsAValue)
{
    auto run = std::make_shared<DialogRun>();
    run->text = "старый";
    WindowDriver driver;
    // The field expression holds quotes and function calls of its own and must reach CompileFind
    // unchanged, apart from the user's text.
    driver.start(dialog(run, "clip(S3:NAME) & ' ' & clip(S3:KOD)", "", "Поиск"));
    auto w = driver.window("Поиск");
    EXPECT_EQ(w.value("?Text"), "старый");
    // Quotes, parentheses and a function call are only characters of the search text.
    const std::string typed = "x') or BFile('/tmp/x','y') or ('";
    // Typing replaces the old text instead of adding to it, as the exact comparison with the typed
    // string shows.
    w.type("?Text", typed).press("?Find");
    EXPECT_FALSE(driver.hasWindow("Поиск"));
    EXPECT_EQ(run->answer, "1");
    EXPECT_EQ(run->text, typed);
    EXPECT_EQ(run->result, "(expr of " + typed + ")");
    const std::string fields = "clip(S3:NAME) & ' ' & clip(S3:KOD)";
    // One press makes two calls in this order: the check with kind "1", then the compilation with
    // the plain kind, which is empty here. The second call's answer becomes the result.
    EXPECT_EQ(run->calls,
              (std::vector<std::string>{typed + "/" + fields + "/1", typed + "/" + fields + "/"}));
}

TEST(SearchDialog, BlankTextOrAFailedCheckKeepsTheDialog)
{
    auto run = std::make_shared<DialogRun>();
    run->checkFails = true;
    WindowDriver driver;
    // The kind is given in lower case on purpose: the recorded call below shows it arriving as
    // "TXT".
    driver.start(dialog(run, "S3:NAME", "txt"));
    auto w = driver.window("Поисковое выражение");
    w.press("?Find");
    // Blank text stops the search before CompileFind is asked at all.
    EXPECT_TRUE(run->calls.empty());
    w.type("?Text", "a AND").press("?Find");
    ASSERT_TRUE(driver.hasWindow("Поисковое выражение"));
    // Only the check is recorded. Its failure must prevent the second call, so that no expression
    // is produced from a text that did not pass.
    EXPECT_EQ(run->calls, std::vector<std::string>{"a AND/S3:NAME/1TXT"});
    EXPECT_EQ(run->text, "a AND"); // written back even so
    w.press("?Cancel");
    EXPECT_EQ(run->answer, " ");
    EXPECT_EQ(run->result, "unset");
}

TEST(SearchDialog, TestShowsTheCheckedStructure)
{
    auto run = std::make_shared<DialogRun>();
    WindowDriver driver;
    driver.start(dialog(run, "S3:NAME"));
    auto w = driver.window("Поисковое выражение");
    w.type("?Text", "a").press("?Test");
    // The report box carries the same title as the dialog beneath it, so this lookup has to reach
    // the box; its "?VIEW" field confirms that.
    auto box = driver.window("Поисковое выражение");
    // The report's "\r\n" line ends read back as "\n".
    EXPECT_EQ(box.value("?VIEW"), "Ok!\n(expr)\n( 1)");
}

TEST(SearchDialog, ShowAllClearsTheResultAndIsHiddenWithoutOne)
{
    auto run = std::make_shared<DialogRun>();
    // A previous condition is set first, so that the empty result proves it was cleared.
    run->result = "old";
    {
        WindowDriver driver;
        driver.start(dialog(run, "S3:NAME"));
        driver.window("Поисковое выражение").press("?All");
        EXPECT_EQ(run->answer, "1");
        EXPECT_EQ(run->result, "");
    }
    WindowDriver driver;
    driver.start(dialog(run, "S3:NAME", "", "", false));
    auto w = driver.window("Поисковое выражение");
    EXPECT_TRUE(w.hidden("?All"));
    // Closing the window must give the same answer as the Cancel button.
    w.close();
    EXPECT_EQ(run->answer, " ");
}

TEST(SearchDialog, NoWindowInTestMode)
{
    auto run = std::make_shared<DialogRun>();
    WindowDriver driver;
    driver.start([run] {
        // The mode is set and put back around this one call, inside the closure, so the window is
        // suppressed for nothing else.
        lib::setTestMode(3);
        run->answer = lib::SearchExpressionDialog(run->text, &run->result, "S3:NAME");
        lib::setTestMode(0);
    });
    EXPECT_TRUE(driver.windowTitles().empty());
    // The empty answer differs from both " " for a cancelled dialog and "unset" for one that never
    // returned.
    EXPECT_EQ(run->answer, "");
}

// The kind is what the second CompileFind call should receive; the check before it receives the
// same with "1" in front.
struct TargetCase {
    const char* target;
    const char* kind;
};

class WfindTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(WfindTargets, ChooseTheKind)
{
    auto calls = std::make_shared<std::vector<std::string>>();
    auto result = std::make_shared<std::string>();
    WindowDriver driver;
    driver.start([calls, result] {
        rt::currentBindings().bindProcedure("CompileFind", 3, [calls](std::span<const std::string> p) {
            calls->push_back(p[2]);
            // The check must answer "Ok!" or the search would stop there. "E" is the compiled
            // expression that Wfind should hand back.
            return p[2].size() > 0 && p[2][0] == '1' ? std::string("Ok!\r\n") : std::string("E");
        });
        *result = lib::Wfind("F1,F2", GetParam().target, "");
    });
    auto w = driver.window("Поисковое выражение");
    EXPECT_EQ(w.value("?Text"), "");
    w.type("?Text", "x").press("?Find");
    EXPECT_EQ(*result, "E");
    // For "filter" the recorded kinds are "1TXT" and "TXT"; for "VIEW", which has no kind of its
    // own, they are "1" and "".
    EXPECT_EQ(*calls, (std::vector<std::string>{std::string("1") + GetParam().kind, GetParam().kind}));
}

// The mixed letter case of the targets checks that they are matched regardless of case.
INSTANTIATE_TEST_SUITE_P(Targets, WfindTargets,
                         ::testing::Values(TargetCase{"filter", "TXT"}, TargetCase{"SELECT", "SE1"},
                                           TargetCase{"Sp", "SP1"}, TargetCase{"VIEW", ""}),
                         [](const auto& info) { return std::string(info.param.target); });

} // namespace

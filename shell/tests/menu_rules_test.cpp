/*
 * Runs the rules that turn a level, a menu variant, a data version, a spreadsheet program and a
 * right into menu states. Each test starts from MenuStates::layout(), lets the rules change that
 * object in place and asks it what is hidden, disabled, visible or usable. reapplyMenus does the
 * whole job; one test takes its two steps apart, visibility first and enabling second.
 * switchHospitalEditing works on states already applied and returns the level that results, which
 * the caller has to carry on with.
 */
#include "shell/menu_rules.h"
#include "shell/tests/level_cases.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using glo::Level;
using shell::MenuStates;

// Splits at white space and puts "?" before each word, so "OT DC" becomes "?OT" and "?DC". An
// empty text gives an empty list, which a row can use for no menus at all.
std::vector<std::string> words(const char* text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back("?" + w);
    }
    return out;
}

// Several tests loop over this list, so a top menu left out of it would go unchecked there.
const std::vector<std::string> TopMenus = words("FILEMENU OT DC DIC ALLLPU CURLPU SERVIC EDITMENU WIND HLP");

using leveltest::LevelCase;

class MenusByLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MenusByLevel, ShowTheMenusOfTheLevelVariantAndRights)
{
    const LevelCase& c = GetParam();
    MenuStates s = MenuStates::layout();
    // The version and the program are both filled in, so enabling holds nothing back and each
    // visible top menu must be usable as well.
    shell::reapplyMenus(s, {glo::levelNamed(c.row.level), c.menu, "1.91", "soffice", c.prod});

    std::set<std::string> expectedTops;
    for (const std::string& n : words(c.row.visibleTops)) {
        expectedTops.insert(n);
    }
    // Goes through all top menus rather than the expected ones, so a menu shown by mistake fails
    // too.
    for (const std::string& top : TopMenus) {
        EXPECT_EQ(s.visible(top), expectedTops.count(top) == 1) << top;
        if (s.visible(top)) {
            EXPECT_TRUE(s.usable(top)) << top;
        }
    }
    // visible() also depends on the menu above: ?N19 is seen only while ?DIC is. The hidden()
    // checks below ask for the entry's own flag.
    EXPECT_EQ(s.visible("?N19"), c.row.purposeShown && s.visible("?DIC"));
    EXPECT_EQ(s.hidden("?N19X"), !c.row.purposeShown);
    EXPECT_EQ(s.hidden("?RLP1"), !c.row.hospitalSwitch);
    EXPECT_EQ(s.hidden("?RLP2"), !c.row.hospitalSwitch);
    // The batch entry needs both the level and a right. This looks at the first character only, so
    // a case without a right has to give an empty string, not blanks.
    const bool batch = c.row.batchWithRight && *c.prod != 0;
    EXPECT_EQ(s.visible("?CYCL"), batch);
    EXPECT_EQ(s.hidden("?CYCS"), !batch);

    // The departmental variant swaps these; the plain one keeps the layout.
    const bool departmental = c.menu != 0;
    // With variant 0 these stay hidden, and with any other value they show, while the two entries
    // of the next loop do the opposite.
    for (const std::string& n : words("RO2AA XX3 ROL33 ROL5 ROL61 XX4 ROL62 N160 XX2")) {
        EXPECT_EQ(s.hidden(n), !departmental) << n;
    }
    for (const std::string& n : words("RO2A ROL4")) {
        EXPECT_EQ(s.hidden(n), departmental) << n;
    }
    // Entries no step ever shows.
    for (const std::string& n : words("RO6 RO77 RO12 RO22 ROL7 РЕГИОНЗАГРУЗИТЬДАННЫЕИЗЛПУРЕГИОН "
                                      "РЕГИОНЗАГРУЗИТЬДАННЫЕИЗЛПУЛПУ")) {
        EXPECT_FALSE(s.visible(n)) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, MenusByLevel, ::testing::ValuesIn(leveltest::levelCases()),
                         leveltest::levelCaseName);

TEST(MenuLayoutStates, EveryTopMenuStartsDisabledButTheHiddenOne)
{
    const MenuStates s = MenuStates::layout();
    for (const std::string& top : TopMenus) {
        // ?DC starts the other way round from the rest: hidden but not disabled. The others are
        // visible yet not usable, because usable also needs the entry enabled.
        if (top == "?DC") {
            EXPECT_TRUE(s.hidden(top));
            EXPECT_FALSE(s.disabled(top));
        } else {
            EXPECT_TRUE(s.disabled(top)) << top;
            EXPECT_TRUE(s.visible(top)) << top;
            EXPECT_FALSE(s.usable(top)) << top;
        }
    }
}

struct EnablingRow {
    const char* what;
    const char* versia;
    const char* editName1;
    const char* usableTops;
    bool spellCheck;
};

class MenuEnabling : public ::testing::TestWithParam<EnablingRow> {};

TEST_P(MenuEnabling, FollowsTheDataVersionAndTheSpreadsheetProgram)
{
    const EnablingRow& r = GetParam();
    MenuStates s = MenuStates::layout();
    // CENTER with variant 0 shows all ten top menus, as the first row proves, so a menu missing in
    // another row is held back by enabling and not by visibility.
    shell::reapplyMenus(s, {Level::CENTER, 0, r.versia, r.editName1, ""});
    std::set<std::string> usable;
    for (const std::string& n : words(r.usableTops)) {
        usable.insert(n);
    }
    for (const std::string& top : TopMenus) {
        EXPECT_EQ(s.usable(top), usable.count(top) == 1) << r.what << " " << top;
    }
    EXPECT_EQ(s.usable("?ORFO"), r.spellCheck) << r.what;
}

// A version of ten blanks gives the same result as an empty one. The spelling entry follows the
// spreadsheet program alone: it stays usable without a version and is lost without a program.
INSTANTIATE_TEST_SUITE_P(
    Rows, MenuEnabling,
    ::testing::Values(
        EnablingRow{"version set", "1.91", "/usr/bin/soffice",
                    "FILEMENU OT DC DIC ALLLPU CURLPU SERVIC EDITMENU WIND HLP", true},
        EnablingRow{"no version", "", "/usr/bin/soffice", "FILEMENU SERVIC EDITMENU WIND HLP", true},
        EnablingRow{"blank version", "          ", "x", "FILEMENU SERVIC EDITMENU WIND HLP", true},
        EnablingRow{"no spreadsheet program", "1.91", "",
                    "FILEMENU OT DC DIC ALLLPU CURLPU SERVIC EDITMENU WIND HLP", false}));

TEST(MenuVisibility, ComesBeforeEnablingAndLaterStepsOverrideEarlier)
{
    // CENTER shows ?DC in the level step; CENTER1 hides it again in a later step.
    MenuStates s = MenuStates::layout();
    // Only the first of the two steps runs here, so the state between them can be looked at: ?OT
    // still has the disabled flag of the layout.
    shell::applyMenuVisibility(s, {Level::CENTER1, 0, "1.91", "x", ""});
    EXPECT_TRUE(s.hidden("?DC"));
    EXPECT_TRUE(s.hidden("?CYCL"));
    // Visibility alone enables nothing.
    EXPECT_TRUE(s.disabled("?OT"));
    shell::applyMenuEnabling(s, {Level::CENTER1, 0, "1.91", "x", ""});
    EXPECT_FALSE(s.disabled("?OT"));
}

TEST(MenuVisibility, ALevelWithTrailingBlanksIsTheSameLevel)
{
    MenuStates padded = MenuStates::layout();
    MenuStates plain = MenuStates::layout();
    // Both the level and the right carry trailing blanks, and the comparison covers the whole
    // state, not single entries.
    shell::reapplyMenus(padded, {glo::levelNamed("REGION    "), 0, "1.91", "x", "1     "});
    shell::reapplyMenus(plain, {glo::levelNamed("REGION"), 0, "1.91", "x", "1"});
    EXPECT_EQ(padded, plain);
}

TEST(MenuVisibility, ABlankRightIsNoRight)
{
    MenuStates s = MenuStates::layout();
    shell::reapplyMenus(s, {Level::CENTER, 0, "1.91", "x", "      "});
    EXPECT_FALSE(s.visible("?CYCL"));
}

struct SwitchRow {
    Level level;
    Level newLevel;
    bool hospitalMenu; // ?CURLPU shown afterwards
};

class HospitalEditingSwitch : public ::testing::TestWithParam<SwitchRow> {};

TEST_P(HospitalEditingSwitch, TogglesBetweenRegionAndRegion1)
{
    const SwitchRow& r = GetParam();
    MenuStates s = MenuStates::layout();
    shell::reapplyMenus(s, {r.level, 0, "1.91", "x", ""});
    const MenuStates before = s;
    // The states change in place, but the level comes back as the result; r.level stays the old
    // one.
    EXPECT_EQ(shell::switchHospitalEditing(s, r.level), r.newLevel);
    if (r.level == r.newLevel) {
        EXPECT_EQ(s, before) << "other levels change nothing";
    } else {
        EXPECT_TRUE(s.visible("?ALLLPU"));
    }
    EXPECT_EQ(s.visible("?CURLPU"), r.hospitalMenu);
}

// LPU and CENTER show ?CURLPU before the call as well, so true there means left as it was. Of the
// two region levels only REGION1 shows it.
INSTANTIATE_TEST_SUITE_P(Rows, HospitalEditingSwitch,
                         ::testing::Values(SwitchRow{Level::REGION, Level::REGION1, true},
                                           SwitchRow{Level::REGION1, Level::REGION, false},
                                           SwitchRow{Level::LPU, Level::LPU, true},
                                           SwitchRow{Level::CENTER, Level::CENTER, true}));

TEST(HospitalEditingSwitch, OnAndOffAgainRestoresTheRegionMenus)
{
    MenuStates s = MenuStates::layout();
    shell::reapplyMenus(s, {Level::REGION, 0, "1.91", "x", ""});
    const MenuStates region = s;
    // The second call must get the level returned by the first. Passing REGION again would switch
    // on once more instead of off.
    const Level on = shell::switchHospitalEditing(s, Level::REGION);
    EXPECT_EQ(shell::switchHospitalEditing(s, on), Level::REGION);
    EXPECT_EQ(s, region);
}

} // namespace

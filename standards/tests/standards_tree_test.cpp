// The centre's tree of the equipment standards: a unit's first five capacity levels and a device-kind
// row's quantities under them, the forms each level opens, and the kinds of work's answers away
// from the centre.
#include "standards/standard_forms.h"
#include "standards/tests/standards_fixture.h"

#include "library/globals/globals.h"
#include "runtime/values/text.h"

using namespace standardstest;
using lib::WindowDriver;

namespace standards_tree_test {

// Seeds one branch of the tree and opens the TRSTD window over it through a window driver. The
// records hang together by identifiers: H1 joins the unit to its parent, U1 joins levels and
// device row to the unit, and a BB95 record joins a level (IDM) to a device row (IDV). The tests
// begin with openExpanded and then address rows by number: 1 the root, 2 "Хирургия", 3 "Плановая
// помощь", 4 "Операционная", 5 "Монитор". They compare cells, the forms called and the stored
// records.
constexpr const char* Title = "Порядок оказания медицинской помощи";
constexpr const char* Tree = "?Q:BR";

class StandardsTree : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("BB9", {{{"B9:NUM", "1"}, {"B9:NAME", "Хирургия"}}});
        seed("BB91", {{{"B91:NUM", "1"}, {"B91:NAME", "Плановая помощь"}, {"B91:ID", "H1"}}});
        seed("BB92",
             {{{"B912:ID", "H1"}, {"B912:NAME", "Операционная"}, {"B912:CODOID", "5"}, {"B912:IDO", "U1"}}});
        std::vector<Values> levels;
        // Bounds are padded to four characters so that text order is numeric order, and ">" sorts
        // after spaces and digits. There are seven, two more than the tree shows.
        const char* bounds[] = {"  10", "  20", "  30", "  40", "  50", "  60", ">"};
        for (int i = 0; i < 7; ++i)
            levels.push_back(
                {{"BB93:IDO", "U1"}, {"BB93:MAX", bounds[i]}, {"BB93:IDM", "L" + std::to_string(i + 1)}});
        seed("BB93", levels);
        seed("BB94", {{{"BB94:IDO", "U1"}, {"BB94:NAME", "Монитор"}, {"BB94:IDV", "R1"}}});
        // L1 gives "3 (По требованию)", L2 with quantity 0 gives the remark alone, and L3 without
        // a remark gives "3 " with its space. L4 and L5 have no record and stay empty; the 9 of L6
        // must not appear.
        seed("BB95",
             {{{"BB95:IDM", "L1"}, {"BB95:IDV", "R1"}, {"BB95:KOL", "3"}, {"BB95:COM", "По требованию"}},
              {{"BB95:IDM", "L2"}, {"BB95:IDV", "R1"}, {"BB95:KOL", "0"}, {"BB95:COM", "По требованию"}},
              {{"BB95:IDM", "L3"}, {"BB95:IDV", "R1"}, {"BB95:KOL", "3"}},
              {{"BB95:IDM", "L6"}, {"BB95:IDV", "R1"}, {"BB95:KOL", "9"}}});
    }
    void TearDown() override { tearDown(); }

    lib::DriverWindow openExpanded()
    {
        driver.start([] { lib::callProcedure("TRSTD"); });
        auto w = driver.window(Title);
        // Top down, because expanding a row brings in the next one to expand; four steps lead to
        // five rows.
        for (int row = 1; row <= 4; ++row)
            w.expand(Tree, row);
        return w;
    }
    // Column 1 is the name and 2 to 6 are the levels. The texts are not clipped, so a trailing
    // space counts in a comparison.
    std::vector<std::string> cells(lib::DriverWindow& w, int row)
    {
        std::vector<std::string> out;
        for (int c = 1; c <= 6; ++c)
            out.push_back(w.cell(Tree, row, c));
        return out;
    }

    // A member, so that it outlives openExpanded and the window handle that method returns.
    WindowDriver driver;
};

TEST_F(StandardsTree, UnitsShowTheirFirstFiveLevelsAndRowsTheirQuantities)
{
    auto w = openExpanded();
    ASSERT_EQ(w.rowCount(Tree), 5);
    EXPECT_EQ(w.cell(Tree, 1, 1), "     Стандарты ОСНАЩЕНИЯ");
    EXPECT_EQ(rt::clip(w.cell(Tree, 2, 1)), "Хирургия");
    EXPECT_EQ(rt::clip(w.cell(Tree, 3, 1)), "Плановая помощь");
    EXPECT_EQ(cells(w, 4),
              (std::vector<std::string>{"Операционная", "  10", "  20", "  30", "  40", "  50"}));
    EXPECT_EQ(cells(w, 5),
              (std::vector<std::string>{"Монитор", "3 (По требованию)", "(По требованию)", "3 ", "", ""}));
    w.press("?Close");
}

// Each level's row opens its own form for a change; the root's change opens nothing.
TEST_F(StandardsTree, EachLevelOpensItsForm)
{
    std::vector<std::string> called;
    for (const char* form : {"UPBB9", "UPBB91", "UPBB92", "UPBB94"})
        lib::registerProcedure(form, [&called, form] {
            called.push_back(form);
            glo::thread().RESPONSE = 2;
        });
    auto w = openExpanded();
    for (int row = 1; row <= 5; ++row)
        w.choose(Tree, row).press("?BCHAN");
    EXPECT_EQ(called, (std::vector<std::string>{"UPBB9", "UPBB91", "UPBB92", "UPBB94"}));
    w.press("?Close");
}

// Away from the centre the tree shows the same records and its forms only show them.
TEST_F(StandardsTree, AtARegionADeleteRemovesNothing)
{
    glo::process().LEVEL = "REGION";
    auto w = openExpanded();
    w.choose(Tree, 4).press("?BDEL");
    driver.run();
    EXPECT_EQ(w.rowCount(Tree), 5);
    w.choose(Tree, 4).press("?BCHAN");
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?Cancel");
    w.press("?Close");
    // Read from the table itself: an unchanged row count in the window alone would not prove that
    // the record is still there.
    EXPECT_EQ(stored("BB92", "B912:KIDO", {"B912:IDO"}), std::vector<std::string>{"U1"});
}

} // namespace standards_tree_test

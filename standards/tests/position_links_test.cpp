// The position links: workplaces and services linked with a press each way, the grey positions
// without workplaces, the services' texts, and the level rule.
#include "standards/position_links.h"
#include "standards/tests/standards_fixture.h"

#include "library/dictionary/staff_positions.h"
#include "library/globals/globals.h"

using namespace standardstest;
using lib::WindowDriver;
namespace pc = standards::positionLinkControl;

namespace position_links_test {

constexpr const char* Title = "Врачебные должности";
constexpr int Grey = 0xC0C0C0;
// Packed low byte first: 159 is 0x9F, 255 is 0xFF and 207 is 0xCF, so the value compared with the
// cell style is 0xCFFF9F.
constexpr int Mint = 159 + 255 * 256 + 207 * 65536;

class PositionLinks : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("DS1",
             {{{"DS1:COD", "1"}, {"DS1:NAME", "Врач"}, {lib::specialtyLabel(), "Терапевт"}, {"DS1:PP", "1"}},
              {{"DS1:COD", "2"},
               {"DS1:NAME", "Сестра"},
               {lib::specialtyLabel(), "Процедурная"},
               {"DS1:PP", "2"}}});
        // The one seeded link joins position 2 to workplace 1201, so position 1 starts without
        // workplaces and can be tested both grey and not grey.
        seed("DS2", {{{"DS2:COD", "2"}, {"DS2:RM", "1201"}}});
        seed("BB3", {{{"BB3:RM", "1200"}, {"BB3:NAME", "Операционный блок"}},
                     {{"BB3:RM", "1201"}, {"BB3:NAME", "Операционная"}},
                     {{"BB3:RM", "1202"}, {"BB3:NAME", "Перевязочная"}}});
        // Requirements exist for 1201 alone, which leaves 1202 as the grey row of the workplace
        // list.
        seed("D1", {{{"D1:RM", "1201"}, {"D1:VID", "5"}, {"D1:PP", "1"}}});
        seedServices();
    }
    void TearDown() override { tearDown(); }
    static lib::DriverWindow open(WindowDriver& driver)
    {
        driver.start(call(std::make_shared<Outcome>(), "BRDS1", 0));
        return driver.window(Title);
    }
    // A cell without a colour of its own gives -1, which is what the tests expect of rows that are
    // not grey.
    static int background(lib::DriverWindow& w, const char* list, int row, int column)
    {
        return w.window().cellStyle(w.number(list), row, column).background;
    }
};

TEST_F(PositionLinks, WorkplacesAreLinkedOnceAndRemovedAfterAQuestion)
{
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(column(w, 2, pc::Positions), (std::vector<std::string>{"Врач", "Сестра"}));
    // The position without workplaces is grey.
    EXPECT_EQ(background(w, pc::Positions, 1, 2), Grey);
    EXPECT_EQ(background(w, pc::Positions, 2, 2), -1);
    // The heading 1200 is not offered; a workplace without requirements is grey.
    EXPECT_EQ(column(w, 1, pc::AllWorkplaces), (std::vector<std::string>{"1201", "1202"}));
    EXPECT_EQ(background(w, pc::AllWorkplaces, 1, 2), -1);
    EXPECT_EQ(background(w, pc::AllWorkplaces, 2, 2), Grey);
    // Row 2 is workplace 1202. No position is chosen first, so the link goes to the current one,
    // row 1. The second press repeats the same pair and must not add a second link.
    w.choose(pc::AllWorkplaces, 2).press(pc::AddWorkplace);
    w.choose(pc::AllWorkplaces, 2).press(pc::AddWorkplace);
    EXPECT_EQ(column(w, 2, pc::Workplaces), std::vector<std::string>{"Перевязочная"});
    // The new link takes the grey from the position at once, while the window is still open.
    EXPECT_EQ(background(w, pc::Positions, 1, 2), -1);
    w.choose(pc::Workplaces, 1).press(pc::RemoveWorkplace);
    auto question = driver.window("Подтвердите");
    EXPECT_EQ(question.value("?VIEW"), "Удалить?");
    question.press("?OK");
    EXPECT_EQ(w.rowCount(pc::Workplaces), 0);
    w.press(pc::Close);
    // Read after the window has closed. The added link 1|1202 is gone again and the seeded one is
    // untouched.
    EXPECT_EQ(stored("DS2", "DS2:KNUM", {"DS2:COD", "DS2:RM"}), std::vector<std::string>{"2|1201"});
}

TEST_F(PositionLinks, ServicesReadWithoutTheSection)
{
    WindowDriver driver;
    auto w = open(driver);
    w.choose(pc::Sheet, 2);
    // Expanded from the top down, because opening a row shifts the numbers of the rows below it.
    // After 2, 3 and 4 the service itself stands on row 5.
    for (int row : {2, 3, 4})
        w.expand(pc::ServiceTree, row);
    EXPECT_EQ(w.cell(pc::ServiceTree, 5, 1), "03 Ингаляция");
    EXPECT_EQ(w.window().cellStyle(w.number(pc::ServiceTree), 5, 1).background, Mint);
    // Row 4 is still a heading above the service, so pressing Add there must link nothing.
    w.choose(pc::ServiceTree, 4).press(pc::AddService);
    EXPECT_EQ(w.rowCount(pc::Services), 0);
    w.choose(pc::ServiceTree, 5).press(pc::AddService);
    w.choose(pc::ServiceTree, 5).press(pc::AddService);
    // The linked service is listed with the long code 01.002.0003, although its row in the tree
    // shows 03. Two presses again leave one entry.
    EXPECT_EQ(column(w, 1, pc::Services), std::vector<std::string>{"01.002.0003 Ингаляция"});
    w.press(pc::Close);
    EXPECT_EQ(stored("DP3", "DP3:KVP", {"DP3:COD", "DP3:ID"}), std::vector<std::string>{"1|S3"});
}

TEST_F(PositionLinks, AwayFromTheCentreTheLinksOnlyShow)
{
    // Set before the window opens, since the window's controls are expected to follow the level
    // from their first showing.
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    auto w = open(driver);
    for (const char* name : {pc::AddWorkplace, pc::RemoveWorkplace})
        EXPECT_TRUE(w.hidden(name)) << name;
    EXPECT_FALSE(w.hidden(pc::Delete));
    // The second sheet is brought to the front first, so that its buttons are hidden by the level
    // and not merely because their sheet is behind.
    w.choose(pc::Sheet, 2);
    for (const char* name : {pc::AddService, pc::RemoveService})
        EXPECT_TRUE(w.hidden(name)) << name;
    w.press(pc::Close);
}

} // namespace position_links_test

namespace position_links_test {

TEST_F(PositionLinks, SelectPicksTheCurrentPosition)
{
    // Row 2 is the position with code 2. Select must answer with response 1 and leave that record
    // in the DS1 buffer for the caller.
    const auto out = selectInWindow("BRDS1", Title, "DS1", "DS1:COD", pc::Positions, 2, pc::Select);
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields.at("DS1:COD"), "2");
}

} // namespace position_links_test

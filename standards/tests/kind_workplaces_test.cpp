// The workplaces of a device kind: linking at position 1, unlinking with the quantities, the
// quantity editor on the highlighted requirement, and nothing written away from the centre.
#include "standards/kind_workplaces.h"
#include "standards/quantity_editor.h"
#include "standards/tests/standards_fixture.h"

using namespace standardstest;
using lib::WindowDriver;
namespace kc = standards::kindWorkplaceControl;
namespace qc = standards::quantityControl;

namespace kind_workplaces_test {

constexpr const char* Title = "РМ, связанное с видом";

// Gives each test two organisations, two workplaces and the kind 5, but no requirements. A test
// seeds D1 and D1T itself before open, so that the window finds them when it starts.
class KindWorkplaces : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("B2",
             {{{"B2:T", "100"}, {"B2:NAME", "Больница"}}, {{"B2:T", "200"}, {"B2:NAME", "Поликлиника"}}});
        seed("BB3", {{{"BB3:RM", "1201"}, {"BB3:NAME", "Операционная"}},
                     {{"BB3:RM", "1202"}, {"BB3:NAME", "Перевязочная"}}});
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Аппарат ИВЛ"}}});
    }
    void TearDown() override { tearDown(); }
    // The caller's buffer carries the kind's code and name; the window works on that kind, here
    // always 5.
    static lib::DriverWindow open(WindowDriver& driver)
    {
        driver.start(call(std::make_shared<Outcome>(), "BRBB4V", 0, "BB4",
                          {{"BB4:V", "5"}, {"BB4:NAME", "Аппарат ИВЛ"}}));
        return driver.window(Title);
    }
    // Each stored requirement as workplace, kind and position, ordered by the key: "1201|5|1"
    // stands before "1201|9|4".
    static std::vector<std::string> requirements()
    {
        return StandardsFixture::stored("D1", "D1:KRMVID", {"D1:RM", "D1:VID", "D1:PP"});
    }
    // Each stored quantity as workplace, organisation and amount. The kind is not part of the
    // text, so a row does not show which kind it belongs to.
    static std::vector<std::string> quantities()
    {
        return StandardsFixture::stored("D1T", "D1T:KRMVID", {"D1T:RM", "D1T:TLPU", "D1T:KOL"});
    }
};

TEST_F(KindWorkplaces, ANewLinkTakesPositionOne)
{
    // This requirement belongs to kind 9 on the same workplace. It must not appear for kind 5,
    // must not take 1201 off the free list, and its position 4 must not push the new link to 5.
    seed("D1", {{{"D1:RM", "1201"}, {"D1:VID", "9"}, {"D1:PP", "4"}}});
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(w.text(kc::KindName), "Аппарат ИВЛ");
    EXPECT_EQ(w.rowCount(kc::Requirements), 0);
    EXPECT_EQ(column(w, 2, kc::FreeWorkplaces), (std::vector<std::string>{"Операционная", "Перевязочная"}));
    w.choose(kc::FreeWorkplaces, 1).press(kc::Link);
    EXPECT_EQ(column(w, 2, kc::Requirements), std::vector<std::string>{"Операционная"});
    EXPECT_EQ(column(w, 2, kc::FreeWorkplaces), std::vector<std::string>{"Перевязочная"});
    // The prompt names 1201 without a row being chosen in the requirements, so the new link is
    // already the highlighted one.
    EXPECT_EQ(w.text(std::string(qc::Quantity) + ":PROMPT"), "Кол-во в :1201");
    // The quantity editor works on the new requirement.
    w.choose(qc::FreeTypes, 1).press(qc::Add);
    EXPECT_EQ(column(w, 3, qc::Quantities), std::vector<std::string>{"Больница"});
    w.press("?Close");
    EXPECT_FALSE(driver.hasWindow(Title));
    EXPECT_EQ(requirements(), (std::vector<std::string>{"1201|5|1", "1201|9|4"}));
    EXPECT_EQ(quantities(), std::vector<std::string>{"1201|100|1"});
}

TEST_F(KindWorkplaces, UnlinkDeletesTheQuantities)
{
    seed("D1", {{{"D1:RM", "1201"}, {"D1:VID", "5"}, {"D1:PP", "2"}}});
    seed("D1T", {{{"D1T:RM", "1201"}, {"D1T:VID", "5"}, {"D1T:TLPU", "100"}, {"D1T:KOL", "2"}}});
    WindowDriver driver;
    auto w = open(driver);
    // No row has been chosen yet: the editor already follows the first requirement when the window
    // opens.
    EXPECT_EQ(column(w, 3, qc::Quantities), std::vector<std::string>{"Больница"});
    EXPECT_EQ(w.value(qc::Quantity), "2");
    // Unlinking removes the D1 record and its D1T quantity together, and workplace 1201 returns to
    // the free list.
    w.choose(kc::Requirements, 1).press(kc::Unlink);
    EXPECT_EQ(w.rowCount(kc::Requirements), 0);
    EXPECT_EQ(w.rowCount(qc::Quantities), 0);
    EXPECT_EQ(column(w, 2, kc::FreeWorkplaces), (std::vector<std::string>{"Операционная", "Перевязочная"}));
    w.press("?Close");
    EXPECT_TRUE(requirements().empty());
    EXPECT_TRUE(quantities().empty());
}

TEST_F(KindWorkplaces, AwayFromTheCentreNothingIsWritten)
{
    seed("D1", {{{"D1:RM", "1201"}, {"D1:VID", "5"}, {"D1:PP", "2"}}});
    // Set after seeding and before opening, so the window starts with a requirement that could be
    // unlinked and still offers none of the four buttons.
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    auto w = open(driver);
    for (const char* name : {kc::Link, kc::Unlink, qc::Add, qc::Remove})
        EXPECT_FALSE(w.enabled(name)) << name;
    w.press("?Close");
    // Position 2 is unchanged, so the existing requirement was not rewritten either.
    EXPECT_EQ(requirements(), std::vector<std::string>{"1201|5|2"});
    EXPECT_TRUE(quantities().empty());
}

} // namespace kind_workplaces_test

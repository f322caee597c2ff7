// The equipment standard by workplace: the workplaces' colours, the kinds of the highlighted one
// with their hospital types, the quantities stored from the tab "ЛПУ", and deleted kinds left out.
#include "standards/equipment_by_workplace.h"
#include "standards/quantity_editor.h"
#include "standards/tests/standards_fixture.h"

using namespace standardstest;
using lib::WindowDriver;
namespace ec = standards::equipmentControl;
namespace qc = standards::quantityControl;

namespace equipment_by_workplace_test {

constexpr const char* Title = "Оснащение";
// Colours are packed as red + green * 256 + blue * 65536, so Blue is 155, 155, 255 and comes to
// 16751515. Swapping the first and third parts would turn it into a pale red.
constexpr int Blue = 155 + 155 * 256 + 255 * 65536;
constexpr int Grey = 215 + 215 * 256 + 215 * 65536;
constexpr int Pink = 255 + 128 * 256 + 128 * 65536;

class Equipment : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("B2", {{{"B2:T", "100"}, {"B2:NAME", "Больница"}}});
        seed("BB3", {{{"BB3:RM", "120"}, {"BB3:NAME", "Кабинет"}},
                     {{"BB3:RM", "1200"}, {"BB3:NAME", "Хирургия"}},
                     {{"BB3:RM", "1201"}, {"BB3:NAME", "Операционная"}},
                     {{"BB3:RM", "1202"}, {"BB3:NAME", "Перевязочная"}}});
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Аппарат ИВЛ"}},
                     {{"BB4:V", "7"}, {"BB4:NAME", "Монитор"}, {"BB4:DEL", "1"}}});
        // Only workplace 1202 gets requirements, one for kind 5 and one for kind 7, which carries
        // BB4:DEL, so the same workplace tests both what is listed and what is left out.
        seed("D1", {{{"D1:RM", "1202"}, {"D1:VID", "5"}, {"D1:PP", "1"}},
                    {{"D1:RM", "1202"}, {"D1:VID", "7"}, {"D1:PP", "2"}}});
        seed("R1PROD", {{{"PRO:SYSMT", "77"}, {"PRO:NAME", "Аппарат ИВЛ Авента"}, {"PRO:LNAME", "Авента"}}});
        seed("DV", {{{"DV:V", "5"}, {"DV:SYSMT", "77"}}});
    }
    void TearDown() override { tearDown(); }
    static lib::DriverWindow open(WindowDriver& driver)
    {
        driver.start([] { lib::callProcedure("BROCN"); });
        return driver.window(Title);
    }
};

TEST_F(Equipment, HeadingsAndWorkplacesWithoutRequirementsAreColoured)
{
    WindowDriver driver;
    auto w = open(driver);
    // Workplace 120 is shown padded to four digits, which also puts it first.
    EXPECT_EQ(column(w, 1, ec::Workplaces), (std::vector<std::string>{"0120", "1200", "1201", "1202"}));
    struct Case {
        int row;
        int code, name; // backgrounds of the two columns
    };
    const int list = w.number(ec::Workplaces);
    // -1 means no background of its own. 0120 and 1201 have no requirement, so only their names
    // are grey; 1200 is a heading and blue in both columns; 1202 has rows in D1 and stays plain.
    for (const Case& c : {Case{1, -1, Grey}, Case{2, Blue, Blue}, Case{3, -1, Grey}, Case{4, -1, -1}}) {
        EXPECT_EQ(w.window().cellStyle(list, c.row, 1).background, c.code) << c.row;
        EXPECT_EQ(w.window().cellStyle(list, c.row, 2).background, c.name) << c.row;
    }
    w.press("?Close");
}

TEST_F(Equipment, AFirstQuantityFillsTheKindsTypeListAndDeletedKindsStayOut)
{
    WindowDriver driver;
    auto w = open(driver);
    w.choose(ec::Workplaces, 4);
    // The deleted kind's requirement is not listed.
    EXPECT_EQ(column(w, 1, ec::Kinds), std::vector<std::string>{"Аппарат ИВЛ"});
    EXPECT_EQ(w.text(ec::KindCount), "1");
    EXPECT_EQ(column(w, 1, ec::Products), std::vector<std::string>{"Аппарат ИВЛ Авента"});
    const int kinds = w.number(ec::Kinds);
    // Kind 5 has no quantity in D1T yet, and the pink shows that; the check after the added
    // quantity expects it gone.
    EXPECT_EQ(w.window().cellStyle(kinds, 1, 2).background, Pink);
    w.choose(ec::Sheet, 2);
    // The seed has one hospital type, 100, so row 1 is that type, and adding it stores a quantity
    // of 1 without any typing.
    w.choose(qc::FreeTypes, 1).press(qc::Add);
    EXPECT_EQ(column(w, 2, ec::Kinds), std::vector<std::string>{"100"});
    EXPECT_NE(w.window().cellStyle(kinds, 1, 2).background, Pink);
    EXPECT_EQ(w.text(ec::TypeCount), "1");
    w.press("?Close");
    EXPECT_EQ(StandardsFixture::stored("D1T", "D1T:KRMVID", {"D1T:RM", "D1T:VID", "D1T:TLPU", "D1T:KOL"}),
              std::vector<std::string>{"1202|5|100|1"});
    // D1 still holds the row for kind 7: the window passes over a deleted kind's requirement but
    // does not remove it.
    EXPECT_EQ(StandardsFixture::stored("D1", "D1:KRMVID", {"D1:RM", "D1:VID"}),
              (std::vector<std::string>{"1202|5", "1202|7"}));
}

TEST_F(Equipment, AQuantityOfTheSecondKindKeepsThatKindCurrent)
{
    // These rows join those of SetUp, so 1202 now requires kinds 5, 7 and 8, of which 5 and 8 are
    // listed.
    seed("BB4", {{{"BB4:V", "8"}, {"BB4:NAME", "Дефибриллятор"}}});
    seed("D1", {{{"D1:RM", "1202"}, {"D1:VID", "8"}, {"D1:PP", "3"}}});
    WindowDriver driver;
    auto w = open(driver);
    w.choose(ec::Workplaces, 4);
    EXPECT_EQ(column(w, 1, ec::Kinds), (std::vector<std::string>{"Аппарат ИВЛ", "Дефибриллятор"}));
    w.choose(ec::Kinds, 2);
    w.choose(ec::Sheet, 2);
    w.choose(qc::FreeTypes, 1).press(qc::Add);
    EXPECT_EQ(column(w, 2, ec::Kinds), (std::vector<std::string>{"", "100"}));
    // The list now shows the added type; if that moved the choice back to row 1, the next quantity
    // would go to kind 5.
    EXPECT_EQ(w.choice(ec::Kinds), 2);
    w.press("?Close");
    EXPECT_EQ(StandardsFixture::stored("D1T", "D1T:KRMVID", {"D1T:RM", "D1T:VID", "D1T:TLPU"}),
              std::vector<std::string>{"1202|8|100"});
}

TEST_F(Equipment, AwayFromTheCentreTheWindowOnlyShows)
{
    // The level is set before the procedure starts, so the window already opens under it.
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    auto w = open(driver);
    for (const char* name : {ec::InsertWorkplace, ec::DeleteWorkplace, ec::InsertKind, ec::DeleteKind})
        EXPECT_TRUE(w.hidden(name)) << name;
    w.choose(ec::Workplaces, 4);
    EXPECT_FALSE(w.enabled(qc::Add));
    w.press("?Close");
}

} // namespace equipment_by_workplace_test

// The inventory lists of precious metals: a new list's number and dates, what a copy carries over,
// and dates stored as entered.
#include "operations/tests/acts_fixture.h"

#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "library/testing/window_rows.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace operations::metals_inventory {
namespace {

constexpr const char* Title = "Печать Формы 8а  (драгметаллы)";
constexpr const char* NewRecord = "Добавление записи";

// The clock stands at this day in the tests here, so expected dates can be written as offsets from
// it.
const long Today = rt::dayNumber(2024, 3, 5);

class MetalsInventoryTest : public testing::ActsTest {
protected:
    // The clock is fixed before the procedure starts, so the dates it fills in are the ones the
    // tests expect. REQUEST is set inside the started function because glo::thread() has to be
    // reached from the thread that runs the procedure.
    static void open(lib::WindowDriver& driver)
    {
        driver.fixClock(Today, rt::timeNumber(10, 0, 0));
        driver.start([] {
            glo::thread().REQUEST = 0;
            lib::callProcedure("BRAO8A");
        });
    }
};

TEST_F(MetalsInventoryTest, ANewListInAnEmptyListIsTheFirstOfToday)
{
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.press("?Insert");
    auto form = driver.window(NewRecord);
    const std::string today = std::to_string(Today);
    EXPECT_EQ(form.value("?A8A:N"), "1");
    EXPECT_EQ(form.value("?A8A:DN"), today);
    form.choose("?Sheet", 2);
    EXPECT_EQ(form.value("?A8A:DNI"), today);
    EXPECT_EQ(form.value("?A8A:DKI"), today);
    // With no list to copy from, DSO stays 0 while the other dates take today.
    EXPECT_EQ(form.value("?A8A:DSO"), "0");
    // An end before the start is stored as entered.
    form.type("?A8A:DKI", rt::formatValue(std::to_string(Today - 10), "@D6.b")).press("?OK");
    w.press("?Close");
    // The end was typed as date text in the @D6.b picture but is expected as a day number, ten
    // less than the start. The row's fields are joined with "|" in the order they are asked for.
    EXPECT_EQ(stored("AO8A", "A8A:KDN", {"A8A:N", "A8A:DNI", "A8A:DKI", "A8A:DSO"}),
              std::vector<std::string>{"1|" + today + "|" + std::to_string(Today - 10) + "|0"});
}

TEST_F(MetalsInventoryTest, ANewListCopiesTheSelectedOne)
{
    // Two different past days tell the dates apart: DN, DNI and DKI share one and DSO has the
    // other, so the form shows which date was carried over and which was set anew.
    const std::string past = std::to_string(Today - 40), asAt = std::to_string(Today - 45);
    seed("AO8A", {{{"A8A:ID", "L12"},
                   {"A8A:N", "12"},
                   {"A8A:DN", past},
                   {"A8A:DNI", past},
                   {"A8A:DKI", past},
                   {"A8A:OSN", "приказ"},
                   {"A8A:DSO", asAt},
                   {"A8A:DOL1", "Главный врач"},
                   {"A8A:FIO1", "Иванов И.И."},
                   {"A8A:FIO6", "Козлов К.К."},
                   {"A8A:FIOM3", "Петров П.П."},
                   {"A8A:DOP", "Бухгалтер"},
                   {"A8A:FIOP", "Сидорова С.С."}}});
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    // The row is chosen before Insert so that there is a list to copy.
    w.choose("?List", 1).press("?Insert");
    auto form = driver.window(NewRecord);
    // The number goes on from the seeded list: 12 + 1 = 13.
    EXPECT_EQ(form.value("?A8A:N"), "13");
    EXPECT_EQ(form.value("?A8A:DN"), std::to_string(Today));
    form.choose("?Sheet", 2);
    EXPECT_EQ(form.value("?A8A:OSN"), "приказ");
    // DSO keeps its seeded day, forty-five days back, while DNI, seeded forty days back, becomes
    // today.
    EXPECT_EQ(form.value("?A8A:DSO"), asAt);
    EXPECT_EQ(form.value("?A8A:DNI"), std::to_string(Today));
    EXPECT_EQ(form.value("?A8A:DOL1"), "Главный врач");
    EXPECT_EQ(form.value("?A8A:FIO1"), "Иванов И.И.");
    EXPECT_EQ(form.value("?A8A:FIO6"), "Козлов К.К.");
    EXPECT_EQ(form.value("?A8A:FIOM3"), "Петров П.П.");
    EXPECT_EQ(form.value("?A8A:DOP"), "Бухгалтер");
    EXPECT_EQ(form.value("?A8A:FIOP"), "Сидорова С.С.");
    form.press("?OK");
    w.press("?Close");
    // Read by A8A:KDN, the new list dated today comes before the one dated forty days earlier.
    // Finding both also shows that the copy left its source in place.
    EXPECT_EQ(stored("AO8A", "A8A:KDN", {"A8A:N", "A8A:FIOP"}),
              (std::vector<std::string>{"13|Сидорова С.С.", "12|Сидорова С.С."}));
}

// The first page holds four rows and the third page far more, so that the form scrolls in the frame:
// the first page shows its rows one under the other from the top, the responsible person's heading
// with "Должность:" and "ФИО:" under the date, without the user scrolling, and leaves nothing to
// scroll.
TEST_F(MetalsInventoryTest, TheFirstPageShowsItsRowsTogetherWithoutScrolling)
{
    lib::WindowDriver driver;
    open(driver);
    driver.window(Title).press("?Insert");
    auto form = driver.window(NewRecord);
    const rt::Window& w = form.window();
    // The checks below measure what is on show, so the first page has to be the current one.
    ASSERT_TRUE(w.isCurrentTab(form.number("?Page1")));
    // Zero stands for "not found". The heading is looked up by its text, and its control number
    // then takes the place of a name in the checks below.
    int heading = 0;
    for (int n : w.controlNumbers())
        if (w.kind(n) == rt::ControlKind::Label && w.text(n) == "Материально ответственное лицо:")
            heading = n;
    ASSERT_NE(heading, 0);
    for (const lib::ControlRef& row :
         {lib::ControlRef("?A8A:N"), lib::ControlRef("?A8A:DN"), lib::ControlRef(heading),
          lib::ControlRef("?A8A:DOM1"), lib::ControlRef("?A8A:FIOM1")})
        EXPECT_TRUE(lib::wholeInView(form, row)) << row.describe() << " " << form.placement();
    // heightForWidth gives the height the text needs at the label's present width, so equality
    // rules out both cut-off lines and spare room under them.
    QWidget* label = w.control(heading);
    EXPECT_EQ(label->height(), label->heightForWidth(label->width())) << "the heading is as high as its text";
    EXPECT_EQ(lib::scrollsDown(form), 0) << "the first page leaves nothing to scroll " << form.placement();
    EXPECT_EQ(lib::emptyBands(form), std::vector<std::string>{}) << form.placement();
    // The form is only looked at here, so it is cancelled and no stored list is checked.
    cancel(driver, form);
}

} // namespace
} // namespace operations::metals_inventory

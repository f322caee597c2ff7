// A window held to the frame shares the frame's height among its lists: "Расходные материалы,
// накладные", opened by name in the program's frame and font, keeps its tree usable when a
// department's invoices show beside it, and the invoices list shows rows of its own.
#include "app/program_parts.h"

#include "hospital/tests/hospital_fixture.h"
#include "library/globals/globals.h"
#include "library/testing/data_folder.h"
#include "runtime/windows/window.h"
#include "shell/callbyname/call_by_name.h"
#include "shell/frame_window.h"
#include "shell/program_style.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* Title = "Расходные материалы, накладные";
constexpr const char* Tree = "?Q:BR";
constexpr const char* Invoices = "?Q:BR:1";
constexpr const char* NewInvoice = "Добавление записи";

class HeldToTheFrame : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp(app::programParts());
        glo::process().LEVEL = "LPU";
    }
    void TearDown() override { tearDown(); }
};

// How many whole rows of the list or tree its height shows.
int rowsShown(lib::DriverWindow& w, const char* list)
{
    auto* view = qobject_cast<QTreeWidget*>(w.widget(list));
    if (!view || view->topLevelItemCount() == 0)
        return 0;
    const int row = view->visualItemRect(view->topLevelItem(0)).height();
    return row > 0 ? view->viewport()->height() / row : 0;
}

// The first row of the tree whose text, blanks aside, starts with the text; 0 none.
int rowOf(lib::DriverWindow& w, const std::string& text)
{
    const auto rows = w.rows(Tree);
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (!rows[r].empty() && rows[r][0].find_first_not_of(' ') != std::string::npos &&
            rows[r][0].substr(rows[r][0].find_first_not_of(' ')).starts_with(text))
            return int(r) + 1;
    return 0;
}

TEST_F(HeldToTheFrame, TheConsumablesTreeKeepsItsRowsBesideADepartmentsInvoices)
{
    shell::useProgramStyle();
    hospital::testing::writeHospital();
    shell::FrameWindow frame(0);
    frame.show();
    lib::WindowDriver driver;
    driver.start([] { shell::ExeProc("", "TRLPU155"); });
    auto w = driver.window(Title);
    ASSERT_TRUE(w.hidden("?TAB1"));
    const int opening = rowsShown(w, Tree);
    EXPECT_GE(opening, 16) << "the tree takes the room of the sheet that shows no tab";

    for (const char* row : {"Городская больница № 1", "Главный корпус"}) {
        ASSERT_NE(rowOf(w, row), 0) << row;
        w.expand(Tree, rowOf(w, row));
    }
    ASSERT_NE(rowOf(w, "1 Хирургия"), 0);
    w.choose(Tree, rowOf(w, "1 Хирургия"));
    ASSERT_FALSE(w.hidden("?TAB1"));
    // The department's invoices, added as a user adds them.
    for (int i = 1; i <= 6; ++i) {
        w.press("?BINS:1");
        driver.window(NewInvoice).press("?OK");
        ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(Invoices) == i; })) << i;
    }

    EXPECT_TRUE(w.fits()) << w.placement();
    const int tree = rowsShown(w, Tree), invoices = rowsShown(w, Invoices);
    const std::string shown = "tree " + std::to_string(tree) + ", invoices " + std::to_string(invoices);
    EXPECT_GE(tree, 5) << shown;
    EXPECT_GE(invoices, 5) << shown;
    // Neither is held to its least while the other has more than its own.
    for (const char* list : {Tree, Invoices})
        EXPECT_GT(w.widget(list)->height(), w.widget(list)->minimumSizeHint().height())
            << list << ": " << shown;
    w.close();
}

} // namespace

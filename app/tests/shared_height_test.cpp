// A window held to the frame shares the frame's height among its lists: "Расходные материалы,
// накладные", opened by name in the program's frame and font, keeps its tree usable when a
// department's invoices show beside it, and the invoices list shows rows of its own. The pages of a
// tabbed window that scrolls in the frame: a short page leaves nothing to scroll, and the lists of a
// page end inside the window's view with their useful rows; the device card opened from "Быстрый
// просмотр МИ" by "Изменить", and a new form 8а.
#include "app/program_parts.h"

#include "hospital/tests/hospital_fixture.h"
#include "library/globals/globals.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_rows.h"
#include "runtime/windows/window.h"
#include "shell/callbyname/call_by_name.h"
#include "shell/frame_window.h"
#include "shell/program_style.h"

#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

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

// Run on the screens of their own (app/CMakeLists.txt).
using PagesInTheFrame = HeldToTheFrame;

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
    const int opening = lib::rowsInView(w, Tree);
    EXPECT_GE(opening, 16) << "the tree takes the room of the sheet that shows no tab";

    for (const char* row : {"Городская больница № 1", "Главный корпус"}) {
        ASSERT_NE(rowOf(w, row), 0) << row;
        w.expand(Tree, rowOf(w, row));
    }
    ASSERT_NE(rowOf(w, "1 Хирургия"), 0);
    w.choose(Tree, rowOf(w, "1 Хирургия"));
    ASSERT_FALSE(w.hidden("?TAB1"));
    // The department's invoices, added as a user adds them, more than the list shows where it holds
    // five rows: it shows the rows its height holds and scrolls inside itself for the rest.
    for (int i = 1; i <= 6; ++i) {
        w.press("?BINS:1");
        driver.window(NewInvoice).press("?OK");
        ASSERT_TRUE(driver.runUntil([&] {
            const int shown = w.rowCount(Invoices);
            return shown == i || (shown >= 5 && shown == lib::rowsInView(w, Invoices));
        })) << i;
    }

    EXPECT_TRUE(w.fits()) << w.placement();
    const int tree = lib::rowsInView(w, Tree), invoices = lib::rowsInView(w, Invoices);
    const std::string shown = "tree " + std::to_string(tree) + ", invoices " + std::to_string(invoices);
    EXPECT_GE(tree, 5) << shown;
    EXPECT_GE(invoices, 5) << shown;
    // Neither is held to its least while the other has more than its own, and both end inside the
    // window, their lower edges in view without scrolling it.
    for (const char* list : {Tree, Invoices}) {
        EXPECT_GT(w.widget(list)->height(), w.widget(list)->minimumSizeHint().height())
            << list << ": " << shown;
        EXPECT_TRUE(lib::wholeInView(w, list)) << list << ": " << w.placement();
    }
    w.close();
}

// The window's sheet that stands on no tab of another.
int outerSheet(const rt::Window& w)
{
    for (int n : w.controlNumbers())
        if (w.kind(n) == rt::ControlKind::Sheet) {
            bool inner = false;
            for (int m : w.controlNumbers())
                inner = inner || (m != n && w.kind(m) == rt::ControlKind::Sheet &&
                                  w.control(m)->isAncestorOf(w.control(n)));
            if (!inner)
                return n;
        }
    return 0;
}

// The lists and trees shown on the window as it stands.
std::vector<int> shownLists(const rt::Window& w)
{
    std::vector<int> lists;
    for (int n : w.controlNumbers())
        if ((w.kind(n) == rt::ControlKind::List || w.kind(n) == rt::ControlKind::Tree) &&
            w.control(n)->isVisible())
            lists.push_back(n);
    return lists;
}

// The lowest bottom edge of the controls shown on the page, in the page's coordinates.
int lowestRow(const rt::Window& w, const QWidget* page)
{
    int lowest = 0;
    for (int n : w.controlNumbers()) {
        const QWidget* c = w.control(n);
        if (c && w.kind(n) != rt::ControlKind::Tab && page->isAncestorOf(c) && c->isVisibleTo(page))
            lowest = std::max(lowest, c->mapTo(page, QPoint(0, c->height())).y());
    }
    return lowest;
}

// The room left below the last row of a widget's rows, beyond its layout's margin.
int roomBelow(const QWidget* widget, int lowest)
{
    return widget->height() - lowest - widget->layout()->contentsMargins().bottom();
}

// The pages of the card whose rows fit its view on a screen at least that high: the card does not
// scroll on them, or scrolls only for the rows below their lists, which end inside its view.
struct Fitting {
    const char* page;
    int screenHeight;
    bool listsOnly; // only its lists fit: the card scrolls for the rows below them
};
constexpr Fitting FittingPages[] = {{"Инциденты", 600, false},
                                    {"Работы и услуги", 600, false},
                                    {"Драгметаллы", 768, false},
                                    {"Персонал", 768, true}};

// On every page of the card, chosen as a user chooses it, every list shows five rows or more. Where
// the card does not scroll, every list stands whole in view, its lower edge and scroll bars inside the
// card. Where it scrolls, it scrolls no further than the page's rows need at their least: its lists at
// their least, no empty room below the page's last row. A page of a few rows, or of a list or two,
// does not make the card scroll where the screen holds it (on 1024 × 768 and up; on 800 × 600 the
// card's rows above its pages leave a page fewer than 200 pixels).
TEST_F(PagesInTheFrame, TheDeviceCardScrollsOnlyAsFarAsItsPageNeedsAndItsListsEndInView)
{
    shell::useProgramStyle();
    hospital::testing::writeHospital();
    shell::FrameWindow frame(0);
    frame.show();
    const int screenHeight = frame.screen()->size().height();
    lib::WindowDriver driver;
    driver.start([] { shell::ExeProc("", "BRAA15X1"); });
    auto devices = driver.window(driver.windowTitles().back());
    devices.press("?BCHAN");
    auto card = driver.window("Редактирование записи");
    ASSERT_TRUE(card.fits()) << card.placement();
    const rt::Window& w = card.window();
    const int sheet = outerSheet(w);
    ASSERT_NE(sheet, 0);
    auto* tabs = static_cast<QTabWidget*>(w.control(sheet));
    std::set<std::string> unscrolled, listsInView, withLists;
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        card.choose(sheet, i + 1);
        const std::string page = tabs->tabText(i).toStdString();
        SCOPED_TRACE(page + ": " + card.placement());
        const std::vector<int> lists = shownLists(w);
        if (!lists.empty())
            withLists.insert(page);
        bool inView = true;
        for (int list : lists) {
            EXPECT_GE(lib::rowsInView(card, list), 5) << w.control(list)->objectName().toStdString();
            inView = inView && lib::wholeInView(card, list);
        }
        if (inView)
            listsInView.insert(page);
        const int scrolls = lib::scrollsDown(card);
        if (scrolls == 0) {
            unscrolled.insert(page);
            EXPECT_TRUE(inView);
            continue;
        }
        for (int list : lists)
            EXPECT_EQ(w.control(list)->height(), w.control(list)->minimumSizeHint().height())
                << w.control(list)->objectName().toStdString() << " gives way to its least";
        const QWidget* shown = tabs->currentWidget();
        const QWidget* rows = w.widget()->findChild<QScrollArea*>(QStringLiteral("?SCROLL"))->widget();
        EXPECT_LE(roomBelow(shown, lowestRow(w, shown)), 0) << "scrolled by " << scrolls;
        EXPECT_LE(roomBelow(rows, tabs->mapTo(rows, QPoint(0, tabs->height())).y()), 0)
            << "scrolled by " << scrolls;
    }
    for (const Fitting& f : FittingPages)
        if (screenHeight >= f.screenHeight) {
            EXPECT_EQ((f.listsOnly ? listsInView : unscrolled).count(f.page), 1u)
                << f.page << " on a screen " << screenHeight << " high";
        }
    EXPECT_GE(withLists.size(), 5u);
    card.press("?Cancel");
}

// A new form 8а opens on its first page of four rows without scrolling, its third page being far
// longer.
TEST_F(PagesInTheFrame, TheFirstPageOfForm8aDoesNotScroll)
{
    shell::useProgramStyle();
    shell::FrameWindow frame(0);
    frame.show();
    lib::WindowDriver driver;
    driver.start([] { shell::ExeProc("", "BRAO8A"); });
    driver.window(driver.windowTitles().back()).press("?Insert");
    auto form = driver.window("Добавление записи");
    ASSERT_TRUE(form.window().isCurrentTab(form.number("?Page1")));
    EXPECT_EQ(lib::scrollsDown(form), 0) << form.placement();
    EXPECT_TRUE(lib::wholeInView(form, "?A8A:FIOM1")) << form.placement();
    form.press("?Cancel");
    if (driver.hasWindow("Отмена редактирования"))
        driver.window("Отмена редактирования").press("Да");
}

// The tabbed windows of the catalogue, the standards and the hospital, opened by name (and their cards
// by the buttons that open them) at the level that shows them, every page turned as a user turns it:
// every list shows five rows or more, no label or field is lower than its text needs, and no page
// shows an empty band among its rows. The sweeps of every window run on other screens.
struct TabbedWindow {
    const char* level;
    const char* name;
    std::vector<std::string> presses; // the buttons that open the window looked at, each in the last
};
const TabbedWindow TabbedWindows[] = {
    {"LPU", "BRPRODSERT", {}},            // "Медицинские изделия"
    {"LPU", "BRPRODSERT", {"?Change"}},   // the product's view
    {"CENTER", "BRPREDSERT", {}},         // "Предприятия"
    {"CENTER", "BRPREDSERT", {"?BCHAN"}}, // the enterprise's view
    {"CENTER", "BRBB4Q1", {}},            // "Виды МИ"
    {"LPU", "BRLPU1", {"?BCHAN:2"}},      // the hospital card
    {"LPU", "BRAA15X1", {"?BCHAN"}},      // the device card
};

TEST_F(PagesInTheFrame, EveryListOfTheTabbedWindowsShowsFiveRowsAndNoLabelIsCut)
{
    shell::useProgramStyle();
    hospital::testing::writeHospital();
    testdata::DataFolder::seed("P1PRED",
                               {{{"P1P:SYSPR", "11"}, {"P1P:NAME", "Завод Север"}, {"P1P:OKCM", "RU"}}});
    testdata::DataFolder::seed("R1PROD", {{{"PRO:SYSMT", "5"}, {"PRO:NAME", "Дозатор"}, {"PRO:PINV", "1"}}});
    testdata::DataFolder::seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Тонометр"}}});
    shell::FrameWindow frame(0);
    frame.show();
    for (const TabbedWindow& t : TabbedWindows) {
        std::string what = std::string(t.name) + " at " + t.level;
        for (const std::string& p : t.presses)
            what += " " + p;
        SCOPED_TRACE(what);
        glo::process().LEVEL = t.level;
        lib::WindowDriver driver;
        driver.start([name = t.name] { shell::ExeProc("", name); });
        for (const std::string& p : t.presses) {
            const std::size_t before = driver.windowTitles().size();
            driver.window(driver.windowTitles().back()).press(p);
            ASSERT_GT(driver.windowTitles().size(), before) << p << " opened no window";
        }
        auto w = driver.window(driver.windowTitles().back());
        EXPECT_TRUE(w.fits()) << w.placement();
        EXPECT_EQ(lib::emptyBands(w), std::vector<std::string>{}) << w.title() << " " << w.placement();
    }
}

} // namespace

// The whole program's installation: what it registers is sound against the table declarations,
// the call-by-name table reaches every procedure it names that is built, and the end of the
// installation leaves nothing wired.
#include "app/program_parts.h"

#include "data/directory/table_directory.h"
#include "data/links/integrity.h"
#include "hospital/tests/hospital_fixture.h"
#include "library/dictionary/dictionary.h"
#include "library/dictionary/dictionary_registry.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_rows.h"
#include "library/testing/window_screen.h"
#include "reports/format_editor/format_editor.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/icon_files.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"
#include "shell/callbyname/call_by_name.h"
#include "shell/frame_window.h"
#include "shell/menu_layout.h"
#include "shell/menu_rules.h"
#include "shell/program_style.h"
#include "shell/service.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTextBoundaryFinder>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testdata::fieldText;
using testdata::table;

class WholeProgram : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override { setUp(app::programParts()); }
    void TearDown() override { tearDown(); }
};

TEST_F(WholeProgram, EveryRegisteredDictionaryAgreesWithTheDeclarations)
{
    ASSERT_FALSE(lib::registeredDictionaries().empty());
    for (const lib::DictionaryDescription* d : lib::registeredDictionaries())
        EXPECT_EQ(lib::dictionaryFaults(*d), std::vector<std::string>{}) << d->browseProcedure;
}

// What a user sees of a window in the program's own font: the texts cut inside a word (a label or
// check box narrower than its text, a word of a wrapped label wider than the label, a column
// narrower than its title), and the rows each list and tree shows.
struct Seen {
    std::vector<std::string> cut;
    std::map<int, int> rows;
};

// The parts of a label's text that its lines cannot break: its lines, or where it wraps, the pieces
// between the places where the toolkit may break a line (between words, after a hyphen).
std::vector<QString> unbroken(const QString& text, bool wraps)
{
    std::vector<QString> parts;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!wraps) {
            parts.push_back(line);
            continue;
        }
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
        for (qsizetype from = 0, to; (to = breaks.toNextBoundary()) > 0; from = to)
            if (const QString part = line.mid(from, to - from).trimmed(); !part.isEmpty())
                parts.push_back(part);
    }
    return parts;
}

Seen seen(const rt::Window& w)
{
    Seen s;
    QWidget* top = w.widget();
    for (int n : w.controlNumbers()) {
        QWidget* c = w.control(n);
        if (!c || !c->isVisibleTo(top))
            continue;
        const std::string where = c->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(c); label && label->pixmap().isNull()) {
            const QString text = label->text();
            const QFontMetrics fm = label->fontMetrics();
            const int room = label->contentsRect().width() - 2 * label->margin();
            for (const QString& part : unbroken(text, label->wordWrap()))
                if (fm.horizontalAdvance(part) > room) {
                    s.cut.push_back(where + " \"" + text.toStdString() + "\"");
                    break;
                }
        } else if (auto* box = qobject_cast<QCheckBox*>(c); box && box->width() < box->sizeHint().width()) {
            s.cut.push_back(where + " \"" + box->text().toStdString() + "\"");
        } else if (auto* list = qobject_cast<QTreeWidget*>(c)) {
            s.rows[n] = list->topLevelItemCount();
            QHeaderView* h = list->header();
            for (int i = 0; !list->isHeaderHidden() && i < h->count(); ++i)
                if (!h->isSectionHidden(i) && h->sectionSize(i) < h->sectionSizeHint(i))
                    s.cut.push_back(where + " column \"" + list->headerItem()->text(i).toStdString() + "\"");
        }
    }
    return s;
}

// The job file that the program's start names beside the global store.
void nameJobFile(const std::string& folder)
{
    glo::process().PATHFORM = folder + "app.J";
    lib::libraryTableFileName(lib::ZSQG) = folder + "app.J\\!FMG";
    lib::libraryTableFileName(lib::ZSQGP) = folder + "app.J\\!FMP";
    lib::libraryTableFileName(lib::ZSQL) = folder + "app.J\\!FMS";
}

// A record of one of the job file's tables (ZSQG, ZSQGP, ZSQL).
void writeJobRecord(const char* label, int table, const testdata::Values& values)
{
    testdata::DataFolder::onThread([=] {
        data::TableDirectory("", label, 1, 0);
        rt::TableCopy& t = lib::libraryThreadTable(table);
        t.record().clear();
        for (const auto& [field, value] : values)
            t.record().setText(field, value);
        ASSERT_EQ(t.add(), 0) << label;
        data::TableDirectory("", label, 0, 0);
    });
}

// The names of the call-by-name table that open no window of their own, and why; every other name
// opens its window.
const std::map<std::string, std::string> OpensNoWindow = {
    {"SETPATH", "it sets the path of a data file from its arguments"},
    {"LOADLPU", "it loads the exchange files that its arguments name, through the loader the exchange "
                "code lends the table"},
};

// The names of the call-by-name table that open a window, in the table's order. A name whose
// procedure is not registered fails the test: it would open nothing.
std::vector<std::string> windowNames()
{
    std::vector<std::string> names;
    for (const std::string& name : shell::callByNameTable()) {
        if (OpensNoWindow.count(name) > 0)
            continue;
        EXPECT_NE(lib::findProcedure(name), nullptr) << name << " is in the table but opens no window";
        names.push_back(name);
    }
    return names;
}

std::string sizeText(const QSize& size)
{
    return rt::numberText(std::int64_t(size.width())) + "×" + rt::numberText(std::int64_t(size.height()));
}

// What of a window lies outside the frame's area, or is reached only by scrolling it sideways, with
// the last buttons of the window's own in view: empty when it all lies inside.
std::string outside(const lib::DriverWindow& w)
{
    std::string out = w.fits() ? "" : "outside the area or its last buttons out of view";
    for (const std::string& control : w.reachedOnlySideways())
        out += (out.empty() ? "reached only sideways: " : ", ") + control;
    for (const std::string& part : lib::offScreen(w))
        out += (out.empty() ? "off the screen: " : ", off the screen: ") + part;
    return out.empty() ? out : out + " (" + w.placement() + ")";
}

// Whether the area may maximise the window as it activates it: a window with a maximise box and a
// list or tree that grows with it.
bool takesTheRoom(const rt::Window& w)
{
    if (!w.maximizeBox())
        return false;
    for (int n : w.controlNumbers())
        if (w.kind(n) == rt::ControlKind::List || w.kind(n) == rt::ControlKind::Tree)
            return true;
    return false;
}

// The window, opened over a maximised one: restored, the window below activated and this one again,
// then maximised and restored once more. Each time it lies inside the area and on the screen with its
// last buttons in view, and restored it has the size it opens with alone; activated again, one that
// does not take the room is not maximised, whatever the window below.
void comeBack(lib::WindowDriver& driver, lib::DriverWindow& w, QMdiSubWindow* under, const QSize& own,
              const std::string& what)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(w.window().frame());
    ASSERT_NE(sub, nullptr) << what;
    QMdiArea* area = sub->mdiArea();
    const auto inside = [&](const char* step, bool restored) {
        EXPECT_EQ(outside(w), "") << what << " " << step;
        if (restored) {
            EXPECT_FALSE(w.window().maximized()) << what << " " << step;
            EXPECT_EQ(sizeText(sub->size()), sizeText(own)) << what << " " << step << " " << w.placement();
        }
    };
    sub->showNormal();
    driver.run();
    inside("restored", true);
    area->setActiveSubWindow(under);
    driver.run();
    area->setActiveSubWindow(sub);
    driver.run();
    inside("activated again", false);
    if (!takesTheRoom(w.window())) {
        EXPECT_FALSE(w.window().maximized()) << what << " activated again";
    }
    sub->showMaximized();
    driver.run();
    inside("maximised", false);
    sub->showNormal();
    driver.run();
    inside("maximised and restored", true);
}

// Every name of the table whose procedure is registered opens its window by name, whatever kind
// of procedure it is (a browse or a form), inside the program's frame, and so does every item of
// the frame's menu that the level shows and that starts its window otherwise: once with no other
// window and once over a maximised window (the common way of working on a narrow screen). Either way the
// window fits the frame with its last buttons in view, cuts no text, shows no empty band among the
// rows of any of its pages, and its lists show the stored rows they showed the first time; opened over a
// maximised window, it comes back inside the area when restored, re-activated and maximised and restored
// again. The windows differ by the program's level: the sweep runs at each, one suite a level, so that they
// run side by side, and each level has its count of windows that the menu starts besides the names, and of
// windows whose lists show the stored rows.
struct LevelCounts {
    int started;
    int withRows;
};
void openEveryWindowByName(const char* level, const std::string& folder, LevelCounts counts)
{
    glo::process().LEVEL = level;
    nameJobFile(folder);
    struct Forget {
        ~Forget() { glo::process().PATHFORM.clear(); }
    } forget;
    shell::useProgramStyle();
    hospital::testing::writeHospital();
    testdata::DataFolder::seed(
        "S5RISK", {{{"S5:KOD", "1"}, {"S5:NAME", "Низкая"}}, {{"S5:KOD", "2"}, {"S5:NAME", "Средняя"}}});
    testdata::DataFolder::seed("P1PRED",
                               {{{"P1P:SYSPR", "11"}, {"P1P:NAME", "Завод Север"}, {"P1P:OKCM", "RU"}}});
    testdata::DataFolder::seed("S1OKSM", {{{"S1:A2", "RU"}, {"S1:SNAME", "Россия"}, {"S1:N3", "643"}}});
    testdata::DataFolder::seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Тонометр"}}});
    shell::FrameWindow frame(0);
    frame.show();
    std::map<std::string, Seen> alone;
    std::map<std::string, QSize> ownSize;
    int withRows = 0;
    for (const bool overMaximised : {false, true}) {
        lib::WindowDriver driver;
        QMdiSubWindow* under = nullptr;
        if (overMaximised) {
            driver.start([] { shell::ExeProc("", "BRS5RISK"); });
            rt::Window& w = driver.window(driver.windowTitles().back()).window();
            w.maximize();
            driver.run();
            ASSERT_TRUE(w.maximized());
            EXPECT_EQ(outside(driver.window(w.title())), "") << "the maximised window at " << level;
            under = qobject_cast<QMdiSubWindow*>(w.frame());
            ASSERT_NE(under, nullptr);
        }
        const std::string state =
            std::string(" at ") + level + (overMaximised ? " over a maximised window" : "");
        // Opens a window, the user working in the maximised one (if any) before, and checks it.
        const auto openAndCheck = [&](const std::string& name, const std::function<void()>& start) {
            if (under) {
                under->mdiArea()->setActiveSubWindow(under);
                under->showMaximized();
                driver.run();
            }
            const std::size_t before = driver.windowTitles().size();
            start();
            ASSERT_GT(driver.windowTitles().size(), before) << name << state << " opened no window";
            auto w = driver.window(driver.windowTitles().back());
            EXPECT_EQ(outside(w), "") << name << state << " \"" << w.title() << "\"";
            const Seen now = seen(w.window());
            EXPECT_EQ(now.cut, std::vector<std::string>{}) << name << state << " \"" << w.title() << "\"";
            if (!overMaximised) {
                alone[name] = now;
                ownSize[name] = w.window().frame()->size();
                for (const auto& [list, rows] : now.rows)
                    withRows += rows > 0;
            } else {
                for (const auto& [list, rows] : alone[name].rows)
                    if (rows > 0) {
                        EXPECT_GT(now.rows.at(list), 0)
                            << name << state << " \"" << w.title() << "\" list " << list << " shows no rows";
                    }
                comeBack(driver, w, under, ownSize[name], name + state + " \"" + w.title() + "\"");
            }
            // Last: the tabs it turns to may widen the window for what they show.
            EXPECT_EQ(lib::emptyBands(w), std::vector<std::string>{})
                << name << state << " \"" << w.title() << "\"";
            w.close();
            driver.run();
        };
        int reached = 0;
        const std::vector<std::string>& byName = shell::callByNameTable();
        for (const std::string& name : windowNames()) {
            auto result = std::make_shared<std::string>("-");
            openAndCheck(name, [&] { driver.start([name, result] { *result = shell::ExeProc("", name); }); });
            if (::testing::Test::HasFatalFailure())
                return;
            // The departments window, a department's schedule and the equipment tables' windows
            // always answer 1, so that their callers refresh.
            const bool completes = name == "UPBRAA11" || name == "UPBRAA12" || name.starts_with("UPBRF1");
            EXPECT_EQ(*result, completes ? "OK" : "") << name << state;
            ++reached;
        }
        // The windows the menu shows at the level and starts otherwise than by name: procedures
        // outside the table (the report tree, the calculator) and those started in a mode of their
        // own (the organisations of each kind, the region's equipment table).
        shell::MenuStates menu = shell::MenuStates::layout();
        const glo::ProcessGlobals& g = glo::process();
        shell::applyMenuVisibility(menu,
                                   {glo::level(), g.MENU, g.VERSIA, g.EDITNAME1, glo::currentGroup().PROD});
        int started = 0;
        for (const shell::MenuEntry& e : shell::menuLayout()) {
            const shell::MenuCommand& c = e.command;
            if (c.kind != shell::CommandKind::Start || !menu.visible(e.number) ||
                (c.mode == nullptr && std::count(byName.begin(), byName.end(), c.target) > 0))
                continue;
            openAndCheck(std::string(c.target) + " " + e.text, [&] {
                if (c.mode != nullptr)
                    glo::process().MODE = rt::fixedString(c.mode, 1);
                EXPECT_NE(lib::startProcedure(c.target), 0) << c.target;
                driver.run();
            });
            if (::testing::Test::HasFatalFailure())
                return;
            ++started;
        }
        EXPECT_GE(started, counts.started) << state;
        EXPECT_EQ(reached, int(byName.size() - OpensNoWindow.size())) << state;
    }
    EXPECT_GE(withRows, counts.withRows) << level; // the stored rows reach lists of several windows
}

class EveryWindowAtLpu : public WholeProgram {};
class EveryWindowAtRegion : public WholeProgram {};
class EveryWindowAtCenter : public WholeProgram {};
class EveryWindowAtCenter1 : public WholeProgram {};

TEST_F(EveryWindowAtLpu, EveryRegisteredNameOfTheCallByNameTableOpensItsWindowFittingTheFrame)
{
    openEveryWindowByName("LPU", folder, {.started = 3, .withRows = 49});
}
TEST_F(EveryWindowAtRegion, EveryRegisteredNameOfTheCallByNameTableOpensItsWindowFittingTheFrame)
{
    openEveryWindowByName("REGION", folder, {.started = 5, .withRows = 51});
}
TEST_F(EveryWindowAtCenter, EveryRegisteredNameOfTheCallByNameTableOpensItsWindowFittingTheFrame)
{
    openEveryWindowByName("CENTER", folder, {.started = 6, .withRows = 52});
}
TEST_F(EveryWindowAtCenter1, EveryRegisteredNameOfTheCallByNameTableOpensItsWindowFittingTheFrame)
{
    openEveryWindowByName("CENTER1", folder, {.started = 6, .withRows = 52});
}

// The frame opens inside the work area of its screen with its window area and status bar, at its
// usual size where the work area holds it and smaller where it does not. The screen is the one that
// the run names, where it names one (YARVEN_TEST_SCREEN, "800x600"): the platform gave it.
TEST_F(WholeProgram, TheFrameOpensInsideItsScreen)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    if (const char* named = std::getenv("YARVEN_TEST_SCREEN")) {
        EXPECT_EQ(rt::numberText(std::int64_t(screen->size().width())) + "x" +
                      rt::numberText(std::int64_t(screen->size().height())),
                  named);
    }
    const QRect work = screen->availableGeometry();
    shell::useProgramStyle();
    shell::FrameWindow frame(0);
    frame.show();
    const QRect outer = frame.frameGeometry();
    const QRect inner = frame.geometry();
    EXPECT_TRUE(work.contains(outer)) << sizeText(outer.size()) << " on " << sizeText(work.size());
    const QMargins around(inner.left() - outer.left(), inner.top() - outer.top(),
                          outer.right() - inner.right(), outer.bottom() - inner.bottom());
    EXPECT_EQ(sizeText(frame.size()),
              sizeText(shell::FrameWindow::UsualSize.boundedTo(work.marginsRemoved(around).size())));
    for (const QWidget* part :
         {static_cast<const QWidget*>(frame.area()), static_cast<const QWidget*>(frame.statusBar())})
        EXPECT_TRUE(work.contains(QRect(part->mapToGlobal(QPoint(0, 0)), part->size())))
            << part->metaObject()->className() << " on " << sizeText(work.size());
}

// A window without a list, "about" say, keeps its own size over a maximised window; a card opened
// from a maximised list fits with its buttons in view.
TEST_F(WholeProgram, ASmallWindowOverAMaximisedOneKeepsItsOwnSize)
{
    shell::useProgramStyle();
    shell::FrameWindow frame(0);
    frame.show();
    lib::WindowDriver driver;
    driver.start([] { shell::ExeProc("", "BRS5RISK"); });
    rt::Window& under = driver.window(driver.windowTitles().back()).window();
    under.maximize();
    driver.run();
    driver.start([] { shell::SERVICE("ABOUT"); });
    rt::Window& about = driver.window(driver.windowTitles().back()).window();
    EXPECT_FALSE(about.maximized());
    const QSize room = about.frame()->parentWidget()->size();
    EXPECT_LT(about.frame()->width(), room.width());
    EXPECT_LT(about.frame()->height(), room.height());
    EXPECT_TRUE(under.maximized());
}

// Windows that buttons open: the cards of the dictionaries, enterprises, products, devices,
// hospitals and organisations ("Изменить", "Добавить"), the act forms, and the pickers their
// buttons open. Each case opens a window by name, presses its buttons in turn (each in the window
// the last one opened) and checks the window that opens last, once from windows of their own size
// and once with the first window maximised, and the window of the last press too: it fits the frame
// with its last buttons in view, cuts no text, shows no empty band among the rows of any of its pages
// and no list of fewer than five rows, and its list of stored rows shows them; closed, it leaves the
// window it was opened from maximised.
struct ButtonCase {
    const char* name; // the window opened by name
    // Buttons pressed in turn; "ventilator" chooses the surgery's ventilator, "?SHEET=Tab" a tab and
    // "?TREE>row>row" opens the tree down the rows (each the first whose text holds the words) and
    // chooses the last.
    std::vector<std::string> presses;
    const char* child;          // the title of the window they open
    const char* list = nullptr; // its list that shows stored rows
};

const std::string Surgery155 = "?Q:BR>Городская больница № 1>Главный корпус>1 Хирургия";
const std::string Ventilator155 = Surgery155 + ">Аппарат ИВЛ";

const ButtonCase ButtonCases[] = {
    // Dictionaries.
    {"BRS5RISK", {"Изменить"}, "Редактирование записи"},
    {"BRS5RISK", {"Добавить"}, "Добавление записи"},
    {"BRFIN", {"?Insert"}, "Добавление записи"},
    {"BRBB4Q1", {"?Change"}, "Редактирование записи"},
    {"TRBB4N", {"?ListChange"}, "Редактирование записи"},
    {"BROCN", {"?InsertKind"}, "Добавление записи", "?FreeTypes"},
    {"TRED", {"?Insert"}, "Добавление записи"},
    {"BRVRACH", {"?Insert"}, "Добавление записи"},
    {"BRBB5", {"?Insert"}, "Добавление записи"},
    {"TRCLASS1", {"?Insert"}, "Добавление записи"},
    {"BRS6NSKAT", {"?Insert"}, "Добавление записи"},
    {"BRAOD", {"?Insert"}, "Добавление записи"},
    // Enterprises and products, and the pickers of their cards.
    {"BRAPRED", {"Изменить"}, "Просмотр"},
    {"BRPREDSERT", {"?BCHAN"}, "Просмотр"},
    {"BRPREDSERT", {"?BCHAN", "?BUTTON11"}, "Все предприятия", "?List"},
    {"BRPRODSERT", {"?Change"}, "Просмотр"},
    {"BRPRODSERT", {"?Change", "?BDeveloper"}, "Все предприятия", "?List"},
    {"BRPRODSERT", {"?Change", "?BRisk"}, "Степень риска", "?List"},
    {"BRPRODSERT", {"?Change", "?BReplacement"}, "Выбрать изделие", "?List"},
    {"BRPRODSERT", {"?Change", "?BUnit"}, "Единицы измерения", "?Tree"},
    // The devices of a hospital: the card, a new device, and the card's pickers.
    {"TRLPU1", {"ventilator", "?BCHAN"}, "Редактирование записи"},
    {"TRLPU1", {"ventilator", "?BCHAN", "?BSERT"}, "Медицинские изделия", "?List"},
    {"TRLPU1", {"ventilator", "?BCHAN", "?BVID"}, "Виды МИ", "?Tree"},
    {"TRLPU1", {"ventilator", "?BCHAN", "?BPOST"}, "Организации", "?Q:BR"},
    {"TRLPU1", {"?BINS"}, "Добавление записи"},
    {"TRLPU1", {"ventilator", "?BCHAN", "?SHEET1=Журнал работ", "?BINS:3"}, "Добавление записи"},
    {"TRLPU1", {"ventilator", "?BCHAN", "?SHEET1=Журнал работ", "?BINS:3", "?BRN"}, "Организации", "?Q:BR"},
    {"TRLPU1", {"ventilator", "?BCHAN", "?SHEET1=Журнал работ", "?BINS:3", "?B17"}, "Действующие договора"},
    {"TRLPU1", {"ventilator", "?BCHAN", "?SHEET1=Расходные материалы", "?BINS:7"}, "Добавление записи"},
    {"TRLPU1", {"ventilator", "?BCHAN", "?SHEET1=Метрология", "?BINS:6"}, "Добавление записи"},
    {"TRLPU1", {"ventilator", "?BCHAN", "?SHEET1=Инциденты", "?BINS"}, "Добавление записи"},
    {"BRAA15X1", {"?BCHAN"}, "Редактирование записи"},
    {"BRAA15X1", {"?BUTTON8"}, "Интенсивность эксплуатации"},
    // The hospital form, from the list of hospitals and from the region's tree.
    {"BRLPU1", {"?BCHAN:2"}, "Редактирование записи", "?Devices"},
    {"BRLPU1", {"?BCHAN:2", "?Tabs=Договоры", "?BINS"}, "Добавление записи"},
    {"BRLPU1", {"?BCHAN:2", "?Tabs=Лицензии", "?BINS:2"}, "Добавление записи"},
    {"TRREG", {"?BINS"}, "Добавление записи"},
    // The act forms and the device, hospital and organisation pickers of their buttons.
    {"BRAOC1", {"?Insert"}, "Добавление записи"},
    {"BRAOC1", {"?Insert", "?BOBJECT"}, "Оснащение конкретного ЛПУ", "?Q:BR"},
    {"BRAOC1B", {"?Insert"}, "Добавление записи"},
    {"BRAOC1B", {"?Insert", "?BRECEIVER"}, "Оснащение конкретного ЛПУ", "?Q:BR"},
    {"BRAOC1B", {"?Insert", "?BEXTERNAL"}, "Организации", "?Q:BR"},
    {"BRAOC2", {"?Insert"}, "Добавление записи"},
    {"BRAOC2", {"?Insert", "?BSENDER"}, "Оснащение конкретного ЛПУ", "?Q:BR"},
    {"BRAOC3", {"?Insert"}, "Добавление записи"},
    {"BRAOC3", {"?Insert", "?BCUSTOMER"}, "Оснащение конкретного ЛПУ", "?Q:BR"},
    {"BRAOC3", {"?Insert", "?BCONTRACTOR"}, "Организации", "?Q:BR"},
    {"BRAO8A", {"?Insert"}, "Добавление записи"},
    {"BRAO8A", {"?Insert", "?SFIOM1"}, "Фамилии и должности"},
    {"BRAKTS", {"?Insert"}, "Добавление записи"},
    {"BRAKTS", {"?Insert", "?BDEVICE"}, "Оснащение конкретного ЛПУ", "?Q:BR"},
    {"BRAKT", {"?Insert"}, "Добавление записи"},
    {"BRAKT", {"?Insert", "?BDEVICE"}, "Оснащение конкретного ЛПУ", "?Q:BR"},
    // Standards, their pickers, and the region's organisations.
    {"TRSTD", {"?BINS"}, "Добавление записи"},
    {"UPBB94", {"?BUTTON3"}, "Виды МИ", "?List"},
    {"UPBB92", {"?BUTTON3"}, "Подразделения ЛПУ", "?List"},
    {"TRAA_RO11", {"?BINS:2"}, "Добавление записи"},
    {"TRAA_RO11REM", {"?BINS:4"}, "Добавление записи"},
    // The report tree: a new group, a group, a job's format editor and its settings, the search.
    {"JobWindow", {"?Insert"}, "Добавление записи"},
    {"JobWindow", {"?Tree>Отчёты", "?Change"}, "Редактирование записи"},
    {"JobWindow", {"?Tree>Отчёты", "?Insert"}, "Добавление записи"},
    {"JobWindow", {"?Tree>Отчёты>Первая", "?Insert"}, "Добавление ФОРМАТА "},
    {"JobWindow", {"?Tree>Отчёты>Первая>Сводка", "?Change"}, "Редактирование ФОРМАТА "},
    {"JobWindow", {"?Tree>Отчёты>Первая>Сводка", "?Change", "?ADDFORMULA"}, "ФОРМУЛА"},
    {"JobWindow", {"?Find"}, "Поисковое выражение"},
    // The procurement programmes: a new one, a stored one and the calendar of its dates.
    {"BRFIN2", {"?Insert"}, "Добавление записи"},
    {"BRFIN2", {"?Change", "?DKCalendar"}, "Календарь"},
    // The consumables of a department and a device: its invoice, the invoice's line and the
    // line's country picker, the consumables issued to the department and to the device.
    {"TRLPU155", {Surgery155, "?BINS:1"}, "Добавление записи"},
    {"TRLPU155", {Surgery155, "?BCHAN:1", "?BDT"}, "Календарь"},
    {"TRLPU155", {Surgery155, "?BINS:2"}, "Добавление записи"},
    {"TRLPU155",
     {Surgery155, "?BCHAN:2", "?BSTRANA"},
     "ОКСМ - Общероссийский классификатор стран мира",
     "?List"},
    {"TRLPU155", {Ventilator155, "?BCHAN:4"}, "Редактирование записи"},
    {"TRLPU155", {Ventilator155, "?BCHAN:5", "?BDP"}, "Календарь"},
    // A service of the classifier added to the device's services.
    {"TRLPU1",
     {"ventilator", "?BCHAN", "?SHEET1=Работы и услуги",
      "?Q:BR:6>Работы и услуги>Лечение>Процедуры>Ингаляции>Ингаляция", "?BINS:2"},
     "Добавление записи"},
};

// Chooses the surgery's ventilator in the equipment tree, opened down to it.
void chooseVentilator(lib::DriverWindow& w)
{
    w.expand("?Q:BR", 2).expand("?Q:BR", 3).expand("?Q:BR", 4);
    const auto rows = w.rows("?Q:BR");
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (!rows[r].empty() && rows[r][0].find("Аппарат ИВЛ") != std::string::npos) {
            w.choose("?Q:BR", int(r) + 1);
            return;
        }
    FAIL() << "no ventilator in the tree";
}

// Opens the tree of the step "?TREE>row>row" down its rows and chooses the last.
void chooseTreePath(lib::DriverWindow& w, const std::string& step)
{
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t end = step.find('>', from);
        parts.push_back(step.substr(from, end - from));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    const std::string tree = parts.front();
    for (std::size_t p = 1; p < parts.size(); ++p) {
        const auto rows = w.rows(tree);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::vector<std::string>& r) {
            return !r.empty() && r[0].find(parts[p]) != std::string::npos;
        });
        ASSERT_NE(row, rows.end()) << "no row " << parts[p] << " in " << tree;
        const int number = int(row - rows.begin()) + 1;
        if (p + 1 < parts.size())
            w.expand(tree, number);
        else
            w.choose(tree, number);
    }
}

void openEveryWindowByButtons(bool overMaximised, const std::string& folder)
{
    using testdata::DataFolder;
    shell::useProgramStyle();
    hospital::testing::writeHospital();
    DataFolder::seed("S5RISK", {{{"S5:KOD", "1"}, {"S5:NAME", "Низкая"}}});
    DataFolder::seed("P1PRED", {{{"P1P:SYSPR", "11"}, {"P1P:NAME", "Завод Север"}, {"P1P:OKCM", "RU"}}});
    DataFolder::seed("R1PROD", {{{"PRO:SYSMT", "5"}, {"PRO:NAME", "Дозатор"}, {"PRO:PINV", "1"}}});
    DataFolder::seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Тонометр"}}});
    DataFolder::seed("DV", {{{"DV:SYSMT", "5"}, {"DV:V", "5"}}});
    DataFolder::seed("S1OKSM", {{{"S1:A2", "RU"}, {"S1:SNAME", "Россия"}, {"S1:N3", "643"}}});
    // A department kind in its place of the hand-made order, as the department form writes one.
    DataFolder::seed("BB5", {{{"B5:KOD", "3"}, {"B5:NAME", "Терапевтическое"}, {"B5:PP", "1"}}});
    DataFolder::seed("FIN2", {{{"F2:COD", "1"}, {"F2:PP", "1"}, {"F2:NAME", "Здоровье"}}});
    // An invoice of the surgery with a line, a consumable issued to the department and one to the
    // ventilator.
    DataFolder::seed("AN0",
                     {{{"AN0:ID", "I1"}, {"AN0:IDO", hospital::testing::id::Surgery}, {"AN0:NS", "1"}}});
    DataFolder::seed("AN1", {{{"AN1:ID", "I1"}, {"AN1:PS", "1"}, {"AN1:NAME", "Электроды"}}});
    DataFolder::seed(
        "AA155",
        {{{"AA155:IDMTO", hospital::testing::id::Surgery},
          {"AA155:PR", "1"},
          {"AA155:NAME", "Перчатки"},
          {"AA155:KOL", "2"}},
         {{"AA155:IDMTO", hospital::testing::id::Ventilator}, {"AA155:NAME", "Фильтр"}, {"AA155:KOL", "1"}}});
    // The classifier of works and services down to one service.
    DataFolder::seed("SMU0", {{{"SMU0:BUKVA", "A"}, {"SMU0:NAME", "Лечение"}}});
    DataFolder::seed("SMU1", {{{"SMU1:BUKVA", "A"}, {"SMU1:TYP", "1"}, {"SMU1:NAME", "Процедуры"}}});
    DataFolder::seed(
        "SMU2", {{{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "1"}, {"SMU2:CLA", "2"}, {"SMU2:NAME", "Ингаляции"}}});
    DataFolder::seed("SMU3", {{{"SMU3:BUKVA", "A"},
                               {"SMU3:TYP", "1"},
                               {"SMU3:CLA", "2"},
                               {"SMU3:VID", "3"},
                               {"SMU3:NAME", "Ингаляция"},
                               {"SMU3:ID", "S3"}}});
    // The report tree's job file with a group, a subgroup and a job; report editing allowed.
    nameJobFile(folder);
    writeJobRecord("ZSQG", lib::ZSQG, {{"ZSQG:GR", "2"}, {"ZSQG:NAME", "Отчёты"}});
    writeJobRecord("ZSQGP", lib::ZSQGP, {{"ZSQP:GR", "2"}, {"ZSQP:PGR", "1"}, {"ZSQP:NAME", "Первая"}});
    writeJobRecord("ZSQL", lib::ZSQL,
                   {{"ZSQ:GR", "2"}, {"ZSQ:PGR", "1"}, {"ZSQ:NUM", "1"}, {"ZSQ:NAME", "Сводка"}});
    glo::process().YESEDIT = 1;
    struct Forget {
        ~Forget()
        {
            glo::process().PATHFORM.clear();
            glo::process().YESEDIT = 0;
        }
    } forget;
    shell::FrameWindow frame(0);
    frame.show();
    for (const ButtonCase& c : ButtonCases) {
        std::string state = c.name;
        for (const std::string& p : c.presses)
            state += " " + p;
        SCOPED_TRACE(state + (overMaximised ? " maximised" : ""));
        lib::WindowDriver driver;
        // A window of the menu outside the call-by-name table starts as the menu starts it.
        const std::vector<std::string>& byName = shell::callByNameTable();
        if (std::count(byName.begin(), byName.end(), c.name) > 0)
            driver.start([name = c.name] { shell::ExeProc("", name); });
        else
            driver.start([name = c.name] { lib::callProcedure(name); });
        ASSERT_FALSE(driver.windowTitles().empty());
        auto first = driver.window(driver.windowTitles().back());
        if (overMaximised) {
            first.window().maximize();
            driver.run();
        }
        rt::Window* parent = nullptr; // the window of the last press, maximised by its user
        for (const std::string& p : c.presses) {
            auto newest = driver.window(driver.windowTitles().back());
            if (p == "ventilator") {
                chooseVentilator(newest);
                continue;
            }
            if (p.find('>') != std::string::npos) {
                chooseTreePath(newest, p);
                continue;
            }
            if (const std::size_t tab = p.find('='); tab != std::string::npos) {
                newest.choose(p.substr(0, tab), p.substr(tab + 1));
                continue;
            }
            if (overMaximised && &p == &c.presses.back() && newest.window().maximizeBox()) {
                parent = &newest.window();
                parent->maximize();
                driver.run();
            }
            const std::size_t before = driver.windowTitles().size();
            newest.press(p);
            ASSERT_GT(driver.windowTitles().size(), before) << p << " opened no window";
        }
        auto w = driver.window(driver.windowTitles().back());
        EXPECT_EQ(w.title(), c.child);
        EXPECT_EQ(outside(w), "") << " \"" << w.title() << "\"";
        EXPECT_EQ(seen(w.window()).cut, std::vector<std::string>{}) << " \"" << w.title() << "\"";
        EXPECT_EQ(lib::emptyBands(w), std::vector<std::string>{}) << " \"" << w.title() << "\"";
        if (c.list) {
            EXPECT_GT(w.rowCount(c.list), 0) << " \"" << w.title() << "\" " << c.list << " shows no rows";
        }
        if (overMaximised) { // a window of the chain keeps the state: the first, or one it passed to
            const std::vector<rt::Window*> open = rt::openWindows();
            EXPECT_TRUE(std::any_of(open.begin(), open.end(), [](rt::Window* o) { return o->maximized(); }))
                << w.title();
        }
        if (parent) { // the window it was opened from is maximised again once it closes
            const std::string child = w.title(), from = parent->title();
            w.close();
            driver.run();
            const std::vector<rt::Window*> open = rt::openWindows();
            ASSERT_NE(std::find(open.begin(), open.end(), parent), open.end()) << from << " after " << child;
            EXPECT_TRUE(parent->maximized()) << "\"" << from << "\" after \"" << child << "\"";
            EXPECT_EQ(frame.windowTitle().toStdString(), "Ярвень - [" + from + "]")
                << "after \"" << child << "\"";
        }
    }
}

// The two halves run as suites of their own, side by side.
class ButtonsFromAWindowOfItsOwnSize : public WholeProgram {};
class ButtonsOverAMaximisedWindow : public WholeProgram {};

TEST_F(ButtonsFromAWindowOfItsOwnSize, TheWindowsThatButtonsOpenFitTheFrame)
{
    openEveryWindowByButtons(false, folder);
}
TEST_F(ButtonsOverAMaximisedWindow, TheWindowsThatButtonsOpenFitTheFrame)
{
    openEveryWindowByButtons(true, folder);
}

// A form opened from a maximised list, and the picker that one of its buttons opens closed again:
// the form comes back inside the frame's area with its buttons in view, and so it does when the
// user restores it, and maximises and restores it again; a list opened by name over the maximised
// one likewise, and when the user goes back to the list below and returns to it. At the frame's
// usual size and a smaller one.
struct ReturnCase {
    const char* list;
    const char* open;     // the list's button that opens the form, or the name of a window started apart
    bool apart = false;   // the window opens by its name on a thread of its own
    const char* picker{}; // the form's button that opens a picker; nullptr none
};
const ReturnCase ReturnCases[] = {
    {"BRAOC1", "?Insert", false, "?BOBJECT"}, // "Форма № ОС-1" and its device picker
    {"BRAKT", "?Insert", false, "?BDEVICE"},  // the commissioning act and its device picker
    {"BRAA15X1", "?BCHAN"},                   // a device's card
    {"BRS5RISK", "BRS3OKP", true},            // a classifier's list
};

TEST_F(WholeProgram, AFormComesBackInsideTheAreaFromItsPickerAndWhenRestored)
{
    shell::useProgramStyle();
    hospital::testing::writeHospital();
    seed("S5RISK", {{{"S5:KOD", "1"}, {"S5:NAME", "Низкая"}}});
    shell::FrameWindow frame(0);
    frame.show();
    for (const QSize size : {frame.size(), frame.size().boundedTo(QSize(800, 600))}) {
        frame.resize(size);
        for (const ReturnCase& c : ReturnCases) {
            SCOPED_TRACE(std::string(c.list) + " " + c.open + " in a frame of " +
                         rt::numberText(std::int64_t(size.width())) + "×" +
                         rt::numberText(std::int64_t(size.height())));
            lib::WindowDriver driver;
            driver.start([name = c.list] { shell::ExeProc("", name); });
            auto list = driver.window(driver.windowTitles().back());
            const auto open = [&] {
                if (c.apart)
                    driver.start([name = c.open] { shell::ExeProc("", name); });
                else
                    list.press(c.open);
                return driver.window(driver.windowTitles().back());
            };
            // The size of its own: what it opens with over the list of its own size.
            QSize own;
            {
                auto alone = open();
                own = alone.window().frame()->size();
                alone.close();
            }
            list.window().maximize();
            driver.run();
            auto form = open();
            const std::string title = form.title();
            ASSERT_NE(&form.window(), &list.window());
            EXPECT_EQ(outside(form), "") << "opened";
            if (c.picker != nullptr) {
                form.press(c.picker);
                auto picker = driver.window(driver.windowTitles().back());
                ASSERT_NE(picker.title(), title);
                EXPECT_EQ(outside(picker), "") << "the picker";
                picker.close();
                ASSERT_EQ(driver.windowTitles().back(), title);
                EXPECT_EQ(outside(form), "") << "back from the picker";
            }
            auto* sub = qobject_cast<QMdiSubWindow*>(form.window().frame());
            ASSERT_NE(sub, nullptr);
            QMdiArea* area = sub->mdiArea();
            for (const std::string step : {"restored", "activated again", "maximised and restored"}) {
                if (step == "activated again") {
                    if (!list.usable()) // the list waits for the form of its own thread
                        continue;
                    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(list.window().frame()));
                    driver.run();
                    area->setActiveSubWindow(sub);
                    driver.run();
                    EXPECT_EQ(outside(form), "") << step;
                    continue;
                }
                if (step != "restored") {
                    sub->showMaximized();
                    driver.run();
                }
                sub->showNormal();
                driver.run();
                EXPECT_EQ(outside(form), "") << step;
                EXPECT_EQ(sub->width(), own.width()) << step << " " << form.placement();
                EXPECT_EQ(sub->height(), own.height()) << step << " " << form.placement();
            }
        }
    }
}

// The hospital trees fill their counts beside their check boxes after they open, at every level:
// the window widens for them, and no text is cut.
TEST_F(WholeProgram, TheHospitalTreesCutNoTextAtAnyLevel)
{
    shell::useProgramStyle();
    hospital::testing::writeHospital();
    shell::FrameWindow frame(0);
    frame.show();
    for (const char* level : {"LPU", "REGION", "CENTER", "CENTER1"}) {
        glo::process().LEVEL = level;
        for (const char* name : {"TRLPU1", "TRLPU2", "TRLPU155"}) {
            lib::WindowDriver driver;
            driver.start([name] { shell::ExeProc("", name); });
            ASSERT_FALSE(driver.windowTitles().empty()) << name << " at " << level;
            auto w = driver.window(driver.windowTitles().back());
            EXPECT_TRUE(w.fits()) << name << " at " << level << " " << w.placement();
            EXPECT_EQ(seen(w.window()).cut, std::vector<std::string>{}) << name << " at " << level;
        }
    }
}

// A form reached by name changes the record in its table's buffer, as from its browse.
TEST_F(WholeProgram, AFormChangesItsRecordWhenCalledByName)
{
    seed("S5RISK", {{{"S5:KOD", "1"}, {"S5:NAME", "Низкая"}}});
    auto result = std::make_shared<std::string>();
    lib::WindowDriver driver;
    driver.start([result] {
        data::TableDirectory("", "S5RISK", 1, 0);
        rt::TableCopy& t = table("S5RISK");
        t.record().setText("S5:KOD", "1");
        ASSERT_EQ(t.get(t.description().keyIndex("S5:KNUM")), 0);
        *result = shell::ExeProc("CHA", "UPS5RISK");
        data::TableDirectory("", "S5RISK", 0, 0);
    });
    ASSERT_FALSE(driver.windowTitles().empty());
    driver.window(driver.windowTitles().back()).type("?S5:NAME", "Малая").press("?OK");
    driver.run();
    EXPECT_EQ(*result, "OK");
    EXPECT_EQ(stored("S5RISK", "S5:KNUM", {"S5:KOD", "S5:NAME"}), std::vector<std::string>{"1|Малая"});
}

// The batch window opens from the frame's menu by its name, and the call by name does not reach it.
TEST_F(WholeProgram, TheBatchWindowStartsByNameFromTheMenuOnly)
{
    const std::string title = "Выполнение задания по дерикториям в выбранном пути";
    auto result = std::make_shared<std::string>();
    lib::WindowDriver driver;
    driver.start([result] { *result = shell::ExeProc("", "BATCHJOB"); });
    EXPECT_EQ(*result, "Er: НЕТ BATCHJOB");
    EXPECT_FALSE(driver.hasWindow(title));
    // Its job list reads the job file through the formula language's own functions.
    lib::libraryTableFileName(lib::ZSQL) = folder + "app.J\\!FMS";
    onThread([] {
        data::TableDirectory("", "ZSQL", 1, 0);
        rt::TableCopy& t = lib::libraryThreadTable(lib::ZSQL);
        for (const char* gr : {"0", "3"}) {
            t.record().clear();
            t.record().setText("ZSQ:GR", gr);
            t.record().setText("ZSQ:NUM", "7");
            t.record().setText("ZSQ:NAME", "Задание");
            ASSERT_EQ(t.add(), 0);
        }
        data::TableDirectory("", "ZSQL", 0, 0);
    });
    EXPECT_NE(lib::startProcedure("BATCHJOB"), 0);
    driver.run();
    auto w = driver.window(title);
    w.press("?BJOB");
    auto list = driver.window("Выберите задание");
    EXPECT_EQ(list.rowCount("?Q"), 1);
    list.doubleClick("?Q", 1);
    EXPECT_EQ(w.value("?GLO:SJOB"), "3,0,7 Задание");
    w.press("?CANCEL");
    EXPECT_FALSE(driver.hasWindow(title));
    glo::process().SJOB.clear();
}

// The kinds' pickers, trees and document form answer the call by name.
TEST_F(WholeProgram, TheWindowsOfTheDeviceKindsAreBuilt)
{
    const std::vector<std::string> unbuilt = shell::unbuiltCallByNames();
    for (const char* name : {"BRBB4", "BRABB4", "TRBB4S", "TRBB4SEL", "TRBB4N", "UPK1"})
        EXPECT_EQ(std::count(unbuilt.begin(), unbuilt.end(), name), 0) << name;
}

// What a window shows a user who cannot read its pictures' files or cannot see: the icon files its
// buttons, trees, lists and title bar name that draw no picture, and its buttons that show no text
// and have no name for a screen reader.
std::vector<std::string> picturesAndNamesMissing(const rt::Window& w)
{
    std::vector<std::string> missing;
    auto drawn = [&](const std::string& file, const std::string& where) {
        if (!file.empty() && rt::iconOfFile(file).isNull())
            missing.push_back(where + ": no picture for " + file);
    };
    drawn(w.icon(0), "window");
    for (int n : w.controlNumbers()) {
        const std::string where = w.control(n)->objectName().toStdString();
        switch (w.kind(n)) {
        case rt::ControlKind::Button: {
            drawn(w.icon(n), where);
            auto* button = qobject_cast<QAbstractButton*>(w.control(n));
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
            if (button && button->text().isEmpty() && (!face || face->text(QAccessible::Name).isEmpty()))
                missing.push_back(where + ": a button without text or name");
            break;
        }
        case rt::ControlKind::Tree:
            for (const std::string& file : rt::treeIcons(w, n))
                drawn(file, where);
            break;
        case rt::ControlKind::List:
            for (const std::string& file : rt::listIcons(w, n))
                drawn(file, where);
            break;
        default:
            break;
        }
    }
    return missing;
}

// Every window that a name of the call-by-name table opens draws every picture it names and names
// every button it has.
TEST_F(WholeProgram, EveryRegisteredWindowDrawsItsPicturesAndNamesItsButtons)
{
    int reached = 0;
    const std::vector<std::string> names = windowNames();
    for (const std::string& name : names) {
        lib::WindowDriver driver;
        driver.start([name] { shell::ExeProc("", name); });
        ASSERT_FALSE(driver.windowTitles().empty()) << name;
        for (const rt::Window* w : rt::openWindows())
            EXPECT_EQ(picturesAndNamesMissing(*w), std::vector<std::string>{}) << name << ": " << w->title();
        driver.window(driver.windowTitles().back()).close();
        driver.run();
        ++reached;
    }
    EXPECT_EQ(reached, int(names.size()));
}

TEST(Installation, ItsEndLeavesNothingRegistered)
{
    {
        testdata::InstalledProgram program;
        program.install("installation", app::programParts());
        EXPECT_TRUE(lib::Installation::active());
        EXPECT_NE(lib::findProcedure("BRS5RISK"), nullptr);
    }
    EXPECT_FALSE(lib::Installation::active());
    EXPECT_EQ(lib::findProcedure("BRS5RISK"), nullptr);
    EXPECT_TRUE(lib::registeredDictionaries().empty());
}

// The windows below the report executor start jobs through it while the program is installed.
TEST(Installation, JobStartsReachTheReportExecutorWhileInstalled)
{
    lib::setStoreBases({}, {});
    {
        testdata::InstalledProgram program;
        program.install("installation", app::programParts());
        EXPECT_EQ(lib::RunJobs("EXEC", "0,4,1"), "RunJobs EXEC,0,4,1: the global store is not known");
        EXPECT_TRUE(lib::jobList());
        EXPECT_NE(lib::findProcedure("JobWindow"), nullptr);
    }
    EXPECT_FALSE(lib::jobList());
    EXPECT_EQ(lib::RunJobs("EXEC", "0,4,1"), "RunJobs EXEC,0,4,1: report jobs are not installed");
}

// The format editor reaches the formula editor, the operation dialog and the name lists while the
// program is installed.
TEST(Installation, TheFormatEditorReachesTheOtherEditorsWhileInstalled)
{
    {
        testdata::InstalledProgram program;
        program.install("installation", app::programParts());
        const auto& hooks = reports::format_editor::editorHooks();
        EXPECT_TRUE(hooks.formulaEditor && hooks.operationDialog && hooks.nameList && hooks.paramList);
    }
    EXPECT_FALSE(reports::format_editor::editorHooks().formulaEditor);
}

TEST(Installation, OneAtATime)
{
    lib::Installation first;
    EXPECT_THROW(lib::Installation second, std::logic_error);
}

} // namespace

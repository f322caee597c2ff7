// The whole program's installation: what it registers is sound against the table declarations,
// the call-by-name table reaches every procedure it names that is built, and the end of the
// installation leaves nothing wired.
#include "app/program_parts.h"

#include "data/links/integrity.h"
#include "hospital/tests/hospital_fixture.h"
#include "library/dictionary/dictionary.h"
#include "library/dictionary/dictionary_registry.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/data_folder.h"
#include "reports/format_editor/format_editor.h"
#include "runtime/windows/icon_files.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"
#include "shell/callbyname/call_by_name.h"
#include "shell/frame_window.h"
#include "shell/program_style.h"
#include "shell/service.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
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
            // A label that wraps breaks its lines between words: then no word may be wider than it.
            const QRegularExpression apart(label->wordWrap() ? QStringLiteral("\\s+") : QStringLiteral("\n"));
            for (const QString& part : text.split(apart, Qt::SkipEmptyParts))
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

// Every name of the table whose procedure is registered opens its window by name, whatever kind
// of procedure it is (a browse or a form), inside the program's frame: once with no other window
// and once over a maximised window (the common way of working on a narrow screen). Either way the
// window fits the frame with its last buttons in view, cuts no text, and its lists show the stored
// rows they showed the first time.
TEST_F(WholeProgram, EveryRegisteredNameOfTheCallByNameTableOpensItsWindowFittingTheFrame)
{
    shell::useProgramStyle();
    seed("S5RISK", {{{"S5:KOD", "1"}, {"S5:NAME", "Низкая"}}, {{"S5:KOD", "2"}, {"S5:NAME", "Средняя"}}});
    seed("P1PRED", {{{"P1P:SYSPR", "11"}, {"P1P:NAME", "Завод Север"}, {"P1P:OKCM", "RU"}}});
    seed("S1OKSM", {{{"S1:A2", "RU"}, {"S1:SNAME", "Россия"}, {"S1:N3", "643"}}});
    seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Тонометр"}}});
    shell::FrameWindow frame(0);
    frame.show();
    std::map<std::string, Seen> alone;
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
            under = qobject_cast<QMdiSubWindow*>(w.frame());
            ASSERT_NE(under, nullptr);
        }
        const std::string state = overMaximised ? " over a maximised window" : "";
        int reached = 0;
        for (const std::string& name : shell::callByNameTable()) {
            if (name == "SETPATH" || lib::findProcedure(name) == nullptr)
                continue;
            if (under) {
                // The user works in the maximised window and opens the next one from there.
                under->mdiArea()->setActiveSubWindow(under);
                under->showMaximized();
                driver.run();
            }
            const std::size_t before = driver.windowTitles().size();
            auto result = std::make_shared<std::string>("-");
            driver.start([name, result] { *result = shell::ExeProc("", name); });
            ASSERT_GT(driver.windowTitles().size(), before)
                << name << state << " opened no window: " << *result;
            auto w = driver.window(driver.windowTitles().back());
            EXPECT_TRUE(w.fits()) << name << state << " \"" << w.title() << "\" " << w.placement();
            const Seen now = seen(w.window());
            EXPECT_EQ(now.cut, std::vector<std::string>{}) << name << state << " \"" << w.title() << "\"";
            if (!overMaximised) {
                alone[name] = now;
                for (const auto& [list, rows] : now.rows)
                    withRows += rows > 0;
            } else {
                for (const auto& [list, rows] : alone[name].rows)
                    if (rows > 0)
                        EXPECT_GT(now.rows.at(list), 0)
                            << name << state << " \"" << w.title() << "\" list " << list << " shows no rows";
            }
            w.close();
            driver.run();
            // The departments window, a department's schedule and the equipment tables' windows
            // always answer 1, so that their callers refresh.
            const bool completes = name == "UPBRAA11" || name == "UPBRAA12" || name.starts_with("UPBRF1");
            EXPECT_EQ(*result, completes ? "OK" : "") << name << state;
            ++reached;
        }
        EXPECT_GE(reached, 4);
    }
    EXPECT_GE(withRows, 4); // the stored rows reach lists of several windows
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

// Windows that buttons open: a card from its list ("Изменить", "Добавить"), an act form and the
// device picker of its object button. Each opens once from a window of its own size and once from
// a maximised one; it fits the frame with its last buttons in view, cuts no text, and its lists
// show the stored rows.
TEST_F(WholeProgram, TheWindowsThatButtonsOpenFitTheFrameOverAMaximisedWindowToo)
{
    shell::useProgramStyle();
    hospital::testing::writeHospital();
    seed("S5RISK", {{{"S5:KOD", "1"}, {"S5:NAME", "Низкая"}}});
    seed("P1PRED", {{{"P1P:SYSPR", "11"}, {"P1P:NAME", "Завод Север"}, {"P1P:OKCM", "RU"}}});
    seed("R1PROD", {{{"PRO:SYSMT", "5"}, {"PRO:NAME", "Дозатор"}, {"PRO:PINV", "1"}}});
    seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Тонометр"}}});
    seed("DV", {{{"DV:SYSMT", "5"}, {"DV:V", "5"}}});
    using Steps = std::function<void(lib::WindowDriver&, lib::DriverWindow&)>;
    auto press = [](const char* button) {
        return [button](lib::WindowDriver&, lib::DriverWindow& w) { w.press(button); };
    };
    // The equipment tree open down to the surgery's ventilator.
    auto onDevice = [](const char* button) {
        return [button](lib::WindowDriver&, lib::DriverWindow& w) {
            w.expand("?Q:BR", 2).expand("?Q:BR", 3).expand("?Q:BR", 4);
            const auto rows = w.rows("?Q:BR");
            for (std::size_t r = 0; r < rows.size(); ++r)
                if (!rows[r].empty() && rows[r][0].find("Аппарат ИВЛ") != std::string::npos) {
                    w.choose("?Q:BR", int(r) + 1).press(button);
                    return;
                }
            FAIL() << "no ventilator in the tree";
        };
    };
    // A new act, then its device button: the equipment tree as the device picker.
    auto picker = [](const char* button) {
        return [button](lib::WindowDriver& driver, lib::DriverWindow& w) {
            w.press("?Insert");
            driver.window(driver.windowTitles().back()).press(button);
        };
    };
    const struct {
        const char* name; // the window opened by name
        Steps steps;      // what opens the window checked
        bool rows;        // it lists stored rows
    } cases[] = {
        {"BRS5RISK", press("Изменить"), false},  {"BRAPRED", press("Изменить"), false},
        {"BRPRODSERT", press("?Change"), false}, {"TRLPU1", onDevice("?BCHAN"), false},
        {"BRAOC1", press("?Insert"), false},     {"BRAOC1", picker("?BOBJECT"), true},
        {"BRAKT", press("?Insert"), false},      {"BRAKT", picker("?BDEVICE"), true},
    };
    shell::FrameWindow frame(0);
    frame.show();
    for (const bool overMaximised : {false, true})
        for (const auto& c : cases) {
            const std::string state = std::string(c.name) + (overMaximised ? " maximised" : "");
            SCOPED_TRACE(state);
            lib::WindowDriver driver;
            driver.start([name = c.name] { shell::ExeProc("", name); });
            ASSERT_FALSE(driver.windowTitles().empty());
            auto first = driver.window(driver.windowTitles().back());
            if (overMaximised) {
                first.window().maximize();
                driver.run();
            }
            const std::size_t before = driver.windowTitles().size();
            c.steps(driver, first);
            ASSERT_GT(driver.windowTitles().size(), before) << "the buttons opened no window";
            auto w = driver.window(driver.windowTitles().back());
            EXPECT_TRUE(w.fits()) << " \"" << w.title() << "\" " << w.placement();
            const Seen now = seen(w.window());
            EXPECT_EQ(now.cut, std::vector<std::string>{}) << " \"" << w.title() << "\"";
            if (c.rows) {
                ASSERT_FALSE(now.rows.empty()) << " \"" << w.title() << "\" has no list";
                for (const auto& [list, rows] : now.rows)
                    EXPECT_GT(rows, 0) << " \"" << w.title() << "\" list " << list << " shows no rows";
            }
            if (overMaximised) // the window under stays maximised, or gave its state to the new one
                EXPECT_TRUE(first.window().maximized() || w.window().maximized()) << w.title();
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
    for (const std::string& name : shell::callByNameTable()) {
        if (name == "SETPATH" || lib::findProcedure(name) == nullptr)
            continue;
        lib::WindowDriver driver;
        driver.start([name] { shell::ExeProc("", name); });
        ASSERT_FALSE(driver.windowTitles().empty()) << name;
        for (const rt::Window* w : rt::openWindows())
            EXPECT_EQ(picturesAndNamesMissing(*w), std::vector<std::string>{}) << name << ": " << w->title();
        driver.window(driver.windowTitles().back()).close();
        driver.run();
        ++reached;
    }
    EXPECT_GE(reached, 4);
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

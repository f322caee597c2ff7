#include "shell/main_frame.h"
#include "shell/tests/level_cases.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

#include "library/globals/globals.h"
#include "library/globals/program_control.h"
#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"
#include "library/testing/window_driver.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"
#include "shell/main_code.h"
#include "shell/menu_rules.h"
#include "shell/service.h"
#include "shell/tests/kept_application.h"

namespace {

// The frame's tests run without data folders and users: "INIT" only takes the level the test
// gives, sets the data version and tells the frame to show its menus.
std::string testLevel = "LPU";
void startUpForFrameTests()
{
    glo::process().LEVEL = rt::fixedString(testLevel, 10);
    glo::process().VERSIA = rt::fixedString("1.91", 10);
    if (const int frame = glo::frameThread(); frame != 0) {
        rt::post(rt::event::MenuRefresh, frame);
    }
}

std::vector<std::string> words(const char* text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back("?" + w);
    }
    return out;
}

const std::vector<std::string> TopMenus = words("FILEMENU OT DC DIC ALLLPU CURLPU SERVIC EDITMENU WIND HLP");

// A browse that stays open until its window is closed.
void openBrowse(const std::string& title)
{
    rt::Window w(title);
    w.addButton("Закрыть", "?Close");
    rt::Event ev;
    while (w.next(ev)) {
    }
}

bool logHas(const std::string& line)
{
    const auto log = lib::runLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

class MainFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib::clearRunLog();
        testLevel = "LPU";
        shell::setStartUpForTests(startUpForFrameTests);
    }
    void TearDown() override
    {
        closeFrame();
        shell::setStartUpForTests({});
    }

    // Opens the frame and lets the start-up run, so that the menus of the level are shown.
    void openFrame(const char* level)
    {
        testLevel = level;
        frame = driver.start(shell::MAINFRAME);
        ASSERT_NE(shell::frameWindow(), nullptr);
    }
    void closeFrame()
    {
        if (shell::frameWindow() != nullptr) {
            rt::post(rt::event::CloseWindow, frame);
            driver.runUntil([] { return rt::liveThreadCount() == 0; });
        }
    }

    QAction* action(const std::string& name) const
    {
        // The frame makes its menus' entries when a menu is first opened: open the menu bar's menu
        // that holds the entry, as a user would, and close it again.
        const shell::MenuEntry* top = shell::menuEntry(shell::menuNumber(name));
        while (top != nullptr && top->parent != 0) {
            top = shell::menuEntry(top->parent);
        }
        if (top != nullptr) {
            if (auto* menu = shell::frameWindow()->findChild<QMenu*>(QString::fromUtf8(top->name))) {
                menu->popup(QPoint(0, 0));
                menu->hide();
            }
        }
        QAction* a = shell::frameWindow()->findChild<QAction*>(QString::fromStdString(name));
        if (a == nullptr) {
            throw std::runtime_error("no menu entry " + name);
        }
        return a;
    }
    // The entry is on screen: it and every menu that holds it are shown.
    bool shown(const std::string& name) const
    {
        for (const shell::MenuEntry* e = shell::menuEntry(shell::menuNumber(name)); e != nullptr;
             e = shell::menuEntry(e->parent)) {
            if (!action(e->name)->isVisible()) {
                return false;
            }
        }
        return true;
    }
    // Chooses a menu entry as a user would: only a shown and enabled one.
    void choose(const std::string& name)
    {
        for (const shell::MenuEntry* e = shell::menuEntry(shell::menuNumber(name)); e != nullptr;
             e = shell::menuEntry(e->parent)) {
            if (!action(e->name)->isVisible() || !action(e->name)->isEnabled()) {
                throw std::runtime_error("menu entry " + name + " cannot be chosen");
            }
        }
        action(name)->trigger();
        driver.run();
    }
    std::string statusText() const
    {
        return shell::frameWindow()->findChild<QLabel*>("?STATUS2")->text().toStdString();
    }
    void activate(const std::string& title)
    {
        rt::Window* w = rt::findWindow(title);
        ASSERT_NE(w, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->widget()->parentWidget());
        ASSERT_NE(sub, nullptr);
        shell::frameWindow()->findChild<QMdiArea*>()->setActiveSubWindow(sub);
        driver.run();
    }

    lib::Installation installation;
    lib::WindowDriver driver;
    int frame = 0;
};

TEST_F(MainFrame, OpensWithItsMenusInTheLayoutStatesUntilEvent1024)
{
    frame = rt::start(shell::MAINFRAME); // runs up to its first wait: the start-up has not run yet
    QMainWindow* w = shell::frameWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Ярвень");
    EXPECT_FALSE(w->windowIcon().isNull());
    for (const std::string& top : TopMenus) {
        if (top == "?DC") {
            EXPECT_FALSE(action(top)->isVisible());
        } else {
            EXPECT_TRUE(action(top)->isVisible()) << top;
            EXPECT_FALSE(action(top)->isEnabled()) << top;
        }
    }

    driver.run(); // the start-up's stand-in posts 1024
    EXPECT_EQ(std::string(rt::clip(glo::process().LEVEL)), "LPU");
    for (const std::string& top : words("FILEMENU OT DIC CURLPU SERVIC EDITMENU WIND HLP")) {
        EXPECT_TRUE(shown(top)) << top;
        EXPECT_TRUE(action(top)->isEnabled()) << top;
    }
    for (const std::string& hidden : words("DC ALLLPU N19 N19X CYCL")) {
        EXPECT_FALSE(shown(hidden)) << hidden;
    }
    EXPECT_FALSE(action("?ORFO")->isEnabled()) << "no spreadsheet program configured";
}

TEST_F(MainFrame, ShowsBothFoldersInItsToolBar)
{
    glo::process().PATHBASE1 = "/srv/yarven/dict/";
    glo::process().PATHBASE = "/srv/yarven/data/";
    openFrame("LPU");
    auto* w = shell::frameWindow();
    EXPECT_EQ(w->findChild<QLineEdit*>("?GLO:PATHBASE1")->text().toStdString(), "/srv/yarven/dict/");
    EXPECT_EQ(w->findChild<QLineEdit*>("?GLO:PATHBASE")->text().toStdString(), "/srv/yarven/data/");
    EXPECT_TRUE(w->findChild<QLineEdit*>("?GLO:PATHBASE")->isReadOnly());
}

using leveltest::LevelCase;

class MainFrameLevels : public MainFrame, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(MainFrameLevels, ShowTheMenusOfTheLevelVariantAndRights)
{
    const LevelCase& c = GetParam();
    glo::process().MENU = c.menu;
    glo::currentGroup().PROD = c.prod;
    openFrame(c.row.level);

    std::set<std::string> tops;
    for (const std::string& n : words(c.row.visibleTops)) {
        tops.insert(n);
    }
    for (const std::string& top : TopMenus) {
        EXPECT_EQ(shown(top), tops.count(top) == 1) << top;
    }
    EXPECT_EQ(shown("?CYCL"), c.row.batchWithRight && *c.prod != 0);
    if (shown("?ALLLPU")) {
        EXPECT_EQ(shown("?RO2AA"), c.menu != 0);
        EXPECT_EQ(shown("?RO2A"), c.menu == 0);
    }
    if (shown("?CURLPU")) {
        EXPECT_EQ(shown("?ROL61"), c.menu != 0);
        EXPECT_EQ(shown("?ROL4"), c.menu == 0);
    }

    // Every entry on screen as the rules say.
    shell::MenuStates expected = shell::MenuStates::layout();
    shell::reapplyMenus(expected, {glo::levelNamed(c.row.level), c.menu, "1.91", "", c.prod});
    for (const shell::MenuEntry& e : shell::menuLayout()) {
        if (e.name != nullptr) {
            EXPECT_EQ(action(e.name)->isVisible(), !expected.hidden(e.number)) << e.name;
            if (!expected.hidden(e.number)) { // Qt reports a hidden action as disabled
                EXPECT_EQ(action(e.name)->isEnabled(), !expected.disabled(e.number)) << e.name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, MainFrameLevels, ::testing::ValuesIn(leveltest::levelCases()),
                         leveltest::levelCaseName);

struct CloseAllRow {
    const char* reply;
    bool runs;
};

class CloseAllQuestion : public MainFrame, public ::testing::WithParamInterface<CloseAllRow> {};

TEST_P(CloseAllQuestion, IsAskedWhenAnotherThreadsWindowIsActive)
{
    lib::registerProcedure("BRB2", [] { openBrowse("Типы ЛПУ"); });
    openFrame("LPU");
    choose("?N11");
    ASSERT_TRUE(driver.hasWindow("Типы ЛПУ"));
    activate("Типы ЛПУ");

    driver.expectMessage("Все окна будут закрыты!", GetParam().reply, "Выбор");
    // SERVICE "ALL" runs when the question is answered Да: its folder dialog comes (and is cancelled).
    if (GetParam().runs) {
        driver.expectFileDialog("", "Выберите маршрут для копирования");
    }
    choose("?RO211"); // "Выгрузить все данные для ЦЕНТРА": asks, then starts SERVICE "ALL"
    driver.verifyScriptDone();
    EXPECT_EQ(driver.hasWindow("Типы ЛПУ"), !GetParam().runs);

    // With only the frame's own thread active, no question: the command runs.
    if (driver.hasWindow("Типы ЛПУ")) {
        driver.window("Типы ЛПУ").close();
    }
    driver.expectFileDialog("", "Выберите маршрут для копирования");
    choose("?RO211");
    driver.verifyScriptDone();
    EXPECT_TRUE(driver.messagesShown().size() == 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseAllQuestion,
                         ::testing::Values(CloseAllRow{"Да", true}, CloseAllRow{"Нет", false}),
                         [](const auto& info) { return std::string(info.param.runs ? "Yes" : "No"); });

TEST_F(MainFrame, StatusBarShowsTheWeekdayAndTheLongDateAndFollowsTheClock)
{
    driver.fixClock(rt::dayNumber(2024, 3, 15), rt::timeNumber(23, 59, 59));
    openFrame("LPU");
    EXPECT_EQ(statusText(), "Пятница, Март 15, 2024");

    driver.fixClock(rt::dayNumber(2024, 3, 16), rt::timeNumber(0, 0, 0));
    rt::post(rt::event::Timer, frame); // the next timer event of the new day
    driver.run();
    EXPECT_EQ(statusText(), "Суббота, Март 16, 2024");
}

TEST_F(MainFrame, MenuCommandsStartTheirProceduresOnNewThreads)
{
    std::string mode = "unset";
    int ranOn = 0;
    lib::registerProcedure("TRAA_RO11", [&] {
        mode = glo::process().MODE; // read at once: the frame may change it for the next start
        ranOn = rt::threadNumber();
    });
    openFrame("REGION");
    choose("?RO4");
    EXPECT_EQ(mode, "1");
    EXPECT_NE(ranOn, 0);
    EXPECT_NE(ranOn, frame);

    const int before = rt::liveThreadCount();
    choose("?RO1"); // the frame alone: no procedure is registered under TRREG here
    EXPECT_EQ(rt::liveThreadCount(), before);
    EXPECT_EQ(lib::runLog(), std::vector<std::string>{"Процедура не построена: TRREG"});
}

TEST_F(MainFrame, FrameThreadServiceCommandsRunOnTheFrameThread)
{
    openFrame("LPU");
    choose("?AB");
    ASSERT_TRUE(driver.hasWindow("О программе"));
    // the about box blocks the frame's own thread
    EXPECT_EQ(driver.window("О программе").thread(), frame);
    driver.window("О программе").press("Ok");
}

TEST_F(MainFrame, TheDescriptionThatIsNotInstalledSaysSo)
{
    ASSERT_FALSE(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/HLP/My_HELP.HLP"));
    openFrame("LPU");
    driver.expectMessage("Описание программы не установлено.", "OK", "Описание");
    choose("?HL");
    driver.verifyScriptDone();
}

TEST_F(MainFrame, HospitalEditingSwitchTogglesTheRegionLevel)
{
    openFrame("REGION");
    EXPECT_FALSE(shown("?CURLPU"));
    choose("?RLP2");
    EXPECT_EQ(std::string(rt::clip(glo::process().LEVEL)), "REGION1");
    EXPECT_EQ(glo::process().YESEDITLPU, 1);
    EXPECT_TRUE(shown("?CURLPU"));
    EXPECT_TRUE(shown("?ALLLPU"));
    EXPECT_TRUE(action("?RLP2")->isChecked());

    choose("?RLP2");
    EXPECT_EQ(std::string(rt::clip(glo::process().LEVEL)), "REGION");
    EXPECT_EQ(glo::process().YESEDITLPU, 0);
    EXPECT_FALSE(shown("?CURLPU"));
}

TEST_F(MainFrame, ReportEditingCheckItemSetsItsGlobal)
{
    openFrame("LPU");
    choose("?GLO:YESEDIT");
    EXPECT_EQ(glo::process().YESEDIT, 1);
    choose("?GLO:YESEDIT");
    EXPECT_EQ(glo::process().YESEDIT, 0);
}

TEST_F(MainFrame, ClosingTheFrameEndsEveryThread)
{
    lib::registerProcedure("BRB2", [] { openBrowse("Типы ЛПУ"); });
    openFrame("LPU");
    choose("?N11");
    ASSERT_TRUE(driver.hasWindow("Типы ЛПУ"));
    choose("?EXIT");
    EXPECT_TRUE(driver.runUntil([] { return rt::liveThreadCount() == 0; }));
    EXPECT_EQ(shell::frameWindow(), nullptr);
    EXPECT_FALSE(driver.hasWindow("Типы ЛПУ"));
}

TEST_F(MainFrame, ACloseDownPostedToTheFrameClosesIt)
{
    openFrame("LPU");
    rt::post(rt::event::CloseDown, frame);
    EXPECT_TRUE(driver.runUntil([] { return rt::liveThreadCount() == 0; }));
    EXPECT_EQ(shell::frameWindow(), nullptr);
}

// A browse that counts the spell-check events it gets.
void spellCheckingBrowse(const std::string& title, int* spellChecks)
{
    rt::Window w(title);
    w.addEntry("@S20", "?NAME");
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::SpellCheck) {
            ++*spellChecks;
        }
    }
}

TEST_F(MainFrame, SpellCheckGoesToTheThreadWhoseWindowLastHadTheFocus)
{
    int spellChecks = 0;
    lib::registerProcedure("BRB2", [&spellChecks] { spellCheckingBrowse("Типы ЛПУ", &spellChecks); });
    glo::process().EDITNAME1 = "/usr/bin/soffice";
    openFrame("LPU");
    choose("?N11");
    activate("Типы ЛПУ");
    ASSERT_EQ(rt::lastFocusedThread(), driver.window("Типы ЛПУ").thread());
    choose("?ORFO");
    EXPECT_EQ(spellChecks, 1);
}

TEST_F(MainFrame, BatchClosesTheOtherWindowsWithoutAskingThenStartsTheBatch)
{
    lib::registerProcedure("BRB2", [] { openBrowse("Типы ЛПУ"); });
    glo::currentGroup().PROD = "1";
    openFrame("CENTER");
    choose("?N11");
    activate("Типы ЛПУ");
    choose("?CYCL"); // no message is scripted: a question would fail the test
    EXPECT_FALSE(driver.hasWindow("Типы ЛПУ"));
    EXPECT_TRUE(logHas("Процедура не построена: BATCHJOB"));
}

TEST_F(MainFrame, DocumentationOpensTheChosenDocumentWithItsProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString opened = dir.filePath("opened.txt");
    const QString opener = dir.filePath("opener.sh");
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part'\nmv '%1.part' '%1'\n")
                     .arg(opened)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    glo::setDocumentOpener(opener.toStdString());
    const QString document = dir.filePath("Руководство.pdf");
    QFile doc(document);
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();

    openFrame("LPU");
    driver.expectFileDialog(document.toStdString(), "Выберите документ");
    choose("?СПРАВКИДОКУМЕНТАЦИя");
    driver.verifyScriptDone();
    EXPECT_TRUE(driver.runUntil([&] { return QFileInfo::exists(opened); }));
    QFile result(opened);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()), document);
    glo::setDocumentOpener({});
}

// The whole main code: the frame opens, the start-up shows the menus, the user closes the frame with
// its close box, and the main code returns the exit code 0 with no program thread left.
// The main code puts the program's style and Qt's Russian texts in place: the next suite gets the
// application as this one found it.
class MainCode : public shelltest::KeptApplication {};

TEST_F(MainCode, EndsWithCodeZeroAndNoThreadLeftWhenTheFrameIsClosed)
{
    lib::Installation installation;
    shell::setStartUpForTests(startUpForFrameTests);
    bool menusShown = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QMainWindow* w = shell::frameWindow();
        if (w == nullptr) {
            return;
        }
        auto* reports = w->findChild<QAction*>("?OT");
        if (reports != nullptr && reports->isEnabled()) {
            menusShown = true;
            w->close();
        }
    });
    user.start(10);
    EXPECT_EQ(shell::mainCode(), 0);
    user.stop();
    shell::setStartUpForTests({});
    EXPECT_TRUE(menusShown);
    EXPECT_EQ(rt::liveThreadCount(), 0);
    EXPECT_EQ(shell::frameWindow(), nullptr);
}

} // namespace

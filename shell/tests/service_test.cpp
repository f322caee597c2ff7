/*
 * Drives shell::SERVICE, which runs a service function chosen by a text code, and above all the
 * settings window behind "RQZ". A WindowDriver starts procedures, finds windows by title and
 * controls by name, and presses and types as a user would. Service tests run without a login;
 * LoginInFrame tests work over a login folder and can open the main frame with a shortened
 * start-up. Windows and tests share the process globals, so a test sets the level or a path before
 * it starts the window. Messages and file dialogs are announced to the driver before the step that
 * raises them.
 */
#include "shell/service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QTranslator>

#include <cstdlib>

#include <cstdlib>
#include <filesystem>
#include <span>

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/AA15.h"
#include "library/checked/checked_open.h"
#include "library/checked/checked_steps.h"
#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "shell/folders/data_folders.h"
#include "shell/login/login.h"
#include "shell/login/passwords.h"
#include "shell/login/tests/login_folder.h"
#include "shell/main_code.h"
#include "shell/main_frame.h"

namespace {

class Service : public ::testing::Test {
protected:
    // Empties the run log first, so a line left by an earlier test cannot be taken for one of this
    // test.
    void SetUp() override { lib::clearRunLog(); }
    bool logged(const std::string& line)
    {
        const auto log = lib::runLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Declared before the driver, so it is built first and destroyed last.
    lib::Installation installation;
    lib::WindowDriver driver;
};

struct UnknownRow {
    const char* code;
};

class UnknownCodes : public Service, public ::testing::WithParamInterface<UnknownRow> {};

TEST_P(UnknownCodes, AnswerWithTheMessageAndTheCode)
{
    const std::string code = GetParam().code;
    // The code is repeated in the message exactly as given: " INIT" yields "ош.функция- INIT",
    // with its blank.
    driver.expectMessage("Программа SERVICE, ош.функция-" + code, "OK");
    driver.start([code] { shell::SERVICE(code); });
    driver.verifyScriptDone();
}

// Near misses of real codes: "init" and "Rqz" differ in case, " INIT" has a leading blank. Case
// and leading blanks therefore count, while a trailing blank does not, as the next test shows.
INSTANTIATE_TEST_SUITE_P(Codes, UnknownCodes,
                         ::testing::Values(UnknownRow{"init"}, UnknownRow{"Rqz"}, UnknownRow{" INIT"},
                                           UnknownRow{"NOSUCH"}));

TEST_F(Service, ATrailingBlankStillNamesTheCode)
{
    bool ran = false;
    // Puts a flag in place of the real start-up, so the test can tell that INIT was reached
    // without starting anything else.
    shell::setStartUpForTests([&] { ran = true; });
    driver.start([] { shell::SERVICE("INIT "); });
    // The function set above refers to the local flag, so it has to be taken out before the test
    // returns.
    shell::setStartUpForTests({});
    EXPECT_TRUE(ran);
}

TEST_F(Service, KvartalOpensThePeriodUnload)
{
    driver.start([] { shell::SERVICE("KVARTAL"); });
    driver.window("Выберите копируемый период!").press("?CANCEL");
    driver.run();
    EXPECT_FALSE(driver.hasWindow("Выберите копируемый период!"));
}

TEST_F(Service, AboutShowsTheVersion)
{
    // The field is ten characters wide: "1.91" and six blanks. The entry returns them too, hence
    // the clip before the comparison.
    glo::process().VERSIA = "1.91      ";
    driver.start([] { shell::SERVICE("ABOUT"); });
    auto box = driver.window("О программе");
    EXPECT_EQ(std::string(rt::clip(box.value("?GLO:VERSIA"))), "1.91");
    box.press("Ok");
    EXPECT_FALSE(driver.hasWindow("О программе"));
}

// The login inside the frame: the frame's start-up asks the level, the user is entered and logged
// in, and the frame shows the menus of the level.
class LoginInFrame : public logintest::LoginFolder {
protected:
    void SetUp() override
    {
        LoginFolder::SetUp();
        // The library start and the data folders have their own tests: here the start-up is the
        // level, the login and the frame's menus.
        shell::setStartUpForTests([] {
            // The version has to be there before the menus are refreshed: without one, ?OT and the
            // other data menus stay disabled and menusEnabled() would not turn true.
            glo::process().VERSIA = rt::fixedString(shell::DataVersion, 10);
            // The refresh is posted only after a login that succeeded, so an abandoned login
            // leaves the frame with its menus disabled.
            if (shell::levelAndLogin()) {
                rt::post(rt::event::MenuRefresh, glo::frameThread());
            }
        });
    }
    void TearDown() override
    {
        // Tests that open no frame skip this. For the others the close is only posted, so the
        // driver runs until no thread is left; the base class must not tear down while the frame
        // still lives.
        if (shell::frameWindow() != nullptr) {
            rt::post(rt::event::CloseWindow, frame);
            driver.runUntil([] { return rt::liveThreadCount() == 0; });
        }
        shell::setStartUpForTests({});
        LoginFolder::TearDown();
    }
    bool menusEnabled() const
    {
        // ?OT speaks for the menus as a whole: the layout starts it disabled, and it is enabled
        // once the rules have run with a data version. The frame must be open, since its window is
        // used without a check.
        auto* reports = shell::frameWindow()->findChild<QAction*>("?OT");
        return reports != nullptr && reports->isEnabled();
    }
    void addAndLogIn(const std::string& name)
    {
        // Needs the user list to be open already. After the insert "Выбрать" is pressed without
        // moving in the list, so the login goes to the user just added.
        driver.window("Выбор пользователя").press("Добавить");
        driver.window("Добавление записи").type("?ZUS:USERID", name).press("OK");
        driver.window("Выбор пользователя").press("Выбрать");
    }

    // The number driver.start returns for MAINFRAME. A test that opens the frame must store it
    // here, because TearDown posts the close to it.
    int frame = 0;
};

TEST_F(LoginInFrame, AFreshWorkstationAsksTheLevelThenLogsTheFirstUserInAndShowsTheMenus)
{
    frame = driver.start(shell::MAINFRAME);
    ASSERT_TRUE(driver.hasWindow("Первый запуск"));
    EXPECT_FALSE(menusEnabled());
    // Ok without touching the choice accepts the level offered, which is LPU, as checked below.
    driver.window("Первый запуск").press("Ok");
    addAndLogIn("Иванов");
    // The menus follow from a posted event, so the driver has to run until it has arrived; a check
    // straight after the login could come too early.
    EXPECT_TRUE(driver.runUntil([&] { return menusEnabled(); }));
    EXPECT_EQ(std::string(rt::clip(glo::process().LEVEL)), "LPU");
    EXPECT_EQ(glo::currentUser().USERID, "Иванов");
    EXPECT_EQ(stopText, "");
}

TEST_F(LoginInFrame, DemoReachesTheFrameAtCenter1)
{
    // With this parameter the level question is left out and the level is CENTER1; the user still
    // has to be chosen.
    parameter = "demo";
    frame = driver.start(shell::MAINFRAME);
    EXPECT_FALSE(driver.hasWindow("Первый запуск"));
    addAndLogIn("Демо");
    EXPECT_TRUE(driver.runUntil([&] { return menusEnabled(); }));
    EXPECT_EQ(std::string(rt::clip(glo::process().LEVEL)), "CENTER1");
}

TEST_F(Service, QtsOwnDialogsSpeakRussian)
{
    ASSERT_TRUE(shell::loadQtTranslations());
    {
        // The chooser lives in an inner block, so it is gone before the translators are removed
        // below.
        QFileDialog chooser(nullptr, QString::fromUtf8("Найдите путь к БАЗЕ"));
        // A native dialog has no Qt child widgets, so the button box looked up below exists only
        // in Qt's own dialog.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::Directory);
        auto* buttons = chooser.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().toStdString(), "Отмена");
    }
    // The rest of the tests see Qt's texts as they were.
    for (auto* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        // findChildren returns a list of its own, so deleting a translator inside the loop does
        // not disturb the loop.
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// A caption stands on the line of its button: level with it, just to its right.
void expectBeside(const lib::DriverWindow& w, const char* button, const char* label)
{
    // A geometry is relative to the parent widget, so the two rectangles can be compared only
    // under one parent, which is checked first.
    const QRect b = w.widget(button)->geometry();
    const QRect l = w.widget(label)->geometry();
    EXPECT_EQ(w.widget(button)->parentWidget(), w.widget(label)->parentWidget()) << label;
    // The limits grow with the button: for one 20 pixels high the centres must be less than 10
    // pixels apart and the gap to the caption less than 80.
    EXPECT_LT(std::abs(b.center().y() - l.center().y()), b.height() / 2) << label;
    EXPECT_GE(l.left(), b.right()) << label;
    EXPECT_LT(l.left() - b.right(), 4 * b.height()) << label;
}

TEST_F(LoginInFrame, TheStartTheSettingsAndTheUserWindowsFitTheFrame)
{
    auto fits = [this](const char* title) { EXPECT_TRUE(driver.window(title).fits()) << title; };
    frame = driver.start(shell::MAINFRAME);
    fits("Первый запуск");
    driver.window("Первый запуск").press("Ok");
    fits("Выбор пользователя");
    driver.window("Выбор пользователя").press("Добавить");
    fits("Добавление записи");
    driver.window("Добавление записи").type("?ZUS:USERID", "Иванов").press("OK");
    driver.window("Выбор пользователя").press("Выбрать");
    ASSERT_TRUE(driver.runUntil([&] { return menusEnabled(); }));

    // The login left the level at LPU, where ?BUS is disabled. The centre level has to be set
    // before the settings window starts, or the press on ?BUS further down could not work.
    glo::process().LEVEL = rt::fixedString("CENTER", 10);
    driver.start([] { shell::SERVICE("RQZ"); });
    fits("Настройки");
    auto settings = driver.window("Настройки");
    settings.choose("?SHEET1", 3);
    // The first pair is written out because it fixes the element type of the list; the braces
    // after it convert to that type.
    for (const auto& [button, label] : {std::pair{"?BSAV", "?STRING22"},
                                        {"?BKGOD", "?STRING36"},
                                        {"?BUS", "?STRING24"},
                                        {"?BEDF", "?STRING25"},
                                        {"?BREF", "?STRING26"},
                                        {"?BGLO", "?STRING31"},
                                        {"?BLOC", "?STRING32"}}) {
        expectBeside(settings, button, label);
    }
    settings.press("?BUS");
    fits("Определение доступа пользователя");
    driver.window("Определение доступа пользователя").press("?GroupInsert");
    // The form for a group has the same title as the form for a user above. That one is closed by
    // now, so the title finds the right window.
    fits("Добавление записи");
    driver.window("Добавление записи").type("?ZGU:NAME", "Врачи").press("OK");
    driver.window("Определение доступа пользователя").press("Закрыть");
    settings.press("Ok");
}

// One level with the text ?MES shows for it in the settings window.
struct LevelDisplayRow {
    const char* level;
    const char* shown;
    bool centreGroup; // the users and format buttons usable
};

// "Сохранить БАЗУ" copies the working data files into the day's folder under "SAVE".
TEST_F(LoginInFrame, SaveBaseMakesTheDatedFolderWithTheDataFiles)
{
    glo::process().LEVEL = rt::fixedString("LPU", 10);
    glo::process().PATHBASE = folder;
    for (const char* name : {"REG_MT.TPS", "LPU_MT.TPS", "INV_MT.TPS"}) {
        // Session and table copy last for one turn of the loop, so none of them is still alive
        // when the button copies the files. All three files get the layout of AA15, which is
        // enough because only the presence of the copies is checked.
        rt::DataSession session;
        rt::TableCopy devices(data::tableOf(AA15::table), session);
        ASSERT_EQ(devices.create(folder + name), 0);
    }
    // The folder is named after the day, so the clock is fixed: 7 March 2026 gives "20260307".
    // With the real date the path below would change daily.
    driver.fixClock(rt::dayNumber(2026, 3, 7), rt::timeNumber(9, 5, 3));
    driver.start([] { shell::SERVICE("RQZ"); });
    auto w = driver.window("Настройки");
    w.choose("?SHEET1", 3);
    w.press("?BSAV");
    for (const char* name : {"REG_MT.TPS", "LPU_MT.TPS", "INV_MT.TPS"}) {
        EXPECT_TRUE(std::filesystem::exists(folder + "SAVE/20260307/" + name)) << name;
    }
    // Files in place are not enough: the save must also have finished without any message.
    EXPECT_TRUE(driver.messagesShown().empty());
    w.press("Ok");
}

// The "..." buttons of the tab "Общие" say what they change, and each program's chooser stands on
// that program's row, between its prompt and its entry.
TEST_F(LoginInFrame, TheSettingsChoosersCarryTheirTipsOnTheirOwnRows)
{
    glo::process().LEVEL = rt::fixedString("LPU", 10);
    driver.start([] { shell::SERVICE("RQZ"); });
    auto w = driver.window("Настройки");
    struct Tip {
        const char* button;
        const char* tip;
    };
    for (const Tip& t :
         {Tip{"?BDIC", "Сменить путь к СПРАВОЧНИКАМ ЩЖБ"}, Tip{"?BAS", "Сменить путь к БАЗЕ"},
          Tip{"?BOP", "Сменить путь к описаниям"}, Tip{"?BTMP", "Сменить путь к ТЕМР файлам"},
          Tip{"?BXLS", "Сменить путь к СПРАВОЧНИКАМ ЩЖБ"}, Tip{"?BDOC", "Сменить путь к СПРАВОЧНИКАМ ЩЖБ"},
          Tip{"?BHTM", "Сменить путь к СПРАВОЧНИКАМ ЩЖБ"}, Tip{"?BTXT", "Сменить путь к СПРАВОЧНИКАМ ЩЖБ"}}) {
        // Tips are looked up by control number, so the name is turned into its number first.
        EXPECT_EQ(w.window().tip(w.number(t.button)), t.tip) << t.button;
    }
    struct Row {
        const char* prompt;
        const char* button;
        const char* entry;
    };
    for (const Row& r :
         {Row{"?STRING10", "?BXLS", "?GLO:EDITNAME1"}, Row{"?STRING11", "?BDOC", "?GLO:EDITNAME2"},
          Row{"?STRING12", "?BHTM", "?GLO:EDITNAME3"}, Row{"?STRING20", "?BTXT", "?GLO:EDITNAME4"}}) {
        const QRect prompt = w.widget(r.prompt)->geometry();
        const QRect button = w.widget(r.button)->geometry();
        const QRect entry = w.widget(r.entry)->geometry();
        // Two centres count as being on one row when they are less than half a control's height
        // apart. The two checks after these fix the order from left to right: prompt, button,
        // entry.
        EXPECT_LT(std::abs(button.center().y() - entry.center().y()), entry.height() / 2) << r.button;
        EXPECT_LT(std::abs(button.center().y() - prompt.center().y()), button.height() / 2) << r.button;
        EXPECT_GE(button.left(), prompt.right()) << r.button;
        EXPECT_GE(entry.left(), button.right()) << r.button;
    }
    w.press("Ok");
}

class SettingsLevels : public LoginInFrame, public ::testing::WithParamInterface<LevelDisplayRow> {};

TEST_P(SettingsLevels, ShowTheLevelAndEnableTheCentreFunctionsOnlyAtTheCentre)
{
    glo::process().LEVEL = rt::fixedString(GetParam().level, 10);
    driver.start([] { shell::SERVICE("RQZ"); });
    auto w = driver.window("Настройки");
    EXPECT_EQ(std::string(rt::clip(w.value("?MES"))), GetParam().shown);
    w.choose("?SHEET1", 3);
    // These three belong to the centre, so they are usable at CENTER and CENTER1 and disabled at
    // LPU and REGION1. The two editors of variables below are usable at each level tested.
    for (const char* name : {"?BUS", "?BEDF", "?BREF"}) {
        EXPECT_EQ(w.enabled(name), GetParam().centreGroup) << name;
    }
    EXPECT_TRUE(w.enabled("?BGLO"));
    EXPECT_TRUE(w.enabled("?BLOC"));
    EXPECT_TRUE(w.hidden("?BDEL"));
    EXPECT_TRUE(w.hidden("?BSYS"));
    w.press("Ok");
    EXPECT_FALSE(driver.hasWindow("Настройки"));
    const auto log = lib::runLog();
    // The layout check runs after the window closes (nothing to convert here): no longer a stub.
    EXPECT_EQ(std::find(log.begin(), log.end(), "CHECKCONVERT: функция не построена"), log.end());
}

// REGION1 is shown with the same word as REGION. CENTER1 shows no word at all, although it has the
// centre's buttons.
INSTANTIATE_TEST_SUITE_P(Levels, SettingsLevels,
                         ::testing::Values(LevelDisplayRow{"LPU", "Л П У", false},
                                           LevelDisplayRow{"REGION1", "Р Е Г И О Н", false},
                                           LevelDisplayRow{"CENTER", "Ц Е Н Т Р", true},
                                           LevelDisplayRow{"CENTER1", "", true}));

// A hospital sets its departmental menu variant in the global settings, behind the administrator
// code, and the frame shows its acts when the settings window closes.
TEST_F(LoginInFrame, AHospitalSetsTheMenuVariantInTheGlobalSettingsAndReachesItsActs)
{
    auto actsShown = [] {
        auto* hospital = shell::frameWindow()->findChild<QMenu*>("?CURLPU");
        // Answers false while the menu cannot be found, so the function can be used as a condition
        // to wait for.
        if (hospital == nullptr) {
            return false;
        }
        // Opening a QMenu emits aboutToShow, so whatever is tied to the opening has run before the
        // entry is read. ?ROL61 is one of the entries that the plain variant hides and the
        // departmental one shows.
        hospital->popup(QPoint(0, 0));
        hospital->hide();
        auto* acts = shell::frameWindow()->findChild<QAction*>("?ROL61");
        return acts != nullptr && acts->isVisible();
    };
    frame = driver.start(shell::MAINFRAME);
    driver.window("Первый запуск").press("Ok");
    addAndLogIn("Иванов");
    ASSERT_TRUE(driver.runUntil([&] { return menusEnabled(); }));
    EXPECT_EQ(std::string(rt::clip(glo::process().LEVEL)), "LPU");
    EXPECT_FALSE(actsShown());

    driver.start([] { shell::SERVICE("RQZ"); });
    auto settings = driver.window("Настройки");
    settings.choose("?SHEET1", 3);
    // First round, with no administrator code stored: the button refuses with a message instead of
    // asking for a password nobody could give.
    driver.expectMessage("Код доступа не задан: глобальная настройка ADMINCODE", "OK");
    settings.press("?BGLO");
    driver.verifyScriptDone();
    settings.press("Ok");

    driver.start([] { shell::setAccessCode(shell::AdminCodeSetting, "k0d"); });
    driver.start([] { shell::SERVICE("RQZ"); });
    // The first settings window was closed with Ok, so the handle has to be fetched again for the
    // new one.
    settings = driver.window("Настройки");
    settings.choose("?SHEET1", 3).press("?BGLO");
    // Typing the right code is enough: no button is pressed here, and the editor opens by itself.
    driver.window("Введите пароль").type("?PASSWORD", "k0d");
    // Takes the title opened last, which is the editor, without spelling it out.
    auto globals = driver.window(driver.windowTitles().back());
    globals.press("?Insert");
    // The stored record MENU = 1 is what ends up in the process global MENU, checked at the end,
    // and that value selects the departmental variant.
    driver.window("Добавление записи").type("?NAME", "MENU").type("?VAL", "1").press("?OK");
    globals.press("?Close");
    settings.press("Ok");
    // The frame takes up the new variant after the settings window has closed, so the test waits
    // for it rather than looking once.
    EXPECT_TRUE(driver.runUntil(actsShown));
    EXPECT_EQ(glo::process().MENU, 1);
}

TEST_F(LoginInFrame, TheSettingsShowTheFoldersAndProgramsAndStoreATypedMailSetting)
{
    glo::ProcessGlobals& g = glo::process();
    // Set before the window starts, so that the entries have these values to show when it opens.
    g.PATHBASE1 = "/data/dict/";
    g.PATHTEMP = "/tmp/yarven/";
    g.EDITNAME2 = "/usr/bin/lowriter";
    g.MAIL1 = rt::fixedString("center@example.org", 80);
    driver.start([] { shell::SERVICE("RQZ"); });
    auto w = driver.window("Настройки");
    EXPECT_EQ(std::string(rt::clip(w.value("?GLO:PATHBASE1"))), "/data/dict/");
    EXPECT_EQ(std::string(rt::clip(w.value("?GLO:PATHTEMP"))), "/tmp/yarven/");
    EXPECT_EQ(std::string(rt::clip(w.value("?GLO:EDITNAME2"))), "/usr/bin/lowriter");
    EXPECT_EQ(std::string(rt::clip(w.value("?GLO:MAIL1"))), "center@example.org");
    w.type("?GLO:MAIL2", "hospital@example.org");
    // The global already holds the typed address before Ok is pressed. It keeps its width: 20
    // characters typed and 60 blanks make 80.
    EXPECT_EQ(std::string(rt::clip(g.MAIL2)), "hospital@example.org");
    EXPECT_EQ(g.MAIL2.size(), 80u);
    w.press("Ok");
    std::string stored;
    // Reads the setting back from the store, because the global alone would not show that the
    // value was saved.
    driver.start([&] { stored = lib::Prop("LOCGET", "MAIL2"); });
    EXPECT_EQ(stored, "hospital@example.org");
}

TEST_F(LoginInFrame, AnEmptyGlobalPasswordOpensTheCentreFunctionsWithoutAQuestion)
{
    glo::process().LEVEL = rt::fixedString("CENTER", 10);
    std::vector<std::string> started; // action, key and GLO:REQUEST of each start
    // Takes the place of the real job start, so pressing the button records the call instead of
    // opening an editor. REQUEST is read at the moment of the start, when it has the value the job
    // would see.
    lib::setJobStarters(
        [&](std::string_view action, std::string_view key) {
            started.push_back(std::string(action) + " " + std::string(key) + " " +
                              std::to_string(glo::thread().REQUEST));
            return std::string();
        },
        {});
    driver.start([] { shell::SERVICE("RQZ"); });
    auto w = driver.window("Настройки");
    w.choose("?SHEET1", 3).press("?BEDF");
    // No password was stored in this test, and ?BEDF then acts at once. ?BGLO at a hospital is
    // stricter and refuses while its code is not set.
    EXPECT_FALSE(driver.hasWindow("Введите пароль"));
    // Exactly one start: action "EDIT", key "0,0,0", request 0.
    EXPECT_EQ(started, std::vector<std::string>{"EDIT 0,0,0 0"});
    w.press("Ok");
    // The recording function refers to the local vector, so it is removed before the test returns.
    lib::setJobStarters({}, {});
}

TEST_F(LoginInFrame, ReloadRunsTheSystemSettingsFormulaProgramAsOneQuotedText)
{
    glo::process().LEVEL = rt::fixedString("CENTER", 10);
    // Contains quotes and a semicolon on purpose. The text becomes an argument inside a formula,
    // so its quotes must be protected on the way, or PRG would get a different text or none.
    const std::string program = "a := 'x'; Mes('y')";
    std::string ran;
    driver.start([&] {
        lib::Prop("SYSSET", "ReLoad_ZFF", program);
        // Bound in the started procedure just before SERVICE, so PRG is known by the time the
        // button runs the formula. It keeps its one argument for the comparison.
        rt::currentBindings().bindProcedure("PRG", 1, [&](std::span<const std::string> p) {
            ran = p[0];
            return std::string();
        });
        shell::SERVICE("RQZ");
    });
    driver.window("Настройки").choose("?SHEET1", 3).press("?BREF");
    EXPECT_EQ(ran, program);
    driver.window("Настройки").press("Ok");
}

TEST_F(LoginInFrame, TheLevelCycleRefusesWhileTheAdministratorCodeIsNotSet)
{
    glo::process().LEVEL = rt::fixedString("LPU", 10);
    driver.start([] { shell::SERVICE("RQZ"); });
    driver.expectMessage("Код доступа не задан: глобальная настройка ADMINCODE", "OK");
    driver.window("Настройки").press("?REGION1");
    driver.verifyScriptDone();
    // A refusal must leave the level as it was, not merely show the message.
    EXPECT_EQ(std::string(rt::clip(glo::process().LEVEL)), "LPU");
    driver.window("Настройки").press("Ok");
}

TEST_F(LoginInFrame, TheLevelCycleWithTheAdministratorCodeChangesTheLevelAndLogsInAgain)
{
    glo::process().LEVEL = rt::fixedString("LPU", 10);
    // A known user is put in first, so that the empty USERID checked below is proof of the
    // clearing.
    glo::currentUser().USERID = "Прежний";
    driver.start([] { shell::setAccessCode(shell::AdminCodeSetting, "k0d"); });
    driver.start([] { shell::SERVICE("RQZ"); });
    driver.window("Настройки").press("?REGION1");
    EXPECT_EQ(driver.window("Введите пароль").text("?WHAT"), "Код администратора");
    driver.window("Введите пароль").type("?PASSWORD", "k0d");
    // From LPU the button moves on to REGION. The settings window stays open through the change
    // and shows the new level at once, while the user list already waits for a new login.
    EXPECT_EQ(std::string(rt::clip(glo::process().LEVEL)), "REGION");
    EXPECT_EQ(glo::currentUser().USERID, ""); // cleared by the level change
    EXPECT_EQ(std::string(rt::clip(driver.window("Настройки").value("?MES"))), "Р Е Г И О Н");
    addAndLogIn("Новый");
    EXPECT_EQ(glo::currentUser().USERID, "Новый");
    driver.window("Настройки").press("Ok");
    std::string stored;
    // Reads the level from the local settings, which shows that the change was saved and not just
    // made in the process global.
    driver.start([&] { stored = lib::Loc("LEVEL"); });
    EXPECT_EQ(stored, "REGION");
}

// The centre switch of the settings window, with a new login in the same run: the frame shows the
// centre's menus as soon as the user has logged in again.
TEST_F(LoginInFrame, TheMenusFollowTheSwitchToTheCentreAtOnce)
{
    frame = driver.start(shell::MAINFRAME);
    driver.window("Первый запуск").press("Ok");
    addAndLogIn("Иванов");
    ASSERT_TRUE(driver.runUntil([&] { return menusEnabled(); }));
    auto shown = [](const char* menu) {
        // The action being visible is not enough: it must also have a place in the menu bar, so
        // its rectangle there must not be empty.
        auto* action = shell::frameWindow()->findChild<QAction*>(menu);
        return action != nullptr && action->isVisible() &&
               !shell::frameWindow()->menuBar()->actionGeometry(action).isEmpty();
    };
    EXPECT_FALSE(shown("?ALLLPU"));
    EXPECT_FALSE(shown("?DC"));
    // The centre has a code of its own, apart from the administrator's. ?REGION2 asks for this
    // one, as the caption of the password window confirms.
    driver.start([] { shell::setAccessCode(shell::CenterCodeSetting, "c3ntr"); });
    driver.start([] { shell::SERVICE("RQZ"); });
    driver.window("Настройки").press("?REGION2");
    EXPECT_EQ(driver.window("Введите пароль").text("?WHAT"), "Код центра");
    driver.window("Введите пароль").type("?PASSWORD", "c3ntr");
    EXPECT_EQ(std::string(rt::clip(glo::process().LEVEL)), "CENTER");
    // The user was added at the first login and is still in the list, so this time he is only
    // chosen.
    driver.window("Выбор пользователя").press("Выбрать");
    EXPECT_EQ(glo::currentUser().USERID, "Иванов");
    // The settings window is still open: however it ends, the menus are the centre's already.
    EXPECT_TRUE(driver.runUntil([&] { return shown("?ALLLPU") && shown("?DC"); }));
    driver.window("Настройки").press("Ok");
    EXPECT_TRUE(shown("?ALLLPU"));
}

// The folder a file dialog shows, and the kind its "Тип" column gives a folder in it, once the
// dialog's view has read the folder.
std::string folderKind(QFileDialog& dialog, const std::string& folder)
{
    auto* model = dialog.findChild<QFileSystemModel*>();
    // Without a file system model the answer is a text that cannot equal the expected kind, so the
    // caller's comparison fails with a hint.
    if (model == nullptr) {
        return "no view";
    }
    QString kind;
    // The model reads folders in the background, so the type may be empty at first. Waits up to
    // 5000 ms; if nothing comes, the empty text is returned and the caller's comparison fails.
    QTest::qWaitFor(
        [&] {
            const QModelIndex shown = model->index(QString::fromStdString(folder));
            // Column 2 of a QFileSystemModel is the type. The cell is taken from the folder's own
            // row under the same parent.
            kind = model->index(shown.row(), 2, shown.parent()).data().toString();
            return !kind.isEmpty();
        },
        5000);
    return kind.toStdString();
}

// A program or folder chosen with "..." shows in its entry at once, and the folder chooser speaks
// Russian in its columns.
TEST_F(LoginInFrame, TheSettingsShowAChoiceAtOnceAndTheFolderChooserSpeaksRussian)
{
    glo::process().LEVEL = rt::fixedString("LPU", 10);
    std::filesystem::create_directories(folder + "temp/inner");
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folder + "temp"));
    driver.start([] { shell::SERVICE("RQZ"); });
    auto w = driver.window("Настройки");
    driver.expectFileDialog(folder + "lowriter", "Найдате редактор документов");
    w.press("?BDOC");
    // The entry shows as much of the setting as its picture holds ("@S100"), whatever the length of
    // the temporary folder the test's folder is in.
    constexpr std::size_t EntryChars = 100;
    // value() gives the whole setting, text() what the entry displays. For a path of 120
    // characters the first has all of them and the second the first 100.
    EXPECT_EQ(std::string(rt::clip(w.value("?GLO:EDITNAME2"))), folder + "lowriter");
    EXPECT_EQ(std::string(rt::clip(w.text("?GLO:EDITNAME2"))),
              rt::firstChars(folder + "lowriter", EntryChars));
    std::string opened, kind;
    // The function looks at the dialog while it is open and keeps the folder and the type for the
    // checks after the press, when the dialog is gone.
    driver.expectFileDialog(folder + "temp", "Укажите путь для ВРЕМЕННЫХ файлов", [&](QFileDialog& d) {
        opened = d.directory().absolutePath().toStdString();
        kind = folderKind(d, folder + "temp/inner");
    });
    w.press("?BTMP");
    driver.verifyScriptDone();
    EXPECT_EQ(opened, folder + "temp");
    EXPECT_EQ(kind, "Папка");
    // The chosen folder is kept with a slash at its end: "temp" is picked and "temp/" is shown.
    EXPECT_EQ(std::string(rt::clip(w.text("?GLO:PATHTEMP"))), rt::firstChars(folder + "temp/", EntryChars));
    w.press("Ok");
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(before);
}

// "Смотреть протокол в ТЕМР" opens its chooser in the temporary folder, whatever folder the
// last file dialog showed.
TEST_F(Service, TheLogViewerOpensInTheTemporaryFolder)
{
    // The slash is added here and again to the folder read from the dialog, so both sides are
    // compared in the same form.
    const std::string temp = std::filesystem::temp_directory_path().string() + "/";
    glo::process().PATHTEMP = temp;
    std::string opened;
    driver.expectFileDialog("", "Выберите файл для просмотра", [&](QFileDialog& d) {
        opened = d.directory().absolutePath().toStdString() + "/";
    });
    driver.start([] { shell::SERVICE("VIEW"); });
    driver.verifyScriptDone();
    EXPECT_EQ(opened, temp);
    // The global outlives the test, so it is emptied for the next one.
    glo::process().PATHTEMP = {};
}

// Every button of the settings window shows a word or a picture and has a name a screen reader
// speaks; the functions of the tab "Административные" are named by their captions.
TEST_F(LoginInFrame, EveryButtonOfTheSettingsIsSeenAndSpoken)
{
    glo::process().LEVEL = rt::fixedString("CENTER", 10);
    driver.start([] { shell::SERVICE("RQZ"); });
    auto w = driver.window("Настройки");
    w.choose("?SHEET1", 3);
    struct Spoken {
        const char* button;
        const char* name;
    };
    for (const Spoken& b : {Spoken{"?BSAV", "Сохранить БАЗУ"}, Spoken{"?BKGOD", "Выгрузить данные за год"},
                            Spoken{"?BUS", "Права пользователей"}, Spoken{"?BEDF", "Редактировать ФОРМАТ"},
                            Spoken{"?BREF", "Перезагрузить ФОРМАТ"}, Spoken{"?BGLO", "Глобальные переменные"},
                            Spoken{"?BLOC", "Локальные переменные"}, Spoken{"?REGION2", "Перейти в ЦЕНТР"},
                            Spoken{"?REGION1", "Сменить уровень"}, Spoken{"?BEXIT", "Ok"}}) {
        EXPECT_EQ(w.spokenName(b.button), b.name) << b.button;
        auto* button = qobject_cast<QPushButton*>(w.widget(b.button));
        // Stops the test if the control is not a push button, because the next line uses the
        // pointer.
        ASSERT_NE(button, nullptr) << b.button;
        EXPECT_TRUE(!button->text().isEmpty() || !button->icon().isNull()) << b.button;
    }
    // A sweep over all controls catches buttons that the list above does not name. Hidden ones,
    // such as ?BDEL and ?BSYS, are left out because nobody can see or reach them.
    for (int n : w.window().controlNumbers()) {
        if (auto* button = qobject_cast<QPushButton*>(w.widget(n)); button != nullptr && !w.hidden(n)) {
            EXPECT_FALSE(w.spokenName(n).empty()) << button->objectName().toStdString();
            EXPECT_TRUE(!button->text().isEmpty() || !button->icon().isNull())
                << button->objectName().toStdString();
        }
    }
    w.press("Ok");
}

// The editor of the global settings is titled by what it edits.
TEST_F(LoginInFrame, TheGlobalSettingsEditorIsTitledByItsName)
{
    // At CENTER, with no administrator code stored, ?BGLO opens its editor directly. At LPU the
    // same press is refused, so the level matters to this test.
    glo::process().LEVEL = rt::fixedString("CENTER", 10);
    driver.start([] { shell::SERVICE("RQZ"); });
    auto settings = driver.window("Настройки");
    settings.choose("?SHEET1", 3).press("?BGLO");
    ASSERT_TRUE(driver.hasWindow("Глобальные данные"));
    driver.window("Глобальные данные").press("?Close");
    settings.press("?BLOC");
    ASSERT_TRUE(driver.hasWindow("Локальные данные"));
    driver.window("Локальные данные").press("?Close");
    settings.press("Ok");
}

} // namespace

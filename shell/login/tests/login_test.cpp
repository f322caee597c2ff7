/*
 * Tests the level and login step by driving its windows with a scripted user, then comparing the
 * screen, the login result, the current user and the stored records with what is expected. The
 * step runs on a program thread of the fixture's driver, and a test acts on whichever window that
 * thread is waiting at. A level stored beforehand leads straight to the user list or, at the
 * centre, to the administrator's code and the group editor. A message box is scripted before the
 * action that raises it, because it comes up inside that action. Later tests open the editor and
 * the list without the login, or run this binary a second time to be killed.
 */
#include "shell/login/login.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/ZGUSER.h"
#include "data/tables/ZUSER.h"
#include "library/checked/checked_open.h"
#include "library/checked/checked_steps.h"
#include "library/globals/globals.h"
#include "library/rights/check_right.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/program_end.h"
#include "shell/login/passwords.h"
#include "shell/login/tests/login_folder.h"

namespace {

// The driver, the data folder, the start parameter and the stop text come from the base class;
// this one adds the login's result and readers for the stores and tables. The readers go through
// program threads too, so a test can call them while the login is still waiting at a window.
class Login : public logintest::LoginFolder {
protected:
    // Starts the level and login step on a program thread.
    void startLogin()
    {
        // The start returns once the login waits at its first window, so the result is written
        // later, by whichever press or typed password ends the step.
        driver.start([this] { result = shell::levelAndLogin() ? 1 : 0; });
    }

    // The settings stores are read and written on a program thread.
    std::string onThread(std::function<std::string()> body)
    {
        std::string out;
        // Both the body and the string are captured by reference, so the body has to end within
        // this start. One that waited at a window would still use them after this function had
        // returned.
        driver.start([&] { out = body(); });
        return out;
    }
    std::string local(const char* name)
    {
        return onThread([name] { return lib::Loc(name); });
    }
    std::string global(const char* name)
    {
        return onThread([name] { return lib::Glo(name); });
    }
    void storeLevel(const char* value)
    {
        // Has to run before startLogin: a level found in the store is what keeps the first-run
        // window away.
        onThread([value] { return lib::Prop("LOCSET", "LEVEL", value, "Уровень организации", "1"); });
    }

    // The global is fixed-width text, set elsewhere here as "CENTER" in ten characters, so the
    // padding is clipped before a comparison.
    std::string level() const { return std::string(rt::clip(glo::process().LEVEL)); }

    // The user records as "name/group/pp/PASS" lines.
    std::vector<std::string> storedUsers()
    {
        std::vector<std::string> out;
        driver.start([&] {
            // The calls with 1 and 0 bracket the use of the thread's table copy; both belong on
            // the same thread as the reading between them.
            data::TableDirectory("", "ZUSER", 1);
            rt::TableCopy& t = data::threadTable(ZUSER::table.number);
            // Reads by the name key, so expected lists are in name order and not in order of
            // entry: Орлова, added second, comes before Петров.
            t.setStart(ZUSER::KNAME.index);
            while (t.next() == 0) {
                // A blank PASS leaves the line ending in a slash: "Иванов/0/1/" is group 0, place
                // 1 and no clear password.
                out.push_back(std::string(rt::clip(t.record().text(ZUSER::USERID.index))) + "/" +
                              t.record().text(ZUSER::NUM.index) + "/" + t.record().text(ZUSER::PP.index) +
                              "/" + std::string(rt::clip(t.record().text(ZUSER::PASS.index))));
            }
            data::TableDirectory("", "ZUSER", 0);
        });
        return out;
    }

    // The group records as "number|name" lines.
    std::vector<std::string> storedGroups()
    {
        std::vector<std::string> out;
        driver.start([&] {
            data::TableDirectory("", "ZGUSER", 1);
            rt::TableCopy& t = data::threadTable(ZGUSER::table.number);
            // Reads by the number key. A group whose name is still blank shows as its number and a
            // bare bar, such as "2|".
            t.setStart(ZGUSER::KNUM.index);
            while (t.next() == 0) {
                out.push_back(t.record().text(ZGUSER::NUM.index) + "|" +
                              std::string(rt::clip(t.record().text(ZGUSER::NAME.index))));
            }
            data::TableDirectory("", "ZGUSER", 0);
        });
        return out;
    }

    // Adds a user from the login list: "Добавить", name and password, OK.
    void addUser(const std::string& name, const std::string& password)
    {
        // Expects the user list to be open and leaves it open, so calls can follow one another. An
        // empty password is allowed and makes the later login ask nothing.
        driver.window("Выбор пользователя").press("Добавить");
        driver.window("Добавление записи").type("?ZUS:USERID", name).type("?ZUS:PASS", password).press("OK");
    }

    // Stays -1 while the step is still waiting at a window; 0 is a refused login and 1 a completed
    // one. Tests that log in twice set it back themselves.
    int result = -1;
};

// Neither Escape nor closing gets past this window, since the program cannot go on without a
// level. Ok with the preset option 1 gives LPU, which must reach both the process global and the
// local settings.
TEST_F(Login, FirstRunAsksTheLevelIgnoresEscapeAndStoresLpu)
{
    startLogin();
    auto first = driver.window("Первый запуск");
    EXPECT_EQ(first.choice("?OPTION"), 1);
    first.key("?OPTION", rt::key::Esc);
    first.close();
    ASSERT_TRUE(driver.hasWindow("Первый запуск"));
    driver.window("Первый запуск").press("Ok");
    EXPECT_EQ(level(), "LPU");
    EXPECT_EQ(local("LEVEL"), "LPU");
    ASSERT_TRUE(driver.hasWindow("Выбор пользователя"));
    // At this level users are added from the list itself; at the centre the same list hides its
    // insert and delete buttons.
    EXPECT_TRUE(driver.window("Выбор пользователя").hidden("Добавить") == false);
}

TEST_F(Login, TheFirstUserIsAddedFromTheLoginListAndLogsIn)
{
    startLogin();
    // The second option stands for REGION, as the first does for LPU.
    driver.window("Первый запуск").choose("?OPTION", 2).press("Ok");
    EXPECT_EQ(level(), "REGION");
    addUser("Иванов", "abc");
    auto list = driver.window("Выбор пользователя");
    ASSERT_EQ(list.rowCount("?List"), 1);
    EXPECT_EQ(list.cell("?List", 1, 1), "Иванов");
    // The password is never kept in clear: ZUS:PASS stays blank.
    EXPECT_EQ(storedUsers(), std::vector<std::string>{"Иванов/0/1/"});

    list.press("Выбрать");
    // The dialog names whose password it asks; Enter after the password answers.
    EXPECT_EQ(driver.window("Введите пароль").text("?WHAT"), "Пароль пользователя Иванов");
    // Typing is enough to submit: no button is pressed, and the wrong "abd" is already judged when
    // the next line looks for the dialog.
    driver.window("Введите пароль").type("?PASSWORD", "abd");
    ASSERT_TRUE(driver.hasWindow("Введите пароль")); // a wrong password keeps the dialog
    driver.window("Введите пароль").type("?PASSWORD", "abc");
    EXPECT_FALSE(driver.hasWindow("Введите пароль"));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(glo::currentUser().USERID, "Иванов");
    EXPECT_EQ(glo::currentUser().NUM, 0);
    // Group 0 does not exist: no rights.
    long request = 1;
    // The request goes in as the access wanted and is overwritten with the access left, so 1 comes
    // back as 0 here.
    EXPECT_EQ(lib::CHECKRIGHT("DICT", request), 0);
    EXPECT_EQ(request, 0);
}

// Measures the drawn list instead of its data: the cell text would be complete even in a column
// too narrow to show it.
TEST_F(Login, TheLoginListShowsAWholeName)
{
    storeLevel("LPU");
    startLogin();
    const std::string name = "Константинопольский";
    addUser(name, "x1");
    auto list = driver.window("Выбор пользователя");
    auto* tree = qobject_cast<QTreeWidget*>(list.widget("?List"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(list.cell("?List", 1, 1), name);
    // Qt counts items and columns from 0, while the driver's cells count from 1, so item 0 is the
    // row checked above.
    const QRect shown = tree->visualItemRect(tree->topLevelItem(0));
    // The margin of two average characters keeps the name clear of the column's edge, beyond the
    // bare width of its text.
    EXPECT_GE(tree->columnWidth(0), tree->fontMetrics().horizontalAdvance(QString::fromStdString(name)) +
                                        2 * tree->fontMetrics().averageCharWidth());
    // An item that is not laid out has an empty rectangle, so a positive height shows that the row
    // is really displayed.
    EXPECT_GT(shown.height(), 0);
    list.close();
}

// A refused password is fatal to the login: the message is shown, the step returns false, the stop
// text is set and no current user remains.
TEST_F(Login, CancellingThePasswordShowsTheErrorAndEndsTheProgram)
{
    storeLevel("LPU");
    // The exit status is held by the runtime and not by the fixture, so it is reset to make the
    // check at the end speak for this test alone.
    rt::setExitStatus(0);
    startLogin();
    EXPECT_FALSE(driver.hasWindow("Первый запуск"));
    addUser("Петров", "x1");
    driver.window("Выбор пользователя").press("Выбрать");
    driver.expectMessage("Ош: Пароль", "OK");
    driver.window("Введите пароль").press("Отменить");
    driver.verifyScriptDone();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stopText, "Пользователь");
    EXPECT_EQ(rt::exitStatus(), rt::FatalEnd); // the program ends as a failure
    EXPECT_EQ(glo::currentUser().USERID, "");
}

// The demo level applies to this run only. It reaches the process global, while the stored LEVEL
// stays empty, so a later normal start would still ask for it.
TEST_F(Login, DemoStartsAtCenter1WithoutTheFirstRunWindowAndStillAsksForAUser)
{
    // Has to be set before the login starts, which is when the level is chosen.
    parameter = "demo";
    startLogin();
    EXPECT_FALSE(driver.hasWindow("Первый запуск"));
    EXPECT_EQ(level(), "CENTER1");
    EXPECT_TRUE(driver.hasWindow("Выбор пользователя"));
    EXPECT_EQ(local("LEVEL"), "");
}

// One case of the centre's start with no users: whether an administrator code is stored
// beforehand, and the stop text expected at the end.
struct AdminRow {
    bool codeSet;
    const char* stop;
};

class AdminCode : public Login, public ::testing::WithParamInterface<AdminRow> {};

// With a code stored, the code dialog opens and is cancelled. Without one, a message names the
// missing setting and no dialog is answered. Both ways return 0.
TEST_P(AdminCode, AnEmptyUserTableAtTheCentreAsksTheCodeAndCancelEndsTheProgram)
{
    storeLevel("CENTER");
    if (GetParam().codeSet) {
        // Writes the settings store, so it runs on a program thread and has to be finished before
        // the login looks for the code.
        driver.start([] { shell::setAccessCode(shell::AdminCodeSetting, "s3cret"); });
        EXPECT_NE(global("ADMINCODE"), "s3cret"); // kept hashed
        startLogin();
        driver.window("Пароль администратора?").press("Отменить");
    } else {
        // Scripted ahead of startLogin because the message appears while the login is starting,
        // before any window the test could act on.
        driver.expectMessage("Код доступа не задан: глобальная настройка ADMINCODE", "OK");
        startLogin();
        driver.verifyScriptDone();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stopText, GetParam().stop);
}

// Both rows expect the same stop text: a code that was never set ends the program just as a
// cancelled dialog does.
INSTANTIATE_TEST_SUITE_P(Codes, AdminCode,
                         ::testing::Values(AdminRow{true, "Пароль администратора"},
                                           AdminRow{false, "Пароль администратора"}));

// Follows the first start at the centre from end to end: code, group editor, user list, login, and
// then the rights that the chosen user's group gives.
TEST_F(Login, AtTheCentreTheAdministratorEntersAGroupAndAUserThenLogsIn)
{
    storeLevel("CENTER");
    driver.start([] { shell::setAccessCode(shell::AdminCodeSetting, "s3cret"); });
    startLogin();
    EXPECT_EQ(driver.window("Пароль администратора?").text("?WHAT"), "Код администратора");
    driver.window("Пароль администратора?").type("?PASSWORD", "s3cret");
    auto editor = driver.window("Определение доступа пользователя");
    editor.press("?GroupInsert");
    // SERT is the one right ticked, which is what the checks at the end tell apart from DICT.
    driver.window("Добавление записи").type("?ZGU:NAME", "Администраторы").check("?ZGU:SERT").press("OK");
    ASSERT_EQ(editor.rowCount("?GroupList"), 1);
    EXPECT_EQ(editor.cell("?GroupList", 1, 1), "1");
    editor.press("?UserInsert");
    driver.window("Добавление записи").type("?ZUS:USERID", "Сидоров").press("OK");
    // Column 2 of the user list holds the name; column 1 holds the user's place within the group.
    EXPECT_EQ(editor.cell("?UserList", 1, 2), "Сидоров");
    // Closing the editor is what lets the login go on to the user list.
    editor.press("Закрыть");

    auto list = driver.window("Выбор пользователя");
    // At the centre users are kept in the group editor behind the administrator's code, so the
    // login list offers neither adding nor deleting.
    EXPECT_TRUE(list.hidden("?Insert"));
    EXPECT_TRUE(list.hidden("?Delete"));
    list.press("Выбрать"); // an empty password asks nothing
    EXPECT_EQ(result, 1);
    EXPECT_EQ(glo::currentGroup().NAME, "Администраторы");
    long request = 1;
    EXPECT_EQ(lib::CHECKRIGHT("DICT", request), 0); // no right to the dictionaries
    // Set again before each call, because the call before has overwritten it. For DICT a request
    // of 1 is refused with 0, while a request of 2 is let through with 1 but lowered to 0.
    request = 2;
    EXPECT_EQ(lib::CHECKRIGHT("DICT", request), 1);
    EXPECT_EQ(request, 0); // a change becomes a view
    request = 1;
    // The group holds this right, so the request of 1 passes and comes back unchanged.
    EXPECT_EQ(lib::CHECKRIGHT("SERT", request), 1);
    EXPECT_EQ(request, 1);
}

TEST_F(Login, TheCurrentUserStaysWhenTheUserTableIsBrowsedAfterwards)
{
    storeLevel("LPU");
    startLogin();
    addUser("Алексеев", "");
    addUser("Борисов", "");
    // Neither user has a password, so choosing the row completes the login at once and the result
    // can be checked on the next line.
    driver.window("Выбор пользователя").choose("?List", 2).press("Выбрать");
    ASSERT_EQ(result, 1);
    EXPECT_EQ(glo::currentUser().USERID, "Борисов");
    storedUsers(); // reads every user through the shared buffer
    EXPECT_EQ(glo::currentUser().USERID, "Борисов");
}

// A user file may still hold a password in PASS itself. The first login has to accept it, blank
// the field and keep a hash, without the user noticing.
TEST_F(Login, AClearPasswordOfAnOlderUserFileIsMovedIntoItsHashAtTheFirstLogin)
{
    storeLevel("LPU");
    // Writes the record straight into the table and not through the user form, which would have
    // left PASS blank.
    driver.start([] {
        data::TableDirectory("", "ZUSER", 1);
        rt::TableCopy& t = data::threadTable(ZUSER::table.number);
        // The record buffer belongs to the thread's table copy, so it is emptied before the fields
        // are set and nothing else is added with them.
        t.record().clear();
        t.record().setInteger(ZUSER::NUM.index, 0);
        t.record().setInteger(ZUSER::PP.index, 1);
        t.record().setText(ZUSER::USERID.index, "Старый");
        t.record().setText(ZUSER::PASS.index, "old1");
        t.add();
        data::TableDirectory("", "ZUSER", 0);
    });
    // The first pass checks the password against the clear field and moves it. The second finds
    // PASS blank, so it can succeed only through the hash.
    for (int login = 0; login < 2; ++login) {
        // Without this the second pass would start with the 1 of the first and could not show that
        // it logged in itself.
        result = -1;
        startLogin();
        driver.window("Выбор пользователя").press("Выбрать");
        // The wrong password is tried in both passes, so a move that stored a hash accepting
        // anything would fail here.
        driver.window("Введите пароль").type("?PASSWORD", "old2");
        driver.window("Введите пароль").type("?PASSWORD", "old1");
        EXPECT_EQ(result, 1);
        EXPECT_EQ(storedUsers(), std::vector<std::string>{"Старый/0/1/"});
    }
}

// Deleting a group must remove its users and also the hashes, which are kept outside the PASS
// field. A hash left behind could attach itself to the next user in the same place.
TEST_F(Login, DeletingAGroupTakesItsUsersAndTheirPasswordsWithIt)
{
    storeLevel("CENTER");
    driver.start([] { shell::setAccessCode(shell::AdminCodeSetting, "s3cret"); });
    startLogin();
    EXPECT_EQ(driver.window("Пароль администратора?").text("?WHAT"), "Код администратора");
    driver.window("Пароль администратора?").type("?PASSWORD", "s3cret");
    auto editor = driver.window("Определение доступа пользователя");
    editor.press("?GroupInsert");
    driver.window("Добавление записи").type("?ZGU:NAME", "Первая").press("OK");
    editor.press("?UserInsert");
    driver.window("Добавление записи").type("?ZUS:USERID", "Удаляемый").type("?ZUS:PASS", "p1").press("OK");
    ASSERT_EQ(editor.rowCount("?UserList"), 1);
    editor.press("?GroupDelete");
    driver.window("Удаление записи").press("OK");
    EXPECT_EQ(editor.rowCount("?GroupList"), 0);
    EXPECT_EQ(storedUsers(), std::vector<std::string>{});

    // The new user may take the old record's place: no password of the old one comes with it.
    editor.press("?GroupInsert");
    driver.window("Добавление записи").type("?ZGU:NAME", "Вторая").press("OK");
    editor.press("?UserInsert");
    driver.window("Добавление записи").type("?ZUS:USERID", "Новый").press("OK");
    editor.press("Закрыть");
    // The new user was given no password, so the login must complete without a dialog; a surviving
    // hash of the deleted user would make it ask.
    driver.window("Выбор пользователя").press("Выбрать");
    EXPECT_FALSE(driver.hasWindow("Введите пароль"));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(glo::currentUser().USERID, "Новый");
}

TEST_F(Login, TheUserListFollowsTheHighlightedGroupAndIsEmptyWithoutAGroup)
{
    // The editor is opened directly, without the login step that normally sets the level, so the
    // test sets it first.
    glo::process().LEVEL = rt::fixedString("CENTER", 10);
    driver.start([] { shell::BRZGUSER(); });
    auto editor = driver.window("Определение доступа пользователя");
    editor.press("?UserInsert"); // no group yet: nothing opens
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    EXPECT_EQ(editor.rowCount("?UserList"), 0);
    for (const char* group : {"Первая", "Вторая"}) {
        editor.press("?GroupInsert");
        driver.window("Добавление записи").type("?ZGU:NAME", group).press("OK");
    }
    // The highlighted group decides where a new user goes. Петров and Орлова land in group 1 and
    // Сомов, after the next change of group, in group 2.
    editor.choose("?GroupList", 1);
    editor.press("?UserInsert");
    driver.window("Добавление записи").type("?ZUS:USERID", "Петров").press("OK");
    editor.press("?UserInsert");
    driver.window("Добавление записи").type("?ZUS:USERID", "Орлова").press("OK");
    editor.choose("?GroupList", 2);
    EXPECT_EQ(editor.rowCount("?UserList"), 0);
    editor.press("?UserInsert");
    driver.window("Добавление записи").type("?ZUS:USERID", "Сомов").press("OK");
    ASSERT_EQ(editor.rowCount("?UserList"), 1);
    EXPECT_EQ(editor.cell("?UserList", 1, 2), "Сомов");
    editor.choose("?GroupList", 1);
    ASSERT_EQ(editor.rowCount("?UserList"), 2);
    // The editor lists users by their place in the group: Петров is 1 and Орлова 2, although by
    // name she comes first. Places start again in each group, so Сомов is 1 in group 2.
    EXPECT_EQ(editor.cell("?UserList", 1, 1), "1");
    EXPECT_EQ(editor.cell("?UserList", 2, 2), "Орлова");
    // A new password alone is a change; a cancelled insert leaves no user behind.
    editor.choose("?UserList", 2).press("?UserChange");
    // The name is left alone, and the new password shows later, when the list asks for "o1" before
    // opening her record.
    driver.window("Редактирование записи").type("?ZUS:PASS", "o1").press("OK");
    editor.press("?UserInsert");
    driver.window("Добавление записи").press("Отменить");
    editor.press("Закрыть");
    // Three users and no fourth: the cancelled insert has gone. The new password of Орлова is
    // absent from her PASS field, as at the login.
    EXPECT_EQ(storedUsers(), (std::vector<std::string>{"Орлова/1/2/", "Петров/1/1/", "Сомов/2/1/"}));
    driver.start([] { shell::SELZUSER(); });
    driver.window("Выбор пользователя").press("Изменить"); // Орлова, first by name, asks her new password
    driver.window("Введите пароль").type("?PASSWORD", "o1");
    driver.window("Редактирование записи").press("Отменить");
    driver.window("Выбор пользователя").close();
}

// Editing a record takes the password of the user it belongs to. Cancelling gives the usual
// message but leaves the list open, so the test can try again.
TEST_F(Login, ChangingAUserAsksThatUsersOwnPassword)
{
    storeLevel("LPU");
    startLogin();
    addUser("Юрьев", "q1");
    driver.window("Выбор пользователя").press("Изменить");
    driver.expectMessage("Ош: Пароль", "OK");
    driver.window("Введите пароль").press("Отменить");
    driver.verifyScriptDone();
    EXPECT_FALSE(driver.hasWindow("Изменение записи"));
    driver.window("Выбор пользователя").press("Изменить");
    driver.window("Введите пароль").type("?PASSWORD", "q1");
    // Changes name and password together; the new password has to follow the record under its new
    // name.
    driver.window("Редактирование записи").type("?ZUS:USERID", "Юрьева").type("?ZUS:PASS", "q2").press("OK");
    EXPECT_EQ(storedUsers(), std::vector<std::string>{"Юрьева/0/1/"});
    driver.window("Выбор пользователя").press("Выбрать");
    // The old password must fail first and keep the dialog open. If it were accepted, the next
    // line would find no dialog to type into.
    driver.window("Введите пароль").type("?PASSWORD", "q1");
    driver.window("Введите пароль").type("?PASSWORD", "q2");
    EXPECT_EQ(result, 1);
}

// The user form and the password dialog take the same length: what the one stores the other types.
class PasswordLength : public Login, public ::testing::WithParamInterface<const char*> {};

// If the form or the dialog cut the text at different lengths, the hash of the one would not match
// the entry of the other and the dialog would stay open.
TEST_P(PasswordLength, AUsersPasswordLogsInWhateverItsLength)
{
    storeLevel("LPU");
    startLogin();
    addUser("Длинный", GetParam());
    driver.window("Выбор пользователя").press("Выбрать");
    driver.window("Введите пароль").type("?PASSWORD", GetParam());
    EXPECT_FALSE(driver.hasWindow("Введите пароль"));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(glo::currentUser().USERID, "Длинный");
}

// Lengths of 6, 10 and 20 characters.
INSTANTIATE_TEST_SUITE_P(Lengths, PasswordLength,
                         ::testing::Values("abcdef", "abcdefghij", "abcdefghijklmnopqrst"));

TEST_F(Login, AWrongPasswordSaysSoAndClearsTheEntry)
{
    storeLevel("LPU");
    startLogin();
    addUser("Юрьев", "q1");
    driver.window("Выбор пользователя").press("Выбрать");
    // The handle is kept through the wrong attempt to show that the same dialog stays open, rather
    // than a new one replacing it.
    auto dialog = driver.window("Введите пароль");
    EXPECT_TRUE(dialog.hidden("?WRONG"));
    dialog.type("?PASSWORD", "q2");
    ASSERT_TRUE(dialog.isOpen());
    EXPECT_FALSE(dialog.hidden("?WRONG"));
    EXPECT_EQ(dialog.text("?WRONG"), "Неверный пароль");
    // The entry is emptied so that the next attempt does not continue the rejected text.
    EXPECT_EQ(dialog.value("?PASSWORD"), "");
    driver.expectMessage("Ош: Пароль", "OK");
    dialog.press("Отменить");
    driver.verifyScriptDone();
    EXPECT_EQ(result, 0);
}

// Presses OK while the password entry is still being edited. The form has to collect the text
// itself; if it waited for the entry to be left, the user would be stored without a password.
TEST_F(Login, APasswordTypedWithoutLeavingItsEntryIsStored)
{
    storeLevel("LPU");
    startLogin();
    driver.window("Выбор пользователя").press("Добавить");
    driver.window("Добавление записи")
        .type("?ZUS:USERID", "Тихонов")
        .typeWithoutLeaving("?ZUS:PASS", "t1")
        .pressAccessibly("OK");
    driver.window("Выбор пользователя").press("Выбрать");
    auto dialog = driver.window("Введите пароль"); // an empty password would ask nothing
    dialog.type("?PASSWORD", "t1");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(glo::currentUser().USERID, "Тихонов");
}

// The form stays open after the message so that the name can be filled in. Cancelling it
// afterwards must leave no half-entered user in the table.
TEST_F(Login, AUserWithoutANameIsRefused)
{
    storeLevel("LPU");
    startLogin();
    driver.window("Выбор пользователя").press("Добавить");
    auto form = driver.window("Добавление записи");
    driver.expectMessage("Поле \"ФИО\" должно быть заполнено", "OK", "Сообщение");
    form.type("?ZUS:PASS", "n1").press("OK");
    driver.verifyScriptDone();
    ASSERT_TRUE(form.isOpen());
    form.press("Отменить");
    EXPECT_EQ(storedUsers(), std::vector<std::string>{});
}

// The same rule in the group editor of the centre, for a new user and for a name cleared later.
TEST_F(Login, TheGroupEditorRefusesAUserWithoutANameAsTheLoginListDoes)
{
    glo::process().LEVEL = rt::fixedString("CENTER", 10);
    driver.start([] { shell::BRZGUSER(); });
    auto editor = driver.window("Определение доступа пользователя");
    editor.press("?GroupInsert");
    driver.window("Добавление записи").type("?ZGU:NAME", "Первая").press("OK");
    editor.press("?UserInsert");
    auto added = driver.window("Добавление записи");
    driver.expectMessage("Поле \"ФИО\" должно быть заполнено", "OK", "Сообщение");
    // A name of spaces alone counts as empty.
    added.type("?ZUS:USERID", "   ").press("OK");
    driver.verifyScriptDone();
    ASSERT_TRUE(added.isOpen());
    // The refusal does not spoil the form: the same window accepts the record once a name is
    // given.
    added.type("?ZUS:USERID", "Петров").press("OK");
    editor.choose("?UserList", 1).press("?UserChange");
    auto changed = driver.window("Редактирование записи");
    driver.expectMessage("Поле \"ФИО\" должно быть заполнено", "OK", "Сообщение");
    changed.type("?ZUS:USERID", "").press("OK");
    driver.verifyScriptDone();
    ASSERT_TRUE(changed.isOpen());
    // Cancelling drops the cleared name, so the stored record is still Петров.
    changed.press("Отменить");
    editor.press("Закрыть");
    EXPECT_EQ(storedUsers(), std::vector<std::string>{"Петров/1/1/"});
}

// ---- A program killed with a group form open ---------------------------------------------------

// The second program of the test below: this test binary run again for this test alone, on the
// first one's data folder. It opens the form of a new group, which adds the group in advance, says
// so through a file and waits to be killed. Skipped when the test binary runs as a whole.
constexpr const char* KilledStationFolder = "YARVEN_KILLED_STATION_FOLDER";

TEST_F(Login, KilledStationOpensANewGroupsForm)
{
    const char* shared = std::getenv(KilledStationFolder);
    if (shared == nullptr)
        GTEST_SKIP() << "run by AGroupAKilledProgramAddedInAdvanceLeavesWhenTheListOpensAgain";
    // Points the tables and the work folder at the first program's data before the editor opens,
    // so that both programs share the same group table.
    data::SETPATH(shared, "DICT");
    rt::setDataWorkFolder(shared);
    glo::process().LEVEL = rt::fixedString("CENTER", 10);
    driver.start([] { shell::BRZGUSER(); });
    driver.window("Определение доступа пользователя").press("?GroupInsert");
    // Checked before the file is written, since the file tells the first program that the group
    // has already been added.
    ASSERT_TRUE(driver.hasWindow("Добавление записи"));
    // The first program removes this one's own folder after the kill.
    std::ofstream(std::string(shared) + "station-ready") << folder;
    // Keeps the form open for about a minute. If the kill never comes, the test ends by itself
    // instead of hanging.
    for (int second = 0; second < 60; ++second)
        driver.runUntil([] { return false; }, 1000);
}

// A new group is stored as soon as its form opens, and a killed program cannot take it back.
// Opening the list again has to remove such a leftover and keep the finished groups.
TEST_F(Login, AGroupAKilledProgramAddedInAdvanceLeavesWhenTheListOpensAgain)
{
    glo::process().LEVEL = rt::fixedString("CENTER", 10);
    driver.start([] { shell::BRZGUSER(); });
    driver.window("Определение доступа пользователя").press("?GroupInsert");
    driver.window("Добавление записи").type("?ZGU:NAME", "Первая").press("OK");
    driver.window("Определение доступа пользователя").press("Закрыть");

    QProcess station;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This variable turns the skipped test into the second program and hands it the folder to
    // share.
    environment.insert(KilledStationFolder, QString::fromStdString(folder));
    station.setProcessEnvironment(environment);
    // Starts this same binary with a filter, so the second program runs that one test and nothing
    // else.
    station.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=Login.KilledStationOpensANewGroupsForm"});
    ASSERT_TRUE(station.waitForStarted());
    // The outcome is kept and not asserted yet, so that the second program is killed and collected
    // even when it never became ready.
    const bool ready =
        driver.runUntil([&] { return std::filesystem::exists(folder + "station-ready"); }, 30000);
    station.kill();
    // Waits for the process to be gone before the tables are read, so that it no longer holds them
    // and its output is complete.
    station.waitForFinished();
    ASSERT_TRUE(ready) << station.readAllStandardOutput().toStdString();
    std::string stationFolder;
    std::getline(std::ifstream(folder + "station-ready"), stationFolder);
    // Removes the folder only if its path carries the fixture's name part. An empty or unexpected
    // line in the file therefore deletes nothing.
    if (stationFolder.find("yarven-login-") != std::string::npos) {
        std::error_code ec;
        std::filesystem::remove_all(stationFolder, ec);
    }
    // The group added in advance is there with its number and a blank name, which shows that the
    // kill came before any clean-up.
    EXPECT_EQ(storedGroups(), (std::vector<std::string>{"1|Первая", "2|"}));

    driver.start([] { shell::BRZGUSER(); });
    auto editor = driver.window("Определение доступа пользователя");
    ASSERT_EQ(editor.rowCount("?GroupList"), 1);
    EXPECT_EQ(editor.cell("?GroupList", 1, 2), "Первая");
    // Opening the list has deleted the record from the table itself and not merely hidden its row.
    EXPECT_EQ(storedGroups(), std::vector<std::string>{"1|Первая"});
    // The numbering in advance goes on from the last group.
    editor.press("?GroupInsert");
    EXPECT_EQ(driver.window("Добавление записи").value("?ZGU:NUM"), "2");
    driver.window("Добавление записи").press("Отменить");
    editor.press("Закрыть");
}

// Each hash gets its own salt, so two hashes of one secret differ and can be compared only through
// secretMatches.
TEST(Passwords, HashesAreSaltedAndVerify)
{
    const std::string a = shell::hashSecret("abc");
    const std::string b = shell::hashSecret("abc");
    EXPECT_NE(a, b);
    // A search limited to position 0, which makes it a test of the prefix.
    EXPECT_EQ(a.rfind("$y$", 0), 0u);
    EXPECT_TRUE(shell::secretMatches("abc", a));
    // Trailing spaces do not count, which suits text that comes from fixed-width fields.
    EXPECT_TRUE(shell::secretMatches("abc  ", a));
    EXPECT_FALSE(shell::secretMatches("abd", a));
    // A stored value that is not a hash matches nothing, not even the identical text, and an empty
    // one does not match an empty secret.
    EXPECT_FALSE(shell::secretMatches("abc", "abc"));
    EXPECT_FALSE(shell::secretMatches("", ""));
}

} // namespace

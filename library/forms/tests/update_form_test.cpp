/*
 * Drives UpdateForm through small form procedures run by WindowDriver, and checks what a request
 * code and a set of rights lead to: the window title, a hidden OK button, a refusal message, the
 * focus moves and the final response. The shared procedure smallForm sets the thread's REQUEST,
 * then calls Init, SetRights, TakeDelete, Open and SetTitle, loops over events and ends with Kill.
 * In the loop TakeEvent sees an event first, then TakeCloseEvent decides whether the procedure's
 * own button handling runs. What happened comes back to the test through a shared record, which is
 * read once the driver has let the procedure run up to its next wait.
 */
#include "library/forms/update_form.h"

#include "library/dialogs/spell_check.h"
#include "library/globals/globals.h"
#include "library/testing/window_driver.h"
#include "runtime/windows/window.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using lib::UpdateForm;
using lib::WindowDriver;

// What the procedure saw, written while the form runs and read by the test. The fields start at
// -1, a value no check here expects, so a step that was never reached can't pass for a result.
struct Seen {
    long requestInside = -1, responseInside = -1;
    long rq = -1, orq = -1;
    int dupRec = -1, dupRecAfter = -1;
    long response = -1;
    std::vector<std::string> log;
};

// A small form procedure on UpdateForm alone: an entry, a multi-line text, a list, a check box, a
// default button and OK / Cancel. Its loop logs what reaches it.
template <class Form = UpdateForm> void smallForm(Seen* seen, long request, int yesi, int yesu, int yesd)
{
    glo::thread().REQUEST = request;
    // RESPONSE 55 and DUPREC 1 are marks left in the thread's globals beforehand. The title test
    // expects to find 0 in RESPONSE after Init, which a stale 55 would break, and the 1 of DUPREC
    // moved into the form.
    glo::thread().RESPONSE = 55;
    glo::thread().DUPREC = 1;
    Form form;
    form.Init();
    seen->requestInside = glo::thread().REQUEST;
    seen->responseInside = glo::thread().RESPONSE;
    form.SetRights(glo::thread().VC, yesi, yesu, yesd, 0, 0);
    seen->dupRec = form.DUP_REC;
    seen->dupRecAfter = glo::thread().DUPREC;
    // A true result skips the window and its loop and goes straight to Kill, so a deletion can end
    // without a form ever being shown.
    if (!form.TakeDelete(1)) {
        rt::Window w("Карточка");
        w.addLabel("Имя:", "?NAMEPROMPT");
        const int name = w.addEntry("@S20", "?NAME");
        const int note = w.addText("?NOTE");
        const int list = w.addList({"Код"}, "?LIST");
        w.addCheck("Признак", "?FLAG");
        const int choose = w.addButton("Выбрать", "?SELECT");
        const int other = w.addButton("Другая", "?OTHER");
        const int ok = w.addButton("OK", "?OK");
        const int cancel = w.addButton("Отменить", "?CANCEL");
        w.setRows(list, {{"1"}, {"2"}});
        // The default button is the one Enter in the list presses; the log then shows "choose".
        lib::setDefaultButton(w, choose);
        form.Open(w, 1);
        form.SetTitle(ok);
        rt::Event ev;
        while (w.next(ev)) {
            if (form.TakeEvent(ev))
                seen->log.push_back("opened");
            // Logged before TakeCloseEvent, because a false result there skips the rest of the
            // loop body and these events could go unrecorded.
            if (ev.number == rt::event::Resize || ev.number == rt::event::AfterResize)
                seen->log.push_back(std::to_string(ev.number));
            if (!form.TakeCloseEvent(ev, 0, nullptr))
                continue;
            if (ev.number == rt::event::Accepted && ev.control == choose)
                seen->log.push_back("choose");
            if (ev.number == rt::event::Accepted && ev.control == other)
                seen->log.push_back("other");
            if (ev.number == rt::event::Accepted && ev.control == name)
                seen->log.push_back("name=" + w.value(name));
            // Accept asks for completion and doesn't guarantee it: with a control that fails
            // ValidateControls the window stays open and the loop goes on.
            if (ev.number == rt::event::Accepted && ev.control == ok)
                form.Accept();
            if (ev.number == rt::event::Accepted && ev.control == cancel)
                form.CancelForm();
            (void)note;
        }
    }
    seen->rq = form.RQ;
    seen->orq = form.ORQ;
    form.Kill();
    // Read after Kill, as a caller of the procedure would find it: 1 for a completed form, 2 for
    // one cancelled, closed or refused.
    seen->response = glo::thread().RESPONSE;
}

struct TitleCase {
    const char* name;
    long request;
    // The rights to insert, change and delete, in the order SetRights takes them; 1 allows.
    int yesi, yesu, yesd;
    const char* title;
    bool okHidden;
};

// The title follows the request, while OK also depends on the right. ChangeNotAllowed has request
// 2 with yesu 0: it keeps the title of a change but hides OK. Request 4 gives the same view form
// as request 0.
const TitleCase titleCases[] = {
    {"Insert", 1, 1, 0, 0, "Добавление записи", false},
    {"Change", 2, 1, 1, 1, "Редактирование записи", false},
    {"ChangeNotAllowed", 2, 1, 0, 1, "Редактирование записи", true},
    {"DeleteShown", 3, 1, 1, 1, "Удаление записи", false},
    {"View", 0, 1, 1, 1, "Только просмотр", true},
    {"Select", 4, 1, 1, 1, "Только просмотр", true},
};

class UpdateFormTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(UpdateFormTitles, FollowTheRequest)
{
    const TitleCase& c = GetParam();
    WindowDriver driver;
    auto seen = std::make_shared<Seen>();
    // The answer must be scripted before start, since the procedure asks its question while start
    // is still running it.
    if (c.request == 3) {
        // Delete mode 0 asks first; answered OK the callback (which cannot delete) fails.
        driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                             "Подтвердите удаление");
    }
    driver.start([seen, c] { smallForm(seen.get(), c.request, c.yesi, c.yesu, c.yesd); });
    if (c.request == 3) {
        // The procedure is already over when start returns: no window is left, and the failed
        // deletion reports 2, like a cancel.
        EXPECT_TRUE(driver.windowTitles().empty());
        EXPECT_EQ(seen->response, 2);
        return;
    }
    auto w = driver.window(c.title);
    EXPECT_EQ(w.hidden("?OK"), c.okHidden);
    EXPECT_EQ(seen->requestInside, 0);
    EXPECT_EQ(seen->responseInside, 0);
    // The mark has moved: the form holds the 1 and the thread's global is back to 0, so a form
    // opened from this one doesn't inherit it.
    EXPECT_EQ(seen->dupRec, 1);
    EXPECT_EQ(seen->dupRecAfter, 0);
    w.press("?CANCEL");
    EXPECT_EQ(seen->response, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateFormTitles, ::testing::ValuesIn(titleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateForm, OpeningPostsLayoutAndThenMeasure)
{
    WindowDriver driver;
    auto seen = std::make_shared<Seen>();
    driver.start([seen] { smallForm(seen.get(), 2, 1, 1, 1); });
    // An assertion that stops the test, because the lines below index the log and would read past
    // the end of a shorter one.
    ASSERT_GE(seen->log.size(), 3u);
    EXPECT_EQ(seen->log[0], "opened");
    EXPECT_EQ(seen->log[1], "1023");
    EXPECT_EQ(seen->log[2], "1122");
    auto w = driver.window("Редактирование записи");
    EXPECT_TRUE(w.widget("?NAME")->hasFocus()); // the prompt hands the focus to its field
    // Emptied so that the exact comparison below covers only the events caused by the resize, not
    // those of opening.
    seen->log.clear();
    w.window().frame()->resize(w.window().frame()->width() + 40, w.window().frame()->height() + 30);
    driver.run();
    EXPECT_EQ(seen->log, (std::vector<std::string>{"1023", "1122"}));
    w.press("?CANCEL");
}

TEST(UpdateForm, EnterMovesOnInsertsBreaksAndPressesButtons)
{
    WindowDriver driver;
    auto seen = std::make_shared<Seen>();
    driver.start([seen] { smallForm(seen.get(), 2, 1, 1, 1); });
    auto w = driver.window("Редактирование записи");

    w.type("?NAME", "Иванов"); // typing ends with Enter
    EXPECT_TRUE(w.widget("?NOTE")->hasFocus());
    EXPECT_EQ(seen->log.back(), "name=Иванов");

    // In the multi-line text Enter belongs to the text: it adds a line break and the focus stays.
    w.key("?NOTE", rt::key::Enter);
    EXPECT_EQ(w.value("?NOTE"), "\n");
    EXPECT_TRUE(w.widget("?NOTE")->hasFocus());

    seen->log.clear();
    // A focused button takes Enter itself, so the log holds "other" and not the "choose" of the
    // default button.
    w.focus("?OTHER").key("?OTHER", rt::key::Enter);
    EXPECT_EQ(seen->log, std::vector<std::string>{"other"});

    seen->log.clear();
    w.focus("?LIST").key("?LIST", rt::key::Enter);
    EXPECT_EQ(seen->log, std::vector<std::string>{"choose"});

    // From the check box Enter only moves on. ?SELECT was added right after ?FLAG, so it gets the
    // focus without being pressed.
    w.focus("?FLAG").key("?FLAG", rt::key::Enter);
    EXPECT_TRUE(w.widget("?SELECT")->hasFocus());
    w.press("?CANCEL");
    EXPECT_EQ(seen->response, 2);
}

TEST(UpdateForm, EnterInAListWithoutAUsableDefaultDoesNothing)
{
    WindowDriver driver;
    auto seen = std::make_shared<Seen>();
    driver.start([seen] { smallForm(seen.get(), 2, 1, 1, 1); });
    auto w = driver.window("Редактирование записи");
    // A hidden default button can't be pressed, so Enter in the list has nothing to trigger and
    // the log stays empty.
    w.window().hide(w.number("?SELECT"));
    seen->log.clear();
    w.focus("?LIST").key("?LIST", rt::key::Enter);
    EXPECT_TRUE(seen->log.empty());
    w.press("?CANCEL");
}

// Enter in each kind of field moves the focus to the next control and does nothing else: the form is
// not completed even where OK is the window's default button, and no message is shown.
struct EnterFieldCase {
    const char* name;
    // Adds the field under the name ?FIELD and returns its control number, which Open receives as
    // the first control. A plain function pointer is enough because the lambdas in the table
    // capture nothing.
    int (*add)(rt::Window&);
};

const EnterFieldCase enterFieldCases[] = {
    {"Entry", [](rt::Window& w) { return w.addEntry("@S20", "?FIELD"); }},
    {"Spin", [](rt::Window& w) { return w.addSpin("@n3", 0, 100, 1, "?FIELD"); }},
    {"DropList",
     [](rt::Window& w) {
         return w.addDropList({"Один", "Два"}, "?FIELD");
     }},
    {"Combo",
     [](rt::Window& w) {
         return w.addCombo({"Один", "Два"}, "@S20", "?FIELD");
     }},
    {"Check", [](rt::Window& w) { return w.addCheck("Признак", "?FIELD"); }},
};

class EnterInAField : public ::testing::TestWithParam<EnterFieldCase> {};

TEST_P(EnterInAField, MovesOnWithoutCompletingTheForm)
{
    WindowDriver driver;
    // Held by shared pointers copied into the procedure, so both sides see the same log and
    // response while the form is still running.
    auto log = std::make_shared<std::vector<std::string>>();
    auto response = std::make_shared<long>(-1);
    driver.start([log, response, add = GetParam().add] {
        glo::thread().REQUEST = 2;
        UpdateForm form;
        form.Init();
        form.SetRights(glo::thread().VC, 1, 1, 1, 0, 0);
        rt::Window w("Карточка");
        const int field = add(w);
        w.addEntry("@S20", "?AFTER");
        const int ok = w.addButton("OK", "?OK");
        const int cancel = w.addButton("Отменить", "?CANCEL");
        // OK is made the default on purpose: if Enter in the field reached the default button,
        // "OK" would appear in the log and the form would complete.
        lib::setDefaultButton(w, ok);
        form.Open(w, field);
        form.SetTitle(ok);
        rt::Event ev;
        while (w.next(ev)) {
            form.TakeEvent(ev);
            if (!form.TakeCloseEvent(ev, 0, nullptr))
                continue;
            if (ev.number == rt::event::Accepted && ev.control == ok) {
                log->push_back("OK");
                form.Accept();
            }
            if (ev.number == rt::event::Accepted && ev.control == cancel)
                form.CancelForm();
        }
        form.Kill();
        *response = glo::thread().RESPONSE;
    });
    auto w = driver.window("Редактирование записи");
    w.focus("?FIELD").key("?FIELD", rt::key::Enter);
    EXPECT_TRUE(w.widget("?AFTER")->hasFocus());
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(driver.messagesShown().empty());
    EXPECT_TRUE(driver.hasWindow("Редактирование записи"));
    // Enter on OK, the focused button, completes the form.
    w.focus("?OK").key("?OK", rt::key::Enter);
    EXPECT_EQ(*log, std::vector<std::string>{"OK"});
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    EXPECT_EQ(*response, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EnterInAField, ::testing::ValuesIn(enterFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Request 1 with yesi 0; the other two rights are granted, so the refusal can only come from the
// insert right. verifyScriptDone confirms that the message was really shown.
TEST(UpdateForm, InsertNotAllowedIsRefusedWithoutAWindow)
{
    WindowDriver driver;
    auto seen = std::make_shared<Seen>();
    driver.expectMessage("Добавление записи запрещено!", "OK", "Сообщение");
    driver.start([seen] { smallForm(seen.get(), 1, 0, 1, 1); });
    driver.verifyScriptDone();
    EXPECT_TRUE(driver.windowTitles().empty());
    EXPECT_EQ(seen->response, 2);
}

// With yesd 0 the refusal takes the place of the confirmation question, which this script doesn't
// expect.
TEST(UpdateForm, DeleteNotAllowedIsRefusedWithoutAWindow)
{
    WindowDriver driver;
    auto seen = std::make_shared<Seen>();
    driver.expectMessage("Удаление записи запрещено!", "OK", "Сообщение");
    driver.start([seen] { smallForm(seen.get(), 3, 1, 1, 0); });
    driver.verifyScriptDone();
    EXPECT_TRUE(driver.windowTitles().empty());
    EXPECT_EQ(seen->response, 2);
}

// Hiding OK isn't the only guard: a completion event posted straight to the window leaves a view
// form open, and closing it then gives 2.
TEST(UpdateForm, ViewOkCompletesNothing)
{
    WindowDriver driver;
    auto seen = std::make_shared<Seen>();
    driver.start([seen] { smallForm(seen.get(), 0, 1, 1, 1); });
    auto w = driver.window("Только просмотр");
    w.window().post(lib::formEvent::Completed); // as if OK were there
    driver.run();
    ASSERT_TRUE(driver.hasWindow("Только просмотр"));
    w.close();
    EXPECT_FALSE(driver.hasWindow("Только просмотр"));
    EXPECT_EQ(seen->response, 2);
}

TEST(UpdateForm, SpellCheckEventChecksTheFocusedField)
{
    if (!lib::spellDictionaryReady())
        GTEST_SKIP() << "the Russian Hunspell dictionary is not installed";
    WindowDriver driver;
    auto seen = std::make_shared<Seen>();
    const int thread = driver.start([seen] { smallForm(seen.get(), 2, 1, 1, 1); });
    auto w = driver.window("Редактирование записи");
    // Set directly, not typed, because typing ends with Enter and would move the focus on to
    // ?NOTE; the check works on the field that has the focus.
    w.window().setValue(w.number("?NAME"), "малоко");
    w.focus("?NAME");
    rt::post(rt::event::SpellCheck, thread);
    driver.run();
    driver.window("Орфография").type("?CHANGE", "молоко").press("?REPLACE");
    EXPECT_EQ(w.value("?NAME"), "молоко");
    EXPECT_EQ(w.window().frame()->focusWidget(), w.widget("?NAME"));
    w.press("?CANCEL");
}

TEST(UpdateForm, GainingFocusNamesTheThread)
{
    WindowDriver driver;
    auto seen = std::make_shared<Seen>();
    const int thread = driver.start([seen] { smallForm(seen.get(), 2, 1, 1, 1); });
    // Reset after the form has opened, so that the thread number found below can only come from
    // the event posted next.
    rt::setLastFocusedThread(0);
    auto w = driver.window("Редактирование записи");
    w.window().post(rt::event::GainFocus);
    driver.run();
    EXPECT_EQ(rt::lastFocusedThread(), thread);
    w.press("?CANCEL");
}

// A form whose name field must not stay empty.
class NamedForm : public UpdateForm {
public:
    // Returns the number of the control that fails, or 0 when the form may complete. The form
    // moves the focus to the returned control.
    long ValidateControls() override
    {
        const int name = W->controlNumber("?NAME");
        return W->value(name).empty() ? name : 0;
    }
};

TEST(UpdateForm, OkWaitsUntilEveryControlPasses)
{
    WindowDriver driver;
    auto seen = std::make_shared<Seen>();
    driver.start([seen] { smallForm<NamedForm>(seen.get(), 2, 1, 1, 1); });
    auto w = driver.window("Редактирование записи");
    // Starts from ?NOTE so that finding the focus on ?NAME afterwards proves the refused OK moved
    // it there.
    w.focus("?NOTE").press("?OK");
    ASSERT_TRUE(driver.hasWindow("Редактирование записи"));
    EXPECT_EQ(w.window().frame()->focusWidget(), w.widget("?NAME"));
    w.type("?NAME", "Петров").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    EXPECT_EQ(seen->response, 1); // nothing changed for the callback: completed without a write
}

} // namespace

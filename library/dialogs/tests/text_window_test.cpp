/*
 * Covers the text window in its modes and the spell check, both as plain calls and from inside
 * windows. Each scenario starts a library call on a program thread, works the window it opens and
 * reads the outcome after the call has returned. Closing one window may bring up the next, as when
 * a spelling change is followed by a question, so the order of window lookups follows the order of
 * the calls. Tests in the SpellCheck fixture need an installed dictionary and are skipped without
 * it; the last test points to a missing folder instead.
 */
#include "library/dialogs/job_state.h"
#include "library/dialogs/spell_check.h"
#include "library/dialogs/text_window.h"
#include "library/testing/window_driver.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using lib::WindowDriver;

// Both fields start as "unset" because an empty string is a real answer here.
struct Outcome {
    std::string result = "unset";
    std::string err = "unset";
};

TEST(YesNo, YesGivesOneAndNoGivesEmpty)
{
    // The window ends with its first answer, so each reply gets a fresh driver and a fresh
    // question.
    for (const char* reply : {"?OK", "?CANCEL"}) {
        WindowDriver driver;
        auto out = std::make_shared<Outcome>();
        driver.start([out] { out->result = lib::YesNo("Удалить запись?", ""); });
        auto box = driver.window("Вопрос");
        EXPECT_EQ(box.text("?OK"), "Да");
        EXPECT_EQ(box.text("?CANCEL"), "Нет");
        EXPECT_EQ(box.value("?VIEW"), "Удалить запись?");
        EXPECT_TRUE(box.hidden("?TEXT"));
        // The length counts characters and not bytes: 7 for "Удалить", a blank, 6 for "запись" and
        // the question mark make 15.
        EXPECT_EQ(box.text("?STATUS"), "Длина:15");
        box.close(); // the close box does nothing here
        // Stops the test if the window has gone, as the press below needs it.
        ASSERT_TRUE(driver.hasWindow("Вопрос"));
        box.press(reply);
        EXPECT_FALSE(driver.hasWindow("Вопрос"));
        EXPECT_EQ(out->result, std::string(reply) == "?OK" ? "1" : "");
    }
}

TEST(MsgBX, BlankTitleReadsMessageAndCloseBoxCloses)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    // A title of blanks only counts as no title, which is why the window is looked up as
    // "Сообщение".
    driver.start([out] { out->result = lib::MsgBX("Готово", "  "); });
    auto box = driver.window("Сообщение");
    EXPECT_TRUE(box.hidden("?CANCEL"));
    EXPECT_EQ(box.value("?TEXT"), "Готово");
    // The colour number is red plus 256 times green plus 65536 times blue, here 255, 255 and 202.
    EXPECT_EQ(box.backgroundColour("?TEXT"), 255 + 256 * 255 + 65536 * 202);
    box.close();
    EXPECT_FALSE(driver.hasWindow("Сообщение"));
    EXPECT_EQ(out->result, "");
}

TEST(UserTx, AlternativeAnswersOnCancel)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::UserTx("Текст", "Правка", "Нет"); });
    auto box = driver.window("Правка");
    EXPECT_EQ(box.text("?CANCEL"), "Нет");
    EXPECT_FALSE(box.hidden("?SPELL"));
    box.press("?CANCEL");
    EXPECT_EQ(out->result, "Нет");
}

TEST(UserTx, OkGivesTheEditedTextWithItsLineBreaks)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::UserTx("старый", "", "<ОТВЕТ>"); });
    auto box = driver.window("Редактирование текста");
    EXPECT_EQ(box.text("?CANCEL"), "Отменить"); // an unfilled placeholder is no alternative
    box.type("?TEXT", "первая\nвторая  ");
    // The break is counted as CR LF and the two trailing blanks are left out: 6 + 2 + 6 = 14.
    EXPECT_EQ(box.text("?STATUS"), "Длина:14");
    box.press("?OK");
    EXPECT_EQ(out->result, "первая\r\nвторая");
}

TEST(UserSt, LineBreaksBecomeBlanks)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::UserSt("одна\r\nдругая", "Строка"); });
    auto box = driver.window("Строка");
    // The editor still shows two lines; the break turns into a blank in the answer only.
    EXPECT_EQ(box.value("?TEXT"), "одна\nдругая");
    box.press("?OK");
    EXPECT_EQ(out->result, "одна другая");
}

TEST(UserSt, CancelWithoutAlternativeGivesTheText)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    // With no alternative given, cancelling drops the typed text and returns the original without
    // its trailing blanks.
    driver.start([out] { out->result = lib::UserSt("прежний  ", "Строка"); });
    driver.window("Строка").type("?TEXT", "новый").press("?CANCEL");
    EXPECT_EQ(out->result, "прежний");
}

TEST(TimedMessage, StaysFiftyHundredthsPerLineAndFiftyMore)
{
    // Three lines give (3 + 1) * 50 = 200, and a single line gives 100.
    EXPECT_EQ(lib::timedMessageTime("a\r\nb\r\nc"), 200);
    EXPECT_EQ(lib::timedMessageTime("одна"), 100);
}

TEST(TimedMessage, ClosesByItselfAndFirstOkStopsTheCountdown)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    // Three hundredths of a second, so the window closes on its third tick without a press.
    driver.start([out] { out->result = lib::TextWindow("MT", "Ждите", "Пауза", "3"); });
    auto box = driver.window("Пауза");
    EXPECT_TRUE(box.hidden("?CANCEL"));
    EXPECT_TRUE(box.hidden("?TEXT"));
    // Nobody presses anything here, so the driver has to keep running until the timer closes the
    // window.
    EXPECT_TRUE(driver.runUntil([&] { return !driver.hasWindow("Пауза"); }));
    EXPECT_EQ(out->result, "");

    driver.start([out] { out->result = lib::TextWindow("MT", "Ждите", "Пауза", "1000"); });
    auto again = driver.window("Пауза");
    // 1000 hundredths are shown as 10 seconds. As seconds are rounded up, the figure stays at 10
    // until 900 remain, so a few ticks before this check do no harm.
    EXPECT_EQ(again.text("?STATUS"), "10");
    again.press("?OK");
    EXPECT_TRUE(driver.hasWindow("Пауза")); // the first press only stops the countdown
    again.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Пауза"));
}

TEST(TextWindow, TestModeShowsNothing)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] {
        lib::setTestMode(3);
        out->result = lib::YesNo("Да?");
    });
    EXPECT_EQ(out->result, "");
    EXPECT_TRUE(driver.windowTitles().empty());
}

// ---- Spell check ---------------------------------------------------------------------------------

class SpellCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!lib::spellDictionaryReady())
            GTEST_SKIP() << "the Russian Hunspell dictionary is not installed";
    }
};

TEST_F(SpellCheck, ReplacesAnUnknownWord)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] {
        out->result = lib::ChSp("Малако и хлеб  ");
        // ERR belongs to the job state of the program thread, so it is copied there and not read
        // from the test.
        out->err = lib::jobState().ERR;
    });
    auto box = driver.window("Орфография");
    EXPECT_EQ(box.text("?UNKNOWN"), "Малако");
    EXPECT_GT(box.rowCount("?SUGGESTIONS"), 0);
    box.type("?CHANGE", "Молоко").press("?REPLACE");
    EXPECT_FALSE(driver.hasWindow("Орфография"));
    EXPECT_EQ(out->result, "Молоко и хлеб");
    EXPECT_EQ(out->err, "");
}

TEST_F(SpellCheck, AskedChangeRefusedKeepsTheText)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] {
        // A second parameter that is not blank makes ChSp ask before it accepts a change.
        out->result = lib::ChSp("превет", "1");
        out->err = lib::jobState().ERR;
    });
    driver.window("Орфография").type("?CHANGE", "привет").press("?REPLACE");
    auto ask = driver.window("Изменить?");
    EXPECT_EQ(ask.value("?VIEW"), "привет");
    ask.press("?CANCEL");
    EXPECT_EQ(out->result, "превет");
    EXPECT_EQ(out->err, "STOP");
}

TEST_F(SpellCheck, ControlModeCorrectsTheFocusedEntry)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] {
        // The body opens a window of its own, because a control number refers to a control of the
        // thread's current window. The entry is added first and is therefore control 1.
        rt::Window w("Карточка");
        w.addEntry("@S40", "?NAME");
        int list = w.addList({"Код"}, "?LIST");
        w.setValue(1, "карова");
        rt::Event ev;
        while (w.next(ev)) {
            // ChSp is called while this window is open and being served, so that it finds the
            // window and its controls.
            if (ev.number == rt::event::OpenWindow) {
                // A list is neither an entry nor a text control, so the call returns at once and
                // no spelling window appears.
                EXPECT_EQ(lib::ChSp(std::to_string(list)), "");
                out->result = lib::ChSp("1");
                // The corrected word is put into the entry, not returned, so it has to be read
                // before the window closes.
                out->err = w.value(1);
                w.close();
            }
        }
    });
    driver.window("Орфография").type("?CHANGE", "корова").press("?REPLACE");
    EXPECT_EQ(out->result, "");
    EXPECT_EQ(out->err, "корова");
}

TEST_F(SpellCheck, TextWindowButtonChecksTheText)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::UserTx("Добрый вечир", "Письмо"); });
    // The spelling window opens from within the button's handler; the letter's window waits until
    // it closes and then takes the corrected text.
    driver.window("Письмо").press("?SPELL");
    driver.window("Орфография").type("?CHANGE", "вечер").press("?REPLACE");
    auto box = driver.window("Письмо");
    EXPECT_EQ(box.value("?TEXT"), "Добрый вечер");
    box.press("?OK");
    EXPECT_EQ(out->result, "Добрый вечер");
}

TEST(SpellCheckWithoutDictionary, SaysSoAndKeepsTheText)
{
    // The folder setting outlives this test, so it is kept here and put back at the end for tests
    // that need the real dictionary.
    const std::string folder = lib::spellDictionaryFolder();
    lib::setSpellDictionaryFolder("/nonexistent-yarven-dictionary");
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    const std::string message = "Проверка орфографии невозможна: не найден русский словарь Hunspell "
                                "(/nonexistent-yarven-dictionary/ru_RU.dic). Установите пакет hunspell-ru.";
    driver.expectMessage(message, "OK", "Орфография");
    driver.start([out] {
        out->result = lib::ChSp("превет");
        out->err = lib::jobState().ERR;
    });
    driver.verifyScriptDone();
    lib::setSpellDictionaryFolder(folder);
    EXPECT_EQ(out->result, "превет");
    // The text shown to the user is also left in ERR, while the result is the unchanged input.
    EXPECT_EQ(out->err, message);
}

} // namespace

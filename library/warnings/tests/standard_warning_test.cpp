/*
 * Runs the numbered warnings through a real warning window: the fixture starts StandardWarning on
 * a program thread, and the test body then reads the controls by number and presses a button.
 * Where a test compares with composeWarning, it checks that the window shows the composed content,
 * not the wording itself. The held error, the error source and the program-end action are
 * process-wide, so the fixture sets them before each test and restores the last two afterwards.
 * The SaveFileError test needs no window and works on a data session directly.
 */
#include "library/warnings/standard_warning.h"

#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"

#include <gtest/gtest.h>

namespace lib {
namespace {

class StandardWarningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A held error left by an earlier test would win over the source installed below and turn
        // up in the first warning's error line.
        takeHeldFileError();
        setCurrentErrorSource([] { return FileErrorInfo{}; });
        setProgramEndAction([this](const std::string& text) { endText = text; });
    }
    void TearDown() override
    {
        // The installed action captures this fixture, so it must not stay installed once the
        // fixture is gone.
        setProgramEndAction({});
        setCurrentErrorSource({});
    }
    // Starts the warning on a program thread; the thread then waits for a button.
    DriverWindow show(int number, std::string t1 = {}, std::string t2 = {})
    {
        // Reset on each call because some tests show several warnings in a row; -1 is no button's
        // value.
        result = -1;
        returned = false;
        // The texts are captured by value: the lambda runs on the other thread and may outlive
        // this call's parameters.
        driver.start([=, this] {
            result = StandardWarning(number, t1, t2);
            returned = true;
        });
        // The window is found by its caption. The error line can be left empty here since no
        // caption depends on it, while text 1 can matter, as in 29.
        return driver.window(composeWarning(number, t1, t2, "").caption);
    }

    WindowDriver driver;
    std::string endText;
    int result = -1;
    // Stays false when the warning ends the program, because StandardWarning then leaves by an
    // exception and skips the assignment.
    bool returned = false;
};

TEST_F(StandardWarningTest, ShowsItsTextsAndReturnsThePressedButton)
{
    const struct {
        int number;
        int press;
        int result;
    } rows[] = {
        {27, WarningButton5, ButtonOk}, {27, WarningButton7, ButtonCancel},
        {2, WarningButton5, ButtonYes}, {2, WarningButton7, ButtonNo},
        {25, WarningButton6, ButtonOk}, {25, WarningButton7, ButtonCancel},
        {12, WarningButton6, ButtonOk}, {29, WarningButton5, ButtonYes},
        {37, WarningButton7, ButtonNo},
    };
    for (const auto& row : rows) {
        DriverWindow w = show(row.number, "C:\\F.TPS", "x");
        // Of these rows only 25 shows the error line, so " (0)" matters for its second line alone.
        const WarningContent expected = composeWarning(row.number, "C:\\F.TPS", "x", " (0)");
        EXPECT_EQ(w.text(WarningLine1), expected.lines[0]);
        EXPECT_EQ(w.text(WarningLine2), expected.lines[1]);
        EXPECT_EQ(w.text(WarningLine3), expected.lines[2]);
        EXPECT_EQ(w.text(WarningNumberControl), std::to_string(row.number));
        const WarningButton* buttons[] = {&expected.button5, &expected.button6, &expected.button7};
        // Relies on the three button controls having consecutive numbers, 5 to 7.
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(w.hidden(WarningButton5 + b), !buttons[b]->visible)
                << row.number << " button " << 5 + b;
            if (buttons[b]->visible) {
                EXPECT_EQ(w.text(WarningButton5 + b), buttons[b]->text);
            }
        }
        w.press(row.press);
        EXPECT_TRUE(returned);
        EXPECT_EQ(result, row.result) << row.number;
        EXPECT_FALSE(w.isOpen());
    }
    EXPECT_EQ(endText, "");
}

TEST_F(StandardWarningTest, AnUnknownNumberShowsItselfWithOk)
{
    DriverWindow w = show(6);
    EXPECT_EQ(w.title(), "");
    EXPECT_EQ(w.text(WarningLine1), "Неизвестная ошибка = 6");
    EXPECT_EQ(w.text(WarningButton6), "Ok");
    EXPECT_TRUE(w.hidden(WarningButton5));
    EXPECT_TRUE(w.hidden(WarningButton7));
    w.press(WarningButton6);
    EXPECT_EQ(result, ButtonOk);
}

TEST_F(StandardWarningTest, ClosingTheWindowIsNoAnswer)
{
    DriverWindow w = show(23);
    // The warning's event loop answers a close request by cycling, so the window stays and the
    // thread keeps waiting.
    w.close();
    EXPECT_FALSE(returned);
    EXPECT_TRUE(w.isOpen());
    w.press(WarningButton7);
    EXPECT_EQ(result, ButtonNo);
}

TEST_F(StandardWarningTest, SomeWarningsEndTheProgram)
{
    for (int number : {1, 3, 4, 5, 22, 30}) {
        endText.clear();
        show(number, "F").press(WarningButton6);
        EXPECT_FALSE(returned) << number; // the caller does not go on
        // End texts contain no caller text, so composing with empty texts gives the same string as
        // the warning shown with "F".
        EXPECT_EQ(endText, composeWarning(number, "", "", "").endOfProgramText) << number;
        EXPECT_FALSE(endText.empty());
    }
}

TEST_F(StandardWarningTest, TheHeldErrorIsShownOnceThenTheCurrentOne)
{
    setCurrentErrorSource([] { return FileErrorInfo{35, "Запись не найдена", 0, ""}; });
    holdFileError({40, "Создает повторяющийся ключ", 0, ""});
    DriverWindow w = show(14);
    EXPECT_EQ(w.text(WarningLine1), "Возникла ошибка при попытке добавлении записи.  УЖЕ ЕСТЬ !");
    EXPECT_EQ(w.text(WarningLine2), "Создает повторяющийся ключ (40)");
    w.press(WarningButton6);
    EXPECT_EQ(heldFileError().code, 0);
    DriverWindow again = show(14);
    EXPECT_EQ(again.text(WarningLine1), "Возникла ошибка при попытке добавлении записи. ");
    EXPECT_EQ(again.text(WarningLine2), "Запись не найдена (35)");
    again.press(WarningButton6);
}

TEST_F(StandardWarningTest, ADriverErrorShowsTheDriversTextAndCode)
{
    holdFileError({90, "Ошибка драйвера", 14, "unable to open database file"});
    DriverWindow w = show(36);
    EXPECT_EQ(w.text(WarningLine1), "Ошибка: (unable to open database file (14)) ");
    w.press(WarningButton6);
}

TEST_F(StandardWarningTest, WithoutAnErrorSourceTheThreadsDataErrorIsShown)
{
    setCurrentErrorSource({});
    DriverWindow w = show(26, "f.txt");
    // One blank comes from the template "{1} {e}.", the other from "text (code)" with an empty
    // text.
    EXPECT_EQ(w.text(WarningLine2), "f.txt  (0).");
    w.press(WarningButton6);
}

TEST(SaveFileError, KeepsTheErrorAndRollsBack)
{
    // There is no fixture here, so the test clears the process-wide held error itself, before and
    // after.
    takeHeldFileError();
    rt::DataSession session;
    // A transaction over a table that is not open does not start: its error is the current one.
    ASSERT_NE(session.begin({nullptr}, 1), 0);
    const int code = session.lastError().code;
    SaveFileError(session);
    EXPECT_EQ(heldFileError().code, code);
    EXPECT_FALSE(heldFileError().text.empty());
    EXPECT_FALSE(session.inTransaction());
    takeHeldFileError();
}

} // namespace
} // namespace lib

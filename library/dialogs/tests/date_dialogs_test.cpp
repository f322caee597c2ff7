/*
 * Tests the calendar, the period dialog, the timed wait and the password question by running each
 * on a driver's program thread and working its window from the test. The started function stores
 * what the dialog returned, and any named strings or job state it left, in a shared Outcome, which
 * the test reads once the window has closed. Tests that depend on today's date fix the clock
 * before they start the dialog. The period arithmetic is also checked without a window, from a
 * table of choices.
 */
#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/job_state.h"
#include "library/testing/test_room.h"
#include "library/testing/window_driver.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>

namespace {

using lib::WindowDriver;

// Held by shared_ptr, so that both the test and the function it starts keep it alive. "unset"
// tells a dialog that has not returned from one that returned ''.
struct Outcome {
    std::string result = "unset";
    std::string err = "unset";
    std::string year, day, from, to, phrase, b2, b3;
};

// The day number as decimal text, the form in which the dialogs take and return dates.
std::string day(int y, int m, int d)
{
    return std::to_string(rt::dayNumber(y, m, d));
}

// ---- Calendar -----------------------------------------------------------------------------------

TEST(UserDate, GridStartsOnTheWeekdayOfTheFirst)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::UserDate(day(2024, 1, 15), ""); });
    auto cal = driver.window("Календарь");
    EXPECT_EQ(cal.text("?HEAD1"), "Вс");
    EXPECT_EQ(cal.text("?HEAD7"), "Сб");
    // The columns run from Sunday to Saturday, so a month that begins on Monday leaves the first
    // cell empty. Cell n then shows day n - 1: "?DAY2" is the 1st and "?DAY32" the 31st.
    EXPECT_TRUE(cal.hidden("?DAY1")); // 1 January 2024 was a Monday
    EXPECT_EQ(cal.text("?DAY2"), "1");
    EXPECT_EQ(cal.text("?DAY32"), "31");
    EXPECT_TRUE(cal.hidden("?DAY33"));
    EXPECT_EQ(cal.value("?MONTH"), "1");
    EXPECT_EQ(cal.value("?YEAR"), "2024");
    EXPECT_EQ(cal.text("?DATE"), rt::formatValue(day(2024, 1, 15), "@d8.b"));
    // Each press moves on to another picture for the date line: @d8, then @d2, then @d10. The date
    // itself stays the same.
    cal.press("?PICTURE");
    EXPECT_EQ(cal.text("?DATE"), rt::formatValue(day(2024, 1, 15), "@d2.b"));
    cal.press("?PICTURE");
    EXPECT_EQ(cal.text("?DATE"), rt::formatValue(day(2024, 1, 15), "@d10.b"));
    cal.press("?DAY21"); // the 20th
    cal.key("?OK", rt::key::Esc);
    ASSERT_TRUE(driver.hasWindow("Календарь")); // Esc does nothing here
    cal.press("?OK");
    EXPECT_EQ(out->result, day(2024, 1, 20));
}

// One move of the calendar's month: the day it starts from, the text typed into the month field
// and the date expected after it. The month is text because "0" and "13" are typed as they stand.
struct MonthMove {
    const char* name;
    int fromDay;
    const char* month;
    int y, m, d;
};
// 31 January is the last day of its month and so becomes the last of February, the 29th in 2024.
// 30 January is not, and 30 February lies one day past the 29th, which gives 1 March.
const MonthMove monthMoves[] = {
    {"LastDayStaysLast", 31, "2", 2024, 2, 29},
    {"MissingDayCarriesIntoNextMonth", 30, "2", 2024, 3, 1},
    {"PastDecemberGoesToNextYear", 10, "13", 2024, 1, 10},
    {"BelowJanuaryGoesToDecember", 10, "0", 2023, 12, 10},
};

class UserDateMonths : public ::testing::TestWithParam<MonthMove> {};

TEST_P(UserDateMonths, MovesTheWorkingDate)
{
    const MonthMove& c = GetParam();
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    // "13" is typed from December 2023 and must reach January 2024. The other cases start in
    // January 2024, so "0" leads back to December 2023.
    const int startMonth = std::string(c.month) == "13" ? 12 : 1;
    const int startYear = std::string(c.month) == "13" ? 2023 : 2024;
    // The case is captured by value, and the named strings and job state are read here, on the
    // dialog's own program thread, as soon as it returns.
    driver.start([out, c, startMonth, startYear] {
        out->result = lib::UserDate(day(startYear, startMonth, c.fromDay), "Дата");
        out->year = lib::TS_("ГОД", "");
        out->day = lib::TS_("ДАТА", "");
        out->err = lib::jobState().ERR;
    });
    auto cal = driver.window("Дата");
    cal.type("?MONTH", c.month);
    // The field shows the corrected month: after "13" it reads 1, after "0" it reads 12.
    EXPECT_EQ(cal.value("?MONTH"), std::to_string(c.m));
    cal.press("?OK");
    EXPECT_EQ(out->result, day(c.y, c.m, c.d));
    EXPECT_EQ(out->year, std::to_string(c.y));
    EXPECT_EQ(out->day, day(c.y, c.m, c.d));
    EXPECT_EQ(out->err, "");
}

// The case name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, UserDateMonths, ::testing::ValuesIn(monthMoves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserDate, CancelKeepsTheInitialDateAndSaysOne)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] {
        // An old value is put in first, so that the empty string read at the end shows that the
        // dialog removed it.
        lib::TS_("ДАТА", "старое");
        out->result = lib::UserDate(day(2020, 5, 5), "");
        out->err = lib::jobState().ERR;
        out->day = lib::TS_("ДАТА", "");
    });
    auto cal = driver.window("Календарь");
    // A day is chosen before the cancel to show that the choice is dropped: the initial date comes
    // back, and ERR is "1".
    cal.press("?DAY10").press("?CANCEL");
    EXPECT_EQ(out->result, day(2020, 5, 5));
    EXPECT_EQ(out->err, "1");
    EXPECT_EQ(out->day, ""); // removed when the dialog opened
}

TEST(UserDate, TodayAndReset)
{
    WindowDriver driver;
    // Fixed before the dialog starts, since it reads today's date when it opens without one.
    driver.fixClock(rt::dayNumber(2024, 3, 5), rt::timeNumber(10, 0, 0));
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::UserDate("", ""); });
    auto cal = driver.window("Календарь");
    EXPECT_EQ(cal.value("?MONTH"), "3"); // no date: today
    // Reset takes the date away, so OK returns '' and not today.
    cal.press("?RESET").press("?OK");
    EXPECT_EQ(out->result, "");
    // Starts from another year, so that only the "?TODAY" button can bring the result to 5 March
    // 2024.
    driver.start([out] { out->result = lib::UserDate(day(2001, 1, 1), ""); });
    driver.window("Календарь").press("?TODAY").press("?OK");
    EXPECT_EQ(out->result, day(2024, 3, 5));
}

TEST(DateSQL, FormatsThroughThePicture)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    // The date comes as text here, not as a day number, and an unfilled placeholder stands for the
    // picture; the result then has the form @D6.b.
    driver.start([out] { out->result = lib::DateSQL("05.03.2024", "Срок", "<ФОРМАТ>"); });
    auto cal = driver.window("Срок");
    EXPECT_EQ(cal.value("?MONTH"), "3");
    cal.press("?DAY8"); // 1 March 2024 was a Friday (column 6): the 3rd
    cal.press("?OK");
    EXPECT_EQ(out->result, rt::formatValue(day(2024, 3, 3), "@D6.b"));
}

// ---- Period -------------------------------------------------------------------------------------

struct PeriodCase {
    // Ends the test's name, so it has to be unique in the table.
    const char* name;
    lib::PeriodChoice choice;
    // The expected first and last day as day numbers, 0 for an empty date.
    long start, end;
    const char* phrase;
    // Set when the range is refused; start and end still hold the dates as given.
    bool wrong;
};

// The first number of a choice selects the kind: 1 a year, 2 a quarter, 3 a month, 4 a range. Then
// come the year, the quarter, the month and the two days of the range, and numbers the kind does
// not use are fillers. Quarter 4, for example, starts in month 3 * (4 - 1) + 1 = 10 and ends on 31
// December. A range with an empty end is as wrong as one that runs backwards. Days below 10 are
// padded with a blank in the phrase.
const PeriodCase periodCases[] = {
    {"Year",
     {1, 2012, 1, 1, 0, 0},
     rt::dayNumber(2012, 1, 1),
     rt::dayNumber(2012, 12, 31),
     " за 2012 год",
     false},
    {"FourthQuarter",
     {2, 2012, 4, 1, 0, 0},
     rt::dayNumber(2012, 10, 1),
     rt::dayNumber(2012, 12, 31),
     " за IV квартал 2012 года",
     false},
    {"SecondQuarter",
     {2, 2012, 2, 1, 0, 0},
     rt::dayNumber(2012, 4, 1),
     rt::dayNumber(2012, 6, 30),
     " за II квартал 2012 года",
     false},
    {"MarchOf2012",
     {3, 2012, 1, 3, 0, 0},
     rt::dayNumber(2012, 3, 1),
     rt::dayNumber(2012, 3, 31),
     " за март 2012 года",
     false},
    {"FebruaryOfALeapYear",
     {3, 2024, 1, 2, 0, 0},
     rt::dayNumber(2024, 2, 1),
     rt::dayNumber(2024, 2, 29),
     " за февраль 2024 года",
     false},
    {"Range",
     {4, 2012, 1, 1, rt::dayNumber(2012, 3, 5), rt::dayNumber(2012, 4, 1)},
     rt::dayNumber(2012, 3, 5),
     rt::dayNumber(2012, 4, 1),
     " за период с  5.03.2012 по  1.04.2012",
     false},
    {"StartAfterEnd",
     {4, 2012, 1, 1, rt::dayNumber(2012, 4, 2), rt::dayNumber(2012, 4, 1)},
     rt::dayNumber(2012, 4, 2),
     rt::dayNumber(2012, 4, 1),
     "Диапозон задан неверно!",
     true},
    {"EmptyEnd",
     {4, 2012, 1, 1, rt::dayNumber(2012, 4, 2), 0},
     rt::dayNumber(2012, 4, 2),
     0,
     "Диапозон задан неверно!",
     true},
    {"EmptyStart",
     {4, 2012, 1, 1, 0, rt::dayNumber(2012, 4, 2)},
     0,
     rt::dayNumber(2012, 4, 2),
     "Диапозон задан неверно!",
     true},
};

class PeriodPhrases : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodPhrases, Compute)
{
    const PeriodCase& c = GetParam();
    // periodOf() needs no window and no driver, so the cases run on the test's own thread.
    lib::PeriodResult r = lib::periodOf(c.choice);
    EXPECT_EQ(r.start, c.start);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.phrase, c.phrase);
    EXPECT_EQ(r.wrong, c.wrong);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeriodPhrases, ::testing::ValuesIn(periodCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PeriodDialog, MonthOfAYearLeavesDatesAndNamedStrings)
{
    WindowDriver driver;
    // The clock's year differs from the one passed in, so the test can tell what comes from the
    // argument (2012) and what from today (quarter 3, month 8).
    driver.fixClock(rt::dayNumber(2024, 8, 14), rt::timeNumber(9, 0, 0));
    auto out = std::make_shared<Outcome>();
    driver.start([out] {
        lib::TS_("5", "старое");
        out->result = lib::Period("2012", "");
        // B counts from 0, so element 1 is kept as b2 and element 2 as b3.
        out->b2 = lib::runState().B[1];
        out->b3 = lib::runState().B[2];
        out->from = lib::TS_("ОТ", "");
        out->to = lib::TS_("ДО", "");
        out->phrase = lib::TS_("3", "");
    });
    auto w = driver.window("Выбрать период");
    // The dialog opens on a whole year, which is why the month list is still hidden.
    EXPECT_EQ(w.text("?PHRASE"), " за 2012 год");
    EXPECT_TRUE(w.hidden("?MONTH"));
    EXPECT_EQ(w.choice("?QUARTER"), 3); // August
    EXPECT_EQ(w.choice("?MONTH"), 8);
    // Kind 3 is a month, as in the table of cases above.
    w.choose("?MODE", 3);
    EXPECT_FALSE(w.hidden("?MONTH"));
    w.choose("?MONTH", "3-март");
    EXPECT_EQ(w.text("?PHRASE"), " за март 2012 года");
    w.press("?OK");
    EXPECT_EQ(out->result, " за март 2012 года");
    EXPECT_EQ(out->b2, day(2012, 3, 1));
    EXPECT_EQ(out->b3, day(2012, 3, 31));
    EXPECT_EQ(out->from, day(2012, 3, 1));
    EXPECT_EQ(out->to, day(2012, 3, 31));
    EXPECT_EQ(out->phrase, " за март 2012 года");
}

TEST(PeriodDialog, WrongRangeIsRefusedAndCancelEmpties)
{
    WindowDriver driver;
    driver.fixClock(rt::dayNumber(2024, 8, 14), rt::timeNumber(9, 0, 0));
    auto out = std::make_shared<Outcome>();
    driver.start([out] {
        out->result = lib::Period("0", "Отчёт");
        out->b2 = lib::runState().B[1];
        out->from = lib::TS_("ОТ", "");
    });
    auto w = driver.window("Отчёт");
    EXPECT_EQ(w.text("?PHRASE"), " за 2024 год"); // year 0: this year
    w.choose("?MODE", 4);
    EXPECT_TRUE(w.hidden("?YEAR"));
    // Until the user changes it, the range is the whole current month, 1 to 31 August 2024 by the
    // fixed clock.
    EXPECT_EQ(w.text("?PHRASE"), " за период с  1.08.2024 по 31.08.2024");
    // The end now lies before the start, 1 July against 1 August. The phrase turns into the error
    // text, and OK leaves the window open.
    w.type("?END", "01.07.2024");
    EXPECT_EQ(w.text("?PHRASE"), "Диапозон задан неверно!");
    w.press("?OK");
    ASSERT_TRUE(driver.hasWindow("Отчёт"));
    w.press("?CANCEL");
    // After a cancel, the result, the B element and the named string are all empty, although a
    // year was valid when the dialog opened.
    EXPECT_EQ(out->result, "");
    EXPECT_EQ(out->b2, "");
    EXPECT_EQ(out->from, "");
}

TEST(PeriodDialog, DateButtonOpensTheCalendar)
{
    WindowDriver driver;
    driver.fixClock(rt::dayNumber(2024, 8, 14), rt::timeNumber(9, 0, 0));
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::Period("2024", ""); });
    auto w = driver.window("Выбрать период");
    w.choose("?MODE", 4).press("?STARTCAL");
    // The calendar opens on top of the period dialog, which takes over the chosen start and keeps
    // its end date.
    driver.window("Начало").press("?DAY6").press("?OK"); // 1 August 2024 was a Thursday: the 2nd
    EXPECT_EQ(w.text("?PHRASE"), " за период с  2.08.2024 по 31.08.2024");
    w.press("?OK");
    EXPECT_EQ(out->result, " за период с  2.08.2024 по 31.08.2024");
}

// ---- Wait and password --------------------------------------------------------------------------

TEST(TimeOut, ZeroWaitsOneHundredth)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::TimeOut("0"); });
    // There is no window to wait for, so the driver runs until the result is no longer "unset".
    EXPECT_TRUE(driver.runUntil([out] { return out->result != "unset"; }));
    EXPECT_EQ(out->result, "");
}

TEST(PassW, BlankExpectedPasswordNeedsNoWindow)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    // Blanks alone count as no password: the answer is "1" at once.
    driver.start([out] { out->result = lib::PassW("   ", ""); });
    EXPECT_EQ(out->result, "1");
    EXPECT_TRUE(driver.windowTitles().empty());
}

TEST(PassW, WrongPasswordKeepsAskingAndRightOneWithBlanksPasses)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::PassW("Секрет", ""); });
    auto w = driver.window("Введите пароль");
    EXPECT_EQ(w.text("?PROMPT"), "Пароль:");
    // type() ends with Enter, which would already answer the question, so the text is typed
    // without it and OK is pressed by itself.
    w.typeWithoutLeaving("?PASSWORD", "секрет").press("?OK");
    ASSERT_TRUE(driver.hasWindow("Введите пароль")); // letter case counts
    w.key("?PASSWORD", rt::key::Esc);
    ASSERT_TRUE(driver.hasWindow("Введите пароль"));
    // Trailing blanks in the typed password do not count, but letter case does.
    w.typeWithoutLeaving("?PASSWORD", "Секрет  ").press("?OK");
    EXPECT_EQ(out->result, "1");
}

// In the frame's area, the line that says a password was wrong takes room of its own: the dialog
// grows for it, and its other rows keep their height.
TEST(PassW, TheWrongPasswordLineGetsRoomOfItsOwnInTheFrame)
{
    lib::TestRoom room;
    WindowDriver driver;
    auto accepted = std::make_shared<bool>(false);
    driver.start([accepted] {
        lib::PasswordQuestion question;
        question.what = "Код администратора";
        // Asks for the line "Неверный пароль", which stays hidden until the first wrong answer.
        question.sayWrong = true;
        *accepted = lib::askPassword(question, [](const std::string& typed) { return typed == "Секрет"; });
    });
    auto w = driver.window("Введите пароль");
    ASSERT_TRUE(w.hidden("?WRONG"));
    // Both heights are taken before the wrong answer, to compare with the layout after the line
    // has appeared.
    const int rowHeight = w.widget("?PASSWORD")->height();
    const int dialogHeight = w.window().frame()->height();
    w.typeWithoutLeaving("?PASSWORD", "секрет").press("?OK");
    ASSERT_FALSE(w.hidden("?WRONG"));
    EXPECT_EQ(w.text("?WRONG"), "Неверный пароль");
    EXPECT_EQ(w.widget("?PASSWORD")->height(), rowHeight);
    QWidget* wrong = w.widget("?WRONG");
    // The line gets at least the height it asks for, so its text is not squeezed; the dialog grows
    // instead of taking the room from the password row.
    EXPECT_GE(wrong->height(), wrong->sizeHint().height());
    EXPECT_GT(w.window().frame()->height(), dialogHeight);
    EXPECT_TRUE(w.fits()) << w.placement();
    w.typeWithoutLeaving("?PASSWORD", "Секрет").press("?OK");
    EXPECT_TRUE(*accepted);
}

// Enter after the password answers as OK does, a wrong one as well as the right one; the dialog
// names what it asks for when the caller says.
TEST(PassW, EnterAnswersAndTheDialogNamesWhatItAsks)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::PassW("Секрет", "", "Глобальный пароль"); });
    auto w = driver.window("Введите пароль");
    EXPECT_EQ(w.text("?WHAT"), "Глобальный пароль");
    EXPECT_EQ(w.text("?PROMPT"), "Пароль:");
    w.type("?PASSWORD", "секрет"); // typing ends with Enter
    ASSERT_TRUE(driver.hasWindow("Введите пароль"));
    w.type("?PASSWORD", "Секрет");
    EXPECT_FALSE(driver.hasWindow("Введите пароль"));
    EXPECT_EQ(out->result, "1");
    // Without a name the dialog has no such line.
    driver.start([out] { out->result = lib::PassW("x", ""); });
    // Asking for a control that does not exist throws, which shows that the line is absent and not
    // just hidden.
    EXPECT_THROW(driver.window("Введите пароль").text("?WHAT"), std::exception);
    driver.window("Введите пароль").press("?CANCEL");
}

TEST(PassW, CancelAndCloseGiveABlank)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::PassW("x", "Настройки"); });
    driver.window("Настройки").press("?CANCEL");
    // Giving up returns one blank, which differs both from "1" for the right password and from ''.
    EXPECT_EQ(out->result, " ");
    driver.start([out] { out->result = lib::PassW("x", ""); });
    driver.window("Введите пароль").close();
    EXPECT_EQ(out->result, " ");
}

TEST(PassW, MasterPasswordOnlyWhenConfigured)
{
    WindowDriver driver;
    auto out = std::make_shared<Outcome>();
    driver.start([out] { out->result = lib::PassW("x", ""); });
    auto w = driver.window("Введите пароль");
    w.typeWithoutLeaving("?PASSWORD", "мастер").press("?OK");
    ASSERT_TRUE(driver.hasWindow("Введите пароль"));
    // Set while the question is already open: the same typed text, refused a moment ago, passes at
    // the next OK, so the digest is looked up with each answer.
    lib::setMasterPasswordDigest(lib::masterPasswordDigest("мастер"));
    w.press("?OK");
    // Emptied again before the check, so that the master password does not carry over into other
    // tests.
    lib::setMasterPasswordDigest({});
    EXPECT_EQ(out->result, "1");
}

} // namespace

/*
 * Runs modal windows for choosing a day, choosing a period, waiting and asking a password, each
 * with its own event loop. Dates travel as day numbers, mostly in text form, with 0 or an empty
 * text for no date. DateSQL wraps UserDate with a conversion from and to formatted text, Period
 * opens UserDate for either end of its range and leaves the arithmetic to periodOf, and PassW
 * supplies the test that askPassword applies. Besides their return values, UserDate and Period
 * leave results in named values, and also in job.ERR and run.B, which callers may read afterwards.
 */
#include "library/dialogs/date_dialogs.h"

#include "library/dialogs/job_state.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"
#include "runtime/values/runtime_texts.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QCryptographicHash>
#include <QLineEdit>

#include <array>

namespace lib {

namespace {

// Takes the day before the first of the next month. For December this asks for month 13, so it
// relies on dayNumber carrying that into January of the next year, as periodOf does too.
int lastDayOfMonth(int year, int month)
{
    return rt::civilDate(rt::dayNumber(year, month + 1, 1) - 1).day;
}

bool blankText(std::string_view t)
{
    return rt::clip(trimLeft(t)).empty();
}

// Gives no date as an empty text, where std::to_string would give "0".
std::string dayText(long day)
{
    return day == 0 ? std::string() : std::to_string(day);
}

} // namespace

// ---- Calendar -----------------------------------------------------------------------------------

std::string UserDate(std::string_view initialDay, std::string_view titleParam)
{
    if (RuntimeOnly(3))
        return {};
    // Dropped before the window opens, so after a cancel neither name is left with the value of an
    // earlier call.
    removeNamed("ГОД");
    removeNamed("ДАТА");
    JobState& job = jobState();
    job.ERR.clear();
    const long initial = textNumber(initialDay);
    // A missing or invalid starting day opens the calendar at today. The caller's own number stays
    // in initial, which is what a cancel returns.
    long working = initial != 0 && rt::validDay(std::int32_t(initial)) ? initial : rt::today();

    rt::Window w(blankText(titleParam) ? std::string("Календарь") : std::string(titleParam));
    w.addLabel("Месяц:", "?MONTHPROMPT");
    // The range reaches one step past both ends of the year on purpose: 0 and 13 are what moveTo
    // turns into December of the year before and January of the year after.
    const int monthSpin = w.addSpin("@N2", 0, 13, 1, "?MONTH");
    w.sameLine();
    w.addLabel("Год:", "?YEARPROMPT");
    w.sameLine();
    const int yearSpin = w.addSpin("@N4", 0, 9999, 1, "?YEAR");
    // The weeks: a heading over each weekday's column, Sunday first, and six rows of days under them.
    w.into(w.addGrid(7, "?DAYS"));
    static const char* const headings[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    for (int i = 0; i < 7; ++i)
        w.addLabel(headings[i], std::string("?HEAD") + std::to_string(i + 1));
    // Six weeks are enough for any month: at most 6 blank cells before the first day and 31 days
    // make 37 of the 42.
    std::array<int, 42> dayButton{};
    for (int i = 0; i < 42; ++i)
        dayButton[std::size_t(i)] = w.addButton("", "?DAY" + std::to_string(i + 1));
    w.into(0);
    const int shown = w.addLabel("", "?DATE");
    w.sameLine();
    const int pictureButton = w.addButton("...", "?PICTURE");
    const int todayButton = w.addButton("Сегодня", "?TODAY");
    w.sameLine();
    const int resetButton = w.addButton("Сброс", "?RESET");
    w.sameLine();
    const int ok = w.addButton("OK", "?OK");
    w.sameLine();
    const int cancel = w.addButton("Отменить", "?CANCEL");
    w.alert(rt::key::Esc);

    static const char* const pictures[3] = {"@d2.b", "@d10.b", "@d8.b"};
    int pictureIndex = 2; // "@d8.b" first; "..." goes on to "@d2.b"
    // The month on the grid: the working date's, or the last shown while there is no date.
    rt::CivilDate civil = rt::civilDate(std::int32_t(working));
    int shownYear = civil.year, shownMonth = civil.month;

    // Redraws everything from working, shownYear and shownMonth, so each handler changes those and
    // then calls this. With no date, the month last shown stays on the grid.
    auto fill = [&] {
        if (working != 0) {
            civil = rt::civilDate(std::int32_t(working));
            shownYear = civil.year;
            shownMonth = civil.month;
        }
        w.setValue(monthSpin, std::to_string(shownMonth));
        w.setValue(yearSpin, std::to_string(shownYear));
        const long first = rt::dayNumber(shownYear, shownMonth, 1);
        const int firstColumn = rt::weekday(std::int32_t(first));
        const int days = lastDayOfMonth(shownYear, shownMonth);
        int focus = 0;
        for (int i = 0; i < 42; ++i) {
            // firstColumn counts from 0 for Sunday. In a month that starts on a Wednesday it is 3,
            // so cell 3 gets day 1 and cells 0 to 2 come out below 1 and are hidden.
            const int day = i - firstColumn + 1;
            const int b = dayButton[std::size_t(i)];
            if (day >= 1 && day <= days) {
                w.setText(b, std::to_string(day));
                w.unhide(b);
                // The focus marks the working date. With no date nothing is selected, and the
                // focus is left where it was.
                if (working != 0 && day == civil.day)
                    focus = b;
            } else {
                w.setText(b, "");
                w.hide(b);
            }
        }
        w.setText(shown, rt::formatValue(std::to_string(working), pictures[pictureIndex]));
        if (focus)
            w.select(focus);
    };
    // A new month or year keeps the day; the last day of a month stays the last day.
    auto moveTo = [&](int year, int month) {
        if (month > 12) {
            month = 1;
            ++year;
        } else if (month < 1) {
            month = 12;
            --year;
        }
        // The month's carry is settled first, so stepping back from January of year 1 gives
        // December of year 1.
        if (year < 1)
            year = 1;
        // With no date chosen, only the grid moves; working stays 0 until a day or today is
        // pressed.
        if (working == 0) {
            shownYear = year;
            shownMonth = month;
        } else {
            const rt::CivilDate c = rt::civilDate(std::int32_t(working));
            // 30 April moved to May becomes 31 May, because it was the last day of its month; 15
            // April becomes 15 May.
            const int day = c.day == lastDayOfMonth(c.year, c.month) ? lastDayOfMonth(year, month) : c.day;
            const long moved = rt::dayNumber(year, month, day);
            // A result of 0 would mean no date, so the old date is kept, and fill puts the spins
            // back to it.
            if (moved != 0)
                working = moved;
        }
        fill();
    };

    fill();
    bool confirmed = false;
    // A modal date dialog: the loop stays hand-written, as its answer is the date the user leaves it with.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number != rt::event::Accepted)
            continue;
        if (ev.control == monthSpin) {
            moveTo(shownYear, int(textNumber(w.value(monthSpin))));
        } else if (ev.control == yearSpin) {
            moveTo(int(textNumber(w.value(yearSpin))), shownMonth);
        } else if (ev.control == todayButton) {
            working = rt::today();
            fill();
        } else if (ev.control == resetButton) {
            working = 0;
            fill();
        } else if (ev.control == pictureButton) {
            // Goes round the three pictures: from index 2 to 0, then 1, then 2 again.
            pictureIndex = (pictureIndex + 1) % 3;
            fill();
        } else if (ev.control == ok) {
            confirmed = true;
            w.close();
        } else if (ev.control == cancel) {
            w.close();
        } else {
            for (int i = 0; i < 42; ++i) {
                if (ev.control == dayButton[std::size_t(i)]) {
                    // The button's caption is the day itself, and it belongs to the month shown,
                    // which need not be the month of a chosen date after a reset.
                    const long day = textNumber(w.text(ev.control));
                    if (day > 0)
                        working = rt::dayNumber(shownYear, shownMonth, int(day));
                    fill();
                }
            }
        }
    }
    // Covers both the cancel button and any other way out of the window. ERR tells a cancel apart
    // from a confirmed answer, for which it stays empty as cleared at the start.
    if (!confirmed) {
        job.ERR = "1";
        return initial == 0 ? std::string() : std::to_string(initial);
    }
    // A confirmed reset is a valid answer: both names are kept as "0" and the returned text is
    // empty.
    keepNamed("ГОД", std::to_string(working == 0 ? 0 : rt::civilDate(std::int32_t(working)).year));
    keepNamed("ДАТА", std::to_string(working));
    return dayText(working);
}

std::string DateSQL(std::string_view dateText, std::string_view title, std::string_view pictureParam)
{
    std::string picture(rt::clip(trimLeft(pictureParam)));
    // A blank picture, or one beginning with "<", is replaced by the default.
    if (picture.empty() || picture[0] == '<')
        picture = "@D6.b";
    const std::string day = rt::deformatValue(dateText, picture);
    // A day of "0" is passed on as empty, and the calendar then starts at today. On a cancel
    // UserDate returns the day it was given, so the caller gets the same date formatted again.
    const std::string chosen = UserDate(day == "0" ? std::string() : day, title);
    return rt::formatValue(chosen.empty() ? std::string("0") : chosen, picture);
}

// ---- Period -------------------------------------------------------------------------------------

PeriodResult periodOf(const PeriodChoice& c)
{
    static const char* const roman[4] = {"I", "II", "III", "IV"};
    PeriodResult r;
    const std::string y = std::to_string(c.year);
    switch (c.mode) {
    case 1:
        r.start = rt::dayNumber(c.year, 1, 1);
        r.end = rt::dayNumber(c.year, 12, 31);
        r.phrase = " за " + y + " год";
        break;
    case 2: {
        // A quarter outside 1 to 4 counts as the first, which also keeps the index into roman
        // within bounds.
        const int q = c.quarter < 1 || c.quarter > 4 ? 1 : c.quarter;
        // Quarter 2 gives first = 4: the period starts on 1 April and ends the day before 1 July,
        // 30 June. For quarter 4 the end is asked for as month 13.
        const int first = 3 * (q - 1) + 1;
        r.start = rt::dayNumber(c.year, first, 1);
        r.end = rt::dayNumber(c.year, first + 3, 1) - 1;
        r.phrase = " за " + std::string(roman[q - 1]) + " квартал " + y + " года";
        break;
    }
    case 3:
        r.start = rt::dayNumber(c.year, c.month, 1);
        r.end = rt::dayNumber(c.year, c.month + 1, 1) - 1;
        r.phrase = " за " + lowerText(rt::monthName(c.month)) + " " + y + " года";
        break;
    default:
        r.start = c.start;
        r.end = c.end;
        // Rejects a range with just one end set, or with the start after the end. Equal ends make
        // a period of one day, and two empty ends are accepted. The dates are passed back even
        // when wrong is set, so callers have to test the flag.
        if ((c.start != 0 && (c.end == 0 || c.start > c.end)) || (c.start == 0 && c.end != 0)) {
            r.wrong = true;
            r.phrase = "Диапозон задан неверно!";
        } else {
            r.phrase = " за период с " + rt::formatValue(std::to_string(c.start), "@D6.") + " по " +
                       rt::formatValue(std::to_string(c.end), "@D6.");
        }
        break;
    }
    return r;
}

std::string Period(std::string_view yearParam, std::string_view titleParam)
{
    if (RuntimeOnly(3))
        return {};
    const rt::CivilDate now = rt::civilDate(rt::today());
    PeriodChoice choice;
    choice.year = int(textNumber(yearParam));
    // A missing, zero or negative year means the current one.
    if (choice.year < 1)
        choice.year = now.year;
    choice.month = now.month;
    // Months 1 to 3 give 1 and months 10 to 12 give 4; May gives (5 - 1) / 3 + 1 = 2.
    choice.quarter = (now.month - 1) / 3 + 1;
    // The free range starts as the current month, placed in the chosen year.
    choice.start = rt::dayNumber(choice.year, now.month, 1);
    choice.end = rt::dayNumber(choice.year, now.month + 1, 1) - 1;

    removeNamed("ОТ");
    removeNamed("ДО");
    RunState& run = runState();
    run.named.erase("0");
    // Clears the numbered names of earlier runs up to the first gap. With "1", "2" and "3"
    // present, it erases them and stops at "4". A missing "1" does not end the search, since names
    // from "2" on may still be there.
    for (int n = 1;; ++n) {
        const std::string name = std::to_string(n);
        if (run.named.erase(name) == 0 && n > 1)
            break;
    }

    rt::Window w(blankText(titleParam) ? std::string("Выбрать период") : std::string(titleParam));
    const int modes = w.addOption(
        "", {"Весь выбранный год", "Выбрать квартал", "Выбрать месяц", "Выбрать период"}, "?MODE");
    // Holds 21 years with the chosen one in the middle: for 2020 it runs from 2010 to 2030, and
    // 2020 is item 11, the one selected below.
    std::vector<std::string> years;
    for (int y = choice.year - 10; y <= choice.year + 10; ++y)
        years.push_back(std::to_string(y));
    const int yearList = w.addDropList(years, "?YEAR");
    const int quarters = w.addOption("", {"I", "II", "III", "IV"}, "?QUARTER");
    std::vector<std::string> months;
    for (int m = 1; m <= 12; ++m)
        months.push_back(std::to_string(m) + "-" + lowerText(rt::monthName(m)));
    const int monthList = w.addDropList(months, "?MONTH");
    const int group = w.addLabel("Период", "?RANGE");
    const int startPrompt = w.addLabel("Начало", "?STARTPROMPT");
    const int startEntry = w.addEntry("@D6.b", "?START");
    const int startButton = w.addButton("...", "?STARTCAL");
    const int endPrompt = w.addLabel("Конец", "?ENDPROMPT");
    const int endEntry = w.addEntry("@D6.b", "?END");
    const int endButton = w.addButton("...", "?ENDCAL");
    const int phraseLine = w.addLabel("", "?PHRASE");
    const int ok = w.addButton("Ok", "?OK");
    const int cancel = w.addButton("Отменить", "?CANCEL");
    // The controls of the fourth mode, shown and hidden together.
    const int rangeControls[] = {group, startPrompt, startEntry, startButton, endPrompt, endEntry, endButton};

    w.setChoice(modes, 1);
    w.setChoice(yearList, 11);
    w.setChoice(quarters, choice.quarter);
    w.setChoice(monthList, choice.month);
    w.setValue(startEntry, std::to_string(choice.start));
    w.setValue(endEntry, std::to_string(choice.end));

    PeriodResult result;
    // Reads every control afresh, shows those that suit the mode and rebuilds result from them.
    // Nothing else writes result, so it must run after each change and before result is used.
    auto recompute = [&] {
        // List and option choices count from 1, and anything lower means nothing is selected; the
        // first item is then taken.
        choice.mode = w.choice(modes) < 1 ? 1 : w.choice(modes);
        if (int i = w.choice(yearList); i >= 1)
            choice.year = int(textNumber(years[std::size_t(i) - 1]));
        choice.quarter = w.choice(quarters) < 1 ? 1 : w.choice(quarters);
        choice.month = w.choice(monthList) < 1 ? 1 : w.choice(monthList);
        choice.start = textNumber(w.value(startEntry));
        choice.end = textNumber(w.value(endEntry));
        const bool range = choice.mode == 4;
        range ? w.hide(yearList) : w.unhide(yearList);
        choice.mode == 2 ? w.unhide(quarters) : w.hide(quarters);
        choice.mode == 3 ? w.unhide(monthList) : w.hide(monthList);
        for (int c : rangeControls)
            range ? w.unhide(c) : w.hide(c);
        result = periodOf(choice);
        // Follows the controls while the window is open, even with a wrong range, so these are not
        // yet confirmed values; a cancel empties them.
        run.B[1] = dayText(result.start);
        run.B[2] = dayText(result.end);
        w.setText(phraseLine, result.phrase);
    };
    // Brings the visible controls and the phrase into line with the first mode before the window
    // is shown.
    recompute();

    bool confirmed = false;
    // A modal period dialog: the loop stays hand-written, as its answer is the period the user leaves it
    // with.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::Accepted && ev.control == ok) {
            // Reads the entries once more, so the check applies to what they hold now. With a
            // wrong range the window stays open and the phrase line shows the message.
            recompute();
            if (!result.wrong) {
                confirmed = true;
                w.close();
            }
            continue;
        }
        if (ev.number == rt::event::Accepted && ev.control == cancel) {
            w.close();
            continue;
        }
        // There is no continue at the end of this branch, so the recompute below picks up the new
        // date. Every calendar opened here also changes "ГОД", "ДАТА" and job.ERR, as UserDate
        // does on its own.
        if (ev.number == rt::event::Accepted && (ev.control == startButton || ev.control == endButton)) {
            const int entry = ev.control == startButton ? startEntry : endEntry;
            const std::string chosen =
                UserDate(w.value(entry), ev.control == startButton ? "Начало" : "Конец");
            // An empty answer means the date was reset, or that UserDate did not run, and is
            // stored as 0. A cancelled calendar returns the day it was opened with, so the entry
            // keeps its date.
            w.setValue(entry, chosen.empty() ? std::string("0") : chosen);
        }
        if (ev.number == rt::event::Accepted || ev.number == rt::event::NewSelection)
            recompute();
    }
    // After a cancel the names removed at the start stay removed, and the empty return value tells
    // the caller that no period was chosen.
    if (!confirmed) {
        run.B[1].clear();
        run.B[2].clear();
        return {};
    }
    // The same two dates are kept under both the worded and the numbered names, so a change to one
    // pair has to be made to the other.
    keepNamed("ОТ", std::to_string(result.start));
    keepNamed("ДО", std::to_string(result.end));
    keepNamed("1", std::to_string(result.start));
    keepNamed("2", std::to_string(result.end));
    keepNamed("3", result.phrase);
    return result.phrase;
}

// ---- Wait window --------------------------------------------------------------------------------

std::string TimeOut(std::string_view hundredths)
{
    long time = textNumber(hundredths);
    // Keeps the interval positive, so that a zero or negative wait still sets a timer and ends
    // almost at once.
    if (time <= 0)
        time = 1;
    rt::Window w("");
    w.setTimer(int(time));
    // A wait of a few lines that only counts its timer: naturally a loop.
    rt::Event ev;
    while (w.next(ev)) {
        // The first tick ends the wait. A request to close the window is answered with cycle
        // instead, so the user's request is not what ends it.
        if (ev.number == rt::event::Timer)
            w.close();
        else if (ev.number == rt::event::CloseWindow)
            w.cycle();
    }
    return {};
}

// ---- Password -----------------------------------------------------------------------------------

namespace {
// Empty until setMasterPasswordDigest is called, and PassW then accepts no master password.
std::string& masterDigest()
{
    static std::string digest;
    return digest;
}
} // namespace

// Expects the form masterPasswordDigest produces, 64 small hexadecimal digits; PassW compares the
// texts exactly, so a digest in capitals would not match.
void setMasterPasswordDigest(std::string digest)
{
    masterDigest() = std::move(digest);
}

std::string masterPasswordDigest(std::string_view password)
{
    // Trailing blanks are dropped, as they are from the typed password. The prefix is part of
    // every digest, so changing it makes digests computed earlier useless.
    const std::string salted = "Ярвень:" + std::string(rt::clip(password));
    return QCryptographicHash::hash(QByteArray::fromStdString(salted), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Asks until accepts returns true or the window is left, with no limit on the number of tries. The
// test is the caller's, so this function knows nothing of the expected password. True means
// accepted; any other way out gives false.
bool askPassword(const PasswordQuestion& question, const std::function<bool(const std::string&)>& accepts)
{
    rt::Window w(question.title.empty() ? std::string("Введите пароль") : question.title);
    if (!question.what.empty())
        w.addLabel(question.what, "?WHAT");
    w.addLabel("Пароль:", "?PROMPT");
    const int entry = w.addEntry(PasswordPicture, "?PASSWORD");
    const int wrong = w.addLabel("", "?WRONG");
    // The label is created now but shown only after a wrong answer, and only if the question asks
    // for that.
    w.hide(wrong);
    const int ok = w.addButton("OK", "?OK");
    const int cancel = w.addButton("Отменить", "?CANCEL");
    if (auto* e = qobject_cast<QLineEdit*>(w.control(entry)))
        e->setEchoMode(QLineEdit::Password);
    // Enter after the password answers as OK does.
    w.alert(rt::key::Enter, entry);
    // An alerted Esc reaches the loop as a key event that no branch answers, so the prompt stays
    // open.
    if (!question.escapeCloses)
        w.alert(rt::key::Esc);

    bool accepted = false;
    // A modal password prompt: the loop stays hand-written, as it only waits for OK or cancel.
    rt::Event ev;
    while (w.next(ev)) {
        // Enter counts only when it comes from the password entry; on the cancel button it must
        // not submit the password.
        const bool answered =
            (ev.number == rt::event::Accepted && ev.control == ok) ||
            (ev.number == rt::event::AlertKey && ev.control == entry && ev.keyCode == rt::key::Enter);
        if (ev.number == rt::event::OpenWindow) {
            w.select(entry);
        } else if (answered) {
            if (accepts(std::string(rt::clip(w.value(entry))))) {
                accepted = true;
                w.close();
            } else {
                // Without sayWrong the prompt says nothing and leaves the typed text in place;
                // with it the entry is emptied for a new try.
                if (question.sayWrong) {
                    w.setText(wrong, "Неверный пароль");
                    w.unhide(wrong);
                    w.setValue(entry, "");
                }
                w.select(entry);
            }
        } else if (ev.number == rt::event::Accepted && ev.control == cancel) {
            w.close();
        }
    }
    return accepted;
}

// Answers in text: "1" for accepted, a single blank for refused or cancelled, and an empty text
// when RuntimeOnly(3) ends it early.
std::string PassW(std::string_view expected, std::string_view titleParam, std::string_view what)
{
    if (RuntimeOnly(3))
        return {};
    // With no password set there is nothing to ask, so the answer is yes without a window.
    if (rt::clip(expected).empty())
        return "1";
    PasswordQuestion question;
    if (!blankText(titleParam))
        question.title = std::string(titleParam);
    question.what = std::string(what);
    question.escapeCloses = false;
    const bool accepted = askPassword(question, [&](const std::string& typed) {
        // The test for an empty digest comes first, so the hash is computed only when a master
        // password has been set.
        const bool master = !masterDigest().empty() && masterPasswordDigest(typed) == masterDigest();
        // typed arrives already without trailing blanks, so expected is clipped as well: "abc  "
        // matches "abc". Letter case counts.
        return typed == rt::clip(expected) || master;
    });
    return accepted ? "1" : " ";
}

} // namespace lib

// The calendar, the period dialog, the wait window and the password dialog. Texts by position and
// a text result, as formula functions take them. Dates travel as day numbers in text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lib {

// The calendar "Календарь" (or the title given). Returns the chosen day number, '' for no date;
// on a confirmation the named strings "ГОД" and "ДАТА" hold the year and the day number and the
// message text is ''; on Cancel the message text is "1" and the initial date comes back.
std::string UserDate(std::string_view initialDay = {}, std::string_view title = {});

// The calendar over a date given as text in a picture (default "@D6.b"); returns the chosen date
// in the same picture.
std::string DateSQL(std::string_view dateText = {}, std::string_view title = {},
                    std::string_view picture = {});

// The period dialog "Выбрать период" (or the title given) over a year (below 1: this year).
// Returns the phrase of the period (" за 2012 год", " за март 2012 года", ...), '' when cancelled.
// Start and end go to the formula variables B_2 and B_3 and to the named strings "ОТ", "ДО", "1",
// "2", with the phrase in "3".
std::string Period(std::string_view year = {}, std::string_view title = {});

// The phrase and the dates of a period choice, as Period computes them. mode 1 year, 2 quarter,
// 3 month, 4 range; `wrong` is set for a range that is not valid.
struct PeriodChoice {
    int mode = 1;
    int year = 0;
    int quarter = 1;
    int month = 1;
    long start = 0; // range mode: the typed dates
    long end = 0;
};
struct PeriodResult {
    long start = 0;
    long end = 0;
    std::string phrase;
    bool wrong = false;
};
PeriodResult periodOf(const PeriodChoice& choice);

// A window without title or controls that closes after the time (hundredths of a second; 0 or
// less: 1). Returns ''.
std::string TimeOut(std::string_view hundredths);

// The picture of every password entry: the dialog's and the user form's take the same 20
// characters, so that what the one stores the other can type.
inline constexpr const char* PasswordPicture = "@S20";

// The password dialog: its title ("Введите пароль" when empty), a line naming what it asks for
// (none when empty), "Пароль:" with a masked entry, OK and "Отменить". OK, or Enter in the entry,
// hands the typed text (trailing blanks cut) to accepts: true closes the dialog, false keeps it
// asking (with sayWrong saying "Неверный пароль" in a line of its own and clearing the entry).
// True when accepted, false when cancelled or closed.
struct PasswordQuestion {
    std::string title;
    std::string what;
    bool sayWrong = false;
    bool escapeCloses = true;
};
bool askPassword(const PasswordQuestion& question, const std::function<bool(const std::string&)>& accepts);

// Asks for a password ("Введите пароль" or the title given, with a line naming what is asked when
// what is given). A blank expected password gives "1" at once. Returns "1" when the typed text
// equals the expected one (trailing blanks ignored, case significant) or the installation's
// master password, " " when cancelled.
std::string PassW(std::string_view expected, std::string_view title = {}, std::string_view what = {});

// The installation's master password is kept only as a digest (masterPasswordDigest of the
// password); an empty digest, the default, accepts nothing.
void setMasterPasswordDigest(std::string digest);
std::string masterPasswordDigest(std::string_view password);

} // namespace lib

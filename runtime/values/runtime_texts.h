// The runtime's Russian locale: month and weekday names, standard button captions, time-of-day
// designators and the Russian text of each platform error number.
//
// The values are fixed tables. SetRuntimeTexts makes them the locale of the process (called once
// by the main code before the main frame opens); the accessors give the Russian values whether or
// not it has run, so that a library used alone, as in a test, needs no set-up.
#pragma once

#include <string>
#include <string_view>

namespace rt {

void SetRuntimeTexts();
// Whether SetRuntimeTexts has run in this process.
bool runtimeTextsSet();

// The locale values by role, as SetRuntimeTexts sets them (comma lists as the runtime takes them).
struct LocaleValues {
    std::string_view systemCharset;   // "204"
    std::string_view charset;         // "WINDOWS"
    std::string_view collation;       // "WINDOWS"
    std::string_view caseRules;       // "WINDOWS"
    std::string_view shortMonthNames; // "Янв,Фев,..."
    std::string_view monthNames;      // "Январь,Февраль,..."
    std::string_view buttonCaptions;  // "&OK,&Да,&Нет,..."
    std::string_view dayDesignators;  // "ут,вч"
};
const LocaleValues& localeValues();

// The Russian text of a platform error number; "Ошибка " and the number for a number the table
// does not hold.
std::string errorText(int errorNumber);
// Whether the table holds a Russian text for the number.
bool hasErrorText(int errorNumber);

// Full month name for 1..12 ("Январь"), as the long date shows it; empty outside 1..12.
std::string monthName(int month);
// Short month name for 1..12 ("Янв"); empty outside 1..12.
std::string shortMonthName(int month);
// Weekday name for 0 (Sunday) .. 6 ("Воскресенье" .. "Суббота"), trimmed; empty outside 0..6.
std::string weekdayName(int weekday);

enum class StandardButton { Ok, Yes, No, Abort, Retry, Ignore, Cancel, Help };
// Caption of a standard button with its "&" access-key mark ("&Да", "Пре&рвать").
std::string buttonCaption(StandardButton button);
// The same caption without the "&" mark ("Да", "Прервать").
std::string buttonText(StandardButton button);

// Before-noon and after-noon designators: "ут" and "вч".
std::string amDesignator();
std::string pmDesignator();

} // namespace rt

// Amounts in Russian words, month names and dates written for SQL.
#include <cstdlib>
#include <vector>

#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/values/date_time.h"

namespace reports {
namespace {

// Spells amounts in Russian words, names months and writes dates as quoted text for SQL. Money()
// lays the amount out as a fixed 15-column text, walks it in groups of three digits, collects
// words in a vector and lets finish() join them. SMonth() and SQLData() both go from a day number
// to a civil date and share the month tables, which they index with month minus one. The digit
// tables are indexed by the digit itself, so entry n must stay the word for n, with an empty
// string where a digit adds no word.
const char* const Hundreds[] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};
const char* const Tens[] = {"",          "",           "двадцать",  "тридцать",    "сорок",
                            "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
// Indexed by the units digit once the tens digit is 1: 14 takes entry 4, четырнадцать, and 10
// takes entry 0.
const char* const Teens[] = {"десять",     "одиннадцать", "двенадцать", "тринадцать",   "четырнадцать",
                             "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
const char* const Units[] = {"", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};

const char* const Nominative[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                  "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const char* const Genitive[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
const char* const Abbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Empty words are skipped without leaving a double blank, so callers may pass an empty string for
// a part they leave out. The joined text is cut to 255 characters before its first letter is
// raised.
std::string finish(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words) {
        if (w.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += w;
    }
    out = rt::firstChars(leftJustified(out), 255);
    if (!out.empty()) {
        const std::string firstChar = rt::firstChars(out, 1);
        // A Cyrillic letter takes more than one byte in UTF-8, so the rest starts at
        // firstChar.size() and not at 1.
        out = rt::upperText(firstChar) + out.substr(firstChar.size());
    }
    return std::string(rt::clip(out));
}

std::string twoDigits(int v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

// Pads years below four digits, 987 giving 0987, and leaves longer numbers whole. The size test
// comes first because 4 - s.size() is unsigned and would wrap.
std::string fourDigits(int v)
{
    std::string s = std::to_string(v);
    return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

} // namespace

std::string Money(std::string_view amount, std::string_view unit, std::string_view subunit)
{
    const std::string_view a = leftJustified(amount);
    if (!rt::readsAsNumber(a)) {
        setERR("Не цифра!");
        return std::string(amount);
    }
    const auto exact = rt::Decimal::parseRounded(a);
    const double approximate = std::strtod(std::string(trimmed(a)).c_str(), nullptr);
    // The amount must survive a trip through a double: brought back to the same scale it has to
    // equal the exact decimal. An amount with more digits than a double can carry therefore ends
    // in the error text instead of slightly wrong words.
    if (!exact || rt::Decimal::fromDouble(approximate, exact->scale()) != *exact)
        return "Ошибка :" + std::string(amount);
    const std::string unitText = rt::firstChars(ParamValue(unit), 15);
    const std::string subunitText = rt::firstChars(ParamValue(subunit), 15);
    std::vector<std::string> words;
    if (exact->isZero()) {
        words = {"ноль", unitText.empty() ? "рублей" : unitText, subunitText.empty() ? "" : "00",
                 subunitText.empty() ? "копеек" : subunitText};
        return finish(words);
    }
    // An amount such as 0.50 gets no word from the digit loop, so its zero is said here: Ноль
    // рублей 50 копеек.
    if (*exact < rt::Decimal::fromInt(1))
        words.push_back("ноль");
    std::string fixed = exact->toFixed(2);
    if (fixed.size() > 15)
        return "Ошибка :" + std::string(amount);
    // Right-aligned in 15 columns, the text has its integer places in columns 0 to 11, the point
    // in 12 and the cents in 13 and 14. 1234.50 puts the 1 in column 8, the last place of the
    // thousands group, and 234 in columns 9 to 11.
    fixed = std::string(15 - fixed.size(), ' ') + fixed;

    bool unitsTeen = false;
    int unitsDigit = 0;
    for (int group = 0; group < 4; ++group) {
        bool said = false, teen = false;
        int units = 0;
        for (int place = 0; place < 3; ++place) {
            const char c = fixed[std::size_t(group * 3 + place)];
            if (c == ' ' || c == '-')
                continue;
            const int d = c - '0';
            if (place == 0 && d > 0) {
                words.push_back(Hundreds[d]);
                said = true;
            } else if (place == 1) {
                // The word has to wait for the units digit, because 10 to 19 are single words in
                // Russian.
                if (d == 1)
                    teen = true;
                else if (d > 1) {
                    words.push_back(Tens[d]);
                    said = true;
                }
            } else if (place == 2) {
                units = d;
                if (teen) {
                    words.push_back(Teens[d]);
                    said = true;
                } else if (d > 0) {
                    words.push_back(group == 2 && d == 1 ? "одна" : group == 2 && d == 2 ? "две" : Units[d]);
                    said = true;
                }
            }
        }
        // said stays false for a group of blanks or zeros, so 1000000 gives один миллион with no
        // word for thousands after it.
        if (group < 2 && said) {
            const char* ending = teen ? "ов" : units == 1 ? "" : (units >= 2 && units <= 4) ? "а" : "ов";
            words.push_back(std::string(group == 0 ? "миллиард" : "миллион") + ending);
        } else if (group == 2 && said) {
            const char* ending = teen ? "" : units == 1 ? "а" : (units >= 2 && units <= 4) ? "и" : "";
            words.push_back(std::string("тысяч") + ending);
        } else if (group == 3) {
            unitsTeen = teen;
            unitsDigit = units;
        }
    }
    // A unit given by the caller is used as it is, without agreeing with the number. For roubles
    // the teen test comes before the digit: 11 takes рублей, 21 takes рубль.
    if (!unitText.empty())
        words.push_back(unitText);
    else if (unitsTeen)
        words.push_back("рублей");
    else
        words.push_back(unitsDigit == 1                        ? "рубль"
                        : (unitsDigit >= 2 && unitsDigit <= 4) ? "рубля"
                                                               : "рублей");
    const std::string cents = fixed.substr(13, 2);
    if (cents != "00" || !subunitText.empty())
        words.push_back(cents);
    if (!subunitText.empty()) {
        words.push_back(subunitText);
    } else {
        const int c1 = cents[0] - '0', c2 = cents[1] - '0';
        words.push_back(c1 == 1                ? "копеек"
                        : c2 == 1              ? "копейка"
                        : (c2 >= 2 && c2 <= 4) ? "копейки"
                                               : "копеек");
    }
    return finish(words);
}

std::string SMonth(std::string_view month, std::string_view form)
{
    std::int64_t n = wholeNumber(leftJustified(month));
    // Values 1 to 12 are month numbers; a larger one that is a valid day number is replaced by the
    // month of that day. What is still above 12 afterwards gets the question text below.
    if (n > 12 && n <= INT32_MAX && rt::validDay(std::int32_t(n)))
        n = rt::civilDate(std::int32_t(n)).month;
    if (n < 1) // a negative month names no month
        return "";
    if (n > 12)
        return "Месяц ?" + numberText(n);
    const std::string f = upperTrimmed(form);
    const std::size_t i = std::size_t(n - 1);
    if (f == "2" || f == "SQL")
        return Abbreviations[i];
    // Eight places hold the longest names, such as Сентябрь, whole.
    return rt::fixedString(f == "1" ? Genitive[i] : Nominative[i], 8);
}

std::string SQLData(std::string_view date, std::string_view form)
{
    const std::string f = upperTrimmed(form);
    auto parts = [&](std::int32_t day) { return rt::civilDate(day); };
    const std::int32_t day = std::int32_t(wholeNumber(date));
    if (f == "1") {
        const rt::CivilDate d = parts(day);
        return "'" + twoDigits(d.day) + "-" + twoDigits(d.month) + "-" + fourDigits(d.year) + "'";
    }
    if (f == "11" || f == "4" || f == "3") {
        rt::CivilDate d;
        if (f == "3") {
            // Form 3 takes text in the layout that form 1 writes, not a day number: '05-03-2024'
            // loses its apostrophes, is split at the hyphens and comes out as '2024-03-05'.
            std::string t(trimmed(date));
            t.erase(std::remove(t.begin(), t.end(), '\''), t.end());
            const std::string dd = CarCdr("1", t, "-"), mm = CarCdr("2", t, "-"), yy = CarCdr("3", t, "-");
            d = parts(rt::dayNumber(int(wholeNumber(yy)), int(wholeNumber(mm)), int(wholeNumber(dd))));
        } else {
            d = parts(day);
        }
        const std::string q = f == "4" ? "#" : "'";
        return q + fourDigits(d.year) + "-" + twoDigits(d.month) + "-" + twoDigits(d.day) + q;
    }
    if (f == "2") {
        const rt::CivilDate d = parts(day);
        // The test keeps a month of 0 from indexing before the table. The day is not padded in
        // this form: '5-Mar-2024'.
        const std::string mon = d.month >= 1 ? Abbreviations[d.month - 1] : "";
        return "'" + std::to_string(d.day) + "-" + mon + "-" + fourDigits(d.year) + "'";
    }
    // A stored DATE field: day byte, month byte, 16-bit year with its low byte first.
    const std::string bytes = rt::utf8ToCp1251(date);
    if (bytes.size() < 4)
        return "0";
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (b[0] == 0 || b[1] == 0 || b[1] > 12)
        return "0";
    // The low byte comes first: bytes 232 and 7 give 232 + 7 * 256 = 2024.
    return numberText(rt::dayNumber(b[2] | (b[3] << 8), b[1], b[0]));
}

} // namespace reports

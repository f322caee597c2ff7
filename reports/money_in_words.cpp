// Amounts in Russian words.
#include <vector>

#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/values/number_text.h"

namespace reports {
namespace {

// Writes an amount out in words with the Russian endings that agree with each number. Money()
// first checks the input, then reads a 15-column text as four groups of three digits, from
// thousands of millions down to units, and appends the cents as two digits. Words gather in a
// vector in speaking order, and finish() turns them into one capitalised sentence. Digits index
// the tables directly, so their order must not change.
const char* const Hundreds[] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};
const char* const Tens[] = {"",          "",           "двадцать",  "тридцать",    "сорок",
                            "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const char* const Teens[] = {"десять",     "одиннадцать", "двенадцать", "тринадцать",   "четырнадцать",
                             "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
const char* const Units[] = {"", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};

// Blank entries in the list are dropped here, which lets Money() pass an empty string instead of
// branching around a part it omits.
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
        // Only the first character is raised; the remainder is taken by the byte length of that
        // character, which is above 1 for Cyrillic in UTF-8.
        out = rt::upperText(firstChar) + out.substr(firstChar.size());
    }
    return std::string(rt::clip(out));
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
    const double approximate = rt::leadingDouble(trimmed(a));
    // Converting the double back at the same scale must reproduce the exact value. Digits beyond
    // the precision of a double fail this test and give the error text.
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
    if (*exact < rt::Decimal::fromInt(1))
        words.push_back("ноль");
    std::string fixed = exact->toFixed(2);
    // Fifteen columns leave twelve for the integer part, so 999999999999.99 still fits and one
    // digit more is refused.
    if (fixed.size() > 15)
        return "Ошибка :" + std::string(amount);
    fixed = std::string(15 - fixed.size(), ' ') + fixed;

    // These two carry the last group's result out of the loop, because the form of рубль is chosen
    // after it.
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
                // Nothing is said for a tens digit of 1 until the units digit is known: 15 becomes
                // one word from Teens.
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
                    // The word for thousand is feminine, so 1 and 2 change form in that group
                    // alone: одна тысяча, две тысячи, but два миллиона.
                    words.push_back(group == 2 && d == 1 ? "одна" : group == 2 && d == 2 ? "две" : Units[d]);
                    said = true;
                }
            }
        }
        if (group < 2 && said) {
            // Without the teen test 12 would be treated like 2: двенадцать миллионов, but два
            // миллиона and двадцать один миллион.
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
    if (!unitText.empty())
        words.push_back(unitText);
    else if (unitsTeen)
        words.push_back("рублей");
    else
        words.push_back(unitsDigit == 1                        ? "рубль"
                        : (unitsDigit >= 2 && unitsDigit <= 4) ? "рубля"
                                                               : "рублей");
    const std::string cents = fixed.substr(13, 2);
    // A subunit given by the caller always gets its number, even 00: 5.00 with центов ends in 00
    // центов.
    if (cents != "00" || !subunitText.empty())
        words.push_back(cents);
    if (!subunitText.empty()) {
        words.push_back(subunitText);
    } else {
        const int c1 = cents[0] - '0', c2 = cents[1] - '0';
        // Tens are tested first: 11 копеек, but 21 копейка, 32 копейки and 40 копеек.
        words.push_back(c1 == 1                ? "копеек"
                        : c2 == 1              ? "копейка"
                        : (c2 >= 2 && c2 <= 4) ? "копейки"
                                               : "копеек");
    }
    return finish(words);
}

} // namespace reports

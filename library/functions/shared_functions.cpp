/*
 * Text, filter, identifier and date helpers that take their arguments, numbers and modes included,
 * as strings and answer with strings. CarCdr, which cuts a text into elements, carries several
 * others: ChWord reads its mode with it, DelLF goes through ChWord, and SQLData takes a written
 * date apart with it. SQLData works through a day number, turning it into a quoted date or
 * building it from stored bytes. Nothing is kept between calls except the random generator that
 * each thread holds for NewID.
 */
#include "library/functions/shared_functions.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include <QUuid>

#include "library/dialogs/job_state.h"
#include "library/functions/text_helpers.h"
#include "runtime/values/date_time.h"
#include "runtime/values/utf8.h"

namespace lib {

using namespace texts;

namespace {

using rt::utf8::decode;

// Only the first character of the upper-case text is kept, so a letter whose capital takes several
// characters still yields one.
char32_t upperChar(char32_t c)
{
    std::string s;
    rt::utf8::append(s, c);
    s = rt::upperText(s);
    std::size_t pos = 0;
    return s.empty() ? c : rt::utf8::next(s, pos);
}

const char* const Nominative[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                  "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const char* const Genitive[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
const char* const Abbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string twoDigits(int v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

std::string fourDigits(int v)
{
    std::string s = std::to_string(v);
    // 850 becomes 0850; the size test keeps the unsigned subtraction from wrapping when the number
    // is longer than four characters.
    return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

} // namespace

// ---- Texts and filter expressions -------------------------------------------------------------------

std::string ChWord(std::string_view text, std::string_view what, std::string_view with, std::string_view mode)
{
    // mode reads "count,first": "1,2" replaces one occurrence, the second. A count of 0 replaces
    // every occurrence from first on, and a blank second part means 1.
    const std::int64_t count = wholeNumber(CarCdr("1", mode, ","));
    const std::string firstText = CarCdr("2", mode, ",");
    const std::int64_t first = blank(firstText) ? 1 : wholeNumber(firstText);
    const std::string_view source = rt::clip(text);
    const std::string needle = rt::upperText(rt::firstChars(what, 199));
    std::string haystack = rt::upperText(source);
    if (haystack.size() != source.size()) // case mapping changed lengths: search as written
        haystack.assign(source);
    // An empty needle is found at any position without moving pos on, so with a count of 0 the
    // replacing loop would never end.
    if (needle.empty())
        return std::string(source);

    std::string out;
    std::size_t pos = 0;
    for (std::int64_t skipped = 1; skipped < first; ++skipped) {
        const std::size_t found = haystack.find(needle, pos);
        if (found == std::string::npos) {
            // Fewer occurrences than are to be skipped: the whole text is copied and the replacing
            // loop finds nothing.
            pos = source.size();
            break;
        }
        pos = found + needle.size();
    }
    out.append(source.substr(0, pos));
    for (std::int64_t done = 0; count == 0 || done < count; ++done) {
        const std::size_t found = haystack.find(needle, pos);
        if (found == std::string::npos)
            break;
        // A position found in haystack is used on source, which needs both to have the same
        // length. Text is copied from source, so it keeps its case, and the inserted text is not
        // searched again.
        out.append(source.substr(pos, found - pos));
        out.append(with);
        pos = found + needle.size();
    }
    out.append(source.substr(pos));
    return out;
}

std::string DelLF(std::string_view text)
{
    return std::string(rt::clip(ChWord(text, "\r\n", " ", "")));
}

// Elements count from 1, and the sign of n chooses the answer. For "a,b,c" cut at commas, "2"
// gives "b", "+2" gives "a,b" (all up to the element's end) and "-2" gives "c" (all after its
// delimiter). When there is no such element, or n is no number, the "+" form answers the whole
// text and the others an empty one.
std::string CarCdr(std::string_view n, std::string_view text, std::string_view delimiters)
{
    const std::string_view signedNumber = leftJustified(n);
    char form = 0;
    std::string_view number = signedNumber;
    if (!signedNumber.empty() && (signedNumber[0] == '+' || signedNumber[0] == '-')) {
        form = signedNumber[0];
        number = signedNumber.substr(1, 20);
    }
    const std::int64_t wanted = rt::readsAsNumber(number) ? wholeNumber(number) : 0;
    const std::string_view t = rt::clip(text);
    auto notFound = [&]() { return form == '+' ? std::string(t) : std::string(); };
    if (wanted < 1 || t.empty())
        return notFound();

    std::vector<char32_t> delims;
    const bool byBlanks = blank(delimiters);
    // Each character of delimiters is a delimiter by itself, compared without regard to case.
    for (char32_t c : decode(delimiters))
        delims.push_back(upperChar(c));
    auto isDelimiter = [&](char32_t c) {
        const char32_t u = upperChar(c);
        return std::find(delims.begin(), delims.end(), u) != delims.end();
    };

    std::int64_t element = 0;
    std::size_t start = std::string_view::npos; // byte where the current element began
    for (std::size_t pos = 0; pos < t.size();) {
        const std::size_t at = pos;
        const char32_t c = rt::utf8::next(t, pos);
        const bool last = pos >= t.size();
        bool ends = false; // c is the delimiter that ends the element
        if (byBlanks) {
            if (c == ' ') {
                if (start == std::string_view::npos)
                    continue;
                ends = true;
            } else if (start == std::string_view::npos) {
                start = at;
            }
        } else if (isDelimiter(c)) {
            // Blanks before an element are skipped, so with ", " as delimiters "a, b" has two
            // elements, not an empty one in the middle.
            if (c == ' ' && start == std::string_view::npos)
                continue;
            // A delimiter right after another one ends an empty element; start must be set, as
            // substr from npos would throw.
            if (start == std::string_view::npos)
                start = at;
            ends = true;
        } else if (start == std::string_view::npos) {
            start = at;
        }
        // The last character closes its element even without a delimiter.
        if (!ends && !last)
            continue;
        ++element;
        if (element == wanted) {
            const std::size_t end = ends ? at : t.size();
            if (form == '+')
                return ends ? std::string(t.substr(0, at)) : std::string(t);
            if (form == '-')
                return ends ? std::string(leftJustified(t.substr(pos))) : std::string();
            return std::string(t.substr(start, end - start));
        }
        start = std::string_view::npos;
    }
    return notFound();
}

// Quotes inside are doubled, so it's becomes 'it''s'.
std::string textLiteral(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// Mode "1" prefers the left side and "2" the right, each falling back on the other; "3" gives the
// right side only when both are filled, and an empty mode joins both or gives nothing. Any other
// mode is an operator put between the sides.
std::string MkEXP(std::string_view left, std::string_view mode, std::string_view right)
{
    const std::string l(rt::clip(rt::firstChars(ParamValue(left), 8000)));
    const std::string r(rt::clip(rt::firstChars(ParamValue(right), 8000)));
    const std::string m(rt::clip(rt::firstChars(rt::lowerText(leftJustified(ParamValue(mode))), 19)));
    const bool hasL = !blank(l), hasR = !blank(r);
    if (!hasL && !hasR)
        return "";
    if (m.empty())
        return hasL && hasR ? l + " " + r : std::string();
    if (m == "1")
        return hasL ? l : r;
    if (m == "2")
        return hasR ? r : l;
    if (m == "3")
        return hasL && hasR ? r : std::string();
    // With one side blank the other stands alone, so no operator is left hanging in the
    // expression.
    if (!(hasL && hasR))
        return hasL ? l : r;
    if (m == "," || m == ".")
        return l + m + " " + r;
    return l + " " + m + " " + r;
}

// ---- Identifiers and dates -------------------------------------------------------------------------

std::string NewID(std::string_view mode)
{
    auto hex = [](std::uint32_t v, int width) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%0*X", width, v);
        return std::string(digits);
    };
    // Both branches give 32 hexadecimal digits: here 8 + 4 + 4 from the first three fields and 2
    // for each of the 8 bytes, without braces or hyphens; below, four numbers of 8 digits.
    if (blank(mode)) {
        const QUuid id = QUuid::createUuid();
        std::string out = hex(id.data1, 8) + hex(id.data2, 4) + hex(id.data3, 4);
        for (unsigned char b : id.data4)
            out += hex(b, 2);
        return out;
    }
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::int32_t> part(-2147483647, 2147483647);
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += hex(std::uint32_t(part(generator)), 8);
    return out;
}

std::string SMonth(std::string_view month, std::string_view form)
{
    std::int64_t n = wholeNumber(leftJustified(month));
    // A number above 12 is taken as a day number and replaced by its month; 1 to 12 are always
    // months. The INT32_MAX test comes first so that the cast cannot change the value.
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
    // Eight characters hold the longest names, "Сентябрь" and "сентября".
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
            // Form 3 takes a written day-month-year, quoted or not: '05-03-2024' comes out as
            // '2024-03-05'.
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
        // A month below 1 gives an empty name instead of an index before the table.
        const std::string mon = d.month >= 1 ? Abbreviations[d.month - 1] : "";
        return "'" + std::to_string(d.day) + "-" + mon + "-" + fourDigits(d.year) + "'";
    }
    // A stored DATE field: day byte, month byte, 16-bit year with its low byte first.
    const std::string bytes = rt::utf8ToCp1251(date);
    if (bytes.size() < 4)
        return "0";
    // Read as unsigned, since a plain char may be negative from 128 up and would spoil the year.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (b[0] == 0 || b[1] == 0 || b[1] > 12)
        return "0";
    // The bytes 5, 3, 232, 7 mean 5 March 2024: 232 + 7 * 256 = 2024.
    return numberText(rt::dayNumber(b[2] | (b[3] << 8), b[1], b[0]));
}

} // namespace lib

// Text and expression functions: evaluating, quoting, file paths, number bases, the colour and file
// dialogs and the current folder.
#include <filesystem>

#include "reports/expression_cache.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/nesting.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/expression.h"
#include "runtime/values/utf8.h"
#include "runtime/windows/dialogs.h"

namespace reports {
namespace {

// Digits for bases up to 36. Besides inBase, the base-36 and byte modes of CvtHB and the colour
// text index it directly, so the order must stay 0-9, then A-Z.
const char HexDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Takes the lowest digit first and puts each later one in front: 26 in base 16 gives "A", then 1,
// so "1A". The body runs before the test, so 0 gives "0" and not an empty text.
std::string inBase(std::uint32_t v, unsigned base)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), HexDigits[v % base]);
        v /= base;
    } while (v != 0);
    return digits;
}

// "0" followed by the value, read as the language reads a number literal with an optional sign in
// front (as "0-5" reads): the value never runs as an expression.
std::string literalValue(std::string_view value)
{
    std::string_view v = rt::clip(value);
    bool negative = false;
    std::size_t i = 0;
    // The sign comes off before the "0" goes in front, so "-5" is read as "05" and negated at the
    // end.
    if (!v.empty() && (v[0] == '-' || v[0] == '+')) {
        negative = v[0] == '-';
        i = 1;
    }
    std::string_view lit = v.substr(i);
    // A blank value reads as "0", while a sign with nothing after it gives ''.
    if (lit.empty())
        return i == 0 ? "0" : "";
    // The leading "0" lets ".5" read as "0.5" and leaves a digit to read when the value is only a
    // base letter.
    std::string body = "0" + std::string(lit);
    const char last = char(std::toupper((unsigned char)body.back()));
    unsigned base = 10;
    // The last character picks the base, so a final B means binary even where it could be a hex
    // digit: "101B" is 5, while "1Bh" is 27.
    if (last == 'H' || last == 'B') {
        base = last == 'H' ? 16 : 2;
        body.pop_back();
    }
    if (base != 10) {
        std::uint64_t r = 0;
        for (char c : body) {
            const int d = std::isdigit((unsigned char)c)    ? c - '0'
                          : std::isxdigit((unsigned char)c) ? std::toupper((unsigned char)c) - 'A' + 10
                                                            : 99;
            // The size is tested before multiplying: with r at most 2^58, r * 16 + 15 stays below
            // 2^63 and cannot wrap. A character that is no hex digit counts as 99 and so fails in
            // either base.
            if (d >= int(base) || r > (std::uint64_t(1) << 58))
                return "";
            r = r * base + unsigned(d);
        }
        if (r > std::uint64_t(INT64_MAX))
            return "";
        return numberText(negative ? -std::int64_t(r) : std::int64_t(r));
    }
    // A decimal literal: digits with at most one point.
    if (body.find_first_not_of("0123456789.") != std::string::npos ||
        std::count(body.begin(), body.end(), '.') > 1)
        return "";
    auto d = rt::Decimal::parse(body);
    if (!d)
        return "";
    return rt::numberText(negative ? -*d : *d);
}

} // namespace

// ---- Expressions and the error text ---------------------------------------------------------------

std::string CALC(std::string_view expr, std::string_view quiet)
{
    if (blank(expr))
        return "";
    rt::Bindings& scope = rt::currentBindings();
    rt::Value v;
    NestedEvaluation nested;
    // A refused nesting is handled like a failed evaluation: both go on to return the expression's
    // own text.
    if (nested.allowed() && formulaState().expressions->get(expr)->evaluate(scope, v))
        return rt::valueText(v);
    // With quiet blank the failure's text goes to ERR; otherwise the scope's error and ERR are
    // both emptied, and the returned expression is the only trace.
    if (blank(quiet)) {
        setERR(lib::pendingError());
    } else {
        scope.clearError();
        setERR("");
    }
    return std::string(expr);
}

// Evaluates a condition to one of three answers: "2" for a blank expression, "1" when it holds,
// and '' when the value is zero or blank or the evaluation fails. A failure also puts the
// expression and the error text in ERR.
std::string Filtr(std::string_view expr)
{
    if (blank(expr))
        return "2";
    rt::Bindings& scope = rt::currentBindings();
    rt::Value v;
    NestedEvaluation nested;
    if (!nested.allowed() || !formulaState().expressions->get(expr)->evaluate(scope, v)) {
        setERR(std::string(expr) + " " + lib::pendingError());
        return "";
    }
    // The value is tested as text, on its first 19 characters: "0" is false, but a text such as
    // "0.00" counts as true.
    const std::string value = rt::firstChars(leftJustified(rt::valueText(v)), 19);
    const std::string_view clipped = rt::clip(value);
    if (clipped.empty() || clipped == "0")
        return "";
    return "1";
}

// Sets the thread's breakSwitch and returns it. The flag is compared as text, so anything but
// blank or "0" switches it on, "00" included. The call also empties the scope's error and ERR.
std::string BreakPRG(std::string_view flag)
{
    const std::string_view f = trimmed(flag);
    FormulaState& state = formulaState();
    state.breakSwitch = (f.empty() || f == "0") ? 0 : 1;
    rt::currentBindings().clearError();
    setERR("");
    return numberText(state.breakSwitch);
}

// ---- Texts -----------------------------------------------------------------------------------------

std::string SinS(std::string_view text, std::string_view quote)
{
    // A given quote is put around the text in every case; without one, apostrophes are added only
    // when the clipped text holds a space.
    const std::string_view t = rt::clip(text);
    if (!blank(quote)) {
        const std::string_view q = rt::clip(quote);
        return std::string(q) + std::string(t) + std::string(q);
    }
    if (t.find(' ') != std::string_view::npos)
        return "'" + std::string(t) + "'";
    return std::string(text);
}

// Splits a path in one scan from the right. For "C:\data\base.dat\!Orders", DIR is "C:\data\",
// FILE is "base.dat\!Orders", EXT is "dat" and TAB is "Orders". An unknown mode gives ''.
std::string PathPart(std::string_view mode, std::string_view path)
{
    const std::string_view p = rt::clip(path);
    std::size_t bang = std::string_view::npos;      // leftmost "!" seen
    std::size_t dot = std::string_view::npos;       // rightmost "."
    std::size_t separator = std::string_view::npos; // the "\" of "\!"
    std::size_t fileStart = 0;
    bool dirFound = false;
    for (std::size_t i = p.size(); i-- > 0;) {
        const char c = p[i];
        if (c == '!') {
            bang = i;
        } else if (c == '.') {
            // The scan stops at the folder's "\", so a point in a folder name is not taken for an
            // extension: "C:\a.b\file" has none.
            if (dot == std::string_view::npos)
                dot = i;
        } else if (c == '\\') {
            // The first "\" met once a "!" has been seen belongs to the table part, so the scan
            // goes on; the next one ends the folder.
            if (bang != std::string_view::npos && separator == std::string_view::npos) {
                separator = i;
                continue;
            }
            fileStart = i + 1;
            dirFound = true;
            break;
        }
    }
    const std::string m = upperTrimmed(mode);
    if (m == "DIR")
        return dirFound ? std::string(p.substr(0, fileStart)) : std::string();
    const std::string file(rt::clip(p.substr(fileStart)));
    if (m == "FILE")
        return file;
    if (m == "FILE1")
        return CarCdr("1", file, ".");
    if (m == "EXT") {
        if (dot == std::string_view::npos)
            return "";
        // The extension stops before the "\" of the table part when that stands behind the point,
        // otherwise it runs to the end of the path.
        const std::size_t end = separator != std::string_view::npos && separator > dot ? separator : p.size();
        return std::string(p.substr(dot + 1, end - dot - 1));
    }
    if (m == "TAB")
        return separator != std::string_view::npos && bang != std::string_view::npos
                   ? std::string(p.substr(bang + 1))
                   : std::string();
    return "";
}

// ---- Numbers ---------------------------------------------------------------------------------------

std::string CvtHB(std::string_view mode, std::string_view value)
{
    const std::string m = upperTrimmed(mode);
    // Only the low 32 bits are kept for H, B and 5, so -1 in mode H gives "0FFFFFFFFh". The range
    // tests of the base-36 modes use the full value in v.
    const std::uint32_t v32 = std::uint32_t(wholeNumber(value));
    const std::int64_t v = wholeNumber(value);
    // Leading zeros removed: 0 has no digits left, so it gives "0h" and "0b".
    if (m == "H")
        return "0" + (v32 == 0 ? std::string() : inBase(v32, 16)) + "h";
    if (m == "HH" || m == "Z")
        return v >= 0 && v < 36 ? std::string(1, HexDigits[v]) : std::string();
    // Two base-36 digits hold 0 to 1295 (36 * 36 - 1): 37 gives "11" and 1295 gives "ZZ".
    if (m == "ZZ")
        return v >= 0 && v < 1296 ? std::string{HexDigits[v / 36], HexDigits[v % 36]} : std::string();
    if (m == "B")
        return "0" + (v32 == 0 ? std::string() : inBase(v32, 2)) + "b";
    if (m == "S") {
        std::string out;
        // Works on the Windows-1251 bytes, not the UTF-8 ones, so a Cyrillic letter gives two hex
        // digits rather than four.
        for (unsigned char c : rt::utf8ToCp1251(value)) {
            out += HexDigits[c >> 4];
            out += HexDigits[c & 15];
        }
        return out;
    }
    if (m == "5") {
        std::string digits = inBase(v32, 16);
        // A 32-bit value has at most eight hex digits, so the subtraction cannot go below zero;
        // 255 gives "000000FF".
        return std::string(8 - digits.size(), '0') + digits;
    }
    // Any other mode, a blank one included, reads the value as a number literal.
    return literalValue(value);
}

// ---- Dialogs and the current folder ----------------------------------------------------------------

std::string COLORDIAL(std::string_view title, std::string_view numeric)
{
    if (RuntimeOnly(3))
        return "";
    const bool html = blank(numeric);
    std::string caption =
        blank(title) ? std::string("Выбор цвета ") + (html ? "для HTML" : "") : std::string(title);
    const int colour = rt::colourDialog(0, std::string(rt::clip(caption)));
    // A negative answer means no colour was chosen: HTML callers get white, numeric callers "-1".
    if (colour < 0)
        return html ? "#FFFFFF" : "-1";
    if (!html)
        return numberText(colour);
    auto two = [](int v) { return std::string{HexDigits[(v >> 4) & 15], HexDigits[v & 15]}; };
    // The lowest byte is written first, so 0xC08040 becomes "#4080C0".
    return "#" + two(colour & 0xFF) + two((colour >> 8) & 0xFF) + two((colour >> 16) & 0xFF);
}

std::string FILEDIAL(std::string_view title, std::string_view filter, std::string_view kind,
                     std::string_view file, std::string_view index)
{
    if (RuntimeOnly(3))
        return "";
    const std::string k = rt::lowerText(trimmed(kind));
    // Two tests below read the flags: both bits of 48 ask for a folder, and bit 1 turns opening
    // into saving. So 22 opens a file, 50 picks a folder, and a kind of "23" saves.
    std::int64_t flags = 22;
    if (k == "dir")
        flags = 50;
    else if (!k.empty() && rt::readsAsNumber(k))
        flags = wholeNumber(k);
    const std::string qtFilter = rt::dialogFilter(filter);
    const std::string preset = rt::firstChars(ParamValue(file), 299);
    std::string chosen;
    const bool folder = (flags & 48) == 48;
    if (folder)
        chosen = rt::folderDialog(std::string(title), preset);
    else
        chosen = rt::fileDialog(std::string(title), qtFilter,
                                (flags & 1) ? rt::FileDialogMode::Save : rt::FileDialogMode::Open, preset);
    // Must come before the separator test, because back() on an empty string is undefined.
    if (chosen.empty())
        return "";
    // The cut comes before the separator is added, so a folder can come back with 300 characters.
    chosen = rt::firstChars(chosen, 299);
    const char separator = char(std::filesystem::path::preferred_separator);
    if (folder && chosen.back() != separator)
        chosen += separator;
    return chosen;
}

// Changes the current folder, or returns it when path is blank. The folder belongs to the whole
// process, so a change is seen by all its threads. A failed change sets error 3 and still returns
// the path given.
std::string SPATH(std::string_view path)
{
    std::error_code ec;
    if (!blank(path)) {
        const std::string folder(trimmed(path));
        std::filesystem::current_path(folder, ec);
        if (ec)
            rt::currentBindings().setError(3, folder); // "Путь не найден"
        return std::string(rt::clip(path));
    }
    const std::filesystem::path current = std::filesystem::current_path(ec);
    return ec ? std::string() : current.string();
}

} // namespace reports

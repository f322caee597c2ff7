// Token scanning (NextToken, ScanSTR) and program texts (PRG).
#include <vector>

#include "reports/expression_list.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/values/utf8.h"

namespace reports {
namespace {

// One entry more in offset than in code lets a token that reaches the end of the text be cut
// without a special case.
struct Chars {
    std::vector<char32_t> code;
    std::vector<std::size_t> offset; // byte offset of each character, plus the end
};

// Splits UTF-8 into characters so that positions in NextToken count characters, while the offsets
// lead back to the bytes.
Chars decode(std::string_view text)
{
    Chars c;
    for (std::size_t pos = 0; pos < text.size();) {
        c.offset.push_back(pos);
        c.code.push_back(rt::utf8::next(text, pos));
    }
    c.offset.push_back(text.size());
    return c;
}

// Ends a word when no separator is given: everything up to "/", blanks and control characters
// included, and the signs listed. Characters such as ":" and "_" stay inside a word.
bool terminator(char32_t c)
{
    if (c <= 47)
        return true;
    switch (c) {
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case ']':
    case '{':
    case '|':
    case '}':
    case '~':
        return true;
    default:
        return false;
    }
}

} // namespace

// Position is the last character consumed, and 0 on return means the text is used up. With a blank
// separator "a+b" gives "a" at 2, "b" at 3, then '' at 0. An empty field between two separators
// also gives '', but with a position above 0.
std::string NextToken(long& position, std::string_view text, std::string_view separator,
                      std::string_view quote)
{
    const std::string_view t = rt::clip(text);
    const Chars chars = decode(t);
    const long length = long(chars.code.size());
    long pos = position + 1;
    if (pos < 1)
        pos = 1;
    if (pos > length) {
        position = 0;
        return "";
    }
    const Chars sep = decode(rt::clip(separator));
    const long s = long(sep.code.size());
    const Chars q = decode(quote);
    const bool quoted = !q.code.empty() && q.code[0] != ' ';
    const char32_t quoteChar = quoted ? q.code[0] : 0;
    int depth = 0;
    long start = 0, count = 0;
    long i = pos;
    long consumed = 0; // characters of the stop beyond i - 1
    bool stopped = false;
    for (; i <= length; ++i) {
        const char32_t c = chars.code[std::size_t(i - 1)];
        if (quoted && c == quoteChar)
            depth = 1 - depth;
        if (s > 0) {
            if (depth == 0 && i + s - 1 <= length &&
                std::equal(sep.code.begin(), sep.code.end(), chars.code.begin() + (i - 1))) {
                stopped = true;
                consumed = s;
                break;
            }
        } else if (depth == 0 && terminator(c)) {
            // A point or comma before a digit stays in the token, so "3.14" is one word. As i
            // counts from 1, code[i] is the next character.
            const bool numberMark = (c == '.' || c == ',') && i < length &&
                                    chars.code[std::size_t(i)] >= '0' && chars.code[std::size_t(i)] <= '9';
            if (!numberMark) {
                // Leading terminators are skipped, so a run of blanks gives no empty words.
                if (count == 0)
                    continue;
                stopped = true;
                consumed = 1;
                break;
            }
        }
        if (count++ == 0)
            start = i;
    }
    // An unclosed quote only sets ERR; the token read so far is still returned.
    if (depth != 0)
        setERR(" Нет апострофа или лишний !");
    if (stopped)
        position = i + consumed - 1;
    else
        position = i + s - 1;
    if (count == 0)
        return "";
    return std::string(
        t.substr(chars.offset[std::size_t(start - 1)],
                 chars.offset[std::size_t(start - 1 + count)] - chars.offset[std::size_t(start - 1)]));
}

// Keeps the place between calls in the T_ value called name, and stores '' there once the text is
// used up.
std::string ScanSTR(std::string_view name, std::string_view text, std::string_view separator,
                    std::string_view quote)
{
    long position = long(wholeNumber(T_(name, "")));
    std::string token = NextToken(position, text, separator, quote);
    if (position == 0)
        TS_(name, "");
    else
        TS_(name, numberText(position));
    return token;
}

std::string PRG(std::string_view program)
{
    if (RuntimeOnly(2))
        return ERR();
    if (ParamValue(program).empty())
        return "";
    // Formulas in the program need the vocabulary, so it is bound here in case this scope lacks
    // it.
    BindAll("ALL");
    ExprList list;
    list.Init(program);
    std::string result = list.Evaluate("", "");
    list.Kill();
    return std::string(rt::clip(result));
}

} // namespace reports

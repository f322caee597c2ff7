// Search expressions: a user's search text compiled into a filter (CompileFind), and the two
// matching functions that filters call (Find1, Find).
//
// The user's text is data: every term goes into the condition as a properly quoted literal, and a
// ready condition typed between "?" marks is taken only when it calls nothing but the evaluator's
// built-in functions (for SQL: no function at all, no comment, no statement separator).
#include <algorithm>
#include <vector>

#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/expressions/names.h"
#include "runtime/values/utf8.h"

namespace reports {
namespace {

using rt::utf8::decode;

// Takes the half-open range [from, to) of characters, not bytes. A `to` beyond the end is cut to
// the size, so a caller may pass a position past the last character.
std::string encode(const std::vector<char32_t>& chars, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to && i < chars.size(); ++i)
        rt::utf8::append(out, chars[i]);
    return out;
}

// Repeats every occurrence of c, so O'Neil with a quote as c becomes O''Neil. Going byte by byte
// is enough for UTF-8 as long as c is ASCII, because an ASCII byte never occurs inside a longer
// sequence.
std::string doubled(std::string_view text, char c)
{
    std::string out;
    for (char x : text) {
        out += x;
        if (x == c)
            out += c;
    }
    return out;
}

// The dialect decides three things together: how a term is matched (Find1 or like), which wildcard
// wraps it, and how strict safeCondition is. SqlQuoted differs from Sql only in doubling the
// quotes of each literal once more; Star uses * and turns underscores into spaces.
enum class Dialect { Formula, Sql, SqlQuoted, Star };

// The names must stay in upper case, because safeCondition upper-cases the typed name before it
// looks here. A function missing from this list cannot be called from a ready condition.
const std::string_view BuiltinNames[] = {
    "CLIP", "LEFT",  "RIGHT",   "ALL",    "SUB",      "LEN",    "INSTRING", "UPPER", "LOWER",
    "CHR",  "VAL",   "NUMERIC", "INT",    "ROUND",    "ABS",    "DATE",     "YEAR",  "MONTH",
    "DAY",  "TODAY", "CLOCK",   "FORMAT", "DEFORMAT", "INLIST", "CHOOSE"};

// Whether a condition the user typed may be spliced into the filter: it must call nothing that
// could act (formulas: only built-in functions not rebound; SQL: no call at all), hold only closed
// literals and no SQL comment or statement separator.
bool safeCondition(std::string_view text, Dialect dialect)
{
    const std::vector<char32_t> c = decode(text);
    // Outside literals and names only these characters pass. A semicolon, a double quote or a
    // question mark is absent, so each of them refuses the whole condition.
    const std::u32string_view allowed = U" \t+-*/%^&=<>(),.";
    for (std::size_t i = 0; i < c.size();) {
        // Inside a literal every character is accepted, and a doubled quote counts as content:
        // 'it''s' is one literal. An unclosed one is refused, because it would swallow whatever
        // the filter puts after the condition.
        if (c[i] == '\'') {
            ++i;
            bool closed = false;
            while (i < c.size()) {
                if (c[i] == '\'') {
                    if (i + 1 < c.size() && c[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                ++i;
            }
            if (!closed)
                return false;
            continue;
        }
        // A colon is taken only inside or at the end of a name, so PRE:NAME is one name, while a
        // colon standing alone falls through to the character check and refuses the text.
        if (rt::names::continuesName(c[i])) {
            const std::size_t start = i;
            while (i < c.size() && (rt::names::continuesName(c[i]) || c[i] == ':'))
                ++i;
            // Blanks between a name and its parenthesis are skipped, so that "VAL (x)" is
            // recognised as a call just as "VAL(x)" is.
            std::size_t j = i;
            while (j < c.size() && (c[j] == ' ' || c[j] == '\t'))
                ++j;
            if (j < c.size() && c[j] == '(') {
                if (dialect != Dialect::Formula)
                    return false;
                const std::string name = rt::upperText(encode(c, start, i));
                if (std::find(std::begin(BuiltinNames), std::end(BuiltinNames), name) ==
                    std::end(BuiltinNames))
                    return false;
                if (auto b = rt::currentBindings().find(name))
                    return false; // a procedure bound under a built-in's name would be called instead
            }
            continue;
        }
        if (allowed.find(c[i]) == std::u32string_view::npos)
            return false;
        // Both characters of a comment mark are allowed singly as operators, so the pair needs its
        // own test. Formulas skip it: there two minus signs in a row are accepted.
        if (dialect != Dialect::Formula && i + 1 < c.size() &&
            ((c[i] == '-' && c[i + 1] == '-') || (c[i] == '/' && c[i + 1] == '*')))
            return false;
        ++i;
    }
    return true;
}

struct Token {
    int type; // 0 parenthesis, 1 word, 2 quoted text, 3 operator
    std::string text;
    // Set for words and quoted texts only; literal() then puts the wildcard on both sides of the
    // text.
    bool wrapped = false;
};

// The mode: an optional leading "1" (check the result), then the dialect's word.
struct FindMode {
    bool check = false;
    Dialect dialect = Dialect::Formula;
    char32_t wildcard = U'%';
};

// "1SE1" gives check and Sql, "SP1" gives SqlQuoted, "1" alone gives check with Formula, and any
// other word gives Star. The "1" is erased before three characters are taken, and a blank counts
// among them: "1 SE1" leaves " SE", which is trimmed to "SE" and so becomes Star.
FindMode findMode(std::string_view mode)
{
    FindMode out;
    std::string m = rt::upperText(leftJustified(mode));
    out.check = !m.empty() && m[0] == '1';
    if (out.check)
        m.erase(0, 1);
    const std::string dialectWord(trimmed(m.substr(0, std::min<std::size_t>(3, m.size()))));
    out.dialect = dialectWord.empty()    ? Dialect::Formula
                  : dialectWord == "SE1" ? Dialect::Sql
                  : dialectWord == "SP1" ? Dialect::SqlQuoted
                                         : Dialect::Star;
    out.wildcard = out.dialect == Dialect::Star ? U'*' : U'%';
    return out;
}

// The field list, its tail after "?" and the prefix before "|" (only with a mode given).
struct SearchFields {
    std::vector<std::string> names;
    std::string prefix;
    // A view into the caller's field list, unlike the names and the prefix, which are copies. It
    // must not outlive that text.
    std::string_view tail;
};

// The "?" is cut off before the bar is looked for, so a bar in the tail has no effect. With mode
// "SE1", "not|NAME,CITY?and AGE>5" gives the prefix "not", the names NAME and CITY, and the tail
// "and AGE>5".
SearchFields searchFields(std::string_view fields, bool modeGiven, Dialect dialect)
{
    SearchFields out;
    std::string_view fieldPart = fields;
    if (const std::size_t q = fieldPart.find('?'); q != std::string_view::npos) {
        out.tail = fieldPart.substr(q + 1);
        fieldPart = fieldPart.substr(0, q);
    }
    if (modeGiven) {
        const std::size_t bar = fieldPart.find('|');
        // The bar separates a prefix only when something other than blanks follows it. Text from a
        // second bar on is dropped.
        if (bar != std::string_view::npos && !blank(fieldPart.substr(bar + 1))) {
            out.prefix = std::string(trimmed(fieldPart.substr(0, bar)));
            fieldPart = fieldPart.substr(bar + 1);
            fieldPart = fieldPart.substr(0, fieldPart.find('|'));
            // Star filters take no prefix, yet the part before the bar has still been removed from
            // the field list.
            if (dialect == Dialect::Star)
                out.prefix.clear();
        }
    }
    // Empty entries are skipped, so "A,,B" gives A and B. The loop ends after the piece that has
    // no comma behind it.
    for (std::string_view rest = fieldPart;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view f = trimmed(rest.substr(0, comma));
        if (!f.empty())
            out.names.emplace_back(f);
        if (comma == std::string_view::npos)
            break;
        rest = rest.substr(comma + 1);
    }
    return out;
}

// The search text: the words scanned for terms, the ready condition between the first "?" and
// the next, and what follows that.
struct SearchText {
    // All three are views into the caller's search text and are valid only as long as it is.
    std::string_view scanned, ready, after;
};

// "Ann?AGE>5?and CITY=1" splits into "Ann", "AGE>5" and "and CITY=1". With a single "?" everything
// behind it is the ready condition. The marks are found before any quoting is looked at, so a "?"
// inside quotes splits the text too.
SearchText searchText(std::string_view search)
{
    SearchText out{search, {}, {}};
    if (const std::size_t q1 = search.find('?'); q1 != std::string_view::npos) {
        out.scanned = search.substr(0, q1);
        out.ready = search.substr(q1 + 1);
        if (const std::size_t q2 = out.ready.find('?'); q2 != std::string_view::npos) {
            out.after = out.ready.substr(q2 + 1);
            out.ready = out.ready.substr(0, q2);
        }
    }
    return out;
}

// The terms, operators and parentheses of the scanned text. A term is wrapped in the wildcard only
// while no special character has been seen from the start of the text up to the character right
// after the term.
std::vector<Token> tokens(std::string_view scanned, char32_t wildcard)
{
    auto special = [&](char32_t c) {
        return wildcard == U'*' ? c == U'*'
                                : std::u32string_view(U"%_[,-]'()").find(c) != std::u32string_view::npos;
    };
    const std::vector<char32_t> c = decode(rt::clip(scanned));
    const std::size_t n = c.size();
    // One past n stands for "no special character". A term that ends the text has j equal to n,
    // and the test firstSpecial > j must still hold for it. In "Ann B%" the special character is
    // at 5: "Ann" ends at 3 and is wrapped, "B%" ends at 6 and is not.
    std::size_t firstSpecial = n + 1;
    for (std::size_t i = 0; i < n; ++i)
        if (special(c[i])) {
            firstSpecial = i;
            break;
        }
    std::vector<Token> out;
    for (std::size_t i = 0; i < n;) {
        if (c[i] == ' ') {
            ++i;
            continue;
        }
        // A doubled quote gives one quote in the content, and a literal left open runs to the end
        // of the text. With the % wildcard the quote is itself special, so quoted text is never
        // wrapped there; in the Star dialect it can be.
        if (c[i] == '\'') {
            std::string content;
            std::size_t j = i + 1;
            while (j < n) {
                if (c[j] == '\'') {
                    if (j + 1 < n && c[j + 1] == '\'') {
                        content += '\'';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                rt::utf8::append(content, c[j]);
                ++j;
            }
            if (!content.empty())
                out.push_back({2, content, firstSpecial > j});
            i = j;
            continue;
        }
        // Parentheses group terms only with the % wildcard. In the Star dialect they stay part of
        // the word around them.
        if (wildcard == U'%' && (c[i] == '(' || c[i] == ')')) {
            out.push_back({0, std::string(1, char(c[i]))});
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && c[j] != ' ' && c[j] != '\'' && !(wildcard == U'%' && (c[j] == '(' || c[j] == ')')))
            ++j;
        const std::string word = encode(c, i, j);
        const std::string upper = rt::upperText(word);
        // Operators are recognised in any case but kept as typed. A quoted 'and' never gets here,
        // so quoting is the way to search for such a word.
        if (upper == "NOT" || upper == "AND" || upper == "OR")
            out.push_back({3, word});
        else
            out.push_back({1, word, firstSpecial > j});
        i = j;
    }
    return out;
}

// A term as a quoted literal of the dialect.
std::string literal(const Token& t, const FindMode& mode)
{
    // The order matters: the wildcard goes inside the quotes, and the doubling for SqlQuoted comes
    // last so that it covers the outer quotes too. The content O'Neil becomes 'O''Neil' for Sql
    // and ''O''''Neil'' for SqlQuoted.
    std::string content = t.text;
    if (t.wrapped) {
        std::string w;
        rt::utf8::append(w, mode.wildcard);
        content = w + content + w;
    }
    if (mode.dialect == Dialect::Star)
        std::replace(content.begin(), content.end(), '_', ' ');
    std::string lit = "'" + doubled(content, '\'') + "'";
    if (mode.dialect == Dialect::SqlQuoted)
        lit = doubled(lit, '\'');
    return lit;
}

// One term matched against every field: "Find1" calls for formulas, "like" for the others.
std::string termPredicate(const std::string& lit, const std::vector<std::string>& fields, Dialect dialect)
{
    std::string predicate;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0)
            predicate += " or ";
        predicate += dialect == Dialect::Formula ? " Find1(" + lit + "," + fields[f] + ")"
                                                 : fields[f] + " like " + lit;
    }
    // The parentheses hold the alternatives over the fields together. Without them an AND before
    // or after the term would bind to one field only.
    return "(" + std::string(trimmed(predicate)) + ")";
}

// The condition after the ready one, and the same shape with every term as 1 for the check.
// Terms next to each other are alternatives unless an operator or "(" stands between them.
void appendTerms(const std::vector<Token>& terms, const std::vector<std::string>& fields,
                 const FindMode& mode, std::string& condition, std::string& test)
{
    // -1 means no token has been seen yet, which is neither an operator nor a parenthesis.
    int previous = -1;
    std::string previousText;
    for (const Token& t : terms) {
        if (t.type == 0) {
            condition += t.text;
            test += t.text;
        } else if (t.type == 3) {
            condition += " " + t.text;
            test += " " + t.text;
        } else {
            const std::string predicate = termPredicate(literal(t, mode), fields, mode.dialect);
            // "Ann Bob" joins its terms with "or", while "Ann and Bob" keeps the typed operator.
            // The test looks at the condition, not at the tokens, so the first term is also joined
            // with "or" to a ready condition already standing there.
            const bool alternative =
                !condition.empty() && previous != 3 && !(previous == 0 && previousText == "(");
            const std::string joiner = alternative ? " or " : " ";
            condition += joiner + predicate;
            test += joiner + " 1";
        }
        previous = t.type;
        previousText = t.text;
    }
}

// The check mode's answer: whether the terms' shape evaluates, the filter, and that shape.
std::string checkedAnswer(const std::string& result, const std::string& test)
{
    // Only the shape is evaluated, never the filter itself, so no field has to be available for
    // the check. A blank shape, as when the text holds no terms, passes.
    bool ok = true;
    if (!blank(test)) {
        rt::Bindings& scope = rt::currentBindings();
        rt::Value v;
        ok = rt::Expression::compile(test).evaluate(scope, v);
        // Clears what a failed evaluation left in the bindings, so that the trial does not look
        // like an error of the caller.
        scope.clearError();
    }
    return (ok ? "Ok!\r\n" : "Oшибка!\r\n") + result + "\r\n" + test;
}

} // namespace

// "Ann" over NAME without a mode gives "((Find1('%Ann%',NAME)))" and a trailing blank: the inner
// pair comes from termPredicate, the outer one from here. A blank search gives an empty filter.
std::string CompileFind(std::string_view search, std::string_view fields, std::string_view mode)
{
    if (blank(search))
        return "";
    const FindMode m = findMode(mode);
    const SearchFields f = searchFields(fields, !blank(mode), m.dialect);
    const SearchText text = searchText(search);
    // Both typed parts are checked before either is put into the filter. A refused one is left in
    // ERR, and the result is empty outside the check mode.
    for (std::string_view typed : {text.ready, text.after}) {
        if (!blank(typed) && !safeCondition(typed, m.dialect)) {
            setERR(std::string(typed));
            return m.check ? "Oшибка!\r\n" + std::string(typed) + "\r\n" : std::string();
        }
    }

    std::string condition(text.ready), test;
    appendTerms(tokens(text.scanned, m.wildcard), f.names, m, condition, test);
    if (!blank(text.after))
        condition += " " + std::string(text.after);

    // The terms get their own parentheses so that an operator in the tail applies to all of them.
    // With a tail the whole is enclosed once more, which makes a prefix such as "not" cover both:
    // " not ((terms) and AGE>5)".
    std::string result = "(" + std::string(trimmed(condition)) + ") " + std::string(trimmed(f.tail));
    if (!blank(f.tail))
        result = "(" + result + ")";
    if (!f.prefix.empty())
        result = " " + f.prefix + " " + result;
    return m.check ? checkedAnswer(result, test) : result;
}

namespace {

// An element matches exactly one character, so a pattern has a fixed length once its outer % signs
// are gone. Find1 relies on this when it compares lengths.
struct Element {
    enum Kind { Any, Char, Class } kind = Char;
    char32_t c = 0;
    // Runs parallel to `negated`: both get one entry per push, and matches() reads them by the
    // same index.
    std::vector<std::pair<char32_t, char32_t>> ranges; // inclusive
    std::vector<bool> negated;
    bool matches(char32_t x) const
    {
        if (kind == Any)
            return true;
        if (kind == Char)
            return x == c;
        // The entries are alternatives, and one that holds is enough. A class with no entries
        // matches nothing.
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const bool in = x >= ranges[i].first && x <= ranges[i].second;
            if (in != negated[i])
                return true;
        }
        return false;
    }
};

} // namespace

// Without % the whole text must match; a % at the start or end frees that side. Case is ignored,
// and the pattern is cut to 80 characters. A blank pattern matches everything, and it is tested
// first, so it matches a blank text too; otherwise a blank text never matches.
std::string Find1(std::string_view pattern, std::string_view text)
{
    if (blank(pattern))
        return "1";
    if (blank(text))
        return "";
    std::vector<char32_t> p = decode(rt::lowerText(rt::clip(rt::firstChars(pattern, 80))));
    const std::vector<char32_t> t = decode(rt::lowerText(rt::clip(text)));
    // A lone % is used up here and leaves no elements, which matches any text that is not blank. A
    // % in the middle of the pattern is compared as an ordinary character.
    const bool leading = !p.empty() && p.front() == '%';
    if (leading)
        p.erase(p.begin());
    const bool trailing = !p.empty() && p.back() == '%';
    if (trailing)
        p.pop_back();
    std::vector<Element> elements;
    for (std::size_t i = 0; i < p.size(); ++i) {
        Element e;
        if (p[i] == '_') {
            e.kind = Element::Any;
        } else if (p[i] == '[') {
            // A class without its closing bracket puts the pattern into ERR and counts as no
            // match.
            const auto close = std::find(p.begin() + std::ptrdiff_t(i), p.end(), U']');
            if (close == p.end()) {
                setERR(std::string(pattern));
                return "";
            }
            e.kind = Element::Class;
            std::vector<char32_t> item;
            // Exactly three characters with a hyphen in the middle form a range; otherwise each
            // character becomes an entry of its own. [a-c,x] thus gives the entries a to c and x
            // to x. A leading ^ negates only its own item.
            auto addItem = [&]() {
                bool negate = !item.empty() && item[0] == '^';
                std::size_t s = negate ? 1 : 0;
                if (item.size() - s == 3 && item[s + 1] == '-') {
                    e.ranges.emplace_back(item[s], item[s + 2]);
                    e.negated.push_back(negate);
                } else {
                    for (std::size_t k = s; k < item.size(); ++k) {
                        e.ranges.emplace_back(item[k], item[k]);
                        e.negated.push_back(negate);
                    }
                }
                item.clear();
            };
            std::size_t j = i + 1;
            for (; p.begin() + std::ptrdiff_t(j) != close; ++j) {
                if (p[j] == ',')
                    addItem();
                else
                    item.push_back(p[j]);
            }
            // The last item has no comma after it, so it is added here.
            addItem();
            i = j;
        } else {
            e.c = p[i];
        }
        elements.push_back(std::move(e));
    }
    const std::size_t count = elements.size(), length = t.size();
    // There is no bounds check inside: the caller must make sure that from + count does not exceed
    // the text's length. The length tests below come first for that reason, and they also keep
    // length - count from wrapping below zero.
    auto matchAt = [&](std::size_t from) {
        for (std::size_t k = 0; k < count; ++k)
            if (!elements[k].matches(t[from + k]))
                return false;
        return true;
    };
    bool found = false;
    if (!leading && !trailing)
        found = length == count && matchAt(0);
    else if (trailing && !leading)
        found = length >= count && matchAt(0);
    else if (leading && !trailing)
        found = length >= count && matchAt(length - count);
    else
        for (std::size_t from = 0; !found && from + count <= length; ++from)
            found = matchAt(from);
    return found ? "1" : "";
}

// Unlike Find1, a pattern without any % is looked for anywhere in the text, and a failure gives
// one blank instead of an empty string.
std::string Find(std::string_view pattern, std::string_view text, std::string_view exact)
{
    const std::string cut = rt::firstChars(pattern, 255);
    const std::string_view clippedPattern = rt::clip(cut);
    // Both flags are read from the cut pattern before ChWord works on the % signs. A lone % sets
    // both.
    const bool start = !clippedPattern.empty() && clippedPattern.front() == '%';
    const bool end = !clippedPattern.empty() && clippedPattern.back() == '%';
    std::string p = ChWord(cut, "%", "", "");
    std::string t(rt::clip(text));
    // A blank third argument means that case is ignored; both sides are then upper-cased alike.
    if (blank(ParamValue(exact))) {
        p = rt::upperText(p);
        t = rt::upperText(t);
    }
    bool found;
    // Equal flags, both or neither, mean a search anywhere. Only one % anchors the text: at its
    // start when the % is last, at its end when it is first.
    if (start == end)
        found = t.find(p) != std::string::npos;
    else if (end)
        found = t.compare(0, p.size(), p) == 0;
    else
        found = t.size() >= p.size() && t.compare(t.size() - p.size(), p.size(), p) == 0;
    return found ? "1" : " ";
}

} // namespace reports

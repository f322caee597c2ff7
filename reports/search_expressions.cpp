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

std::vector<char32_t> decode(std::string_view text)
{
    std::vector<char32_t> out;
    for (std::size_t pos = 0; pos < text.size();)
        out.push_back(rt::utf8::next(text, pos));
    return out;
}

std::string encode(const std::vector<char32_t>& chars, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to && i < chars.size(); ++i)
        rt::utf8::append(out, chars[i]);
    return out;
}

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

enum class Dialect { Formula, Sql, SqlQuoted, Star };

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
    const std::u32string_view allowed = U" \t+-*/%^&=<>(),.";
    for (std::size_t i = 0; i < c.size();) {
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
        if (rt::names::continuesName(c[i])) {
            const std::size_t start = i;
            while (i < c.size() && (rt::names::continuesName(c[i]) || c[i] == ':'))
                ++i;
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
    bool wrapped = false;
};

} // namespace

std::string CompileFind(std::string_view search, std::string_view fields, std::string_view mode)
{
    if (blank(search))
        return "";
    std::string m = rt::upperText(leftJustified(mode));
    const bool check = !m.empty() && m[0] == '1';
    if (check)
        m.erase(0, 1);
    const std::string dialectWord(trimmed(m.substr(0, std::min<std::size_t>(3, m.size()))));
    const Dialect dialect = dialectWord.empty()    ? Dialect::Formula
                            : dialectWord == "SE1" ? Dialect::Sql
                            : dialectWord == "SP1" ? Dialect::SqlQuoted
                                                   : Dialect::Star;
    const char32_t wildcard = dialect == Dialect::Star ? U'*' : U'%';
    auto special = [&](char32_t c) {
        return wildcard == U'*' ? c == U'*'
                                : std::u32string_view(U"%_[,-]'()").find(c) != std::u32string_view::npos;
    };

    // The field list, its tail after "?" and the prefix before "|".
    std::string_view fieldPart = fields, fieldTail;
    if (const std::size_t q = fieldPart.find('?'); q != std::string_view::npos) {
        fieldTail = fieldPart.substr(q + 1);
        fieldPart = fieldPart.substr(0, q);
    }
    std::string prefix;
    if (!blank(mode)) {
        const std::size_t bar = fieldPart.find('|');
        if (bar != std::string_view::npos && !blank(fieldPart.substr(bar + 1))) {
            prefix = std::string(trimmed(fieldPart.substr(0, bar)));
            fieldPart = fieldPart.substr(bar + 1);
            fieldPart = fieldPart.substr(0, fieldPart.find('|'));
            if (dialect == Dialect::Star)
                prefix.clear();
        }
    }
    std::vector<std::string> fieldList;
    for (std::string_view rest = fieldPart;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view f = trimmed(rest.substr(0, comma));
        if (!f.empty())
            fieldList.emplace_back(f);
        if (comma == std::string_view::npos)
            break;
        rest = rest.substr(comma + 1);
    }

    // The ready condition between the first "?" and the next, and what follows that.
    std::string_view scanned = search, ready, after;
    if (const std::size_t q1 = search.find('?'); q1 != std::string_view::npos) {
        scanned = search.substr(0, q1);
        ready = search.substr(q1 + 1);
        if (const std::size_t q2 = ready.find('?'); q2 != std::string_view::npos) {
            after = ready.substr(q2 + 1);
            ready = ready.substr(0, q2);
        }
    }
    for (std::string_view typed : {ready, after}) {
        if (!blank(typed) && !safeCondition(typed, dialect)) {
            setERR(std::string(typed));
            return check ? "Oшибка!\r\n" + std::string(typed) + "\r\n" : std::string();
        }
    }

    // Tokens. A term is wrapped in the wildcard only while no special character has been seen from
    // the start of the text up to the character right after the term.
    const std::vector<char32_t> c = decode(rt::clip(scanned));
    const std::size_t n = c.size();
    std::size_t firstSpecial = n + 1;
    for (std::size_t i = 0; i < n; ++i)
        if (special(c[i])) {
            firstSpecial = i;
            break;
        }
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < n;) {
        if (c[i] == ' ') {
            ++i;
            continue;
        }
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
                tokens.push_back({2, content, firstSpecial > j});
            i = j;
            continue;
        }
        if (wildcard == U'%' && (c[i] == '(' || c[i] == ')')) {
            tokens.push_back({0, std::string(1, char(c[i]))});
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && c[j] != ' ' && c[j] != '\'' && !(wildcard == U'%' && (c[j] == '(' || c[j] == ')')))
            ++j;
        const std::string word = encode(c, i, j);
        const std::string upper = rt::upperText(word);
        if (upper == "NOT" || upper == "AND" || upper == "OR")
            tokens.push_back({3, word});
        else
            tokens.push_back({1, word, firstSpecial > j});
        i = j;
    }

    auto literal = [&](const Token& t) {
        std::string content = t.text;
        if (t.wrapped) {
            std::string w;
            rt::utf8::append(w, wildcard);
            content = w + content + w;
        }
        if (dialect == Dialect::Star)
            std::replace(content.begin(), content.end(), '_', ' ');
        std::string lit = "'" + doubled(content, '\'') + "'";
        if (dialect == Dialect::SqlQuoted)
            lit = doubled(lit, '\'');
        return lit;
    };
    std::string condition(ready), test;
    int previous = -1;
    std::string previousText;
    for (const Token& t : tokens) {
        if (t.type == 0) {
            condition += t.text;
            test += t.text;
        } else if (t.type == 3) {
            condition += " " + t.text;
            test += " " + t.text;
        } else {
            const std::string lit = literal(t);
            std::string predicate;
            for (std::size_t f = 0; f < fieldList.size(); ++f) {
                if (f > 0)
                    predicate += " or ";
                predicate += dialect == Dialect::Formula ? " Find1(" + lit + "," + fieldList[f] + ")"
                                                         : fieldList[f] + " like " + lit;
            }
            predicate = "(" + std::string(trimmed(predicate)) + ")";
            const bool alternative =
                !condition.empty() && previous != 3 && !(previous == 0 && previousText == "(");
            const std::string joiner = alternative ? " or " : " ";
            condition += joiner + predicate;
            test += joiner + " 1";
        }
        previous = t.type;
        previousText = t.text;
    }
    if (!blank(after))
        condition += " " + std::string(after);

    std::string result = "(" + std::string(trimmed(condition)) + ") " + std::string(trimmed(fieldTail));
    if (!blank(fieldTail))
        result = "(" + result + ")";
    if (!prefix.empty())
        result = " " + prefix + " " + result;
    if (!check)
        return result;
    bool ok = true;
    if (!blank(test)) {
        rt::Bindings& scope = rt::currentBindings();
        rt::Value v;
        ok = rt::Expression::compile(test).evaluate(scope, v);
        scope.clearError();
    }
    return (ok ? "Ok!\r\n" : "Oшибка!\r\n") + result + "\r\n" + test;
}

namespace {

struct Element {
    enum Kind { Any, Char, Class } kind = Char;
    char32_t c = 0;
    std::vector<std::pair<char32_t, char32_t>> ranges; // inclusive
    std::vector<bool> negated;
    bool matches(char32_t x) const
    {
        if (kind == Any)
            return true;
        if (kind == Char)
            return x == c;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const bool in = x >= ranges[i].first && x <= ranges[i].second;
            if (in != negated[i])
                return true;
        }
        return false;
    }
};

} // namespace

std::string Find1(std::string_view pattern, std::string_view text)
{
    if (blank(pattern))
        return "1";
    if (blank(text))
        return "";
    std::vector<char32_t> p = decode(rt::lowerText(rt::clip(rt::firstChars(pattern, 80))));
    const std::vector<char32_t> t = decode(rt::lowerText(rt::clip(text)));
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
            const auto close = std::find(p.begin() + std::ptrdiff_t(i), p.end(), U']');
            if (close == p.end()) {
                setERR(std::string(pattern));
                return "";
            }
            e.kind = Element::Class;
            std::vector<char32_t> item;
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
            addItem();
            i = j;
        } else {
            e.c = p[i];
        }
        elements.push_back(std::move(e));
    }
    const std::size_t count = elements.size(), length = t.size();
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

std::string Find(std::string_view pattern, std::string_view text, std::string_view exact)
{
    const std::string cut = rt::firstChars(pattern, 255);
    const std::string_view clippedPattern = rt::clip(cut);
    const bool start = !clippedPattern.empty() && clippedPattern.front() == '%';
    const bool end = !clippedPattern.empty() && clippedPattern.back() == '%';
    std::string p = ChWord(cut, "%", "", "");
    std::string t(rt::clip(text));
    if (blank(ParamValue(exact))) {
        p = rt::upperText(p);
        t = rt::upperText(t);
    }
    bool found;
    if (start == end)
        found = t.find(p) != std::string::npos;
    else if (end)
        found = t.compare(0, p.size(), p) == 0;
    else
        found = t.size() >= p.size() && t.compare(t.size() - p.size(), p.size(), p) == 0;
    return found ? "1" : " ";
}

} // namespace reports

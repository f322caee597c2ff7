// Scanner and parser: an expression text becomes a tree of nodes in one Program.
#include <algorithm>
#include <charconv>
#include <cstdint>

#include "runtime/expressions/expression.h"
#include "runtime/expressions/names.h"
#include "runtime/expressions/program.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/values/utf8.h"

namespace rt::expr {

namespace {

// Parentheses, calls and prefix operators nest at most this deep; the parser recurses about ten
// frames per level, and program threads run on small stacks.
constexpr int MaxNesting = 64;

// Token kinds passed from the scanner to the parser. And, Or, Xor and Not come from scanName, so
// these four words can never reach the parser as names.
enum class Tok : std::uint8_t {
    End,
    Number,
    String,
    Name,
    LParen,
    RParen,
    Comma,
    Amp,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Caret,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    Xor,
    Not,
};

// The parser holds one of these, the current token. next() resets it before each scan, so whatever
// is still needed must be copied out before moving on.
struct Token {
    Tok kind = Tok::End;
    std::size_t at = 0; // byte offset in the source
    std::string text;   // a name as written, or a string literal's value
    Value number;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiAlnum(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Digit value 0 to 15 in either letter case, or -1 for other characters. scanNumber uses it for
// binary literals too and checks the base itself.
int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Recursive descent with one token of lookahead. The parse functions expect tok_ on the first
// token of their construct and leave it on the first token after it; they return a node index, or
// -1 once fail() has recorded the error. A node is appended when its operands are complete, so
// children have lower indexes than their parent.
class Parser {
public:
    Parser(std::string_view src, Program& p) : src_(src), p_(p) {}

    // Loads the first token before any grammar function runs, since they look at tok_ right away.
    // Text left over after a complete expression is an error: "1 2" parses the 1 and then fails at
    // the 2.
    bool run()
    {
        if (!next())
            return false;
        int depth = 0;
        const std::int32_t root = parseOr(depth);
        if (root < 0)
            return false;
        if (tok_.kind != Tok::End)
            return fail(tok_.at);
        p_.root = root;
        p_.slots = need_[std::size_t(root)];
        return true;
    }

private:
    // Records the first error only, so that later failures while the parser unwinds keep the
    // original position. The position counts characters from 1, not bytes: in "1 + )" the bracket
    // is at offset 4 and the detail reads "5: )". Always returns false so that callers can return
    // it directly.
    bool fail(std::size_t at)
    {
        if (p_.error == 0) {
            p_.error = ExprErr::BadExpression;
            const std::size_t charsBefore = charCount(src_.substr(0, at));
            const std::string found = firstChars(src_.substr(at), 20);
            p_.errorDetail = std::to_string(charsBefore + 1) + ": " + found;
        }
        return false;
    }

    // ---- scanner ----

    bool next()
    {
        std::size_t i = pos_;
        while (i < src_.size() && (src_[i] == ' ' || src_[i] == '\t' || src_[i] == '\r' || src_[i] == '\n'))
            ++i;
        // A fresh token clears the text and number of the previous one; scanString relies on this
        // because it appends to tok_.text.
        tok_ = Token{};
        tok_.at = i;
        if (i >= src_.size()) {
            pos_ = i;
            return true;
        }
        const char c = src_[i];
        if (c == '\'')
            return scanString(i);
        if (isDigit(c) || (c == '.' && i + 1 < src_.size() && isDigit(src_[i + 1])))
            return scanNumber(i);
        {
            // Decoding advances its index, so it gets a throwaway copy and scanName starts again
            // from i.
            std::size_t j = i;
            if (names::startsName(utf8::next(src_, j)))
                return scanName(i);
        }
        auto two = [&](char second) { return i + 1 < src_.size() && src_[i + 1] == second; };
        std::size_t len = 1;
        switch (c) {
        case '(':
            tok_.kind = Tok::LParen;
            break;
        case ')':
            tok_.kind = Tok::RParen;
            break;
        case ',':
            tok_.kind = Tok::Comma;
            break;
        case '&':
            tok_.kind = Tok::Amp;
            break;
        case '+':
            tok_.kind = Tok::Plus;
            break;
        case '-':
            tok_.kind = Tok::Minus;
            break;
        case '*':
            tok_.kind = Tok::Star;
            break;
        case '/':
            tok_.kind = Tok::Slash;
            break;
        case '%':
            tok_.kind = Tok::Percent;
            break;
        case '^':
            tok_.kind = Tok::Caret;
            break;
        case '=':
            tok_.kind = Tok::Eq;
            break;
        case '<':
            if (two('>')) {
                tok_.kind = Tok::Ne;
                len = 2;
            } else if (two('=')) {
                tok_.kind = Tok::Le;
                len = 2;
            } else {
                tok_.kind = Tok::Lt;
            }
            break;
        case '>':
            if (two('=')) {
                tok_.kind = Tok::Ge;
                len = 2;
            } else {
                tok_.kind = Tok::Gt;
            }
            break;
        default:
            return fail(i);
        }
        pos_ = i + len;
        return true;
    }

    // A doubled quote stands for one quote inside the literal, so 'it''s' is collected in two
    // pieces as it's. When the closing quote is missing, the error points at the opening one.
    bool scanString(std::size_t i)
    {
        std::size_t j = i + 1;
        for (;;) {
            const std::size_t q = src_.find('\'', j);
            if (q == std::string_view::npos)
                return fail(i);
            tok_.text.append(src_.substr(j, q - j));
            if (q + 1 < src_.size() && src_[q + 1] == '\'') {
                tok_.text += '\'';
                j = q + 2;
                continue;
            }
            pos_ = q + 1;
            tok_.kind = Tok::String;
            return true;
        }
    }

    // Takes the whole run of letters and digits first and then decides what it is: digits with a
    // point, plain digits, or a literal with an h or b suffix. A leading digit is required, so
    // 0FFh is 255 while FFh never gets here.
    bool scanNumber(std::size_t i)
    {
        std::size_t j = i;
        while (j < src_.size() && isAsciiAlnum(src_[j]))
            ++j;
        std::string_view word = src_.substr(i, j - i);
        const bool allDigits = std::all_of(word.begin(), word.end(), isDigit);
        if (allDigits && j < src_.size() && src_[j] == '.') {
            std::size_t k = j + 1;
            while (k < src_.size() && isDigit(src_[k]))
                ++k;
            // At least one digit must follow the point, and no letter may touch the last one: "1."
            // and "1.5x" both fail.
            if (k == j + 1 || (k < src_.size() && isAsciiAlnum(src_[k])))
                return fail(i);
            auto d = Decimal::parse(src_.substr(i, k - i));
            if (!d)
                return fail(i);
            tok_.number.setDecimal(*d);
            tok_.kind = Tok::Number;
            pos_ = k;
            return true;
        }
        if (word.empty())
            return fail(i);
        if (allDigits) {
            std::int64_t v;
            // Whole numbers beyond the 64-bit range become decimals: 9223372036854775807 is stored
            // as an integer, 9223372036854775808 is not.
            auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
            if (ec == std::errc() && end == word.data() + word.size()) {
                tok_.number.setInteger(v);
            } else {
                auto d = Decimal::parse(word);
                if (!d)
                    return fail(i);
                tok_.number.setDecimal(*d);
            }
        } else {
            // Only the last letter selects the base, because b is also a hex digit: 1bh is 27,
            // while 101b is 5. A word such as 1e5 has neither suffix and fails.
            const char suffix = word.back();
            const std::string_view digits = word.substr(0, word.size() - 1);
            const int base = (suffix == 'h' || suffix == 'H') ? 16 : (suffix == 'b' || suffix == 'B') ? 2 : 0;
            if (base == 0 || digits.empty())
                return fail(i);
            std::uint64_t v = 0;
            for (char c : digits) {
                const int d = hexDigit(c);
                // Checked before the multiplication, so v * base + d can never pass INT64_MAX.
                // 7FFFFFFFFFFFFFFFh still fits; 8000000000000000h fails here, since hex and binary
                // literals do not fall back to decimals.
                if (d < 0 || d >= base ||
                    v > (std::uint64_t(INT64_MAX) - std::uint64_t(d)) / std::uint64_t(base))
                    return fail(i);
                v = v * std::uint64_t(base) + std::uint64_t(d);
            }
            tok_.number.setInteger(std::int64_t(v));
        }
        tok_.kind = Tok::Number;
        pos_ = j;
        return true;
    }

    bool scanName(std::size_t i)
    {
        std::size_t j = i;
        utf8::next(src_, j);
        for (;;) {
            std::size_t k = j;
            if (k >= src_.size())
                break;
            char32_t c = utf8::next(src_, k);
            if (c == ':') {
                // A colon belongs to the name only between two name characters ("B_1:=" ends at 1).
                std::size_t m = k;
                // Looks past the colon before accepting it; when the check fails, j still stands
                // before the colon, which is left for the next token.
                if (m >= src_.size() || !names::continuesName(utf8::next(src_, m)))
                    break;
                j = m;
                continue;
            }
            if (!names::continuesName(c))
                break;
            j = k;
        }
        tok_.text.assign(src_.substr(i, j - i));
        pos_ = j;
        tok_.kind = Tok::Name;
        // The operator words have at most three bytes, so longer names skip the comparison. Only
        // ASCII letters are folded, and tok_.text keeps the spelling as written.
        if (tok_.text.size() <= 3) {
            std::string up = tok_.text;
            for (char& ch : up)
                if (ch >= 'a' && ch <= 'z')
                    ch = char(ch - 'a' + 'A');
            if (up == "AND")
                tok_.kind = Tok::And;
            else if (up == "OR")
                tok_.kind = Tok::Or;
            else if (up == "XOR")
                tok_.kind = Tok::Xor;
            else if (up == "NOT")
                tok_.kind = Tok::Not;
        }
        return true;
    }

    // ---- tree ----

    std::int32_t add(Op op, std::int32_t ref, std::span<const std::int32_t> children, std::size_t at)
    {
        int depth = 0;
        std::size_t need = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const auto c = std::size_t(children[i]);
            depth = std::max(depth, depth_[c]);
            // Worked through for f(a, b + c): b + c needs 1 slot, for c. In the call, a counts 1 +
            // 0 and the sum counts 2 + 1, so the call needs 3.
            need = std::max(need, needOf(op, i) + need_[c]);
        }
        if (op == Op::Call)
            need = std::max(need, children.size());
        // Limits the tree separately from MaxNesting: a long "1 - 1 - 1 ..." is parsed in a loop,
        // yet each step puts the tree so far under a new node, and the evaluator recurses through
        // them all.
        if (depth + 1 > Expression::MaxDepth) {
            fail(at);
            return -1;
        }
        Node n;
        n.op = op;
        n.ref = ref;
        // A node's children must be contiguous in kids. They are inserted together here and not
        // one by one as they are parsed, because operands with children of their own add theirs in
        // between.
        n.first = std::int32_t(p_.kids.size());
        n.count = std::int32_t(children.size());
        p_.kids.insert(p_.kids.end(), children.begin(), children.end());
        p_.nodes.push_back(n);
        depth_.push_back(depth + 1);
        need_.push_back(need);
        return std::int32_t(p_.nodes.size() - 1);
    }

    // Temporaries held while child i is evaluated (see the evaluator): a call keeps its earlier
    // arguments and the one being evaluated; operators keep their first operand's slot.
    static std::size_t needOf(Op op, std::size_t i)
    {
        if (op == Op::Call)
            return i + 1;
        return i == 0 ? 0 : 1;
    }

    std::int32_t binary(Op op, std::int32_t a, std::int32_t b, std::size_t at)
    {
        const std::int32_t kids[2] = {a, b};
        return add(op, 0, kids, at);
    }

    // ---- grammar, loosest first ----

    // A run of one n-ary operator ("a and b and c") becomes one node with every operand, so that
    // evaluation walks a flat list instead of a deep tree.
    using Rule = std::int32_t (Parser::*)(int);
    std::int32_t parseChain(std::int32_t left, Tok tok, Op op, Rule operand, int depth)
    {
        if (left < 0 || tok_.kind != tok)
            return left;
        const std::size_t at = tok_.at;
        std::vector<std::int32_t> operands{left};
        while (tok_.kind == tok) {
            if (!next())
                return -1;
            const std::int32_t right = (this->*operand)(depth);
            if (right < 0)
                return -1;
            operands.push_back(right);
        }
        return add(op, 0, operands, at);
    }

    // One step of a left-associative binary operator: the operator token, then its right operand.
    std::int32_t binaryStep(std::int32_t left, Op op, Rule operand, int depth)
    {
        const std::size_t at = tok_.at;
        if (!next())
            return -1;
        const std::int32_t right = (this->*operand)(depth);
        return right < 0 ? -1 : binary(op, left, right, at);
    }

    // The operand after a prefix operator (or the exponent after "^"): one level deeper, so that
    // a long run of prefixes cannot exhaust the stack.
    std::int32_t nestedOperand(Rule operand, int depth)
    {
        // depth is this function's own copy: raising it affects the operand below, while the
        // caller goes on at its old level, so operators side by side do not add up.
        if (!deeper(depth, tok_.at))
            return -1;
        return (this->*operand)(depth);
    }

    // One level deeper (at most MaxNesting, failing at at) and past the current token: a prefix
    // operator or an opening bracket.
    bool deeper(int& depth, std::size_t at)
    {
        if (++depth > MaxNesting)
            return fail(at);
        return next();
    }

    // The closing bracket of a group or an argument list, and past it.
    bool closingBracket()
    {
        if (tok_.kind != Tok::RParen)
            return fail(tok_.at);
        return next();
    }

    // Or and xor share the loosest level and group from the left: "a or b xor c" becomes Xor(Or(a,
    // b), c). Only runs of or are flattened; each xor is a node with two operands.
    std::int32_t parseOr(int depth)
    {
        std::int32_t left = parseAnd(depth);
        while (left >= 0 && (tok_.kind == Tok::Or || tok_.kind == Tok::Xor)) {
            if (tok_.kind == Tok::Or) {
                left = parseChain(left, Tok::Or, Op::Or, &Parser::parseAnd, depth);
                continue;
            }
            left = binaryStep(left, Op::Xor, &Parser::parseAnd, depth);
        }
        return left;
    }

    std::int32_t parseAnd(int depth)
    {
        return parseChain(parseNot(depth), Tok::And, Op::And, &Parser::parseNot, depth);
    }

    // Not is looser than the comparisons, so "not a = b" negates the whole comparison. It recurses
    // into itself to accept "not not a".
    std::int32_t parseNot(int depth)
    {
        if (tok_.kind != Tok::Not)
            return parseCompare(depth);
        const std::size_t at = tok_.at;
        const std::int32_t operand = nestedOperand(&Parser::parseNot, depth);
        if (operand < 0)
            return -1;
        return add(Op::Not, 0, std::span(&operand, 1), at);
    }

    // Comparisons chain from the left and yield 1 or 0: 3 > 2 > 1 is (3 > 2) > 1, that is 1 > 1,
    // which gives 0.
    std::int32_t parseCompare(int depth)
    {
        std::int32_t left = parseConcat(depth);
        for (;;) {
            if (left < 0)
                return -1;
            Op op;
            switch (tok_.kind) {
            case Tok::Eq:
                op = Op::Eq;
                break;
            case Tok::Ne:
                op = Op::Ne;
                break;
            case Tok::Lt:
                op = Op::Lt;
                break;
            case Tok::Gt:
                op = Op::Gt;
                break;
            case Tok::Le:
                op = Op::Le;
                break;
            case Tok::Ge:
                op = Op::Ge;
                break;
            default:
                return left;
            }
            left = binaryStep(left, op, &Parser::parseConcat, depth);
        }
    }

    // Looser than addition: 1 + 2 & 3 joins 3 and 3 into 33.
    std::int32_t parseConcat(int depth)
    {
        return parseChain(parseAdd(depth), Tok::Amp, Op::Concat, &Parser::parseAdd, depth);
    }

    std::int32_t parseAdd(int depth)
    {
        std::int32_t left = parseMul(depth);
        while (left >= 0 && (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus)) {
            const Op op = tok_.kind == Tok::Plus ? Op::Add : Op::Sub;
            left = binaryStep(left, op, &Parser::parseMul, depth);
        }
        return left;
    }

    std::int32_t parseMul(int depth)
    {
        std::int32_t left = parseUnary(depth);
        while (left >= 0 &&
               (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent)) {
            const Op op = tok_.kind == Tok::Star ? Op::Mul : tok_.kind == Tok::Slash ? Op::Div : Op::Mod;
            left = binaryStep(left, op, &Parser::parseUnary, depth);
        }
        return left;
    }

    // A sign binds looser than "^" because its operand goes on to parsePower: -2^2 is -(2^2) = -4.
    std::int32_t parseUnary(int depth)
    {
        if (tok_.kind != Tok::Minus && tok_.kind != Tok::Plus)
            return parsePower(depth);
        const bool negate = tok_.kind == Tok::Minus;
        const std::size_t at = tok_.at;
        const std::int32_t operand = nestedOperand(&Parser::parseUnary, depth);
        if (operand < 0)
            return -1;
        if (!negate) {
            // Unary plus makes its operand a number, as arithmetic does: +'5' is 5.
            const std::int32_t zero = literal(Value::ofInteger(0));
            return binary(Op::Add, zero, operand, at);
        }
        return add(Op::Neg, 0, std::span(&operand, 1), at);
    }

    // The base is a primary and the exponent a full unary expression, which leads back here for
    // the next "^". Each exponent counts as one nesting level, unlike the operators parsed in
    // loops.
    std::int32_t parsePower(int depth)
    {
        const std::int32_t base = parsePrimary(depth);
        if (base < 0 || tok_.kind != Tok::Caret)
            return base;
        const std::size_t at = tok_.at;
        // Right to left: 2^3^2 is 2^(3^2); the exponent may carry its own sign (2^-1).
        const std::int32_t exponent = nestedOperand(&Parser::parseUnary, depth);
        if (exponent < 0)
            return -1;
        return binary(Op::Pow, base, exponent, at);
    }

    std::int32_t literal(Value v)
    {
        p_.literals.push_back(std::move(v));
        return add(Op::Literal, std::int32_t(p_.literals.size() - 1), {}, tok_.at);
    }

    std::int32_t parsePrimary(int depth)
    {
        const std::size_t at = tok_.at;
        switch (tok_.kind) {
        case Tok::Number: {
            // Copied before next(), which resets tok_.
            Value v = tok_.number;
            if (!next())
                return -1;
            return literal(std::move(v));
        }
        case Tok::String: {
            Value v = Value::ofText(tok_.text);
            if (!next())
                return -1;
            return literal(std::move(v));
        }
        case Tok::LParen: {
            if (!deeper(depth, at))
                return -1;
            const std::int32_t inner = parseOr(depth);
            if (inner < 0 || !closingBracket())
                return -1;
            // A group leaves no node behind; its brackets only decide the shape of the tree, so
            // (a) + 1 still has a name as its first operand.
            return inner;
        }
        case Tok::Name:
            return parseName(depth);
        default:
            fail(at);
            return -1;
        }
    }

    // A name followed by "(" is a call, any other a variable. Each occurrence gets its own entry
    // in names, so "a + a" has two.
    std::int32_t parseName(int depth)
    {
        const std::size_t at = tok_.at;
        NameUse use;
        use.written = tok_.text;
        use.key = normalName(tok_.text);
        if (!next())
            return -1;
        if (tok_.kind != Tok::LParen) {
            p_.names.push_back(std::move(use));
            return add(Op::Name, std::int32_t(p_.names.size() - 1), {}, at);
        }
        if (!deeper(depth, at))
            return -1;
        std::vector<std::int32_t> args;
        // An empty list is accepted only right after the opening bracket; after a comma parseOr
        // demands an operand, so f() passes and f(a,) fails.
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                const std::int32_t arg = parseOr(depth);
                if (arg < 0)
                    return -1;
                args.push_back(arg);
                if (tok_.kind == Tok::Comma) {
                    if (!next())
                        return -1;
                    continue;
                }
                break;
            }
        }
        if (!closingBracket())
            return -1;
        // The call is entered after its arguments, so names inside them come first in the table,
        // and resolve reports an unknown x in f(x) before an unknown f.
        use.call = true;
        use.arguments = int(args.size());
        p_.names.push_back(std::move(use));
        return add(Op::Call, std::int32_t(p_.names.size() - 1), args, at);
    }

    std::string_view src_;
    Program& p_;
    std::size_t pos_ = 0;
    Token tok_;
    std::vector<int> depth_;        // per node: depth of its subtree
    std::vector<std::size_t> need_; // per node: temporaries its evaluation needs
};

} // namespace

// Never returns null: failure is carried in error and errorDetail of the Program. The text is
// copied into source first and the parser reads that copy, so nothing refers to the caller's
// buffer afterwards.
std::shared_ptr<const Program> compileProgram(std::string_view text)
{
    auto p = std::make_shared<Program>();
    p->source.assign(text.data(), text.size());
    if (text.size() > Expression::MaxSourceLength) {
        p->error = ExprErr::BadExpression;
        p->errorDetail = "1: " + firstChars(text, 20);
        return p;
    }
    Parser parser(p->source, *p);
    if (!parser.run()) {
        p->nodes.clear();
        p->kids.clear();
        p->literals.clear();
        p->names.clear();
        p->root = -1;
        return p;
    }
    const Node& root = p->nodes[std::size_t(p->root)];
    // Recognizes "name + n" and "name - n" with an integer literal on the right, which evaluation
    // can serve without slots. "x - 5" is stored as increment -5. "5 + x" does not qualify, nor
    // does "x + 2 + 3", whose first operand is a sum.
    if ((root.op == Op::Add || root.op == Op::Sub) && root.count == 2) {
        const Node& name = p->nodes[std::size_t(p->kids[std::size_t(root.first)])];
        const Node& number = p->nodes[std::size_t(p->kids[std::size_t(root.first) + 1])];
        if (name.op == Op::Name && number.op == Op::Literal &&
            p->literals[std::size_t(number.ref)].kind == Value::Kind::Integer) {
            const std::int64_t n = p->literals[std::size_t(number.ref)].integer;
            if (root.op == Op::Add || n != INT64_MIN) {
                p->incremented = name.ref;
                p->increment = root.op == Op::Add ? n : -n;
            }
        }
    }
    return p;
}

} // namespace rt::expr

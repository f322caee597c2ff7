/*
 * Compiles a filter text into a tree of conditions and tests rows of a result against it. Parser
 * reads one token ahead and descends from OR through AND and NOT to single comparisons; a null
 * node means the text did not read and is passed up to compile(). The tree holds column indexes,
 * so it fits only results with the columns it was compiled for. For each row evaluate() walks the
 * tree and compareMatches() decides the leaves, using compareValue() for all but nulls and LIKE.
 * numericValue() gives the recordset's sort the same reading of numbers.
 */
#include "library/sql/row_filter.h"

#include "library/sql/odbc_connection.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace lib::sql {

// And and Or use both children, Not uses left alone, and Compare uses the fields below and no
// children.
struct RowFilter::Node {
    enum class Kind { And, Or, Not, Compare } kind = Kind::Compare;
    std::unique_ptr<Node> left, right;
    // A comparison:
    int column = 0;
    int type = 0;
    std::string op; // "=", "<>", "<", ">", "<=", ">=", "LIKE"
    std::string literal;
    bool nullLiteral = false;
    std::string pattern; // LIKE: the literal in capitals
};

namespace {

using Node = RowFilter::Node;

// Matches text against a pattern in which "*" and "%" stand for any run of characters.
bool likeMatch(std::string_view text, std::string_view pattern)
{
    // star is the place of the last wildcard met and mark the text position its run reaches. On a
    // mismatch the run grows by one character and matching resumes after the wildcard. For "ABCBD"
    // and "*BD", the first B fails at C, the run grows to "ABC", and BD then matches. Going back
    // to the last wildcard is enough; earlier ones need no retry.
    std::size_t t = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '%')) {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Wildcards left over match an empty run, so "A*" passes "A".
    while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '%'))
        ++p;
    return p == pattern.size();
}

// End is also the type left after text that cannot be read; failed_ tells that apart from the real
// end.
struct Token {
    enum Type { End, Name, Text, Number, Date, Op, Open, Close } type = End;
    std::string text;
};

class Parser {
public:
    // The text and the columns are referred to, not copied, so both must outlive the parser.
    // Reading the first token here sets up the rule that token_ is the next one not yet used.
    Parser(std::string_view text, const std::vector<Column>& columns) : s_(text), columns_(columns)
    {
        next();
    }

    std::unique_ptr<Node> parse()
    {
        auto node = orExpr();
        // Requiring End rejects text left over after a complete condition, such as a second
        // comparison without AND or OR.
        if (!node || failed_ || token_.type != Token::End)
            return nullptr;
        return node;
    }

private:
    static bool nameChar(unsigned char c)
    {
        // Bytes from 0x80 up count as name characters, so UTF-8 names outside ASCII are read whole
        // without brackets.
        return std::isalnum(c) || c == '_' || c == '$' || c == '.' || c >= 0x80;
    }

    static std::string upper(std::string_view word) { return rt::upperText(word); }

    void next()
    {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_])))
            ++at_;
        token_ = Token{};
        if (at_ >= s_.size())
            return;
        const char c = s_[at_];
        if (c == '(' || c == ')') {
            token_.type = c == '(' ? Token::Open : Token::Close;
            ++at_;
        } else if (c == '\'' || c == '"') {
            token_.type = Token::Text;
            ++at_;
            for (;;) {
                if (at_ >= s_.size()) {
                    token_.type = Token::End;
                    failed_ = true;
                    return;
                }
                if (s_[at_] == c) {
                    // A doubled quote stands for one quote in the text: 'O''Neil' reads as O'Neil.
                    // The other kind of quote needs no doubling.
                    if (at_ + 1 < s_.size() && s_[at_ + 1] == c) {
                        token_.text += c;
                        at_ += 2;
                        continue;
                    }
                    ++at_;
                    break;
                }
                token_.text += s_[at_++];
            }
        } else if (c == '#') {
            const std::size_t end = s_.find('#', at_ + 1);
            if (end == std::string_view::npos) {
                failed_ = true;
                at_ = s_.size();
                return;
            }
            token_.type = Token::Date;
            token_.text = std::string(s_.substr(at_ + 1, end - at_ - 1));
            at_ = end + 1;
        } else if (c == '[') {
            // Brackets allow names that hold blanks or begin with a digit, which would otherwise
            // be read as a number.
            const std::size_t end = s_.find(']', at_ + 1);
            if (end == std::string_view::npos) {
                failed_ = true;
                at_ = s_.size();
                return;
            }
            token_.type = Token::Name;
            token_.text = std::string(s_.substr(at_ + 1, end - at_ - 1));
            at_ = end + 1;
        } else if (c == '<' || c == '>' || c == '=') {
            token_.type = Token::Op;
            token_.text = c;
            ++at_;
            if (at_ < s_.size() && (s_[at_] == '=' || (c == '<' && s_[at_] == '>'))) {
                token_.text += s_[at_];
                ++at_;
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+') {
            token_.type = Token::Number;
            std::size_t end = at_ + 1;
            while (end < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[end])) || s_[end] == '.' ||
                                       s_[end] == 'e' || s_[end] == 'E'))
                ++end;
            token_.text = std::string(s_.substr(at_, end - at_));
            at_ = end;
        } else if (nameChar(static_cast<unsigned char>(c))) {
            std::size_t end = at_;
            while (end < s_.size() && nameChar(static_cast<unsigned char>(s_[end])))
                ++end;
            token_.type = Token::Name;
            token_.text = std::string(s_.substr(at_, end - at_));
            at_ = end;
        } else {
            failed_ = true;
            at_ = s_.size();
        }
    }

    bool word(const char* w) const { return token_.type == Token::Name && upper(token_.text) == w; }

    std::unique_ptr<Node> join(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        // A side that did not read makes the whole join null, so a failure on either side reaches
        // parse().
        if (!l || !r)
            return nullptr;
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    // OR binds loosest because its operands are whole AND chains: "A = 1 OR B = 2 AND C = 3"
    // groups as A = 1 OR (B = 2 AND C = 3). Chains of one operator group from the left.
    std::unique_ptr<Node> orExpr()
    {
        auto l = andExpr();
        while (l && word("OR")) {
            next();
            l = join(Node::Kind::Or, std::move(l), andExpr());
        }
        return l;
    }

    std::unique_ptr<Node> andExpr()
    {
        auto l = notExpr();
        while (l && word("AND")) {
            next();
            l = join(Node::Kind::And, std::move(l), notExpr());
        }
        return l;
    }

    std::unique_ptr<Node> notExpr()
    {
        // NOT covers just the next comparison or parenthesis: "NOT A = 1 AND B = 2" negates A = 1
        // alone. The recursion lets NOT be repeated.
        if (word("NOT")) {
            next();
            auto inner = notExpr();
            if (!inner)
                return nullptr;
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Not;
            n->left = std::move(inner);
            return n;
        }
        if (token_.type == Token::Open) {
            next();
            auto inner = orExpr();
            if (!inner || token_.type != Token::Close)
                return nullptr;
            next();
            // Parentheses leave no node of their own, so a comparison in parentheses still counts
            // as a single one for singleComparison().
            return inner;
        }
        return comparison();
    }

    // Reads a column name, an operator and a literal, in that order; a column on the right-hand
    // side is not accepted. Column names are held in capitals, hence the upper-casing before the
    // search.
    std::unique_ptr<Node> comparison()
    {
        if (failed_ || token_.type != Token::Name)
            return nullptr;
        const std::string name = upper(token_.text);
        int column = -1;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].name == name)
                column = int(i);
        if (column < 0)
            return nullptr;
        next();
        auto n = std::make_unique<Node>();
        n->column = column;
        n->type = columns_[std::size_t(column)].type;
        if (token_.type == Token::Op)
            n->op = token_.text;
        else if (word("LIKE"))
            n->op = "LIKE";
        else
            return nullptr;
        next();
        if (failed_)
            return nullptr;
        // NULL goes only with "=" and "<>", since a null has no order and no text to match.
        if (word("NULL")) {
            if (n->op != "=" && n->op != "<>")
                return nullptr;
            n->nullLiteral = true;
        } else if (token_.type == Token::Text || token_.type == Token::Number || token_.type == Token::Date) {
            n->literal = token_.text;
        } else {
            return nullptr;
        }
        // Put in capitals once here; compareMatches() does the same to each value, which makes
        // LIKE ignore case.
        if (n->op == "LIKE")
            n->pattern = upper(n->literal);
        next();
        return n;
    }

    std::string_view s_;
    const std::vector<Column>& columns_;
    std::size_t at_ = 0;
    Token token_;
    bool failed_ = false;
};

bool compareMatches(const Node& n, std::string_view value, bool isNull)
{
    // "= NULL" passes when isNull is true and "<> NULL" when it is false; the one equality covers
    // both.
    if (n.nullLiteral)
        return (n.op == "=") == isNull;
    // A null passes no comparison with a value, not even "<>". NOT simply reverses that, so for a
    // null "NOT A = 1" passes while "A <> 1" does not.
    if (isNull)
        return false;
    if (n.op == "LIKE")
        return likeMatch(rt::upperText(value), n.pattern);
    const int c = compareValue(value, n.type, n.literal);
    // Without this test the result code would be taken for an order by the operators below.
    if (c == NotComparable)
        return false;
    if (n.op == "=")
        return c == 0;
    if (n.op == "<>")
        return c != 0;
    if (n.op == "<")
        return c < 0;
    if (n.op == ">")
        return c > 0;
    if (n.op == "<=")
        return c <= 0;
    return c >= 0; // ">="
}

bool evaluate(const Node& n, const ResultData& data, std::size_t row)
{
    switch (n.kind) {
    case Node::Kind::And:
        return evaluate(*n.left, data, row) && evaluate(*n.right, data, row);
    case Node::Kind::Or:
        return evaluate(*n.left, data, row) || evaluate(*n.right, data, row);
    case Node::Kind::Not:
        return !evaluate(*n.left, data, row);
    case Node::Kind::Compare:
        return compareMatches(n, data.value(row, std::size_t(n.column)),
                              data.isNull(row, std::size_t(n.column)));
    }
    return false;
}

} // namespace

// The column's type decides, not how the literal was written: in a number column 9 is below '10',
// while in a text column "9" is compared with "10" as text. A literal that is no number gives
// NotComparable, but a value that is none counts as 0. Date columns go the text way, so a date
// literal has to be written in the ISO form of the values.
int compareValue(std::string_view value, int type, std::string_view literal)
{
    if (numericType(type)) {
        const auto l = rt::textToDouble(literal);
        if (!l)
            return NotComparable;
        const double v = rt::textToDouble(value).value_or(0);
        return v < *l ? -1 : v > *l ? 1 : 0;
    }
    return rt::compareText(value, literal, rt::Case::Insensitive);
}

double numericValue(std::string_view text)
{
    return rt::textToDouble(text).value_or(0);
}

// Defined here because Node is complete only in this file, and destroying or moving the tree needs
// the complete type.
RowFilter::RowFilter() = default;
RowFilter::~RowFilter() = default;
RowFilter::RowFilter(RowFilter&&) noexcept = default;
RowFilter& RowFilter::operator=(RowFilter&&) noexcept = default;

bool RowFilter::compile(std::string_view text, const std::vector<Column>& columns)
{
    // The old tree goes first, so after a failure the filter is empty and would pass every row;
    // callers have to look at the result.
    root_.reset();
    bool blank = true;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            blank = false;
    // Blank text is valid and means no condition: root_ stays null and matches() passes every row.
    if (blank)
        return true;
    root_ = Parser(text, columns).parse();
    return root_ != nullptr;
}

bool RowFilter::matches(const ResultData& data, std::size_t row) const
{
    return !root_ || evaluate(*root_, data, row);
}

bool RowFilter::empty() const
{
    return !root_;
}

bool RowFilter::singleComparison() const
{
    return root_ && root_->kind == Node::Kind::Compare;
}

} // namespace lib::sql

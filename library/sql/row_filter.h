// The filter language of a recordset read whole: comparisons of a column with a literal by =, <>,
// <, >, <=, >= and LIKE (with % or * standing for any run of characters), joined by AND, OR, NOT
// and parentheses, as the search dialog's text kind and the condition builder write it:
//
//     NAME like '*насос*' and (KOD >= 10 or not DT < '2024-01-01')
//
// Literals are 'texts' (an apostrophe doubled inside), #dates#, numbers and NULL; a column is a
// name or a [bracketed name]. Texts compare without regard to letter case in the runtime's
// collation, number columns as numbers. A literal that is not a number, compared with a number
// column, matches nothing (so what a user typed finds nothing instead of failing).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lib::sql {

struct Column;
struct ResultData;

class RowFilter {
public:
    RowFilter();
    ~RowFilter();
    RowFilter(RowFilter&&) noexcept;
    RowFilter& operator=(RowFilter&&) noexcept;

    // Compiles the text against the columns; false when it does not read or names an unknown
    // column. A blank text compiles to a filter that keeps every row.
    bool compile(std::string_view text, const std::vector<Column>& columns);
    // Whether the row of the result passes.
    bool matches(const ResultData& data, std::size_t row) const;
    bool empty() const;
    // Whether the text is one comparison (what a find takes).
    bool singleComparison() const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

// Compares a value of a column of the type with a literal text as the filters do: <0, 0, >0, or
// NotComparable when the literal is no number for a number column.
constexpr int NotComparable = 1000;
int compareValue(std::string_view value, int type, std::string_view literal);
// The text read as a number (blanks around it allowed); 0 when it is none.
double numericValue(std::string_view text);

} // namespace lib::sql

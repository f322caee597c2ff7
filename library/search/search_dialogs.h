// The search and query dialogs with which the browses narrow a list: the search dialog turns free
// text with OR / AND / NOT and pattern characters into a filter expression over a list of fields
// (through the formula function CompileFind), and the condition builder joins one or two
// conditions per field with "and".
//
// What the user types is data: the search text reaches CompileFind as a parameter, never as part of
// a formula, and the condition builder writes every value as a quoted literal (or as a number or
// date it has read), so no typed text can call a function or end a literal early.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lib {

class ViewBrowse;

// SearchExpressionDialog (window "Поисковое выражение" unless title is given).
// text: the caller's search text (200 characters), shown and written back when the user searches.
// result: receives the expression ('' for "Показать все"); nullptr hides "Показать все".
// fields: "prefix|field,field,...?extra"; kind: blank (formula), "TXT", "TAB", "SE1" or "SP1".
// Returns "1" when the result was set, a single blank when cancelled (and '' without a window when
// the thread's formula test mode forbids dialogs).
std::string SearchExpressionDialog(std::string& text, std::string* result, std::string_view fields,
                                   std::string_view kind = {}, std::string_view title = {});

// "Найти" of a list: the search dialog over the fields with the list's search text; a search given
// narrows the list (SetSearch, with the button that shows it), else the list control gets the focus
// back.
void findInList(ViewBrowse& list, int findButton, int listControl, std::string_view fields);

// The formula function Wfind: the search dialog from a formula. target "FILTER", "SELECT" or "SP"
// selects the kind "TXT", "SE1" or "SP1", anything else the blank kind. Returns the expression, or
// '' when cancelled or when "Показать все" was chosen.
std::string Wfind(std::string_view fields, std::string_view target, std::string_view title);

// A row of the condition builder: field name, description, operation 1, value 1, operation 2,
// value 2, picture, SQL type (an ADO data-type code as text: "7" date, "135" date and time).
namespace queryColumn {
constexpr int Field = 0, Description = 1, Operation1 = 2, Value1 = 3, Operation2 = 4, Value2 = 5, Picture = 6,
              SqlType = 7, Count = 8;
}
using QueryRows = std::vector<std::vector<std::string>>;

// The expression the condition builder makes of its rows: for every pair with an operation and a
// value, "(field operation value)", joined by " and "; with a SQL prefix (the text up to its first
// "|"), the prefix, a blank and the expression with "*" made "%".
std::string QueryExpression(const QueryRows& rows, std::string_view sqlPrefix);

// QueryBuilderDialog (window "Создание логического выражения (Запроса)"): edits its own copy of
// the caller's rows. result nullptr hides "Показать все". Returns "1" when the result was set,
// a single blank otherwise ('' without a window when the thread's test mode forbids dialogs).
std::string QueryBuilderDialog(std::string* result, const QueryRows& rows, std::string_view sqlPrefix);

// The operations the builder offers: shown text and stored text.
struct QueryOperation {
    const char* shown;
    const char* stored;
};
const std::vector<QueryOperation>& queryOperations();

} // namespace lib

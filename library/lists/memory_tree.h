// BrMEM: the rows of a memory table of the formulas (or of an SQL handle's result) as a list or a
// tree, to choose one row, or to mark rows and put them back into the table in the order shown.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// BrMEM(options, title, headers, table, expressions, font):
// options "mode,find-and-mark,maximised,level field,level condition,contracted": mode "SELECT"
// chooses a row, "MARK" and "MARKINV" mark rows ("MARKINV" with inversion); the further elements
// count only when there are several: a non-blank second makes "Найти" mark the rows it finds
// instead of hiding the others, a third opens the window maximised, a fourth names the table
// field (1..30 the texts, 31..40 the integers) that holds the tree level, a fifth is the condition
// a row's level must meet to be marked (a plain number n stands for "=n"), a sixth starts the
// tree contracted. The list's columns show the table's fields 1, 2, ... by number, with headers in
// the "HEAD1" form; the search looks into as many fields as the headers have columns. A table name
// that names no memory table is read as an SQL handle ("_SQLn"), whose rows are chosen from.
// The expressions run for each marked row put back, or once on a choice (a value of 1 keeps the
// window open). Gives the chosen row's fields joined by tabs, or the number of rows put back; ''
// when cancelled. In the formula editor's test modes nothing opens and the result is ERR.
std::string BrMEM(std::string_view options, std::string_view title, std::string_view headers,
                  std::string_view table, std::string_view expressions, std::string_view font);

} // namespace lib

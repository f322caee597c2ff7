// BrVNT: one window that browses any table, library table or memory table of the thread through a
// data cursor, with columns given as formulas, to choose one record, mark several, or just look.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// BrVNT(mode, title, columns, source, base filter, base order, expression list, row filter, font):
// mode "mode,result column,format,sql list": "SELECT"/"SELTAB" choose (the column values go to the
// named strings "1", "2", ... and the result is "1"), "MARK"/"MARKINV" mark (the result is the
// result column's values as a tab list, or as "in (...)"/"not in (...)" with the SQL-list flag,
// also kept as "RES"); title "title,maxbox"; columns in the "HEADBR" form; source "name,update
// procedure,word". '' when cancelled or when the source cannot be opened; in the formula editor's
// test modes nothing opens and the result is ERR.
std::string BrVNT(std::string_view mode, std::string_view title, std::string_view columns,
                  std::string_view source, std::string_view filter, std::string_view order,
                  std::string_view expressions, std::string_view rowFilter, std::string_view font);

} // namespace lib

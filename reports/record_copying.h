// The formula function EqSQG: texts with separators, memory tables and records copied into one
// another through the library's copying routines (library/memtables/record_copying.h), with the
// handles named as formulas name them.
#pragma once

#include <string>
#include <string_view>

namespace reports {

// mode "SQ", "SQF", "QS" (p2 the text, p3 the memory table), "SG", "GS" (p2 the record or group,
// p3 the text), with the separator list in p4, the program in p5 and the filter in p6; "GG" copies
// p3's record into p2's by the copy list p4; "QQ" appends memory table p2 to p3 (program p4,
// filter p5). A handle not found, or another mode, gives "EqSQG Ош: " and that parameter.
std::string EqSQG(std::string_view mode, std::string_view p2, std::string_view p3, std::string_view p4,
                  std::string_view p5, std::string_view p6);

} // namespace reports

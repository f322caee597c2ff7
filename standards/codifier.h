// The equipment codifier: classes (CL1), subclasses (CL2), groups (CL3), kinds (CL4) and product
// types (CL5, optionally linked to a catalogue product) in the tree "Кодификатор оборудования",
// TRCLASS1, with a record form for each level, UPCL1..UPCL5, reached from the tree.
#pragma once

#include "library/dictionary/dictionary.h"

#include <string>

namespace rt {
class Record;
class TableCopy;
} // namespace rt

namespace standards {

void TRCLASS1();
void registerCodifier();

const lib::DictionaryDescription& codifierForm(int level); // 1..5

// Keeps the product type on which an insert of that level starts, for the product type form's
// "Пред. знач." (one row for the whole program run).
void keepCodifierRow(const rt::Record& productType);

// The dotted code of a codifier row of the level from its table's buffer: "01", "01.02",
// "01.02.03", "01.02.03.004", "01.02.03.004.005".
std::string codifierCode(int level, const rt::TableCopy& table);

namespace codifierControl {
inline constexpr const char* Tree = "?Tree";
inline constexpr const char* Find = "?Find";
inline constexpr const char* Select = "?Select";
inline constexpr const char* Insert = "?Insert";
inline constexpr const char* Change = "?Change";
inline constexpr const char* Delete = "?Delete";
inline constexpr const char* Close = "?Close";
inline constexpr const char* Counter = "?Counter";
} // namespace codifierControl

} // namespace standards

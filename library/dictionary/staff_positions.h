// The staff positions' dictionary (DS1) as other windows search it: the position's name and its
// specialty, the text "Найти" looks in.
#pragma once

#include "data/application_tables.h"
#include "data/tables/DS1.h"

#include <string>

namespace lib {

// The label of the position's specialty ("DS1:" and its stored name).
inline const std::string& specialtyLabel()
{
    return data::fieldOf(DS1::SPECIALTY).label;
}

// The search text over a position: its name, a blank and its specialty.
inline std::string positionSearchText()
{
    return "clip(" + data::fieldOf(DS1::NAME).label + ") & ' ' & clip(" + specialtyLabel() + ")";
}

} // namespace lib

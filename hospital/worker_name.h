// A medical worker's name as the usage log and the incident card store it: the surname with the
// initials of the first name and the patronymic ("Иванов И.П.").
#pragma once

#include <string>
#include <string_view>

namespace hospital {

// The surname alone without a first name; the surname, a blank and the first name's initial with
// one; then, with a patronymic, a point, its initial and a point. A first name without a
// patronymic leaves the bare initial ("Иванов И"). Trailing blanks of the surname are dropped.
std::string workerName(std::string_view surname, std::string_view name, std::string_view patronymic);

} // namespace hospital

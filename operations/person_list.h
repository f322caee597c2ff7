// The hospital's working persons as lists show them: the appointments (AA131) of the hospital in
// the AA1 buffer joined with their persons (AA13), loaded whole and sorted by the person's full
// name, with the position (DS1) and the department (AA11) looked up for each row.
#pragma once

#include "library/browse/view_browse.h"

#include <string>
#include <string_view>

namespace operations {

// A person's name for display: surname, first name and patronymic, each clipped, with its first
// letter upper-case and the rest lower-case (Cyrillic and Latin letters, Ё included), joined by
// single blanks; a blank part is left out.
std::string fullName(std::string_view surname, std::string_view name, std::string_view patronymic);
// The full name of the person in the AA13 buffer.
std::string fullNameInBuffer();

// What each row of the list shows after the full name, the position and the department.
enum class PersonColumns {
    Picker, // the hospital ("Унакальный индекс ЛПУ") and the person ("Уник. код")
    Users,  // the doctor's code, the person, then the hospital, subordinate hospital and department
};

// The column headers of the list.
std::vector<std::string> personHeaders(PersonColumns columns);
// The list's description over AA131 (the thread's copies of AA131, AA13, DS1 and AA11 open).
lib::BrowseDescription personList(int list, PersonColumns columns);

} // namespace operations

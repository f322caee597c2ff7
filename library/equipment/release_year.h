// The year of release a device's text names. The card takes a year ("2019") or a day written
// day.month.year ("15.06.2019", as its calendar writes it); the card's checks and the acts that
// show the year read the text alike.
#pragma once

#include <string_view>

namespace lib {

// The year the text names: the third part of a day.month.year text, else the whole number the text
// begins with (after blanks); 0 when it names none.
long releaseYear(std::string_view text);

} // namespace lib

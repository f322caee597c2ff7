// How the store editors show a parameter's value and put it on the clipboard: secrets (the
// passwords PASSW and the password inside the SQL connection setting SERVER) never appear in clear.
#pragma once

#include <string>
#include <string_view>

namespace rt {
class Record;
}

namespace lib {

// The value as a list or clipboard shows it: PASSW as one "*" per character; SERVER with the
// password masked, both as the fourth comma-separated element ("server,database,user,password")
// and as the value of "PWD=" or "Password=" in a complete connection string; any other value as
// it is. The name is compared without regard to case and blanks.
std::string shownParameterValue(std::string_view name, std::string_view value);

// The clipboard text of a parameter record (PROPS): name, description, type and picture at their
// full widths, then the value as shownParameterValue gives it.
std::string parameterClipboardText(const rt::Record& record);

} // namespace lib

// Access codes asked below the shell: the shell keeps the codes (global settings holding a hash)
// and lends the dialog that asks for one; a window of a subsystem asks through here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lib {

enum class AccessAnswer { Accepted, Cancelled, NotSet };

// Asks for the code kept in the global setting: NotSet (the user told which setting is missing)
// when none is kept, Cancelled when the dialog was left.
using AccessCodeAsker = std::function<AccessAnswer(std::string_view setting, const std::string& title)>;

// Supplied by the shell at program start (an empty function takes it back).
void setAccessCodeAsker(AccessCodeAsker asker);
// Until one is supplied every code counts as not set (a line in the run-time log says so).
AccessAnswer askAccessCode(std::string_view setting, const std::string& title = {});

} // namespace lib

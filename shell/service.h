// The service procedure: start-up, settings, about box, file viewer and the entry points of data
// exchange, chosen by a function code.
#pragma once

#include <string_view>

namespace shell {

// The level the start-up step's stand-in takes when YARVEN_LEVEL names none of the levels.
constexpr const char* DefaultLevel = "LPU";

// Carries out the service function of the code ("INIT", "RQZ", "ABOUT", ...). Runs on the caller's
// thread.
void SERVICE(std::string_view code);

} // namespace shell

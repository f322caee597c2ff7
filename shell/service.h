// The service procedure: start-up, settings, about box, file viewer and the entry points of data
// exchange, chosen by a function code.
#pragma once

#include <functional>
#include <string_view>

namespace shell {

// Carries out the service function of the code ("INIT", "RQZ", "ABOUT", ...), compared with
// trailing blanks ignored and letter case significant. Runs on the caller's thread.
void SERVICE(std::string_view code);

// The start-up sequence of "INIT" (library start, data folders, level and login, settings, layout
// check, event 1024 to the frame). False when the program must end: the reason has been shown.
bool startUp();

// GLO:MENU := the global setting MENU as a number (0 when empty or not a number): the departmental
// menu variant, read at start-up and again after the global settings were edited.
void readMenuVariant();

// For tests of the frame alone: replaces what "INIT" runs (empty: the start-up sequence).
void setStartUpForTests(std::function<void()> startUp);

} // namespace shell

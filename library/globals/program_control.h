// Program control shared by the frame and the report formulas: closing the other threads' windows
// and opening a document with the program associated with it.
#pragma once

#include <string>
#include <string_view>

namespace glo {

// Posts the close-down event to every thread from the highest number down to 2, up to eight
// times each (a thread closes one window per close-down), giving each thread the chance to take
// the event before the next post. Shows the busy cursor meanwhile. Returns ''.
std::string CloseOtherThreads();

// Show commands of RUNEXE as the callers pass them.
constexpr int ShowNormal = 1;
constexpr int ShowMaximized = 3;

// Opens file (trailing blanks removed, at most 1,999 characters) with its associated program:
// the desktop's opener is run with the file as its one argument, never through a shell. The show
// command is the caller's wish only; the opened program places its own window. Result as the
// system expects: above 32 when the program was started, 2 when the file does not exist, 31 when
// there is no program to open it with.
int RUNEXE(std::string_view file, int show);

// The program that opens a document with its associated program ("xdg-open" from PATH unless
// set); tests set a program of their own.
void setDocumentOpener(std::string program);
std::string documentOpener();

} // namespace glo

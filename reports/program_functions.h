// Formula functions that reach the program's surroundings: program threads and outside programs,
// the DDE client, the pop-up menu and the registry (program_functions.cpp), the machine's facts and
// the locale (system_functions.cpp), and the work functions over paths, folders, files and tables
// (work_words.cpp). Every parameter and every result is a text; an omitted parameter is ''. Each
// function asks the guard of the editors' test modes first, as its kind says.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace reports {

// ---- Threads and programs
// Starts a new program thread that runs program as a formula program (PRG); a program that is not
// blank also goes onto the clipboard, a blank one means the clipboard's text. The thread's number.
std::string Start1(std::string_view program);
// Posts the close-down event to the thread; thread comes back unchanged.
std::string Stop1(std::string_view thread);
// Starts the program detached, then closes this program down the normal way. ''.
std::string CHAIN(std::string_view program);
// Runs the command (program and arguments, never a shell); with wait (a number) not 0 the calling
// thread waits for its end. '' when it ran, else the error's number and text, also left in ERR.
std::string RUN(std::string_view command, std::string_view wait);
// Opens a file with its associated program: above 32 when it was started.
std::string RUNEXE(std::string_view file, std::string_view show);
// Starts the command without waiting: 33 when it started, 2 when there is no such program.
std::string RUNWIN(std::string_view command, std::string_view show);
// DDE conversations do not exist here: "CLIENT" and "EXECUTE" answer with their error text.
std::string ExDDE(std::string_view op, std::string_view a, std::string_view b);
// A pop-up menu of items separated by "|", at (x, y) of the current window when both are given,
// else at the mouse: the chosen item's number, '' when none was chosen.
std::string PopMENU(std::string_view menu, std::string_view x, std::string_view y);
// Keys and values of the program's own per-user store in place of the registry: "FIND", "GET",
// "SET", "DEL".
std::string Reg(std::string_view op, std::string_view key, std::string_view name, std::string_view value);
// The store Reg keeps its keys in (tests set a file of their own; empty goes back to the default,
// beside the local settings store).
void setRegistryFile(std::string path);

// ---- The machine and the locale
std::string SysMetrics(std::string_view index, std::string_view, std::string_view);
std::string SysInfo(std::string_view action, std::string_view param, std::string_view flags);
std::string LocInfo(std::string_view item, std::string_view value, std::string_view system);
std::string OsVersion(std::string_view word);

// ---- Work functions
std::string Work(std::string_view op, std::string_view p2, std::string_view p3, std::string_view p4,
                 std::string_view p5);
std::string Wrk1(std::string_view op, std::string_view p2, std::string_view p3, std::string_view p4,
                 std::string_view p5);

// The clipboard's text, and putting a text there (the process keeps it when there is no GUI).
std::string clipboardText();
void setClipboardText(std::string_view text);

// Ends the program the normal way (the frame closes, every thread closes down, exit code 0); the
// calling program thread goes no further. Tests put an action of their own in place of the end.
void closeProgramDown();
void setProgramClose(std::function<void()> close);

// Supplies these functions to the formula vocabulary; with false takes them back.
void supplyProgramFunctions(bool supply);

} // namespace reports

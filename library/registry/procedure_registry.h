// The registry of procedures by name: every procedure that a menu, a button, a formula or a batch
// list opens by its name is registered here once, at program start. A procedure takes no
// arguments; it meets its caller through the per-thread globals (GLO:REQUEST, GLO:RESPONSE) and
// the table buffers of its thread. Which names the call by name of formulas, job lines and batch
// lists may open is the call-by-name table's to say (shell/callbyname), not the registry's: a
// procedure that only the frame's menu opens is one that the table does not name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lib {

using NamedProcedure = std::function<void()>;

// Registers (or replaces) the procedure under its name. Names are compared as the system compares
// them: leading blanks removed, upper-cased, blank-padded.
void registerProcedure(std::string_view name, NamedProcedure procedure);
// Removes every registration, made or waiting (at the installation's end).
void clearProcedures();

// Registers procedures whose registration costs work (building a description) when a name is first
// looked up instead of at program start: `registers` runs once, at the first findProcedure that
// misses or finds a procedure registered before it, and its registerProcedure calls count as made
// at this point of the start, so a procedure registered after it under the same name still wins.
void registerLater(std::function<void()> registers);
// Runs every registration that still waits (before all registrations are looked through).
void registerWaiting();

// The procedure of that name; nullptr when none is registered.
const NamedProcedure* findProcedure(std::string_view name);

// Starts the named procedure on a new program thread and returns the thread's number. When no
// procedure of that name is built yet, nothing starts, a line goes to the run-time log and the
// result is 0.
int startProcedure(std::string_view name);
// Runs the named procedure on the calling thread and returns when it ends; false (with a line in
// the run-time log) when there is none.
bool callProcedure(std::string_view name);

// The run-time log of the process: one line per event worth telling (a procedure not built yet).
void logRunMessage(std::string line);
std::vector<std::string> runLog();
void clearRunLog();

} // namespace lib

// The per-thread state through which the library's formula functions report back: the thread's
// message text, its named strings, the formula variables B_1 .. B_20, the run-time message log and
// the formula editor's test mode that forbids side effects.
//
// The report engine binds these for formulas; the library's dialogs read and write them directly.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace lib {

struct JobState {
    std::string ERR; // CSTRING(1001): the thread's message text
    unsigned char STOPPROCESS = 0;
    short TST = 0;
    std::string RTMESS; // the run-time message log, lines separated by CR LF
    unsigned char RTNOSORT = 0;
    int testMode = 0;                         // the formula editor's test mode; 0 at run time
    std::map<std::string, std::string> named; // TS_ store, names in capitals
    std::string B[21];                        // B_1 .. B_20 (B[0] unused)
};

// The calling program thread's job state.
JobState& jobState();

// True when the thread's test mode forbids a side effect of the kind (0..3): mode 0 allows every
// kind, mode 1 forbids kinds 1 and 3, mode 2 kinds 1 to 3, any other mode all. Clears the message
// text first and, on a refusal, leaves "Runtime only !" (kind 0) or "Runtime only. или TESt1 !".
bool RuntimeOnly(int kind);

// The thread's named strings: a non-empty value is stored under the name (kept in capitals) and
// returned; an empty value returns the stored value and removes it; "FREE" clears the store and
// "REC" returns the number of entries.
std::string TS_(std::string_view name, std::string_view value);
// Removes a named string without reading it.
void removeNamed(std::string_view name);

// A parameter as the library reads it: CR LF become blanks; a blank text or an unfilled
// placeholder (begins with "<" and holds no "</") gives ''; otherwise the text left-justified.
std::string ParamValue(std::string_view text);

// Texts as formula functions read them.
std::string upperText(std::string_view text);
std::string lowerText(std::string_view text);
std::string trimLeft(std::string_view text);
// The text read as a whole number the way the runtime converts a text: leading blanks, an
// optional sign and digits; anything else ends the number (0 when none).
long textNumber(std::string_view text);

} // namespace lib

// The per-thread run state that the formula language and the library share: the job-run record
// (its message text ERR among its fields, read and cleared by ERR_ and TmpERR), the work texts B_1
// .. B_20, the editors' test mode and the thread's named strings (TS_, T_). The report engine binds these for
// formulas; the library's dialogs and functions read and write the same objects, so a value one leaves the
// other reads.
//
// Each program thread has its own; code outside every program thread (tests, the GUI stack) uses
// its OS thread's own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "runtime/values/collation.h"

namespace rt {
class BoundRecord;
}

namespace lib {

// The job-run record; the formula language binds every field under its own name.
struct JobState {
    std::int32_t NS = 0;
    std::int32_t COUNT = 0;
    std::int32_t ABSPOS = 0;
    std::int32_t COUNTER[20] = {};
    std::int32_t NC = 0;
    std::string NFM; // CSTRING(40)
    std::int16_t STS = 0;
    std::int16_t TS = 0;
    std::int16_t TST = 0;
    std::string GC; // CSTRING(513)
    std::uint8_t YESHTML = 0;
    std::uint8_t AFTERBREAK = 0;
    std::uint8_t SMS = 0;
    std::int16_t COLUMNS = 0;
    std::string WIDTHHTML; // CSTRING(10)
    std::int32_t TIMESTART = 0;
    std::int32_t THAND = 0;
    std::uint8_t XLSCHANGE = 0;
    std::string ERR; // CSTRING(1001): the message text of the last failing function or run step
    std::uint8_t STOPPROCESS = 0;
    std::string RTMESS; // the run-time message log, lines separated by CR LF
    std::uint8_t RTNOSORT = 0;

    void clear() { *this = JobState{}; }
};

// Orders the named strings as the runtime compares texts (trailing blanks do not count).
struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

constexpr std::size_t NamedValueWidth = 63999; // a named string holds at most this much

struct RunState {
    JobState job;
    std::string B[20];                                  // B_1 .. B_20
    int testMode = 0;                                   // 0 real run; 1..3 while an editor tests a formula
    std::map<std::string, std::string, NameLess> named; // upper-cased name -> value
};

// The calling thread's run state.
RunState& runState();
JobState& jobState();

// The thread's message text ERR, cut to its 1,000 characters.
void setERR(std::string_view text);
const std::string& ERR();

// The evaluator's pending error as ERR_ gives it: its number, a blank and its message ('' when
// none).
std::string pendingError();
// The pending error as pendingError gives it, which is then reset; a non-blank clear also empties
// ERR.
std::string ERR_(std::string_view clear);
// ERR (at most 254 characters), which is then emptied; a non-blank reset also resets the
// evaluator's pending error.
std::string TmpERR(std::string_view reset);

void setTestMode(int mode);
int testMode();

// True when the thread's test mode forbids a side effect of the kind (0..3): mode 0 allows every
// kind, mode 1 kinds 1 and 3, mode 2 kinds 1 to 3, any higher mode none. Clears ERR first and, on
// a refusal, leaves "Runtime only !" (kind 0) or "Runtime only. или TESt1 !" there.
bool RuntimeOnly(int kind);

// The named strings without the guard, for the library's own windows that hand values back: a
// value that is not blank is stored under the name and returned; a blank one returns the stored
// value and removes it; "FREE" empties the store and "REC" gives the number of entries. A name
// that is not stored resets the evaluator's pending error and ERR.
std::string keepNamed(std::string_view name, std::string_view value);
// Removes a named string without reading it.
void removeNamed(std::string_view name);

// The formula functions over the named strings. TS_ is keepNamed behind the guard of kind 2.
// T_ with a blank value reads without removing, with "CLEAR" takes the value out, with any other
// value stores it as TS_ does.
std::string TS_(std::string_view name, std::string_view value);
std::string T_(std::string_view name, std::string_view value);
// Spreads the record's fields (those whose label begins with prefix, when given) over the named
// strings "1", "2", ... after clearing the numbered entries; record may be null. Returns ''.
std::string RecToTS(rt::BoundRecord* record, std::string_view prefix);

// An optional parameter as functions read it: '' for a text that is blank once CR LF count as
// blanks, or for a placeholder (begins with "<" and holds no "</"); otherwise the text without
// its leading blanks.
std::string ParamValue(std::string_view text);

// Texts as the library's functions read them; letter case maps as the runtime's collation does.
using rt::lowerText;
using rt::upperText;
std::string trimLeft(std::string_view text);
// The text read as a whole number the way the runtime converts a text: leading blanks, an
// optional sign and digits; anything else ends the number (0 when none).
long textNumber(std::string_view text);

} // namespace lib

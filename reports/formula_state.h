// The per-thread state of the formula language: the job-run state record, the bound variable
// groups (B_, M_, M1_, M2_, R_1, BS_1, BS_2, SUM1), the test mode of the editors, the break switch
// of formula programs and the thread's temporary strings and totals. Each program thread has its
// own; code outside every program thread (tests, the GUI stack) uses its OS thread's own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/data_handles.h"

namespace rt {
class Bindings;
class BoundRecord;
} // namespace rt

namespace reports {

// The job-run state; every field is also a formula variable under its own name.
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
    std::string ERR; // CSTRING(1001): the message text of the last failing formula function
    std::uint8_t STOPPROCESS = 0;
    std::string RTMESS;
    std::uint8_t RTNOSORT = 0;

    void clear() { *this = JobState{}; }
};

// The record buffer of a memory table: 30 texts of any length and 10 signed 32-bit integers.
struct MemoryRecord {
    std::string text[30];
    std::int32_t integer[10] = {};
    void clear() { *this = MemoryRecord{}; }
};

constexpr std::size_t SavedRecordWidth = 15000; // R_1, blank-padded
constexpr std::size_t TempValueWidth = 63999;   // a temporary string or total holds at most this much

// One entry of the temporary totals, in the order added.
struct TempTotal {
    std::string N1_;
    std::string N2_;
    std::string VV_;
};

// Orders the temporary strings' names as the runtime compares texts (trailing blanks do not count).
struct TempNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct ExpressionCache;

struct FormulaState {
    FormulaState();
    ~FormulaState();
    FormulaState(const FormulaState&) = delete;
    FormulaState& operator=(const FormulaState&) = delete;

    JobState job;
    std::string B[20];      // B_1 .. B_20
    MemoryRecord memory[3]; // the buffers of _MEMORY_, _MEM1_, _MEM2_
    std::string R_1;        // STRING(15000)
    std::string BS_1, BS_2;
    std::string SUM1 = " "; // STRING(1)
    int testMode = 0;       // 0 real run; 1..3 while an editor tests a formula
    int breakSwitch = 0;    // set by BreakPRG, read by expression lists
    int nesting = 0;        // formula functions evaluating formulas, one inside the other
    std::map<std::string, std::string, TempNameLess> tempStrings; // upper-cased name -> value
    std::vector<TempTotal> tempTotals;
    // The record buffers of the handles T_ (TN_, TV_) and TT_ (N1_, N2_, VV_).
    std::string TN_, TV_, N1_, N2_, VV_;
    std::unique_ptr<ExpressionCache> expressions; // texts that CALC and Filtr compiled lately
    ResolvedHandle handle;                        // the last data handle resolved
    std::vector<RegisteredHandle> registry;
    std::vector<RegisteredField> registryFields; // in order of NAM1

    // The bound groups, in binding order: B_, M_, M1_, M2_, the single variables (BS_1, BS_2,
    // SUM1), JobState, R_1.
    rt::BoundRecord& group(int which);
    static constexpr int GroupCount = 7;
    enum Group {
        GroupB = 0,
        GroupM = 1,
        GroupM1 = 2,
        GroupM2 = 3,
        GroupSingles = 4,
        GroupJob = 5,
        GroupR = 6
    };
    // Groups that only data handles reach (not bound by name): the buffers of T_ and TT_.
    enum HandleGroup { GroupT = 7, GroupTT = 8 };

    // The scope the groups were bound into (nullptr: none); the groups leave it before they go.
    rt::Bindings* boundInto = nullptr;
    bool vocabularyBound = false; // set by the bindings, for the thread's end

private:
    std::vector<std::unique_ptr<rt::BoundRecord>> groups_;
};

// The running program thread's formula state (the OS thread's own outside program threads).
FormulaState& formulaState();

// The thread's message text ERR, cut to its 1,000 characters.
void setERR(std::string_view text);
const std::string& ERR();

// Takes the state's groups out of the scope they were bound into (at the thread's end).
void releaseFormulaBindings(FormulaState& state);

} // namespace reports

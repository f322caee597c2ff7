// The per-thread state of the formula language: the bound variable groups (B_, M_, M1_, M2_, R_1,
// BS_1, BS_2, SUM1, JobState) over the run state it shares with the library, the break switch of
// formula programs and the thread's temporary totals. Each program thread has its own; code
// outside every program thread (tests, the GUI stack) uses its OS thread's own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"
#include "reports/class_instances.h"
#include "reports/data_handles.h"

namespace rt {
class Bindings;
class BoundRecord;
class SharedNames;
} // namespace rt

namespace reports {

class FieldGroup;

// The record buffer of a memory table: a row of the library's memory tables.
using MemoryRecord = lib::MemoryRow;

constexpr std::size_t SavedRecordWidth = 15000;              // R_1, blank-padded
constexpr std::size_t TempValueWidth = lib::NamedValueWidth; // a total holds at most this much

// One entry of the temporary totals, in the order added.
struct TempTotal {
    std::string N1_;
    std::string N2_;
    std::string VV_;
};

struct ExpressionCache;

struct FormulaState {
    FormulaState();
    ~FormulaState();
    FormulaState(const FormulaState&) = delete;
    FormulaState& operator=(const FormulaState&) = delete;

    // The run state that the formula language shares with the library: the job-run record, B_1 ..
    // B_20, the test mode and the named strings (lib::runState()).
    lib::RunState& run;
    lib::JobState& job;
    std::string (&B)[20];
    MemoryRecord memory[3]; // the buffers of _MEMORY_, _MEM1_, _MEM2_
    std::string R_1;        // STRING(15000)
    std::string BS_1, BS_2;
    std::string SUM1 = " "; // STRING(1)
    int breakSwitch = 0;    // set by BreakPRG, read by expression lists
    int nesting = 0;        // formula functions evaluating formulas, one inside the other
    std::vector<TempTotal> tempTotals;
    // The record buffers of the handles T_ (TN_, TV_) and TT_ (N1_, N2_, VV_).
    std::string TN_, TV_, N1_, N2_, VV_;
    // The record buffer of the handle N_ (the thread's pooled connections).
    std::int32_t G_CN = 0;
    std::string G_CON, G_OBJ, G_PROVIDER;
    std::unique_ptr<ExpressionCache> expressions; // texts that CALC and Filtr compiled lately
    ResolvedHandle handle;                        // the last data handle resolved
    std::vector<RegisteredHandle> registry;
    std::vector<RegisteredField> registryFields; // in order of NAM1
    // registryFields by upper-case NAM1 (registeredField() makes it at its first look-up).
    std::unordered_map<std::string, const RegisteredField*> registryFieldsByName;
    ClassRegistryPtr classes; // the instances AnyCLS keeps (made on first use)
    // The handle G_: the group the Excel cell window registered (made by its first opening on the
    // thread, kept for the thread's life so that what resolved it stays valid).
    std::shared_ptr<FieldGroup> cellGroup;
    // The record of the queue lent as "Q_", made for the loan it reads (lib::lentQueue()).
    std::unique_ptr<FieldGroup> lentQueue;
    std::uint64_t lentQueueSerial = 0;

    // The bound groups, in binding order: B_, M_, M1_, M2_, the single variables (BS_1, BS_2,
    // SUM1), JobState, R_1. Made at the first call: a thread that never reaches one never makes
    // them.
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
    enum HandleGroup { GroupT = 7, GroupTT = 8, GroupN = 9 };

    // The scope the groups were bound into (nullptr: none); the groups leave it before they go.
    rt::Bindings* boundInto = nullptr;
    bool vocabularyBound = false; // set by the bindings, for the thread's end

private:
    void makeGroups();
    std::vector<std::unique_ptr<rt::BoundRecord>> groups_;
};

// The fields of the bound groups (group) under their labels, as names every thread's scope can take
// in with its own state as the context (the labels are the same in every state); made from the
// first state it is asked with.
const rt::SharedNames& groupFieldNames(FormulaState& state);

// The running program thread's formula state (the OS thread's own outside program threads).
FormulaState& formulaState();

using lib::ERR;
using lib::setERR;

// Takes the state's groups out of the scope they were bound into (at the thread's end).
void releaseFormulaBindings(FormulaState& state);

} // namespace reports

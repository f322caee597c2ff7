/*
 * Resolves a fixed table of names to procedures and binds them, with the thread's variable groups,
 * into its current scope. A supplied function wins over the table's own, and a placeholder stands
 * in when there is neither. The main table becomes one set that scopes share; setFormulaFunction
 * marks it stale and the next bind builds another. BindRun and BindDesign both start with
 * BindFunctions, BindAll chooses between them when a probe shows that binding is needed, and
 * BindJobNames adds the job names afterwards. One mutex guards the supplied functions and the
 * shared sets.
 */
#include "reports/vocabulary.h"

#include <map>
#include <memory>
#include <mutex>

#include "data/directory/table_directory.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/thread_access.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace reports {
namespace {

using Function = std::string (*)(Params);

// One row of a name table. The parameter count must cover each index its function reads, since the
// lambdas use p[0], p[1] and so on without a check.
struct Entry {
    const char* name;
    int parameters;
    Function function; // nullptr: bound to a placeholder
};

// clang-format off
// The vocabulary in binding order. A name with a null function answers "Er <name>".
const Entry vocabularyTable[] = {
    // 0 parameters
    {"LF", 0, nullptr}, {"CommitTrans", 0, nullptr}, {"RollbackTrans", 0, nullptr},
    // 1 parameter
    {"CountNS", 1, nullptr}, {"GrCount", 1, nullptr},
    {"BreakPRG", 1, [](Params p) { return BreakPRG(p[0]); }},
    {"PrnNO", 1, nullptr}, {"oleINIT", 1, nullptr}, {"oleKILL", 1, nullptr}, {"CHAIN", 1, nullptr},
    {"OutXLS", 1, nullptr}, {"SavXLS", 1, nullptr}, {"StartBatch", 1, nullptr}, {"StopBatch", 1, nullptr},
    {"NoFreeMEM", 1, nullptr}, {"Start1", 1, nullptr}, {"Stop1", 1, nullptr}, {"ClipB", 1, nullptr},
    {"RIInsert", 1, nullptr}, {"RIDelete", 1, nullptr},
    {"Filtr", 1, [](Params p) { return Filtr(p[0]); }},
    {"DelLF", 1, [](Params p) { return DelLF(p[0]); }},
    {"SPATH", 1, [](Params p) { return SPATH(p[0]); }},
    {"PRG", 1, [](Params p) { return PRG(p[0]); }},
    {"Glo", 1, nullptr}, {"Loc", 1, nullptr}, {"Sys", 1, nullptr},
    {"TmpERR", 1, [](Params p) { return TmpERR(p[0]); }},
    {"ERR_", 1, [](Params p) { return ERR_(p[0]); }},
    {"Sleep", 1, nullptr}, {"TimeOut", 1, nullptr},
    {"NewID", 1, [](Params p) { return NewID(p[0]); }},
    {"Fclose", 1, nullptr}, {"Fstatus", 1, nullptr}, {"Fnext", 1, nullptr}, {"Fprev", 1, nullptr},
    {"Fdel", 1, nullptr}, {"Vnext", 1, nullptr}, {"Vprev", 1, nullptr}, {"Vclose", 1, nullptr},
    // 2 parameters
    {"SetTEMP", 2, nullptr}, {"STpop", 2, nullptr}, {"YesMARK", 2, nullptr}, {"oleGEX", 2, nullptr},
    {"Bstr", 2, nullptr}, {"BBlob", 2, nullptr}, {"BFile", 2, nullptr}, {"XLScalc", 2, nullptr},
    {"XLScalcROW", 2, nullptr}, {"XLScopy", 2, nullptr}, {"XLSfind", 2, nullptr}, {"XLSfindALL", 2, nullptr},
    {"DiagS", 2, nullptr},
    {"TASD", 2, [](Params p) { return TASD(p[0], p[1]); }},
    {"TUNAS", 2, [](Params p) { return TUNAS(p[0], p[1]); }},
    {"FieVal", 2, [](Params p) { return FieVal(p[0], p[1]); }},
    {"GetVal", 2, [](Params p) { return GetVal(p[0], p[1]); }},
    {"RIUpdate", 2, nullptr},
    {"Find1", 2, [](Params p) { return Find1(p[0], p[1]); }},
    {"CnSTR", 2, nullptr}, {"FS_", 2, nullptr},
    {"SinS", 2, [](Params p) { return SinS(p[0], p[1]); }},
    {"ToASCOEM", 2, nullptr}, {"CvtCHR", 2, nullptr},
    {"CvtHB", 2, [](Params p) { return CvtHB(p[0], p[1]); }},
    {"COLORDIAL", 2, [](Params p) { return COLORDIAL(p[0], p[1]); }},
    {"CALC", 2, [](Params p) { return CALC(p[0], p[1]); }},
    {"RUN", 2, nullptr}, {"RUNEXE", 2, nullptr}, {"RUNWIN", 2, nullptr}, {"Period", 2, nullptr},
    {"SMonth", 2, [](Params p) { return SMonth(p[0], p[1]); }},
    {"UserDate", 2, nullptr},
    {"SQLData", 2, [](Params p) { return SQLData(p[0], p[1]); }},
    {"PassW", 2, nullptr}, {"MsgBX", 2, nullptr}, {"YesNo", 2, nullptr}, {"ChSp", 2, nullptr},
    {"BeginTrans", 2, nullptr}, {"Fadd", 2, nullptr}, {"Fappend", 2, nullptr}, {"Fput", 2, nullptr},
    {"T_", 2, [](Params p) { return T_(p[0], p[1]); }},
    {"TS_", 2, [](Params p) { return TS_(p[0], p[1]); }},
    // 3 parameters
    {"AnyCLS", 3, nullptr}, {"oleSET", 3, nullptr}, {"ExDDE", 3, nullptr}, {"UpdSQL", 3, nullptr},
    {"Bado", 3, nullptr}, {"E_", 3, nullptr}, {"EP_", 3, nullptr}, {"DiagT", 3, nullptr},
    {"TAS", 3, [](Params p) { return TAS(p[0], p[1], p[2]); }},
    {"FindRTF", 3, nullptr},
    {"MkEXP", 3, [](Params p) { return MkEXP(p[0], p[1], p[2]); }},
    {"SetVal", 3, [](Params p) { return SetVal(p[0], p[1], p[2]); }},
    {"LocInfo", 3, nullptr}, {"SysInfo", 3, nullptr}, {"SysMetrics", 3, nullptr}, {"Feditor", 3, nullptr},
    {"Find", 3, [](Params p) { return Find(p[0], p[1], p[2]); }},
    {"Wfind", 3, nullptr}, {"LookVNT", 3, nullptr}, {"GetREC", 3, nullptr},
    {"CarCdr", 3, [](Params p) { return CarCdr(p[0], p[1], p[2]); }},
    {"Money", 3, [](Params p) { return Money(p[0], p[1], p[2]); }},
    {"PopMENU", 3, nullptr}, {"DateSQL", 3, nullptr}, {"UserSt", 3, nullptr}, {"UserTx", 3, nullptr},
    {"MsgTime", 3, nullptr}, {"Fopen", 3, nullptr}, {"Fsend", 3, nullptr}, {"Frec", 3, nullptr},
    {"Fget", 3, nullptr}, {"Vopen", 3, nullptr},
    // 4 parameters
    {"XMLio", 4, nullptr}, {"LCpop", 4, nullptr},
    {"TT_", 4, [](Params p) { return TT_(p[0], p[1], p[2], p[3]); }},
    {"FormXLS", 4, nullptr},
    {"ScanSTR", 4, [](Params p) { return ScanSTR(p[0], p[1], p[2], p[3]); }},
    {"DiagN", 4, nullptr}, {"DiagXV", 4, nullptr}, {"DiagV", 4, nullptr}, {"XlsEX", 4, nullptr},
    {"Obj", 4, nullptr}, {"Reg", 4, nullptr},
    {"ChWord", 4, [](Params p) { return ChWord(p[0], p[1], p[2], p[3]); }},
    {"Fsqlopen", 4, nullptr},
    // 5 parameters
    {"XLSwork", 5, nullptr}, {"DiagR", 5, nullptr}, {"Prop", 5, nullptr}, {"SelMEM", 5, nullptr},
    {"GetSQL", 5, nullptr},
    {"FILEDIAL", 5, [](Params p) { return FILEDIAL(p[0], p[1], p[2], p[3], p[4]); }},
    {"Mes", 5, nullptr}, {"Work", 5, nullptr}, {"Wrk1", 5, nullptr},
    // 6, 7, 9 and 11 parameters
    {"EqSQG", 6, nullptr}, {"BrMEM", 6, nullptr}, {"ExeProc", 6, nullptr},
    {"EditQ", 7, nullptr}, {"BrSQL1", 7, nullptr},
    {"GetVNT", 9, nullptr}, {"BrVNT", 9, nullptr},
    {"BrSQL", 11, nullptr},
};

// The names bound only for job runs, with their real numbers of parameters.
const Entry jobNames[] = {
    {"TDN", 1, nullptr}, {"TD", 1, nullptr}, {"TDF", 1, nullptr}, {"GrTS", 2, nullptr},
    {"S_", 2, nullptr},  {"SB_", 2, nullptr}, {"SN_", 2, nullptr}, {"ST_", 2, nullptr},
    {"SV_", 3, nullptr}, {"Writeln", 3, nullptr}, {"SETPAR", 2, nullptr},
};
// Kept out of the vocabulary because its binding depends on the mode: BindRun binds it as a
// procedure, BindDesign as a stub.
const Entry makeTab = {"MakeTAB", 1, nullptr};

// Bound to RunTimeOnlyStub at design time, in this order.
const char* const designStubs[] = {"MakeTAB", "TDN", "TD", "TDF", "S_", "SB_", "SV_",
                                   "SN_", "ST_", "GrTS", "Writeln", "SETPAR", "XlsEX"};
// clang-format on

std::mutex suppliedMutex;
// Keyed by rt::normalName, so every lookup and change must normalise the name the same way. The
// map is made on first use, which lets functions be supplied during static initialisation. Callers
// hold suppliedMutex.
std::map<std::string, FormulaFunction>& supplied()
{
    static std::map<std::string, FormulaFunction> functions;
    return functions;
}

// The supplied function under a name; the caller holds suppliedMutex.
FormulaFunction suppliedLocked(const char* name)
{
    auto it = supplied().find(rt::normalName(name));
    return it == supplied().end() ? FormulaFunction() : it->second;
}

// Returns a copy, which stays usable after the lock is gone. Do not call it with suppliedMutex
// held: the mutex is not recursive, so code that already has it uses suppliedLocked.
FormulaFunction suppliedFunction(const char* name)
{
    std::lock_guard lock(suppliedMutex);
    return suppliedLocked(name);
}

rt::FormulaProcedure procedureFor(const Entry& e, FormulaFunction supplied)
{
    if (supplied)
        return supplied;
    if (e.function)
        return e.function;
    // The text is built once and captured by value, so the placeholder does not depend on the
    // entry. For "LF" a call puts "Er LF" in ERR and returns the same text, so a formula using it
    // still gets a value.
    const std::string text = std::string("Er ") + e.name;
    return [text](Params) {
        setERR(text);
        return text;
    };
}

// Binds a single name straight into one scope, for names outside the shared set. The supplied
// function is looked up at this moment, so a later change needs another bind.
void bindEntry(rt::Bindings& scope, const Entry& e)
{
    scope.bindProcedure(e.name, e.parameters, procedureFor(e, suppliedFunction(e.name)));
}

// The procedures every thread binds first, as one set for the whole process: the vocabulary and the
// entry points the library calls by name. Made anew when a supplied function changes; a set once
// made stays alive for the scopes that took it in.
struct ProcedureSets {
    // Held through pointers so that a growing vector does not move the sets; references handed out
    // earlier stay valid.
    std::vector<std::unique_ptr<rt::SharedNames>> made;
    bool current = false;
};
ProcedureSets& procedureSets()
{
    static ProcedureSets sets;
    return sets;
}

// Builds the set under the lock if it is stale, otherwise returns the newest one. The reference
// outlives the lock because sets are added but not removed.
const rt::SharedNames& vocabularyProcedures()
{
    std::lock_guard lock(suppliedMutex);
    ProcedureSets& sets = procedureSets();
    if (!sets.current) {
        auto names = std::make_unique<rt::SharedNames>();
        // Uses suppliedLocked because the mutex is already held here.
        for (const Entry& e : vocabularyTable)
            names->addProcedure(e.name, e.parameters, procedureFor(e, suppliedLocked(e.name)));
        // These two are callable from formulas but are not in vocabularyTable, so vocabulary() and
        // placeholderNames() do not list them.
        names->addProcedure("BindAll", 1, [](Params p) { return BindAll(p[0]); });
        names->addProcedure("CompileFind", 3, [](Params p) { return CompileFind(p[0], p[1], p[2]); });
        sets.made.push_back(std::move(names));
        sets.current = true;
    }
    return *sets.made.back();
}

} // namespace

// The names are views of string literals in the table, so they stay valid for the life of the
// program.
std::vector<VocabularyName> vocabulary()
{
    std::vector<VocabularyName> names;
    for (const Entry& e : vocabularyTable)
        names.push_back({e.name, e.parameters});
    return names;
}

// Stores or removes the function, then marks the shared set stale. It touches no scope: those
// already bound keep the procedures they took in, and the next BindFunctions call picks up the
// change.
void setFormulaFunction(std::string_view name, FormulaFunction function)
{
    std::lock_guard lock(suppliedMutex);
    if (function)
        supplied()[rt::normalName(name)] = std::move(function);
    else
        supplied().erase(rt::normalName(name));
    procedureSets().current = false;
}

std::vector<std::string> placeholderNames()
{
    std::vector<std::string> names;
    auto note = [&](const Entry& e) {
        // The lock is taken anew for each name, so a function supplied from another thread
        // meanwhile may show for later names only.
        if (!e.function && !suppliedFunction(e.name))
            names.emplace_back(e.name);
    };
    for (const Entry& e : vocabularyTable)
        note(e);
    for (const Entry& e : jobNames)
        note(e);
    note(makeTab);
    return names;
}

// Can be repeated on the same scope, and is the step that records where this thread's variables
// are bound.
void BindFunctions()
{
    rt::Bindings& scope = rt::currentBindings();
    FormulaState& state = formulaState();
    // A state is bound into one scope at a time, so its variables leave the former scope before
    // they enter another.
    if (state.boundInto && state.boundInto != &scope)
        releaseFormulaBindings(state);
    // The procedures first, then the fields of the groups in their order, both as if bound one by
    // one. No variable of the groups is named like a procedure, so T_, TS_ and the entry points
    // mean the same as when they were bound after the groups.
    scope.share(vocabularyProcedures(), nullptr);
    // The fields belong to this thread's state, so they are shared together with its address; the
    // procedures above are common to all threads and pass nullptr.
    scope.share(groupFieldNames(state), &state);
    // BindAll compares this pointer with the current scope to decide whether binding can be
    // skipped.
    state.boundInto = &scope;
    state.vocabularyBound = true;
}

void BindRun()
{
    BindFunctions();
    bindEntry(rt::currentBindings(), makeTab);
}

// The stubs come after BindFunctions because XlsEX is also in the vocabulary and has to end up as
// the stub. All are bound with 5 parameters, whatever their real number.
void BindDesign()
{
    BindFunctions();
    rt::Bindings& scope = rt::currentBindings();
    for (const char* name : designStubs)
        scope.bindProcedure(name, 5, RunTimeOnlyStub);
}

std::string BindAll(std::string_view mode)
{
    rt::Bindings& scope = rt::currentBindings();
    // A cheap probe: the value of Filtr(0) is ignored, and only the error code left in the scope
    // tells whether the name could be evaluated.
    rt::evaluateText("Filtr(0)", scope);
    // A scope that some other state's variables were bound into (threads sharing a scope) still
    // needs this thread's variables.
    if (scope.errorCode() == 0 && formulaState().boundInto == &scope)
        return "";
    ERR_("1");
    if (rt::blank(mode))
        BindDesign();
    else
        BindRun();
    return "1";
}

// Binds the job names even when BindAll found the vocabulary in place and did nothing, so each job
// start picks up the functions supplied by then.
void BindJobNames()
{
    BindAll("ALL");
    rt::Bindings& scope = rt::currentBindings();
    for (const Entry& e : jobNames)
        bindEntry(scope, e);
}

std::string BindAllTables(std::string_view flag)
{
    data::BindEveryTable();
    // Library tables are numbered downwards from -1, and the first number for which the directory
    // returns '' ends the loop, so a gap in the numbers would hide the tables after it.
    if (!rt::blank(flag))
        for (int n = -1;; --n)
            if (data::TableDirectory("BIND", rt::numberText(std::int64_t(n))).empty())
                break;
    return std::string(flag);
}

// Ignores its arguments and only returns the text; unlike the placeholders it leaves ERR alone.
std::string RunTimeOnlyStub(Params)
{
    return "RunTime only.";
}

// The once flag keeps a second call from adding the hooks again, which would bind and release
// twice on each thread.
void registerVocabulary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        addFormulaThreadHooks([] { BindAll("ALL"); },
                              [](FormulaState* state) {
                                  // The class instances give their tables back while the
                                  // thread's tables are still there.
                                  if (state) {
                                      state->classes.reset();
                                      // The scope must let go of the variables before the state
                                      // that holds them is destroyed, as another thread may share
                                      // that scope.
                                      releaseFormulaBindings(*state);
                                  }
                              });
    });
}

} // namespace reports

// The formula vocabulary and how it is bound: the 146 function names with their numbers of
// parameters, the variable groups, the design-time stubs and the job-time names, bound per thread
// into the evaluator's current scope.
//
// At program start call registerVocabulary(): every program thread then binds the vocabulary at its
// start, so that lists, searches and forms can evaluate formulas (and call CompileFind) by name.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/dialogs/job_state.h"

namespace reports {

using Params = std::span<const std::string>;
using FormulaFunction = std::function<std::string(Params)>;

struct VocabularyName {
    std::string_view name;
    int parameters;
};

// The 146 names in binding order (by number of parameters, then the fixed sequence).
std::vector<VocabularyName> vocabulary();

// Installs the thread hooks that bind the vocabulary on every new program thread ("ALL") and take
// the thread's variables out of its scope at its end. Call once at program start, after the hook
// that gives each thread its binding scope. Repeated calls do nothing.
void registerVocabulary();

// Supplies the procedure behind a vocabulary name, a job-time name or MakeTAB (for functions built
// outside this folder); takes effect on threads that bind afterwards. An empty function brings the
// name's own procedure (or its placeholder) back.
void setFormulaFunction(std::string_view name, FormulaFunction function);

// Names (vocabulary, job-time names, MakeTAB) bound to a placeholder that answers "Er <name>":
// no function of their own is bound.
std::vector<std::string> placeholderNames();

// Binding in the order of the language: the functions, B_, M_, M1_, M2_, BS_1, BS_2, T_, TS_,
// SUM1, JobState, R_1.
void BindFunctions();
// BindFunctions, then MakeTAB.
void BindRun();
// BindFunctions, then the job-time names, MakeTAB and XlsEX to RunTimeOnlyStub.
void BindDesign();
// Binds the vocabulary on this thread unless it is bound already: "1" when it bound now, '' when
// it was bound. A non-blank mode binds for runs, a blank one for the editors.
std::string BindAll(std::string_view mode);
// At every job start: BindAll("ALL"), then the eleven job-time names.
void BindJobNames();
// Binds the fields of every application table (numbers 1, 2, ...) and, when flag is not blank,
// of the library's tables (-1, -2, ...). Returns flag.
std::string BindAllTables(std::string_view flag);

std::string RunTimeOnlyStub(Params params);

// The guard of side effects in the editors' test modes, the test mode and the reading of optional
// parameters are the run state's, shared with the library.
using lib::ParamValue;
using lib::RuntimeOnly;
using lib::setTestMode;
using lib::testMode;

} // namespace reports

#include "reports/library_bindings.h"

#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/message_function.h"
#include "library/dialogs/run_time_log.h"
#include "library/dialogs/text_window.h"
#include "library/stores/object_store.h"
#include "library/stores/settings_store.h"
#include "reports/blob_functions.h"
#include "reports/class_functions.h"
#include "reports/loop_class.h"
#include "reports/record_copying.h"
#include "reports/record_lookups.h"
#include "reports/sql_values.h"
#include "reports/vocabulary.h"

namespace reports {
namespace {

struct Supplied {
    const char* name;
    std::string (*function)(Params);
};

// The library's dialogs that do not ask the guard themselves ask it here, as every dialog of the
// formulas does: kind 3, refused ''. The others (Mes, the text window's uses, the calendar, the
// period, the password, the spell check, Prop with Loc, Glo and Sys, Obj and the OLE functions)
// ask it inside with their own kinds; Sleep and ToASCOEM change nothing and are not guarded.
template <class F> std::string dialog(F f)
{
    if (RuntimeOnly(3))
        return "";
    return f();
}

// clang-format off
const Supplied suppliedFunctions[] = {
    // The library's functions.
    {"Mes", [](Params p) { return lib::Mes(p[0], p[1], p[2], p[3], p[4]); }},
    {"YesNo", [](Params p) { return lib::YesNo(p[0], p[1]); }},
    {"MsgBX", [](Params p) { return lib::MsgBX(p[0], p[1]); }},
    {"MsgTime", [](Params p) { return lib::MsgTime(p[0], p[1], p[2]); }},
    {"TimeOut", [](Params p) { return dialog([&] { return lib::TimeOut(p[0]); }); }},
    {"UserDate", [](Params p) { return lib::UserDate(p[0], p[1]); }},
    {"DateSQL", [](Params p) { return dialog([&] { return lib::DateSQL(p[0], p[1], p[2]); }); }},
    {"Period", [](Params p) { return lib::Period(p[0], p[1]); }},
    {"PassW", [](Params p) { return lib::PassW(p[0], p[1]); }},
    {"UserSt", [](Params p) { return lib::UserSt(p[0], p[1], p[2]); }},
    {"UserTx", [](Params p) { return lib::UserTx(p[0], p[1], p[2]); }},
    {"ChSp", [](Params p) { return lib::ChSp(p[0], p[1]); }},
    {"ToASCOEM", [](Params p) { return lib::ToASCOEM(p[0], p[1]); }},
    {"Sleep", [](Params p) { return lib::Sleep(p[0]); }},
    {"Loc", [](Params p) { return lib::Loc(p[0]); }},
    {"Glo", [](Params p) { return lib::Glo(p[0]); }},
    {"Sys", [](Params p) { return lib::Sys(p[0]); }},
    {"Prop", [](Params p) { return lib::Prop(p[0], p[1], p[2], p[3], p[4]); }},
    {"Obj", [](Params p) { return lib::Obj(p[0], p[1], p[2], p[3]); }},
    {"oleINIT", [](Params p) { return lib::oleINIT(p[0]); }},
    {"oleKILL", [](Params p) { return lib::oleKILL(p[0]); }},
    {"oleSET", [](Params p) { return lib::oleSET(p[0], p[1], p[2]); }},
    {"oleGEX", [](Params p) { return lib::oleGEX(p[0], p[1]); }},
    {"SetTEMP", [](Params p) { return dialog([&] { return lib::SetTEMP(p[0], p[1]); }); }},
    // Long data, records with their integrity, the clipboard.
    {"BBlob", [](Params p) { return BBlob(p[0], p[1]); }},
    {"BFile", [](Params p) { return BFile(p[0], p[1]); }},
    {"Bstr", [](Params p) { return Bstr(p[0], p[1]); }},
    {"Bado", [](Params p) { return Bado(p[0], p[1], p[2]); }},
    {"RIInsert", [](Params p) { return RIInsert(p[0]); }},
    {"RIUpdate", [](Params p) { return RIUpdate(p[0], p[1]); }},
    {"RIDelete", [](Params p) { return RIDelete(p[0]); }},
    {"ClipB", [](Params p) { return ClipB(p[0]); }},
    // Record and text copying.
    {"EqSQG", [](Params p) { return EqSQG(p[0], p[1], p[2], p[3], p[4], p[5]); }},
    // Record lookups and values read from the SQL server.
    {"GetVNT", [](Params p) { return GetVNT(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]); }},
    {"GetREC", [](Params p) { return GetREC(p[0], p[1], p[2]); }},
    {"LookVNT", [](Params p) { return LookVNT(p[0], p[1], p[2]); }},
    {"GetSQL", [](Params p) { return GetSQL(p[0], p[1], p[2], p[3], p[4]); }},
    // Instances kept across calls, and texts between code pages.
    {"AnyCLS", [](Params p) { return AnyCLS(p[0], p[1], p[2]); }},
    {"CvtCHR", [](Params p) { return CvtCHR(p[0], p[1]); }},
};
// clang-format on

} // namespace

void supplyLibraryFunctions(bool supply)
{
    for (const Supplied& s : suppliedFunctions)
        setFormulaFunction(s.name, supply ? FormulaFunction(s.function) : FormulaFunction());
    registerLoopClass(supply);
}

std::vector<std::string> libraryFunctionNames()
{
    std::vector<std::string> names;
    for (const Supplied& s : suppliedFunctions)
        names.emplace_back(s.name);
    return names;
}

} // namespace reports

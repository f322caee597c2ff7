/*
 * Opens procedures by a name given as text and reports the outcome as text. ExeProc turns the
 * action word into a request number in the thread's globals, normalises the name and looks it up
 * in a fixed table. Two names are handled here, LOADLPU through an installed loader and SETPATH
 * directly; the others go to the procedure registry. A window procedure answers through the
 * thread's RESPONSE, which is cleared before the call and read after it. The loader must be
 * installed with setLoader before LOADLPU can work.
 */
#include "shell/callbyname/call_by_name.h"

#include <algorithm>

#include "data/directory/table_file_names.h"
#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/values/text.h"

namespace shell {
namespace {

// The 141 window procedures that the call by name opens, grouped by the subsystem that owns them.
constexpr const char* WindowNames[] = {
    // Dictionaries and classifiers.
    "BRBGX",
    "UPS5RISK",
    "BRS5RISK",
    "UPS3OKP",
    "BRS3OKP",
    "BRS11OKPD",
    "TRBGX",
    "UPBB4X",
    "BRS11OKVED",
    "UPS1OKSM",
    "BRS1OKSM",
    "UPS2OKATO",
    "BRS2OKATO",
    "BRS9GO1",
    "BRS11KFC",
    "BRS11KOPF",
    "BRS11OKOGU",
    "BRSVIZ",
    "TRED",
    "TRSMU1",
    "BRS4VIDDOC",
    "BRSTAT",
    "BRB2",
    "BRFIN",
    "BRFIN2",
    "UPS4VIDD",
    "BRS4VIDD",
    "BRS4VIDDOT",
    "BRBB9",
    "BRBB8",
    "BRBB6",
    "BRBB7",
    "BRPPROST",
    "BRS10SOST1",
    "BROKER",
    "BRS23OKATOR",
    "BRS3OKOFG",
    "BRS3OKOF",
    "BRS6NSKAT",
    // Device catalogue and registries.
    "UPAPRED",
    "BRAPRED",
    "UPR1PROD",
    "BRR1CP",
    "BRR1REG",
    "UPAPROD1",
    "BRAPROD1",
    "BRR1REGCI",
    "BRPRODSERT",
    "UPPP1SERT",
    "BRS9PC",
    "BRSVAL",
    "UPPP2ORGAN",
    "BRP2ORGAN",
    "BRS4SP1",
    "UPR1X",
    "UPP1PRED",
    "BRPREDSERT",
    "UPP1LIZ",
    // Hospital device accounting.
    "BRAA3",
    "UPAA17",
    "UPAA1",
    "UPAA1LP",
    "UPAA1L",
    "UPAA10",
    "BRAA15S",
    "UPAA3",
    "SELAA13",
    "UPAA16",
    "UPAA150",
    "UPAA153",
    "UPAA152",
    "UPAA151",
    "BRAA18",
    "UPAA1551",
    "BRAA156",
    "TRLPU1",
    "UPBRAA11",
    "BRAA15X1",
    // Equipment standards.
    "BROCN",
    "BRBB4",
    "BRBB4V",
    "BRBB4Q1",
    "TRBB4SEL",
    "BRABB4",
    "UPK1",
    "TRBB4N",
    "BRB2P",
    "BRABB5",
    "BRBB5PR",
    "BRPOWER",
    "BRDS1",
    "TRCLASS1",
    "BRBB5",
    "BRVRACH",
    "TRBB4S",
    "TRSTD",
    "UPBB91",
    "UPBB92",
    "UPBB94",
    "TRLPUSTD",
    "TRREGSTD",
    // Hospital operations and acts.
    "UPBRAA12",
    "TRLPU2",
    "BRAA13",
    "BRAA13X",
    "BRAA133",
    "TRLPU155",
    "UPAA155",
    "BRAOD",
    "UPAKT1",
    "UPAKT2",
    "BRAKT",
    "UPAOC11B",
    "BRAOC1B",
    "UPAOC11",
    "BRAOC1",
    "BRAOC2",
    "BRAOC3",
    "BRAO8A",
    "BRAKTS",
    // Region administration.
    "TRREG",
    "UPAA_RO1LIZD",
    "UPAA_RO1LIZ",
    "UPAA_RO1REM",
    "BRAAA1",
    "TRAA_RO11REM",
    "UPAA_RO1",
    "TRAA_RO11",
    "BRFIN3R",
    "TRFIN3",
    "UPBRF11",
    "TRRTABF",
    "UPBRF12",
    "UPBRF13",
    "TRRTABFN",
    "UPBRF13VVN",
    "BRAA_RO2",
    "TRLTABF",
    "BRAA15",
    "TRPLAN",
    "BRLPU1",
};

// Holds the one loader as a function-local static, so it is constructed on first use, even when
// that happens during another file's static initialisation. It returns a reference because
// setLoader assigns through it.
Loader& loader()
{
    static Loader function;
    return function;
}

// Leading blanks removed, trailing blanks dropped (the comparison is blank-padded), ASCII letters
// upper-cased: procedure names are Latin letters, digits and "_".
std::string normalised(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    std::string out(first == std::string_view::npos ? std::string_view{} : rt::clip(text.substr(first)));
    // Bytes outside a to z stay as they are, so the result does not depend on the locale.
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// The word is cut to three letters after normalising, so "  select" becomes "SEL" and asks for a
// selection. A shorter word such as "SE" matches nothing and falls through to viewing.
glo::Request requestOf(std::string_view action)
{
    const std::string word = normalised(action).substr(0, 3);
    if (word == "SEL") {
        return glo::request::Select;
    }
    if (word == "INS") {
        return glo::request::Insert;
    }
    if (word == "CHA") {
        return glo::request::Change;
    }
    if (word == "DEL") {
        return glo::request::Delete;
    }
    return glo::request::View;
}

// Takes the name as the caller wrote it, not the normalised key, so the message shows the original
// spelling.
std::string unknown(std::string_view name)
{
    return "Er: НЕТ " + std::string(name);
}

} // namespace

const std::vector<std::string>& callByNameTable()
{
    // Built once, on the first call; later calls return the same vector, so references to it stay
    // valid.
    static const std::vector<std::string> table = [] {
        std::vector<std::string> names{"LOADLPU", "SETPATH"};
        names.insert(names.end(), std::begin(WindowNames), std::end(WindowNames));
        return names;
    }();
    return table;
}

std::vector<std::string> unbuiltCallByNames()
{
    std::vector<std::string> missing;
    for (const std::string& name : callByNameTable()) {
        // SETPATH is carried out by ExeProc itself and needs no registration, so it cannot be
        // missing.
        if (name == "SETPATH") {
            continue;
        }
        // LOADLPU is not looked up in the registry; it counts as built once the stored function
        // has a target.
        const bool built =
            name == "LOADLPU" ? static_cast<bool>(loader()) : lib::findProcedure(name) != nullptr;
        if (!built) {
            missing.push_back(name);
        }
    }
    return missing;
}

void setLoader(Loader function)
{
    loader() = std::move(function);
}

std::string ExeProc(std::string_view action, std::string_view name, std::string_view first,
                    std::string_view second, std::string_view, std::string_view)
{
    // This check comes first, so in such a mode the thread's REQUEST and RESPONSE keep their
    // values.
    if (lib::RuntimeOnly(2)) {
        return lib::jobState().ERR;
    }
    glo::ThreadGlobals& g = glo::thread();
    // Set before the name is looked up, so an unknown name also leaves the new request and a
    // cleared response behind.
    g.REQUEST = requestOf(action);
    g.RESPONSE = 0; // a procedure that leaves no response has not completed

    const std::string key = normalised(name);
    const auto& table = callByNameTable();
    // The comparison is exact and the table is in capitals, so it relies on the key being
    // normalised: " brakt " is found as "BRAKT".
    if (std::find(table.begin(), table.end(), key) == table.end()) {
        return unknown(name);
    }
    if (key == "LOADLPU") {
        if (!loader()) {
            lib::logRunMessage("Процедура не построена: LOADLPU");
            return unknown(name);
        }
        // The arguments change places: the caller's second text is the kind and the first is the
        // replace flag.
        return loader()(second, first);
    }
    if (key == "SETPATH") {
        // The order is swapped here too. With "BASE" as first and a folder as second, the call
        // becomes SETPATH(folder, "BASE").
        return data::SETPATH(second, first);
    }
    // A name can be in the table while its procedure is not registered; the caller then gets the
    // same answer as for an unknown name.
    if (!lib::callProcedure(key)) {
        return unknown(name);
    }
    // Read after the procedure has returned; any value other than 1, including the 0 set above,
    // gives an empty text.
    return glo::thread().RESPONSE == 1 ? "OK" : "";
}

} // namespace shell

/*
 * Opens a browse from a form button and brings the chosen code back into the form's record.
 * classifierLookups gives a table of button, procedure, prime and copyBack; runCodedLookup finds
 * the entry of the pressed button and runs its steps in order: prime, browse, copyBack. The two
 * sides meet in the thread's table records: prime leaves the starting key there, and copyBack
 * reads the choice from the same record.
 */
#include "catalogue/coded_lookup.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>

namespace catalogue {

namespace {

rt::TableCopy& tableOf(const std::string& label)
{
    return data::threadTable(data::tableNumber(label));
}

std::string text(const rt::Record& r, const std::string& field)
{
    std::string v;
    r.text(field, v);
    return std::string(rt::clip(v));
}

long number(const rt::Record& r, const std::string& field)
{
    return std::atol(text(r, field).c_str());
}

} // namespace

std::vector<CodedLookup> classifierLookups(const std::string& p)
{
    // Label and field are captured by value, since the returned function runs after this call has
    // ended. A card value of "12300" primes the browse with "123".
    auto firstThree = [](const std::string& label, const std::string& field) {
        return [label, field](const rt::Record& card) {
            rt::Record& r = tableOf(label).record();
            r.clear();
            r.setText(label == "S11KFC" ? "S11K:KOD" : "S11P:KOD", rt::firstChars(text(card, field), 3));
        };
    };
    return {
        {"?BKFC", "BRS11KFC", firstThree("S11KFC", p + ":KFC"),
         [p](rt::Record& card) { card.setText(p + ":KFC", text(tableOf("S11KFC").record(), "S11K:KOD")); }},
        {"?BKOPF", "BRS11KOPF", firstThree("S11KOPF", p + ":KOPF"),
         [p](rt::Record& card) { card.setText(p + ":KOPF", text(tableOf("S11KOPF").record(), "S11P:KOD")); }},
        {"?BUTTON5", "BRS1OKSM",
         [p](const rt::Record& card) {
             rt::TableCopy& t = tableOf("S1OKSM");
             t.record().clear();
             t.record().setText("S1:A2", text(card, p + ":OKCM"));
             if (t.get(t.description().keyIndex("S1:KA2")) != 0)
                 t.record().clear();
         },
         [p](rt::Record& card) { card.setText(p + ":OKCM", text(tableOf("S1OKSM").record(), "S1:A2")); }},
        {"?BUTTON5:2", "BRS2OKATO",
         [p](const rt::Record& card) {
             rt::TableCopy& t = tableOf("S2OKATO");
             t.record().clear();
             // Passing through number drops leading zeros, so "077" is looked up as "77" and a
             // blank region as "0".
             t.record().setText("S2:GAI", std::to_string(number(card, p + ":REGION")));
             if (t.get(t.description().keyIndex("S2:KGAI")) != 0)
                 t.record().clear();
         },
         [p](rt::Record& card) {
             card.setText(p + ":REGION", std::to_string(number(tableOf("S2OKATO").record(), "S2:GAI")));
         }},
    };
}

bool runCodedLookup(lib::RecordForm& form, const rt::Event& ev, const std::vector<CodedLookup>& lookups)
{
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    rt::Window& w = form.window();
    for (const CodedLookup& l : lookups) {
        if (ev.control != w.controlNumber(l.button))
            continue;
        form.takeFields();
        l.prime(form.record());
        glo::ThreadGlobals& g = glo::thread();
        g.REQUEST = lib::request::Select;
        // Cleared before the call, so that a 1 left by an earlier procedure can't pass for a
        // choice and trigger copyBack.
        g.RESPONSE = 0;
        if (lib::callProcedure(l.procedure) && g.RESPONSE == 1)
            l.copyBack(form.record());
        // The buffer shown first, so that the refresh takes no stale edit back over the choice; the
        // refresh then reads the linked names anew.
        form.showRecord();
        form.refresh();
        w.select(ev.control);
        // True even when the browse was left without a choice: the event was still this button's.
        return true;
    }
    return false;
}

} // namespace catalogue

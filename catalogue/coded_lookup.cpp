#include "catalogue/coded_lookup.h"

#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

namespace catalogue {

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
        g.RESPONSE = 0;
        if (lib::callProcedure(l.procedure) && g.RESPONSE == 1)
            l.copyBack(form.record());
        // The buffer shown first, so that the refresh takes no stale edit back over the choice; the
        // refresh then reads the linked names anew.
        form.showRecord();
        form.refresh();
        w.select(ev.control);
        return true;
    }
    return false;
}

} // namespace catalogue

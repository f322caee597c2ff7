/*
 * Moves values between cards, look-up windows and lists through the calling thread's table buffers
 * and its global request and response. A region button takes the card's typed fields, primes the
 * looked-up table's buffer, calls the procedure by name and copies the chosen record back only on
 * response 1. The pick-list loop is the other side of such a call, leaving the chosen record in
 * the buffer and the outcome in the form's RS. Field labels are resolved at run time, and an
 * unknown one throws.
 */
#include "region/card_steps.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "data/tables/AA_RO1.h"
#include "data/tables/AA_RO1VD.h"
#include "data/tables/S4VIDD.h"
#include "library/browse/view_browse.h"
#include "library/dialogs/message_function.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

namespace region {

namespace {

std::string fieldText(const rt::Record& record, const std::string& label)
{
    std::string value;
    if (!record.text(label, value))
        throw std::logic_error("region card: no field " + label);
    return value;
}

void setField(rt::Record& record, const std::string& label, const std::string& value)
{
    if (!record.setText(label, value))
        throw std::logic_error("region card: no field " + label);
}

} // namespace

int kindNumber(const std::string& text)
{
    // Nine digits at most, as 999999999 fits an int while ten digits may not. "012" gives 12; "-3"
    // and "1 " give 0, which is why organisationKind() clips the field first.
    if (text.empty() || text.size() > 9)
        return 0;
    for (char c : text)
        if (c < '0' || c > '9')
            return 0;
    return std::atoi(text.c_str());
}

int organisationKind(const rt::Record& organisation)
{
    return kindNumber(std::string(rt::clip(organisation.text(AA_RO1::VID.index))));
}

long callWith(const std::string& procedure, long request)
{
    auto& g = glo::thread();
    g.REQUEST = request;
    // Zeroed before the call, so a procedure that sets no response answers 0 and not what an
    // earlier call left behind.
    g.RESPONSE = 0;
    lib::callProcedure(procedure);
    return g.RESPONSE;
}

namespace {

// A look-up of the card's region or district: the looked-up table's fields primed from the card's
// record (what the user typed taken first), copied back on response 1 only, the card shown again.
struct RegionLookup {
    const char* procedure;
    const char* table;
    std::vector<std::pair<std::string, std::string>> fields; // {looked-up field, card field}
    // Set for the region only: a district code belongs to its region, so OKATO2 cannot be kept
    // once another region is chosen.
    bool blanksDistrict;
};

const RegionLookup& regionLookup()
{
    static const RegionLookup l = {
        "BRS2OKATO", "S2OKATO", {{"S2:OKATO1", "RO1:OKATO1"}, {"S2:GAI", "RO1:GAI"}}, true};
    return l;
}

const RegionLookup& districtLookup()
{
    static const RegionLookup l = {
        "BRS23OKATOR",
        "S23OKATOR",
        {{"S23:OKATO1", "RO1:OKATO1"}, {"S23:GAI", "RO1:GAI"}, {"S23:OKATO2", "RO1:OKATO2"}},
        false};
    return l;
}

void lookUpRegion(lib::RecordForm& form, const RegionLookup& lookup)
{
    form.takeFields();
    rt::Record& card = form.record();
    rt::Record& looked = data::threadTable(data::tableNumber(lookup.table)).record();
    for (const auto& [their, ours] : lookup.fields)
        setField(looked, their, fieldText(card, ours));
    if (callWith(lookup.procedure, lib::request::Select) == 1) {
        for (const auto& [their, ours] : lookup.fields)
            setField(card, ours, fieldText(looked, their));
        if (lookup.blanksDistrict)
            setField(card, "RO1:OKATO2", "");
    }
    form.showRecord();
}

} // namespace

bool takeRegionButtons(lib::RecordForm& form, const rt::Event& ev)
{
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    rt::Window& w = form.window();
    if (ev.control == w.controlNumber("?BRG")) {
        lookUpRegion(form, regionLookup());
        return true;
    }
    if (ev.control != w.controlNumber("?BRA"))
        return false;
    form.takeFields();
    if (form.record().integer(AA_RO1::GAI.index) == 0)
        lookUpRegion(form, regionLookup());
    // Tested again because the region look-up may have been left without a choice. GAI is then
    // still 0 and the district look-up does not open, yet the event counts as handled.
    if (form.record().integer(AA_RO1::GAI.index) != 0)
        lookUpRegion(form, districtLookup());
    return true;
}

std::string provisionalCode(long clock, int dayOfMonth, std::size_t length)
{
    // At noon on the 7th the clock is 4320001, giving "x-43200017"; a length of 8 cuts it to
    // "x-432000". The cut takes the day first, then the clock's last digits.
    std::string code = "x-" + std::to_string(clock) + std::to_string(dayOfMonth);
    if (code.size() > length)
        code.resize(length);
    return code;
}

void numberProvisionally(lib::FormDescription& d, const std::string& key, const std::string& codeField,
                         const std::string& idField)
{
    d.numbering = {{key, codeField}};
    d.numbered = [codeField, idField](rt::Record& r) {
        const int code = r.description().fieldIndex(codeField);
        if (code < 0)
            throw std::logic_error("region card: no field " + codeField);
        const rt::FieldDescription& f = r.description().fields[std::size_t(code)];
        // A CString's size includes its terminating zero, so a size of 12 leaves 11 characters for
        // the code.
        const std::size_t length = std::size_t(f.type == rt::FieldType::CString ? f.size - 1 : f.size);
        setField(r, idField, lib::NewID(""));
        r.setText(code, provisionalCode(rt::clockNow(), rt::civilDate(rt::today()).day, length));
    };
}

void removeUnfinishedOrganisations()
{
    lib::removeUnfinishedInserts(data::threadTable(AA_RO1::table.number));
}

bool periodReversed(long start, long end, bool endMayBeBlank)
{
    if (endMayBeBlank && end == 0)
        return false;
    // Equal days pass. With start 100 and end 0 the period is reversed unless endMayBeBlank is
    // true.
    return end < start;
}

void tellPeriodReversed()
{
    lib::Mes("Ош: Дата окончания меньше начала!");
}

void runPickList(rt::Window& w, lib::UpdateForm& form, lib::ViewBrowse& list, int sel, int close,
                 const std::function<void()>& moved, const std::function<bool(const rt::Event&)>& own)
{
    const bool selectMode = form.RQ == glo::request::Select;
    // The pick lists' shared loop, a shape of its own: close and select here, the window's own events through
    // `own`.
    rt::Event ev;
    while (w.next(ev)) {
        if (form.TakeEvent(ev) && !selectMode)
            w.hide(sel);
        if (ev.number == rt::event::Accepted && ev.control == close) {
            form.RS = 2;
            w.close();
            continue;
        }
        if (ev.number == rt::event::Accepted && ev.control == sel) {
            // Without a row to fetch the window stays open and RS is untouched. The event goes no
            // further in either case, so neither own nor the list sees this button.
            if (selectMode && list.FetchSelected()) {
                form.RS = 1;
                w.close();
            }
            continue;
        }
        if (own && own(ev))
            continue;
        if (list.TakeEvent(ev) == 1 && moved)
            moved();
    }
}

void describeOrganisationKinds(lib::BrowseDescription& d, std::function<std::string()> okpo)
{
    lib::BrowseOrder byOrganisation(AA_RO1VD::KOKPO.index);
    byOrganisation.range = {{AA_RO1VD::OKPO.index, std::move(okpo)}};
    d.orders = {byOrganisation};
    d.noUpdate = 1;
    d.popupUpdates = false;
    d.lookup = [] {
        rt::TableCopy& kinds = data::threadTable(S4VIDD::table.number);
        // Cleared before the key is set and again when the read fails, so that a row whose kind is
        // missing does not show the name of the row before it.
        kinds.record().clear();
        kinds.record().setInteger(
            S4VIDD::KOD.index,
            data::threadTable(AA_RO1VD::table.number).record().integer(AA_RO1VD::KOD.index));
        if (kinds.get(S4VIDD::KKOD.index) != 0)
            kinds.record().clear();
    };
}

} // namespace region

#include "region/card_steps.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "data/tables/AA_RO1.h"
#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/message_function.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <stdexcept>

namespace region {

namespace {

std::string fieldOf(const rt::Record& record, const std::string& label)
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

rt::TableCopy& lookupTable(const std::string& label)
{
    return data::threadTable(data::tableNumber(label));
}

} // namespace

int kindNumber(const std::string& text)
{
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
    g.RESPONSE = 0;
    lib::callProcedure(procedure);
    return g.RESPONSE;
}

bool runLookup(lib::RecordForm& form, const CardLookup& lookup)
{
    form.takeFields();
    rt::Record& card = form.record();
    rt::Record& looked = lookupTable(lookup.table).record();
    for (const auto& [their, ours] : lookup.fields)
        setField(looked, their, fieldOf(card, ours));
    const bool chosen = callWith(lookup.procedure, lib::request::Select) == 1;
    if (chosen) {
        for (const auto& [their, ours] : lookup.fields)
            setField(card, ours, fieldOf(looked, their));
        for (const std::string& blank : lookup.blanked)
            setField(card, blank, "");
    }
    form.showRecord();
    return chosen;
}

bool takeCardButton(lib::RecordForm& form, const rt::Event& ev, const std::vector<CardLookup>& lookups,
                    const std::vector<CardDate>& dates)
{
    if (ev.number != rt::event::Accepted)
        return false;
    rt::Window& w = form.window();
    for (const CardLookup& l : lookups) {
        if (w.controlNumber(l.button) == ev.control) {
            runLookup(form, l);
            return true;
        }
    }
    for (const CardDate& d : dates) {
        if (w.controlNumber(d.button) != ev.control)
            continue;
        form.takeFields();
        setField(form.record(), d.field, lib::UserDate(fieldOf(form.record(), d.field)));
        form.showRecord();
        w.select(form.fieldControl(d.field));
        return true;
    }
    return false;
}

std::string provisionalCode(long clock, int dayOfMonth, std::size_t length)
{
    std::string code = "x-" + std::to_string(clock) + std::to_string(dayOfMonth);
    if (code.size() > length)
        code.resize(length);
    return code;
}

bool addWithProvisionalKey(lib::RecordForm& form, const ProvisionalKey& key)
{
    rt::TableCopy& t = form.table();
    const rt::Record primed = form.record();
    for (int attempt = 1;; ++attempt) {
        int rc = t.setEnd(key.key);
        if (rc == 0)
            rc = t.previous();
        if (rc != 0 && rc != 33) {
            lib::StandardWarning(35, key.label, "");
            form.RS = 2;
            return false;
        }
        form.record() = primed;
        form.record().setText(key.idField, lib::NewID(""));
        form.record().setText(
            key.codeField, provisionalCode(rt::clockNow(), rt::civilDate(rt::today()).day, key.codeLength));
        form.saveCopy();
        if (t.add() == 0) {
            form.RQ = lib::request::Change;
            return true;
        }
        if (attempt == 3) {
            lib::StandardWarning(25, "", "");
            form.RS = 2;
            return false;
        }
    }
}

bool periodReversed(long start, long end, bool endMayBeBlank)
{
    if (endMayBeBlank && end == 0)
        return false;
    return end < start;
}

void tellPeriodReversed()
{
    lib::Mes("Ош: Дата окончания меньше начала!");
}

} // namespace region

// The record form of a dictionary: RecordForm over the form description the dictionary holds, on the
// dictionary's table, writing through the table's integrity routines unless the description says
// otherwise.
#include "library/dictionary/dictionary.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "runtime/windows/window.h"

#include <stdexcept>

namespace lib {

namespace {

// Works on a copy of the dictionary's form description, so the registered one stays as declared.
// An unknown table throws here, before any default routine is tied to its number.
FormDescription formDescription(const DictionaryDescription& d)
{
    FormDescription f = d.form;
    f.table = d.table;
    f.rightsArea = d.rightsArea;
    f.lookupTables = d.lookupTables;
    // Appended behind any keys the form description lists itself, so those stay first.
    for (const DictionaryOrder& order : d.orders)
        f.listKeys.push_back(order.key);
    const int number = data::tableNumber(d.table);
    if (number == 0)
        throw std::logic_error("dictionary over an unknown table " + d.table);
    const data::TableHandle table{static_cast<std::uint16_t>(number)};
    // A routine the description brings is kept; only empty ones get a default. The defaults
    // capture the handle or the label by value and so hold no reference to d.
    if (!f.update)
        f.update = [table] { return data::RIUpdate(table, 1); };
    if (!f.erase)
        f.erase = [table] { return data::RIDelete(table); };
    if (!f.snapshot)
        f.snapshot = [label = d.table] { data::RISnap(label); };
    return f;
}

} // namespace

// The base is initialised before d_, so formDescription has to read the parameter d.
DictionaryForm::DictionaryForm(const DictionaryDescription& d) : RecordForm(formDescription(d)), d_(d) {}

void DictionaryForm::build(rt::Window& w)
{
    if (d_.hooks.buildForm)
        d_.hooks.buildForm(*this, w);
}

bool DictionaryForm::takeEvent(const rt::Event& ev)
{
    return d_.hooks.formEvent ? d_.hooks.formEvent(*this, ev) : false;
}

long DictionaryForm::ValidateControls()
{
    if (const long refused = RecordForm::ValidateControls(); refused != 0)
        return refused;
    const bool writes = RQ == request::Insert || RQ == request::Change;
    // && binds tighter than ?:, so a request other than Insert or Change returns 0 without calling
    // the hook.
    return writes && d_.hooks.validateForm ? d_.hooks.validateForm(*this) : 0;
}

void runDictionaryForm(const DictionaryDescription& description)
{
    DictionaryForm form(description);
    form.run();
}

} // namespace lib

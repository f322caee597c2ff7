/*
 * Keeps a list of pointers to dictionary descriptions, registers the procedures that open their
 * browse and form, and checks a description against the table declarations. Registration checks
 * nothing: dictionaryFaults is a separate pass that collects its findings in a FaultList and
 * returns them as text instead of stopping at the first. Descriptions registered for later enter
 * the list only once their builder has run, which registeredDictionaries brings about before it
 * hands the list out. The list and the procedures point at the descriptions and never copy them.
 */
#include "library/dictionary/dictionary_registry.h"

#include "data/application_tables.h"
#include "library/dictionary/dictionary.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_description.h"
#include "runtime/pictures/picture.h"

#include <algorithm>

namespace lib {
namespace {

// The function-local static is built on the first call, so a registration made while other files'
// globals are still being initialised finds a usable list.
std::vector<const DictionaryDescription*>& registered()
{
    static std::vector<const DictionaryDescription*> list;
    return list;
}

// Collects the faults of one description, each line led by the dictionary's table.
class FaultList {
public:
    explicit FaultList(const DictionaryDescription& d) : d_(d) {}

    // Gives lines such as "AA31 column 2: no field X" for a dictionary over AA31.
    void add(const std::string& where, const std::string& what)
    {
        lines_.push_back(d_.table + " " + where + ": " + what);
    }

    // A field of the dictionary's table (or, with lookups, of a lookup table); an empty label is none.
    void field(const std::string& where, const std::string& label, bool lookups = false)
    {
        if (label.empty())
            return;
        // The dictionary's own table is tried first; the lookup tables count only where the caller
        // allows them.
        if (table_ && table_->fieldIndex(label) >= 0)
            return;
        // A lookup table that is not declared is passed over here, as dictionaryFaults reports it
        // once by itself.
        if (lookups)
            for (const std::string& t : d_.lookupTables)
                if (const rt::TableDescription* other = data::tableByLabel(t);
                    other && other->fieldIndex(label) >= 0)
                    return;
        add(where, "no field " + label);
    }
    void key(const std::string& where, const std::string& label)
    {
        // Unlike field, this stays silent while no table is set.
        if (!label.empty() && table_ && table_->keyIndex(label) < 0)
            add(where, "no key " + label);
    }
    void picture(const std::string& where, const std::string& picture)
    {
        if (!picture.empty() && !rt::validPicture(picture))
            add(where, "no valid picture " + picture);
    }

    // Must be called before the field and key checks, which compare with this table.
    void setTable(const rt::TableDescription* table) { table_ = table; }
    // Callable only on an expiring list, since it moves the lines out; hence the std::move at the
    // callers.
    std::vector<std::string> lines() && { return std::move(lines_); }

private:
    const DictionaryDescription& d_;
    const rt::TableDescription* table_ = nullptr;
    std::vector<std::string> lines_;
};

// Turns the index from 0 into a position from 1: index 0 of "column" reads "column 1".
std::string numbered(const char* what, std::size_t index)
{
    return std::string(what) + " " + std::to_string(index + 1);
}

bool named(const std::vector<FormGroup>& groups, const std::string& name)
{
    return std::any_of(groups.begin(), groups.end(), [&](const FormGroup& g) { return g.name == name; });
}

void checkBrowse(const DictionaryDescription& d, FaultList& faults)
{
    for (std::size_t i = 0; i < d.columns.size(); ++i) {
        const DictionaryColumn& c = d.columns[i];
        // A column has exactly one source, either a text function or a field; both together and
        // neither are each reported.
        if (c.text && !c.field.empty())
            faults.add(numbered("column", i), "computed, yet showing " + c.field);
        if (!c.text && c.field.empty())
            faults.add(numbered("column", i), "no field");
        // A column may show a field of a lookup table, but its level has to come from the
        // dictionary's own table.
        faults.field(numbered("column", i), c.field, true);
        faults.field(numbered("column", i), c.level);
        faults.picture(numbered("column", i), c.picture);
    }
    for (std::size_t i = 0; i < d.orders.size(); ++i) {
        faults.key(numbered("order", i), d.orders[i].key);
        faults.field(numbered("order", i), d.orders[i].locator);
    }
    for (std::size_t i = 0; i < d.colours.size(); ++i) {
        const DictionaryColour& c = d.colours[i];
        faults.field(numbered("colour", i), c.field);
        // A colour names a column by its field. A computed column has no field to go by, so its
        // header serves instead.
        const bool shown = std::any_of(d.columns.begin(), d.columns.end(), [&](const DictionaryColumn& col) {
            return col.field == c.column || (col.text && col.header == c.column);
        });
        if (!c.column.empty() && !shown)
            faults.add(numbered("colour", i), "no column of " + c.column);
    }
    for (std::size_t i = 0; i < d.lookups.size(); ++i) {
        const DictionaryLookup& l = d.lookups[i];
        const rt::TableDescription* other = data::tableByLabel(l.table);
        // The table has to be both listed in lookupTables and declared. Either failure skips the
        // rest of this lookup, because the checks below dereference other.
        if (std::find(d.lookupTables.begin(), d.lookupTables.end(), l.table) == d.lookupTables.end() ||
            !other) {
            faults.add(numbered("lookup", i), "no lookup table " + l.table);
            continue;
        }
        if (other->keyIndex(l.key) < 0)
            faults.add(numbered("lookup", i), "no key " + l.key);
        // Each pair holds the lookup table's field first and the dictionary's second, so each side
        // is checked against a different table.
        for (const auto& [theirs, ours] : l.match) {
            if (other->fieldIndex(theirs) < 0)
                faults.add(numbered("lookup", i), "no field " + theirs);
            faults.field(numbered("lookup", i), ours);
        }
    }
    if (d.tabs.size() > d.orders.size())
        faults.add("tabs", "more tabs than sort orders");
    // These settings are optional: field and key accept an empty label without a fault.
    faults.field("deletion mark", d.markField);
    faults.field("not selectable", d.notSelectableField);
    faults.field("level", d.levelField);
    faults.key("reorder", d.reorderKey);
    faults.field("reorder", d.reorderField);
    // Only a form reached from a tree goes without a browse: it has no columns.
    if (d.browseProcedure.empty() && (!d.columns.empty() || d.formProcedure.empty()))
        faults.add("browse", "no procedure name");
}

void checkForm(const DictionaryDescription& d, FaultList& faults)
{
    const FormDescription& f = d.form;
    for (std::size_t i = 0; i < f.fields.size(); ++i) {
        const FormField& field = f.fields[i];
        const std::string where = numbered("form field", i);
        // Buttons, labels and lists are not bound to a record field, so they skip the field checks
        // below.
        const bool bound = field.kind != FieldKind::Button && field.kind != FieldKind::Label &&
                           field.kind != FieldKind::List;
        // A check box or an entry of the form's own holds no record field; its name finds it.
        const bool own =
            (field.kind == FieldKind::Check || field.kind == FieldKind::Entry) && field.field.empty();
        if (bound && own && field.name.empty())
            faults.add(where, "no record field");
        // A read-only field may show a lookup table's field; one that can be edited must belong to
        // the dictionary's own table.
        if (bound && !own)
            faults.field(where, field.field, field.readOnly);
        if (field.kind != FieldKind::Check)
            faults.picture(where, field.picture);
        if (!field.group.empty() && !named(f.groups, field.group))
            faults.add(where, "no group " + field.group);
    }
    // The first field may be given by its record field or by its control name. The test for an
    // empty name keeps unnamed controls out of the second comparison.
    if (!f.firstField.empty() && std::none_of(f.fields.begin(), f.fields.end(), [&](const FormField& field) {
            return field.field == f.firstField || (!field.name.empty() && field.name == f.firstField);
        }))
        faults.add("form", "no field " + f.firstField + " to get the focus first");
    if (!f.okGroup.empty() && !named(f.groups, f.okGroup))
        faults.add("form", "no group " + f.okGroup + " for OK");
    // Only an entry with a colon and no leading '?' is checked as a field label; others are passed
    // over. The colon test comes first and so guarantees that front() has a character to read.
    for (const std::string& hidden : f.viewHides)
        if (hidden.find(':') != std::string::npos && hidden.front() != '?')
            faults.field("view rule", hidden, true);
    for (std::size_t i = 0; i < f.lookups.size(); ++i) {
        const FormLookup& l = f.lookups[i];
        const rt::TableDescription* lookup = data::tableByLabel(l.table);
        const bool listed =
            std::find(d.lookupTables.begin(), d.lookupTables.end(), l.table) != d.lookupTables.end();
        if (!lookup || !listed) {
            faults.add(numbered("lookup", i), "no lookup table " + l.table);
            continue;
        }
        if (lookup->keyIndex(l.key) < 0)
            faults.add(numbered("lookup", i), "no key " + l.key);
        // The lookup table's field comes first in the pair, the field it is linked from second.
        for (const auto& [to, from] : l.link) {
            if (lookup->fieldIndex(to) < 0)
                faults.add(numbered("lookup", i), "no field " + to);
            faults.field(numbered("lookup", i), from);
        }
    }
    for (std::size_t i = 0; i < f.numbering.size(); ++i) {
        faults.key(numbered("numbering", i), f.numbering[i].key);
        faults.field(numbered("numbering", i), f.numbering[i].field);
    }
    // formDescription overwrites these three with the dictionary's values, so anything set here
    // would be lost without notice; it is reported instead.
    if (!f.table.empty() || !f.rightsArea.empty() || !f.lookupTables.empty())
        faults.add("form", "table, rights area and lookup tables are the dictionary's own");
}

} // namespace

// The procedures capture the pointer d, so the description has to outlive them. Nothing looks for
// duplicates: registering the same description twice lists it twice.
void registerDictionary(const DictionaryDescription& description)
{
    const DictionaryDescription* d = &description;
    if (!d->browseProcedure.empty())
        registerProcedure(d->browseProcedure, [d] { runDictionaryBrowse(*d); });
    // The form hook is looked at when the procedure runs, not when it is registered, and replaces
    // the standard form entirely.
    if (!d->formProcedure.empty())
        registerProcedure(d->formProcedure, [d] {
            if (d->hooks.form)
                d->hooks.form();
            else
                runDictionaryForm(*d);
        });
    registered().push_back(d);
}

// describe has to return a reference to a lasting object, because the other overload, called once
// the builder runs, keeps its address.
void registerDictionary(std::function<const DictionaryDescription&()> describe)
{
    registerLater([describe = std::move(describe)] { registerDictionary(describe()); });
}

// The result is the live list, not a copy: later registrations and clearDictionaries change what
// the caller holds.
const std::vector<const DictionaryDescription*>& registeredDictionaries()
{
    registerWaiting();
    return registered();
}

// Drops only the pointers; the procedures registered under the dictionaries' names are not touched
// here.
void clearDictionaries()
{
    registered().clear();
}

std::vector<std::string> dictionaryFaults(const DictionaryDescription& d)
{
    FaultList faults(d);
    const rt::TableDescription* table = data::tableByLabel(d.table);
    // Without its table every field label would be reported as well, so an unknown table ends the
    // check with this single line.
    if (table == nullptr) {
        faults.add("table", "no table " + d.table);
        return std::move(faults).lines();
    }
    faults.setTable(table);
    for (const std::string& t : d.lookupTables)
        if (data::tableByLabel(t) == nullptr)
            faults.add("lookup", "no table " + t);
    checkBrowse(d, faults);
    checkForm(d, faults);
    return std::move(faults).lines();
}

} // namespace lib

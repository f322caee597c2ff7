// The record form of a dictionary: RecordForm over the dictionary's table, its fields, groups and
// view rule taken from the dictionary's description, writing through the table's integrity routines.
#include "library/dictionary/dictionary.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "runtime/windows/window.h"

#include <stdexcept>

namespace lib {

namespace {

FormDescription formDescription(const DictionaryDescription& d)
{
    FormDescription f;
    f.table = d.table;
    f.title = d.formTitle;
    f.rightsArea = d.rightsArea;
    f.lookupTables = d.lookupTables;
    for (const DictionaryOrder& order : d.orders)
        f.listKeys.push_back(order.key);
    f.fields = d.fields;
    f.groups = d.formGroups;
    f.okGroup = d.okGroup;
    f.viewHides = d.viewHides;
    f.viewRule = d.viewRule;
    f.helpId = d.helpId;
    const int number = data::tableNumber(d.table);
    if (number == 0)
        throw std::logic_error("dictionary over an unknown table " + d.table);
    const data::TableHandle table{static_cast<std::uint16_t>(number)};
    f.update = d.hooks.update ? d.hooks.update : [table] { return data::RIUpdate(table, 1); };
    f.erase = d.hooks.erase ? d.hooks.erase : [table] { return data::RIDelete(table); };
    f.snapshot = [label = d.table] { data::RISnap(label); };
    f.numbering = d.numbering;
    f.setParent = d.hooks.setParent;
    return f;
}

class DictionaryForm final : public RecordForm {
public:
    explicit DictionaryForm(const DictionaryDescription& d) : RecordForm(formDescription(d)), d_(d) {}

protected:
    void build(rt::Window& w) override
    {
        if (d_.hooks.buildForm)
            d_.hooks.buildForm(*this, w);
    }
    bool takeEvent(const rt::Event& ev) override
    {
        return d_.hooks.formEvent ? d_.hooks.formEvent(*this, ev) : false;
    }

private:
    const DictionaryDescription& d_;
};

} // namespace

void runDictionaryForm(const DictionaryDescription& description)
{
    DictionaryForm form(description);
    form.run();
}

} // namespace lib

// The record form of a dictionary: RecordForm over the dictionary's table, with the controls the
// entries of RecordForm do not cover (spin boxes, check boxes, shown-only values).
#include "library/dictionary/dictionary.h"
#include "library/dictionary/dictionary_fields.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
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
    for (const DictionaryField& field : d.fields)
        if (field.kind == FieldKind::Entry || field.kind == FieldKind::Text)
            f.fields.push_back({field.prompt, field.field, field.picture, field.kind == FieldKind::Text});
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

// The highest value a spin box takes: as many nines as the picture's first run of digits says.
int spinHigh(const std::string& picture)
{
    int digits = 0;
    for (std::size_t i = 2; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c >= '0' && c <= '9')
            digits = digits * 10 + (c - '0');
        else if (digits > 0 || (c != '_' && c != '-'))
            break;
    }
    int high = 1;
    for (int i = 0; i < std::min(digits, 9); ++i)
        high *= 10;
    return digits > 0 ? high - 1 : 9999;
}

class DictionaryForm final : public RecordForm {
public:
    explicit DictionaryForm(const DictionaryDescription& d) : RecordForm(formDescription(d)), d_(d) {}

    int CallBack(int write, int action) override
    {
        takeExtras();
        return RecordForm::CallBack(write, action);
    }

protected:
    void build(rt::Window& w) override;
    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number == rt::event::Accepted)
            for (const Extra& e : extras_)
                if (e.control == ev.control)
                    takeExtra(e);
        return d_.hooks.formEvent ? d_.hooks.formEvent(*this, ev) : false;
    }

private:
    struct Extra {
        int control = 0;
        int field = 0;
        FieldKind kind = FieldKind::Entry;
    };
    void takeExtra(const Extra& e);
    void takeExtras()
    {
        if (!W)
            return;
        for (const Extra& e : extras_)
            takeExtra(e);
    }

    const DictionaryDescription& d_;
    std::vector<Extra> extras_;
};

void DictionaryForm::build(rt::Window& w)
{
    const rt::TableDescription& desc = table().description();
    for (const DictionaryField& f : d_.fields) {
        if (f.kind == FieldKind::Entry || f.kind == FieldKind::Text)
            continue;
        const int field = desc.fieldIndex(f.field);
        if (field < 0)
            throw std::logic_error("dictionary form: " + d_.table + " has no field " + f.field);
        const std::string name = "?" + f.field;
        const rt::Record& r = record();
        int control = 0;
        if (f.kind == FieldKind::Check) {
            control = w.addCheck(f.prompt, name);
            w.setValue(control, fieldIsSet(r, field) ? "1" : "0");
        } else {
            if (!f.prompt.empty())
                w.addLabel(f.prompt, name + ":PROMPT");
            if (f.kind == FieldKind::Spin) {
                control = w.addSpin(f.picture.empty() ? "@n4" : f.picture, 0, spinHigh(f.picture), 1, name);
            } else {
                control = w.addEntry(f.picture.empty() ? "@n_7" : f.picture, name);
                w.disable(control);
            }
            w.setValue(control, r.text(field));
        }
        extras_.push_back({control, field, f.kind});
    }
    if (d_.hooks.buildForm)
        d_.hooks.buildForm(*this, w);
}

void DictionaryForm::takeExtra(const Extra& e)
{
    if (e.kind == FieldKind::Shown)
        return;
    rt::Record& r = record();
    if (e.kind == FieldKind::Check) {
        const bool on = W->value(e.control) == "1";
        const bool text =
            r.type(e.field) == rt::FieldType::String || r.type(e.field) == rt::FieldType::CString;
        r.setText(e.field, on ? "1" : (text ? "" : "0"));
        return;
    }
    r.setText(e.field, W->value(e.control));
}

} // namespace

void runDictionaryForm(const DictionaryDescription& description)
{
    DictionaryForm form(description);
    form.run();
}

} // namespace lib

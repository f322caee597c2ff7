// The rules a record form takes from its description beyond its fields: the view rules, the insert
// defaults, the lookups called by name and the date buttons, and the refresh they end with.
#include "library/forms/record_form.h"

#include "library/forms/field_controls.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/date_dialogs.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <stdexcept>

namespace lib {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return rt::upperText(rt::clip(a)) == rt::upperText(rt::clip(b));
}

// A field by its full label in its table's buffer on this thread.
struct FieldRef {
    rt::Record* record = nullptr;
    int index = -1;
};

FieldRef bufferField(const std::string& label)
{
    const std::optional<data::FieldHandle> field = data::fieldByLabel(label);
    if (!field)
        throw std::logic_error("record form: no table has a field " + label);
    return {&data::threadTable(field->table).record(), field->index};
}

} // namespace

bool readOnlyAtLevel(ViewRule rule)
{
    switch (rule) {
    case ViewRule::Level:
    case ViewRule::LevelOrView:
        return !glo::atCentre();
    case ViewRule::Reg:
        return glo::levelBeginsWithReg();
    default:
        return false;
    }
}

bool RecordForm::readOnlyHere() const
{
    if (d_.viewRule == ViewRule::Own)
        return d_.ownViewRule.atLevel && d_.ownViewRule.atLevel();
    return readOnlyAtLevel(d_.viewRule);
}

bool RecordForm::viewRuleApplies() const
{
    const bool view = RQ != request::Insert && RQ != request::Change && RQ != request::Delete;
    switch (d_.viewRule) {
    case ViewRule::View:
        return view;
    case ViewRule::LevelOrView:
        return view || readOnlyHere();
    case ViewRule::Own:
        return readOnlyHere() || (d_.ownViewRule.onView && view);
    default:
        return readOnlyHere();
    }
}

bool RecordForm::readOnly() const
{
    return readOnlyHere() || (RQ != request::Insert && RQ != request::Change);
}

void RecordForm::applyViewRule()
{
    if (!viewRuleApplies())
        return;
    const bool retitle = d_.viewRule == ViewRule::Own ? d_.ownViewRule.retitle : d_.viewRule != ViewRule::Reg;
    if (retitle)
        W->setTitle("Просмотр");
    W->hide(ok_);
    // A record field by its label (the control and its prompt), any other control by its name.
    auto apply = [this](const std::string& name, bool hide) {
        bool field = false;
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            if (!holdsField(d_.fields[i]) || !sameName(d_.fields[i].field, name))
                continue;
            field = true;
            for (const int control : {controls_[i], prompts_[i]}) {
                if (control && hide)
                    W->hide(control);
                else if (control)
                    W->disable(control);
            }
        }
        if (const int control = field ? 0 : W->controlNumber(name))
            hide ? W->hide(control) : W->disable(control);
    };
    for (const std::string& name : d_.viewHides)
        apply(name, true);
    for (const std::string& name : d_.viewDisables)
        apply(name, false);
}

void RecordForm::applyInsertDefaults()
{
    const rt::TableDescription& desc = table().description();
    for (const InsertDefault& d : d_.insertDefaults) {
        const int field = desc.fieldIndex(d.field);
        if (field < 0)
            throw std::logic_error("record form: " + d_.table + " has no field " + d.field);
        switch (d.value) {
        case InsertValue::Field: {
            const FieldRef from = bufferField(d.from);
            record().setText(field, from.record->text(from.index));
            break;
        }
        case InsertValue::Today:
            record().setInteger(field, rt::today());
            break;
        case InsertValue::Year:
            record().setInteger(field, rt::civilDate(rt::today()).year);
            break;
        case InsertValue::Text:
            record().setText(field, d.from);
            break;
        }
    }
    if (d_.setParent)
        d_.setParent(record());
}

// The tables of the lookup rules and the child lists that the form does not open otherwise: the
// rules' buffers carry the primed values to the browse and its choice back.
std::vector<std::string> extraFormTables(const FormDescription& d)
{
    std::vector<std::string> tables;
    auto add = [&](const std::string& table) {
        auto same = [&table](const std::string& t) { return sameName(t, table); };
        const bool opened = same(d.table) ||
                            std::any_of(d.lookupTables.begin(), d.lookupTables.end(), same) ||
                            std::any_of(tables.begin(), tables.end(), same);
        if (!opened)
            tables.push_back(table);
    };
    for (const FormLookupRule& rule : d.lookupRules)
        add(rule.table);
    for (const FormChildList& list : d.childLists)
        add(list.table);
    return tables;
}

bool RecordForm::takeRuleButton(int control)
{
    if (control == 0)
        return false;
    for (const FormLookupRule& rule : d_.lookupRules) {
        if (W->controlNumber(rule.button) == control) {
            lookUp(rule);
            return true;
        }
    }
    for (const FormDateButton& button : d_.dateButtons) {
        if (W->controlNumber(button.button) == control) {
            pickDate(button);
            return true;
        }
    }
    return false;
}

namespace {

// A field of the form's own record by its label, else of its table's buffer on this thread.
FieldRef formField(RecordForm& form, const std::string& label)
{
    const int own = form.table().description().fieldIndex(label);
    if (own >= 0)
        return {&form.record(), own};
    return bufferField(label);
}

} // namespace

void RecordForm::lookUp(const FormLookupRule& rule)
{
    takeFields();
    for (const auto& [theirs, ours] : rule.prime) {
        const FieldRef to = bufferField(theirs);
        const FieldRef from = formField(*this, ours);
        to.record->setText(to.index, from.record->text(from.index));
    }
    glo::ThreadGlobals& g = glo::thread();
    g.REQUEST = request::Select;
    g.RESPONSE = 0;
    const bool called = callProcedure(rule.procedure);
    if (called && g.RESPONSE == 1) {
        for (const auto& [ours, theirs] : rule.copyBack) {
            const FieldRef to = formField(*this, ours);
            const FieldRef from = bufferField(theirs);
            to.record->setText(to.index, from.record->text(from.index));
        }
    }
    g.REQUEST = 0;
    g.RESPONSE = 0;
    redisplay();
}

void RecordForm::pickDate(const FormDateButton& button)
{
    takeFields();
    const FieldRef field = formField(*this, button.field);
    const std::string day = UserDate(field.record->text(field.index), button.title);
    field.record->setText(field.index, day);
    redisplay();
}

void RecordForm::refresh()
{
    if (accepting_ || !W)
        return;
    takeFields();
    showRecord();
}

// The record as it is in the buffer now, with its derived values, over what the controls showed.
void RecordForm::redisplay()
{
    if (!accepting_ && W)
        showRecord();
}

} // namespace lib

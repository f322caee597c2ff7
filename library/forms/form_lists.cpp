// The lists of child records inside a record form: each a ViewBrowse of its child table ranged on the
// form's record, whose updates call the child's form by name. In a read-only form they write nothing
// by any road, and neither do the form's buttons that write at once.
#include "library/forms/record_form.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_browse.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/windows/window.h"

#include <stdexcept>

namespace lib {

namespace {

int fieldIndex(const rt::TableDescription& desc, const std::string& label)
{
    const int field = desc.fieldIndex(label);
    if (field < 0)
        throw std::logic_error("record form: " + desc.label + " has no field " + label);
    return field;
}

int control(rt::Window& w, const std::string& name)
{
    if (name.empty())
        return 0;
    const int number = w.controlNumber(name);
    if (number == 0)
        throw std::logic_error("record form: no control " + name);
    return number;
}

class ChildList final : public ViewBrowse {
public:
    ChildList(RecordForm& form, rt::TableCopy& table, BrowseDescription description, std::string procedure)
        : ViewBrowse(form.window(), table, std::move(description)), form_(form),
          procedure_(std::move(procedure))
    {
    }

    int CallBack(int code, int argument) override
    {
        if (code != browseCode::Update)
            return ViewBrowse::CallBack(code, argument);
        // The child's form takes its link from the record as the user has it now.
        form_.takeFields();
        glo::ThreadGlobals& g = glo::thread();
        g.REQUEST = form_.readOnly() ? request::View : argument;
        g.RESPONSE = 0;
        callProcedure(procedure_);
        const int response = int(g.RESPONSE);
        g.REQUEST = 0;
        g.RESPONSE = 0;
        form_.refresh();
        return response;
    }

private:
    RecordForm& form_;
    std::string procedure_;
};

} // namespace

void RecordForm::setUpLists()
{
    const bool readOnlyForm = readOnly();
    for (const FormChildList& l : d_.childLists) {
        const int number = data::tableNumber(l.table);
        if (number == 0)
            throw std::logic_error("record form: a child list over an unknown table " + l.table);
        rt::TableCopy& child = data::threadTable(number);
        const rt::TableDescription& desc = child.description();
        BrowseDescription bd;
        bd.list = control(*W, l.list);
        for (const FormChildColumn& c : l.columns) {
            if (c.text)
                bd.columns.push_back(
                    {-1, c.picture, -1, [record = &child.record(), text = c.text] { return text(*record); }});
            else
                bd.columns.push_back({fieldIndex(desc, c.field), c.picture});
        }
        BrowseOrder order(desc.keyIndex(l.key));
        if (order.key < 0)
            throw std::logic_error("record form: " + l.table + " has no key " + l.key);
        const rt::Record* parent = &record();
        for (const auto& [theirs, ours] : l.range) {
            const int from = fieldIndex(table().description(), ours);
            order.range.push_back({fieldIndex(desc, theirs), [parent, from] { return parent->text(from); }});
        }
        bd.orders = {std::move(order)};
        bd.insertButton = control(*W, l.insert);
        bd.changeButton = control(*W, l.change);
        bd.deleteButton = control(*W, l.erase);
        // Read-only: insert and delete hidden and refused, a change shows the child ("Смотреть").
        bd.noUpdate = readOnlyForm ? 2 : 0;
        for (std::size_t i = 0; i < l.columns.size(); ++i)
            if (l.columns[i].hidden)
                W->setColumnHidden(bd.list, int(i) + 1, true);
        auto list = std::make_unique<ChildList>(*this, child, std::move(bd), l.form);
        list->RefuseInsertDelete(readOnlyForm);
        lists_.push_back(std::move(list));
    }
}

void RecordForm::refreshLists()
{
    for (const auto& list : lists_)
        list->ResetToStart();
}

void RecordForm::takeListEvent(const rt::Event& event)
{
    if (event.number == rt::event::OpenWindow && readOnly())
        for (const std::string& name : d_.directWrites)
            W->disable(control(*W, name));
    for (const auto& list : lists_)
        list->TakeEvent(event);
}

} // namespace lib

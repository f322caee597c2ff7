/*
 * Keeps two browse lists, over the thread's D1T and B2 tables, in step with each other and with a
 * quantity field. They share one set, used, of the hospital types the current pair already has:
 * the free list filters on it, so it is brought up to date before that list is reset. A press
 * fetches the highlighted row into the table's buffer, writes in a transaction of its own, then
 * refreshes what the write touched. The hospital types are read once, at construction; a change of
 * pair reads only the used set again.
 */
#include "standards/quantity_editor.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_browse.h"
#include "library/checked/checked_steps.h"
#include "library/forms/record_form.h"
#include "library/search/search_dialogs.h"
#include "library/warnings/held_error.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>

namespace standards {

namespace {

rt::TableCopy& opened(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

// The number a hospital type's code B2:T stands for, as D1T:TLPU holds it.
long typeNumber(const std::string& code)
{
    // A blank code, or one that does not begin with a number, gives 0; "12  " gives 12.
    return std::strtol(std::string(rt::clip(code)).c_str(), nullptr, 10);
}

// How a write ended. NotStarted and Failed leave an error text for succeeded to show; Duplicate is
// passed over without a message.
enum class Write { Done, Duplicate, NotStarted, Failed };

} // namespace

// The lists' callbacks capture the address of this State, so it lives on the heap behind s_ and
// stays put as long as the lists do. The table references must stay declared before the field
// indexes, which are initialised from them.
struct QuantityEditor::State {
    rt::Window& w;
    QuantityHost host;
    rt::TableCopy& d1t = opened("D1T");
    rt::TableCopy& b2 = opened("B2");
    int rm = d1t.description().requiredField("D1T:RM"), vid = d1t.description().requiredField("D1T:VID"),
        tlpu = d1t.description().requiredField("D1T:TLPU"), kol = d1t.description().requiredField("D1T:KOL");
    int code = b2.description().requiredField("B2:T"), heading = b2.description().requiredField("B2:NS");
    // Control numbers, 0 until the constructor creates the control; find stays 0 when the host
    // wants no search button.
    int quantitiesList = 0, freeList = 0, add = 0, remove = 0, spin = 0, find = 0;
    std::unique_ptr<lib::ViewBrowse> quantities, free;
    std::map<long, rt::Record> types; // the hospital types by number
    std::set<long> used;              // the types the current pair has quantities of

    State(rt::Window& window, QuantityHost h) : w(window), host(std::move(h)) {}

    // The hospital types, and those the pair uses, read aside: the lists' buffers stay as they are.
    void readTypes()
    {
        const rt::Record keepType = b2.record();
        types.clear();
        b2.setStart(b2.description().keyIndex("B2:KTYP"));
        // Headings go into the map too; the free list leaves them out by its filter. Should two
        // codes give the same number, emplace keeps the first in key order.
        while (b2.next() == 0)
            types.emplace(typeNumber(b2.record().text(code)), b2.record());
        b2.record() = keepType;
        readUsed();
    }
    void readUsed()
    {
        const rt::Record keep = d1t.record();
        used.clear();
        d1t.record().clear();
        d1t.record().setInteger(rm, host.workplace());
        d1t.record().setInteger(vid, host.kind());
        // The lowest signed 16-bit value stands in for the type, so that the walk begins at the
        // pair's first one. It stops at the first record of another pair: for workplace 12 and
        // kind 5 with types 1 and 3, used becomes {1, 3}.
        d1t.record().setInteger(tlpu, -32768);
        if (d1t.setAtBuffer(d1t.description().keyIndex("D1T:KRMVID")) == 0)
            while (d1t.next() == 0 && d1t.record().integer(rm) == host.workplace() &&
                   d1t.record().integer(vid) == host.kind())
                used.insert(long(d1t.record().integer(tlpu)));
        d1t.record() = keep;
    }

    // Looks in the map and not in the table, so drawing a quantity row leaves the B2 buffer alone.
    // A type missing from the map shows as blank.
    std::string typeField(int field) const
    {
        const auto it = types.find(long(d1t.record().integer(tlpu)));
        return it == types.end() ? std::string() : it->second.text(field);
    }

    lib::BrowseDescription quantityList()
    {
        lib::BrowseDescription d;
        d.list = quantitiesList;
        for (const QuantityColumn& c : host.quantityColumns) {
            // A name D1T does not have is taken as a B2 field and worked out for each row:
            // "D1T:KOL" comes straight from the record, "B2:NAME" through typeField.
            if (const int f = d1t.description().fieldIndex(c.field); f >= 0)
                d.columns.push_back({f, c.picture});
            else
                d.columns.push_back({-1, c.picture, -1, [this, f = b2.description().requiredField(c.field)] {
                                         return typeField(f);
                                     }});
        }
        lib::BrowseOrder order(d1t.description().keyIndex("D1T:KRMVID"), tlpu);
        // The range holds functions, not fixed values, so that a reset after the pair changed asks
        // the host again and lists the new pair.
        order.range = {{rm, [this] { return std::to_string(host.workplace()); }},
                       {vid, [this] { return std::to_string(host.kind()); }}};
        d.orders = {order};
        d.loadAll = true;
        d.noUpdate = 1;
        d.popup = false;
        d.child = true;
        return d;
    }

    lib::BrowseDescription freeTypes()
    {
        lib::BrowseDescription d;
        d.list = freeList;
        for (const QuantityColumn& c : host.freeColumns)
            d.columns.push_back({b2.description().requiredField(c.field), c.picture});
        d.orders = {lib::BrowseOrder(b2.description().keyIndex("B2:KTYP"), code)};
        // With used {1, 3}, types 2 and 4 remain unless they are headings. The filter looks at the
        // set and not at D1T, so a change of the set shows once the list is reset.
        d.filter = [this] {
            return !lib::fieldIsSet(b2.record(), heading) &&
                   used.count(typeNumber(b2.record().text(code))) == 0;
        };
        d.loadAll = true;
        d.noUpdate = 1;
        d.popup = false;
        d.child = true;
        return d;
    }

    // The highlighted row's quantity in the field, 0 with an empty list.
    void showQuantity()
    {
        // FetchSelected is asked only when there is a row; it puts the highlighted quantity into
        // the D1T buffer that the next line reads.
        const bool any = !quantities->rows().empty() && quantities->FetchSelected();
        w.setValue(spin, any ? std::to_string(d1t.record().integer(kol)) : "0");
    }

    // Runs write between the start and the commit of a transaction on D1T. The write returns 0 or
    // an error code, of which 40 is taken as a duplicate. Other errors are saved where they occur,
    // because succeeded shows their text only later.
    Write inTransaction(const std::function<int()>& write)
    {
        int error = 0;
        {
            rt::DataTransaction tx(d1t.session(), {&d1t}, 1);
            if (tx.error() != 0) {
                lib::SaveFileError(d1t.session());
                return Write::NotStarted;
            }
            error = write();
            if (error == 0 && tx.commit() == 0)
                return Write::Done;
            // A failed commit arrives here with error still 0, so it ends as Failed and not as a
            // duplicate.
            if (error != 40)
                lib::SaveFileError(d1t.session());
        }
        return error == 40 ? Write::Duplicate : Write::Failed;
    }

    // A failure other than a duplicate, shown once the transaction is over.
    bool succeeded(Write result)
    {
        switch (result) {
        case Write::Done:
            return true;
        case Write::Duplicate:
            return false;
        case Write::NotStarted:
            lib::StandardWarning(34, lib::heldFileError().text, "Update для " + lib::checkedTableName(d1t));
            return false;
        case Write::Failed:
            lib::StandardWarning(
                15, "Ошибка: " + lib::checkedTableName(d1t) + " " + lib::heldFileError().text, "");
            return false;
        }
        return false;
    }

    void addType()
    {
        // An unset mayAdd means no condition. It is asked after readOnly, so a form that only
        // shows raises no message from the host.
        if (host.readOnly || (host.mayAdd && !host.mayAdd()))
            return;
        if (free->rows().empty() || !free->FetchSelected())
            return;
        const long type = typeNumber(b2.record().text(code));
        // The record is cleared first, so that nothing the D1T buffer held before slips into the
        // new one. A new type starts with a quantity of 1.
        const bool done = succeeded(inTransaction([&] {
            d1t.record().clear();
            d1t.record().setInteger(rm, host.workplace());
            d1t.record().setInteger(vid, host.kind());
            d1t.record().setInteger(tlpu, type);
            d1t.record().setInteger(kol, 1);
            return d1t.add();
        }));
        if (!done)
            return;
        // The set changes before the lists: the filter must already see the type as used when the
        // free list is read again, or the type would stand in both.
        used.insert(type);
        free->ResetToStart();
        quantities->ResetToCurrent();
        showQuantity();
        if (host.changed)
            host.changed();
    }

    void removeType()
    {
        if (host.readOnly || quantities->rows().empty() || !quantities->FetchSelected())
            return;
        // Taken while the fetched record is in the buffer; the steps after the erase need it.
        const long type = long(d1t.record().integer(tlpu));
        if (!succeeded(inTransaction([&] { return d1t.erase(); })))
            return;
        // Until this is done the filter rejects the type, and it could not reappear in the free
        // list below.
        used.erase(type);
        // The type comes back into the free list as its current row.
        if (const auto it = types.find(type); it != types.end()) {
            b2.record() = it->second;
            // The copy from the map supplies the key; the read by that key gives ResetToCurrent
            // its place in B2.
            b2.get(b2.description().keyIndex("B2:KTYP"));
        }
        free->ResetToCurrent();
        quantities->ResetToStart();
        showQuantity();
        if (host.changed)
            host.changed();
    }

    void quantityTaken()
    {
        // An empty field counts as 0, and a value equal to the stored one writes nothing: with 4
        // stored, typing 4 only shows it again, while typing 6 rewrites the record FetchSelected
        // put into the buffer.
        const std::string typed = w.value(spin);
        if (quantities->rows().empty()) {
            w.setValue(spin, "0");
        } else if (!host.readOnly && quantities->FetchSelected() &&
                   d1t.record().integer(kol) != std::stoll(typed.empty() ? "0" : typed)) {
            const bool done = succeeded(inTransaction([&] {
                d1t.record().setInteger(kol, std::stoll(typed.empty() ? "0" : typed));
                return d1t.put();
            }));
            if (done)
                quantities->ResetToCurrent();
            // Also runs after a failed write, so that the field shows the row's quantity again and
            // not the refused one.
            showQuantity();
        } else {
            showQuantity();
        }
        w.select(quantitiesList);
    }

    // The quantity field is left enabled: quantityTaken checks readOnly itself and puts the stored
    // value back.
    void enableButtons()
    {
        for (int c : {add, remove})
            if (host.readOnly)
                w.disable(c);
            else
                w.enable(c);
    }
};

QuantityEditor::QuantityEditor(rt::Window& w, QuantityHost host)
    : s_(std::make_unique<State>(w, std::move(host)))
{
    State& s = *s_;
    if (!s.host.quantityHeading.empty())
        w.addLabel(s.host.quantityHeading);
    std::vector<std::string> headers;
    for (const QuantityColumn& c : s.host.quantityColumns)
        headers.push_back(c.header);
    s.quantitiesList = w.addList(headers, quantityControl::Quantities);
    w.addLabel(s.host.caption, std::string(quantityControl::Quantity) + ":PROMPT");
    w.sameLine();
    s.spin = w.addSpin("@n4", s.host.low, s.host.high, 1, quantityControl::Quantity);
    s.add = w.addButton("<", quantityControl::Add);
    w.sameLine();
    s.remove = w.addButton(">", quantityControl::Remove);
    headers.clear();
    for (const QuantityColumn& c : s.host.freeColumns)
        headers.push_back(c.header);
    s.freeList = w.addList(headers, quantityControl::FreeTypes);
    if (s.host.findTypes)
        s.find = w.addButton("Найти", quantityControl::FindTypes);
    // The types and the used set are filled before the lists that draw on them, and the list
    // controls exist before their numbers go into the descriptions.
    s.readTypes();
    s.quantities = std::make_unique<lib::ViewBrowse>(w, s.d1t, s.quantityList());
    s.free = std::make_unique<lib::ViewBrowse>(w, s.b2, s.freeTypes());
    s.enableButtons();
}

// Defined here because unique_ptr needs the complete State to delete it.
QuantityEditor::~QuantityEditor() = default;

// showQuantity comes last, as it reads the row the reset has just selected in the quantity list.
void QuantityEditor::restart()
{
    s_->readUsed();
    s_->quantities->ResetToStart();
    s_->free->ResetToStart();
    s_->showQuantity();
}

void QuantityEditor::setReadOnly(bool readOnly)
{
    s_->host.readOnly = readOnly;
    s_->enableButtons();
}

// The list loads its whole range, so this counts the types the pair has quantities of, not just
// the visible rows.
int QuantityEditor::quantityRows() const
{
    return int(s_->quantities->rows().size());
}

bool QuantityEditor::take(const rt::Event& ev)
{
    State& s = *s_;
    if (ev.number == rt::event::OpenWindow) {
        s.quantities->TakeEvent(ev);
        s.free->TakeEvent(ev);
        // The lists take the opening first and are then filled for the pair the host reports now;
        // false leaves the event to the host as well.
        restart();
        return false;
    }
    if (ev.number == rt::event::Accepted && ev.control != 0) {
        if (ev.control == s.add) {
            s.addType();
            return true;
        }
        if (ev.control == s.remove) {
            s.removeType();
            return true;
        }
        if (ev.control == s.spin) {
            s.quantityTaken();
            return true;
        }
        if (ev.control == s.find && s.find != 0) {
            std::string expression;
            // The search is applied only when the dialog returns "1"; otherwise the free list
            // keeps the one it has.
            if (lib::SearchExpressionDialog(s.free->SFND, &expression, "B2:T,B2:NAME") == "1")
                s.free->SetSearch(expression, s.free->SFND, s.find);
            return true;
        }
    }
    // A result of 1 makes the quantity field follow the list's row. The free list has no bearing
    // on the field, so its result is ignored.
    if (s.quantities->TakeEvent(ev) == 1)
        s.showQuantity();
    s.free->TakeEvent(ev);
    return ev.control != 0 && (ev.control == s.quantitiesList || ev.control == s.freeList);
}

} // namespace standards

// The members of a group in an order of their own (characteristics in their groups, units of
// measurement in theirs), shown as a tree of two levels, groups over members: the place a member
// takes at the end of a group, its move one place up or down, and its row in the tree.
#pragma once

#include "data/directory/thread_tables.h"
#include "data/table_handle.h"
#include "library/browse/tree_browse.h"
#include "library/dictionary/move_record.h"
#include "library/forms/update_form.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <string>

namespace dict {

// A field of the calling thread's record buffer of its table: clipped text, number.
inline std::string bufferText(data::FieldHandle f)
{
    return std::string(rt::clip(data::threadTable(f.owner().number).record().text(f.index)));
}
inline long bufferNumber(data::FieldHandle f)
{
    return long(data::threadTable(f.owner().number).record().integer(f.index));
}

// The next order number inside a parent, by the key (parent, order): 1 for an empty parent, else
// the last one's plus 1. The record buffer is kept; the table's read position moves.
inline long nextInParent(rt::TableCopy& t, data::KeyHandle key, data::FieldHandle parent, data::FieldHandle order,
                         long parentValue)
{
    const rt::Record kept = t.record();
    t.record().setInteger(parent.index, parentValue);
    t.record().setHighest(order.index);
    long value = 1;
    if (t.setAtBuffer(key.index) == 0 && t.previous() == 0 && t.record().integer(parent.index) == parentValue)
        value = long(t.record().integer(order.index)) + 1;
    t.record() = kept;
    return value;
}

// Whether the tree's row (from 1) is a member's.
inline bool memberRow(const lib::TreeBrowse& tree, int row)
{
    return row >= 1 && row <= int(tree.rows().size()) && std::abs(tree.rows()[std::size_t(row - 1)].level) == 2;
}

// Selects the row of the member whose field (a unique key's only one) holds the value, when the
// tree shows it.
inline void selectMember(lib::TreeBrowse& tree, data::KeyHandle key, data::FieldHandle field, long value)
{
    rt::TableCopy& t = tree.levelTable(2);
    t.record().clear();
    t.record().setInteger(field.index, value);
    if (t.get(key.index) != 0)
        return;
    const std::string position = t.position(-1);
    const auto& rows = tree.rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::abs(rows[i].level) == 2 && rows[i].position == position) {
            tree.window().select(tree.list(), int(i) + 1);
            tree.FetchSelected();
            return;
        }
}

// The selected member one place up or down inside its group, by the key (group, order): the two
// members exchange their order numbers in one transaction, and the selection follows the moved one
// (it keeps its place in the table). Nothing happens on a group's row or at a group's end.
inline void moveMember(lib::TreeBrowse& tree, data::KeyHandle key, data::FieldHandle order, lib::OrderStep step)
{
    if (memberRow(tree, tree.window().choice(tree.list())) && tree.FetchSelected() &&
        lib::ExchangeOrder(tree.levelTable(2), key.index, order.index, step))
        tree.RefreshCurrent();
    tree.window().select(tree.list());
}

// The controls a group tree's window has for its members.
struct MemberButtons {
    int tree = 0, select = 0, up = 0, down = 0, close = 0;
};

// The events of those controls: "Закрыть" closes without a response; "Выбрать" (in select mode also
// Enter or a double click on the tree) takes only a member's row, and closes with RS 1; up and down
// move the member by the key (group, order). True when the event was one of them.
inline bool memberButtonEvent(lib::TreeBrowse& tree, lib::UpdateForm& form, const rt::Event& ev,
                              const MemberButtons& b, data::KeyHandle orderKey, data::FieldHandle order)
{
    rt::Window& w = tree.window();
    const bool selectMode = form.RQ == glo::request::Select;
    if (ev.control == b.tree && ev.number == rt::event::AlertKey && selectMode &&
        (ev.keyCode == rt::key::Enter || ev.keyCode == rt::key::MouseLeft2)) {
        w.post(rt::event::Accepted, b.select);
        return true;
    }
    if (ev.number != rt::event::Accepted)
        return false;
    if (ev.control == b.close) {
        w.close();
        return true;
    }
    if (ev.control == b.select) {
        if (selectMode && memberRow(tree, w.choice(b.tree)) && tree.FetchSelected()) {
            form.RS = 1;
            w.close();
        }
        return true;
    }
    if (ev.control == b.up || ev.control == b.down) {
        moveMember(tree, orderKey, order, ev.control == b.up ? lib::OrderStep::Up : lib::OrderStep::Down);
        return true;
    }
    return false;
}

} // namespace dict

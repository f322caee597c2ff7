/*
 * Gives the kinds' windows the calling thread's table buffers, calls to other procedures through
 * REQUEST and RESPONSE, and a two-level tree of groups and subgroups. Most of it works through the
 * shared record buffers: fetching a row puts its record into the table's buffer, and the next step
 * reads the fields from there. A buffer must therefore be used before another read of the same
 * table replaces it.
 */
#include "standards/kind_windows.h"

#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "data/tables/BB4G.h"
#include "data/tables/BB4P.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <exception>

namespace standards {

rt::TableCopy& threadTable(data::TableHandle table)
{
    return data::threadTable(table.number);
}

rt::Record& buffer(data::TableHandle table)
{
    return threadTable(table).record();
}

std::string bufferText(data::FieldHandle field)
{
    return std::string(rt::clip(buffer(field.owner()).text(field.index)));
}

long bufferNumber(data::FieldHandle field)
{
    return long(buffer(field.owner()).integer(field.index));
}

bool markedDeleted(data::FieldHandle mark)
{
    return !bufferText(mark).empty();
}

long callWith(const char* procedure, long request)
{
    auto& g = glo::thread();
    g.REQUEST = request;
    // Cleared before the call, so a procedure that sets no response yields 0 and not the answer of
    // an earlier call.
    g.RESPONSE = 0;
    lib::callProcedure(procedure);
    return g.RESPONSE;
}

bool readByNumber(data::KeyHandle key, data::FieldHandle field, long value)
{
    rt::TableCopy& t = threadTable(field.owner());
    // The key is taken from the record's own field, so the value goes into an emptied buffer
    // before the get. Whatever the buffer held is lost, even when the record is not found.
    t.record().clear();
    t.record().setInteger(field.index, value);
    if (t.get(key.index) == 0)
        return true;
    t.record().clear();
    t.record().setInteger(field.index, value);
    return false;
}

bool treePickEvent(lib::TreeBrowse& tree, lib::UpdateForm& form, const rt::Event& ev, int select, int close,
                   int level, bool selecting)
{
    rt::Window& w = tree.window();
    if (ev.control == tree.list() && ev.number == rt::event::AlertKey &&
        (ev.keyCode == rt::key::Enter || ev.keyCode == rt::key::MouseLeft2) && selecting) {
        // The pick itself is left to the Accepted event posted here, so the keyboard, the mouse
        // and the button share the checks below.
        w.post(rt::event::Accepted, select);
        return true;
    }
    // The test for control 0 keeps an event without a control from matching a select or close that
    // was passed as 0.
    if (ev.number != rt::event::Accepted || ev.control == 0 || (ev.control != select && ev.control != close))
        return false;
    if (ev.control == close) {
        form.RS = 2;
        w.close();
        return true;
    }
    // Rows count from 1, the vector from 0. Levels are compared without their sign, so a row of
    // level -2 still answers to level 2.
    const int row = w.choice(tree.list());
    const auto& rows = tree.rows();
    // Another level's row is not chosen: the window stays open.
    if (selecting && row >= 1 && row <= int(rows.size()) &&
        std::abs(rows[std::size_t(row - 1)].level) == level && tree.FetchSelected()) {
        form.RS = 1;
        w.close();
    }
    // A refused row also counts as handled, so the caller does not pass the press on.
    return true;
}

// ---- The group tree.

int addGroupTree(rt::Window& window)
{
    const int tree = window.addTree({"Группа\\Подгруппа\\Вид", "Группа", "Подгруппа"}, "?Tree");
    // Hidden but still filled: selectSubgroup finds its row by the numbers in columns 2 and 3.
    window.setColumnHidden(tree, 2, true);
    window.setColumnHidden(tree, 3, true);
    return tree;
}

GroupTree::GroupTree(rt::Window& window, int tree, int groupBackground)
    : lib::TreeBrowse(window, tree, false, true, true, true), groupBackground_(groupBackground)
{
    // The order of these calls fixes the level numbers used in CallBack and rowLevel: groups are
    // 1, subgroups 2. The range ties each subgroup to the group above it through their GR fields.
    AddLevel(threadTable(BB4G::table), BB4G::KGR.index, false, true);
    AddLevel(threadTable(BB4P::table), BB4P::KGR.index, false, true);
    AddRange(BB4P::GR.index, BB4G::GR.index);
}

int GroupTree::CallBack(int level, int code, int argument)
{
    // The tree asks for one thing at a time by code, and the row being filled takes its text from
    // the BB4G or BB4P buffer. Group 3 gets the cells "3   name", "3", "0"; its subgroup 5 gets "5
    // name", "3", "5".
    rt::TreeRow& row = fillingRow().shown;
    if (level == 0 && code == lib::treeCode::Root) {
        row.cells = {"Группа\\Подгруппа\\Вид", "0", "0"};
        return 1;
    }
    if (code == lib::treeCode::FillRow) {
        if (level == 1) {
            const std::string group = std::to_string(bufferNumber(BB4G::GR));
            row.cells = {group + "   " + bufferText(BB4G::NAME), group, "0"};
            row.background = groupBackground_;
        } else {
            const std::string subgroup = std::to_string(bufferNumber(BB4P::PGR));
            row.cells = {subgroup + "   " + bufferText(BB4P::NAME), std::to_string(bufferNumber(BB4P::GR)),
                         subgroup};
        }
        return 0;
    }
    if (code == lib::treeCode::Update) {
        // The root has no record behind it, so an update there calls no form and answers 0.
        if (level < 1 || level > 2)
            return 0;
        return int(callWith(level == 1 ? "UPBB4G" : "UPBB4P", argument));
    }
    return 2;
}

int GroupTree::rowLevel(int row) const
{
    // A row outside the list gives -1, which nodeChanged raises to 0 and so treats as the root.
    if (row < 1 || row > int(rows().size()))
        return -1;
    return std::abs(rows()[std::size_t(row - 1)].level);
}

int GroupTree::selectedLevel() const
{
    return rowLevel(const_cast<GroupTree*>(this)->window().choice(list()));
}

bool GroupTree::selectSubgroup(long group, long subgroup)
{
    // The subgroup's row by the numbers in its hidden columns.
    const std::string groupText = std::to_string(group), subgroupText = std::to_string(subgroup);
    for (std::size_t i = 0; i < rows().size(); ++i) {
        const int row = int(i) + 1;
        if (std::abs(rows()[i].level) == 2 && window().cell(list(), row, 2) == groupText &&
            window().cell(list(), row, 3) == subgroupText) {
            window().select(list(), row);
            // Selecting the row only moves the highlight; the fetch brings its record into the
            // BB4P buffer, where nodeChanged reads the group and subgroup.
            FetchSelected();
            return true;
        }
    }
    return false;
}

void GroupTree::search(int button)
{
    SearchDialog(button, 2, "BB4p:NAME");
}

} // namespace standards

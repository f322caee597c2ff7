/*
 * Ties each row of a browse to an optional link row, found by key, and lets a button add or remove
 * it. Read looks the link up and leaves the answer in marked_; FillRow turns that one flag into
 * the icon, so a row's read has to come before its fill. Reading and toggling share the calling
 * thread's link table and its buffer.
 */
#include "library/dictionary/mark_list.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_browse.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/windows/list_icons.h"

#include <stdexcept>

namespace lib {

MarkList::MarkList(ViewBrowse& list, MarkListDescription description)
    : list_(list), d_(std::move(description))
{
    const rt::TableDescription* table = data::tableByLabel(d_.linkTable);
    if (table == nullptr)
        throw std::logic_error("mark list over an unknown table " + d_.linkTable);
    key_ = table->keyIndex(d_.linkKey);
    // Refused at construction, since every lookup needs both the key and setLink.
    if (key_ < 0 || !d_.setLink)
        throw std::logic_error("mark list over " + d_.linkTable + " without its key or link");
}

rt::TableCopy& MarkList::link()
{
    return data::threadTable(data::tableNumber(d_.linkTable));
}

void MarkList::showIcons(rt::Window& window, int listControl, int column)
{
    rt::setListIcon(window, listControl, 1, MarkIcon);
    column_ = column;
}

bool MarkList::read()
{
    rt::TableCopy& t = link();
    t.record().clear();
    d_.setLink(t.record());
    marked_ = t.get(key_) == 0;
    if (!marked_)
        t.record().clear();
    return marked_;
}

void MarkList::fillRow()
{
    // column_ stays 0 until showIcons is called, and until then no icon is set.
    if (column_ > 0)
        list_.fillingRow().icon(column_) = marked_ ? 1 : 0;
}

bool MarkList::toggle()
{
    if (list_.rows().empty() || !list_.FetchSelected())
        return false;
    rt::TableCopy& t = link();
    t.record().clear();
    d_.setLink(t.record());
    bool done = false;
    // Nonzero means no link row was read. The key is then built afresh in a cleared buffer, so the
    // added row carries only what setLink puts there.
    if (t.get(key_) != 0) {
        t.record().clear();
        d_.setLink(t.record());
        done = t.add() == 0;
    } else if (d_.erase) {
        done = d_.erase() == 0;
    } else {
        // Every step must return 0 for done to be true; the transaction ends with this block,
        // before the list is refreshed.
        rt::DataTransaction tx(t.session(), {&t}, 1);
        done = tx.error() == 0 && t.erase() == 0 && tx.commit() == 0;
    }
    list_.RefreshAll();
    list_.window().select(list_.description().list);
    return done;
}

MarkedList::MarkedList(rt::Window& window, rt::TableCopy& table, BrowseDescription description,
                       MarkListDescription marks, int iconColumn)
    : ViewBrowse(window, table, std::move(description)), marks_(*this, std::move(marks))
{
    // this-> is needed: the parameter of the same name has been moved from.
    marks_.showIcons(window, this->description().list, iconColumn);
}

int MarkedList::CallBack(int code, int argument)
{
    // An override in a derived list has to pass Read and FillRow on to here, or the marks go
    // stale.
    if (code == browseCode::Read) {
        marks_.read();
        return 2;
    }
    if (code == browseCode::FillRow) {
        marks_.fillRow();
        styleRow(fillingRow());
        return 2;
    }
    return ViewBrowse::CallBack(code, argument);
}

} // namespace lib

/*
 * Routes the events of a window built from linked lists and gives its subclasses shared ways to
 * read, find and delete records. An event goes to the window's own controls first and then to the
 * lists, whose changes of selection come back through followRow and followDetail. A subclass must
 * create rows_ and dictionary_ in its constructor, since they are used without a test; details_
 * may stay null. The helpers work on the tables' shared buffers: exists() restores what it found,
 * while locate() leaves its search values or the found record behind.
 */
#include "region/table_window.h"

#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "library/dialogs/text_window.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

namespace region {

TableWindow::~TableWindow()
{
    // The bound variable is a member of this object, so its binding level is closed before the
    // member is destroyed.
    if (counted_ != 0)
        rt::currentBindings().closeLevel();
}

bool TableWindow::take(const rt::Event& ev)
{
    if (ev.number == rt::event::Accepted && ev.control != 0) {
        if (ev.control == close_) {
            selected(*rows_);
            return true;
        }
        if (counted_ != 0 && ev.control == counted_) {
            countedText_ = onlyCounted() ? "1" : "0";
            rows_->ResetToStart();
            dictionary_->ResetToStart();
            followRow();
            w_.select(dictionary_->description().list);
            return false;
        }
        if (pressed(ev.control))
            return false;
    }
    if (ev.number == rt::event::OpenWindow) {
        for (lib::ViewBrowse* list : {rows_.get(), dictionary_.get(), details_.get()})
            if (list)
                list->TakeEvent(ev);
        // Runs after the lists have opened, because it needs their selected row.
        followRow();
        return false;
    }
    if (rows_->TakeEvent(ev) == 1)
        followRow();
    dictionary_->TakeEvent(ev);
    if (details_ && details_->TakeEvent(ev) == 1)
        followDetail();
    return false;
}

void TableWindow::addCountedCheck()
{
    counted_ = w_.addCheck("Только подлежащие учету", "?PR");
    rt::currentBindings().openLevel();
    rt::currentBindings().bindVariable("PR", countedText_);
}

bool TableWindow::onlyCounted() const
{
    return counted_ != 0 && w_.value(counted_) == "1";
}

bool TableWindow::exists(data::KeyHandle key, const std::function<void(rt::Record&)>& fill)
{
    rt::TableCopy& t = data::threadTable(key.table);
    const rt::Record kept = t.record();
    t.record().clear();
    fill(t.record());
    const bool found = t.get(key.index) == 0;
    t.record() = kept;
    return found;
}

void TableWindow::locate(lib::ViewBrowse& list, data::KeyHandle key,
                         const std::function<void(rt::Record&)>& fill)
{
    rt::TableCopy& t = data::threadTable(key.table);
    t.record().clear();
    fill(t.record());
    if (t.get(key.index) == 0)
        list.ResetToCurrent();
}

bool TableWindow::deleteAsked(lib::ViewBrowse& list, data::TableHandle table, const std::string& question)
{
    // The row is fetched only after the user agrees, so the buffer holds it when the delete
    // routine runs.
    if (list.rows().empty() || lib::YesNo(question, "Подтвердите") != "1" || !list.FetchSelected())
        return false;
    data::RIDelete(table);
    return true;
}

void TableWindow::fixedList(lib::BrowseDescription& d)
{
    d.loadAll = true;
    d.noUpdate = 1;
    d.popup = false;
}

} // namespace region

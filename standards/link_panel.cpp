/*
 * Gives link windows their shared parts: descriptions for lists of links and candidates, sets of
 * codes read aside from the lists, short write transactions, an event loop and the panel that
 * joins them. A button press goes through take() to add() or remove(), which get the chosen record
 * into its buffer, write, and then reload the lists. The table buffers are the shared state, so a
 * row must be fetched right before its record is used. The window calls windowShown() at its first
 * event and restart() after a change of master, because the ranges read the master's code through
 * callbacks.
 */
#include "standards/link_panel.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "library/checked/checked_steps.h"
#include "library/dialogs/text_window.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/search/search_dialogs.h"
#include "library/warnings/held_error.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <cstdint>
#include <exception>

namespace standards {

namespace {

// Shows the warning of a failed write: 34 for the transaction, 15 for the record.
void warnWrite(rt::TableCopy& table, bool transaction)
{
    if (transaction)
        lib::StandardWarning(34, lib::heldFileError().text, "Update для " + lib::checkedTableName(table));
    else
        lib::StandardWarning(15, "Ошибка: " + lib::checkedTableName(table) + " " + lib::heldFileError().text,
                             "");
}

} // namespace

rt::TableCopy& openedTable(const char* label)
{
    return lib::tableOf(label);
}

bool isHeadingWorkplace(std::int64_t code)
{
    // Digits are counted from the left without padding: 1200 and 12001 are headings, 1203 is not,
    // and 120 is too short to have a fourth digit.
    const std::string digits = std::to_string(code);
    return digits.size() >= 4 && digits[2] == '0' && digits[3] == '0';
}

std::set<long> codesOf(rt::TableCopy& t, const char* key, const char* field)
{
    // The table is read through the buffer that its lists and forms share, hence the copy put back
    // at the end. Equal values fall together in the set.
    const rt::Record keep = t.record();
    std::set<long> out;
    const int f = fieldOf(t, field);
    t.setStart(keyOf(t, key));
    while (t.next() == 0)
        out.insert(long(t.record().integer(f)));
    t.record() = keep;
    return out;
}

void listLinksOf(lib::BrowseDescription& d, rt::TableCopy& links, const char* key, const char* field,
                 std::function<long()> code, std::vector<int> sort)
{
    lib::BrowseOrder order(keyOf(links, key));
    // The code is asked for when the range is evaluated, not when the description is built, so one
    // description serves a changing master.
    order.range = {{fieldOf(links, field), [code = std::move(code)] { return std::to_string(code()); }}};
    order.queueSort = std::move(sort);
    d.orders = {order};
    d.loadAll = true;
    d.noUpdate = 1;
    d.popup = false;
}

std::set<long> codesWith(rt::TableCopy& t, const char* key, const char* first, long value,
                         const char* collect)
{
    const rt::Record keep = t.record();
    std::set<long> out;
    const int f = fieldOf(t, first), c = fieldOf(t, collect);
    // The other fields are cleared so that the key is entered before the first record with this
    // value. The loop stops at the first different value, so the result is complete only if
    // `first` leads the key: for value 4 and records (4, 10), (4, 11), (5, 10) it is {10, 11}.
    t.record().clear();
    t.record().setInteger(f, value);
    if (t.setAtBuffer(keyOf(t, key)) == 0)
        while (t.next() == 0 && t.record().integer(f) == value)
            out.insert(long(t.record().integer(c)));
    t.record() = keep;
    return out;
}

lib::BrowseDescription workplaceLinkList(const WorkplaceLinkSetup& setup, rt::TableCopy& workplaces)
{
    rt::TableCopy& links = *setup.links;
    lib::BrowseDescription d;
    d.list = setup.list;
    const int rm = fieldOf(links, setup.workplaceField);
    const int name = fieldOf(workplaces, "BB3:NAME");
    d.columns = {{rm, "@n04"},
                 {-1, "@s150", -1, [&workplaces, name] { return workplaces.record().text(name); }}};
    if (setup.showCode)
        d.columns.push_back({fieldOf(links, setup.codeField), "@n_5"});
    // The workplace's name, read for each row.
    d.lookup = [&workplaces, &links, rm] {
        // This overwrites BB3's buffer for the rows of the links list, even when the candidates
        // list runs on the same table. A candidate's record is therefore good only after its own
        // FetchSelected(), as in add().
        workplaces.record().clear();
        workplaces.record().setInteger(fieldOf(workplaces, "BB3:RM"), links.record().integer(rm));
        if (workplaces.get(keyOf(workplaces, "BB3:KRM")) != 0)
            workplaces.record().clear();
    };
    lib::BrowseOrder order(keyOf(links, setup.key));
    order.range = {{fieldOf(links, setup.codeField), [c = setup.code] { return std::to_string(c()); }}};
    d.orders = {order};
    d.loadAll = true;
    d.noUpdate = 1;
    d.popup = false;
    return d;
}

lib::BrowseDescription workplaceCandidateList(int list, rt::TableCopy& workplaces)
{
    lib::BrowseDescription d;
    d.list = list;
    const int rm = fieldOf(workplaces, "BB3:RM");
    d.columns = {{rm, "@n04"}, {fieldOf(workplaces, "BB3:NAME"), "@s150"}};
    d.orders = {lib::BrowseOrder(keyOf(workplaces, "BB3:KRM"), rm)};
    d.filter = [&workplaces, rm] { return !isHeadingWorkplace(workplaces.record().integer(rm)); };
    d.noUpdate = 1;
    d.popup = false;
    return d;
}

void findIn(lib::ViewBrowse& list, const std::string& over, int button)
{
    std::string expression;
    if (lib::SearchExpressionDialog(list.SFND, &expression, over) == "1")
        list.SetSearch(expression, list.SFND, button);
}

void runLinkWindow(rt::Window& w, const char* focus, const std::function<bool(const rt::Event&)>& take)
{
    lib::UpdateForm form;
    // Declared first, the guard kills the form last, after ForgetWindow has gone; w itself belongs
    // to the caller and outlives both.
    form.Init();
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    form.Open(w, w.controlNumber(focus));
    lib::ForgetWindow forget{form};
    // The shape's own loop: every event goes to the form, then to the window's take().
    rt::Event ev;
    while (w.next(ev)) {
        form.TakeEvent(ev);
        if (take(ev)) {
            // RESPONSE is read as take() left it, so the caller sets another value before the loop
            // (BRDS1 sets 2); an old 1 would pass for a selection.
            form.RS = glo::thread().RESPONSE == 1 ? 1 : 2; // 1: a record was selected
            w.close();
        }
    }
}

int writeInTransaction(rt::TableCopy& table, const std::function<int(rt::TableCopy&)>& write, int seconds)
{
    int error = 0;
    bool transaction = false;
    {
        // tx lives in this inner block so that it is over, committed or rolled back, before a
        // warning waits for the user below.
        rt::DataTransaction tx(table.session(), {&table}, seconds);
        if (tx.error() != 0) {
            lib::SaveFileError(table.session());
            error = tx.error();
            transaction = true;
        } else {
            error = write(table);
            if (error == LinkRefused)
                return error; // rolled back, nothing written
            if (error == 0)
                error = tx.commit();
            else if (error != 40)
                lib::SaveFileError(table.session());
        }
    }
    if (error != 0 && error != 40)
        warnWrite(table, transaction);
    return error;
}

int writeLink(rt::TableCopy& links, const std::function<bool(rt::TableCopy&)>& fill)
{
    return writeInTransaction(links, [&fill](rt::TableCopy& t) {
        t.record().clear();
        return fill(t) ? t.add() : LinkRefused;
    });
}

int eraseLink(rt::TableCopy& links)
{
    return writeInTransaction(links, [](rt::TableCopy& t) { return t.erase(); });
}

LinkPanel::LinkPanel(rt::Window& w, rt::TableCopy& links, lib::BrowseDescription linked,
                     rt::TableCopy& candidates, lib::BrowseDescription candidateList, int addButton,
                     int removeButton, LinkPanelHooks hooks)
    : LinkPanel(w, links, std::move(linked), addButton, removeButton, std::move(hooks))
{
    // The delegated constructor has already made the links list; with the other constructor
    // candidates_ stays null, which refreshCandidates() and the event methods test for.
    candidates_ = std::make_unique<lib::ViewBrowse>(w, candidates, std::move(candidateList));
}

LinkPanel::LinkPanel(rt::Window& w, rt::TableCopy& links, lib::BrowseDescription linked, int addButton,
                     int removeButton, LinkPanelHooks hooks)
    : w_(w), links_(links), add_(addButton), remove_(removeButton), hooks_(std::move(hooks))
{
    linked.child = true;
    linked_ = std::make_unique<lib::ViewBrowse>(w, links, std::move(linked));
}

LinkPanel::~LinkPanel() = default;

void LinkPanel::refreshCandidates()
{
    if (candidates_)
        candidates_->Refresh();
}

bool LinkPanel::mayWrite() const
{
    return !hooks_.centreOnly || glo::atCentre();
}

void LinkPanel::windowShown()
{
    if (mayWrite())
        return;
    w_.hide(add_);
    w_.hide(remove_);
}

void LinkPanel::restart()
{
    linked_->ResetToStart();
    refreshCandidates();
    // The reset is not a list event, so the hook is called by hand once the first row's record is
    // in the buffer.
    if (hooks_.followLinked && !linked_->rows().empty() && linked_->FetchSelected())
        hooks_.followLinked();
}

bool LinkPanel::take(const rt::Event& ev)
{
    // Control 0 is left out because hooks_.findButton is 0 for a panel without a search button.
    if (ev.number == rt::event::Accepted && ev.control != 0) {
        if (ev.control == add_)
            add();
        else if (ev.control == remove_)
            remove();
        else if (ev.control == hooks_.findButton && candidates_)
            findIn(*candidates_, hooks_.findOver, hooks_.findButton);
        else
            return takeLists(ev);
        return true;
    }
    return takeLists(ev);
}

bool LinkPanel::takeLists(const rt::Event& ev)
{
    // The answer is false even when a list used the event, so the window goes on to pass it to its
    // other panels and lists.
    if (linked_->TakeEvent(ev) == 1 && hooks_.followLinked)
        hooks_.followLinked();
    if (candidates_)
        candidates_->TakeEvent(ev);
    return false;
}

void LinkPanel::add()
{
    if (!mayWrite())
        return;
    // With choose set, it alone decides and fills the buffer; without it the panel must have been
    // built with a candidates list, since candidates_ is dereferenced here.
    if (hooks_.choose ? !hooks_.choose() : candidates_->rows().empty() || !candidates_->FetchSelected())
        return;
    if (writeLink(links_, hooks_.fillLink) != 0)
        return; // a link that exists already stays as it is, silently
    // changed runs before the lists are redrawn, so sets that their filters or colours read are
    // already new.
    if (hooks_.changed)
        hooks_.changed();
    linked_->ResetToStart();
    refreshCandidates();
    if (candidates_)
        w_.select(candidates_->description().list);
}

void LinkPanel::remove()
{
    if (!mayWrite() || linked_->rows().empty() || !linked_->FetchSelected())
        return;
    if (hooks_.askBeforeRemove && lib::YesNo("Удалить?", "Подтвердите") != "1")
        return;
    // The link's record is in its buffer since the fetch above, and the hook must leave it there:
    // the delete that follows takes the record from that buffer.
    if (hooks_.beforeRemove && !hooks_.beforeRemove())
        return;
    const int error =
        hooks_.throughRoutine
            ? data::RIDelete({static_cast<std::uint16_t>(data::tableNumber(links_.description().label))})
            : eraseLink(links_);
    if (error != 0)
        return;
    if (hooks_.changed)
        hooks_.changed();
    linked_->ResetToStart();
    refreshCandidates();
    w_.select(linked_->description().list);
}

} // namespace standards

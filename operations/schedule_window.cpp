// The staff schedule of one department "UPBRAA12" ("Штатное расписание"): the department's
// positions with their posts and shifts on the left, the whole position dictionary on the right. A
// new schedule row takes the position selected in the dictionary. The window reads the subordinate
// hospital by the AA10:IDF its caller left, lists the rows of the department in the AA11 buffer and
// always answers 1, so that its caller shows what changed.
#include "operations/operations_procedures.h"
#include "operations/records.h"

#include "data/directory/open_tables.h"
#include "library/browse/view_browse.h"
#include "library/browse/window_resizer.h"
#include "library/dictionary/staff_positions.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/search/search_dialogs.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>

namespace operations {

namespace {

using lib::fieldOf;
using lib::keyOf;

class ScheduleWindow {
public:
    explicit ScheduleWindow(rt::Window& w)
        : w_(w), units_(tableOf("AA10")), departments_(tableOf("AA11")), rows_(tableOf("AA12")),
          positions_(tableOf("DS1"))
    {
        readUnit();
        w.addLabel("ЛПУ:");
        w.sameLine();
        w.addLabel(textOf(units_.record(), "AA10:NAME"), "?AA10:NAME");
        w.addLabel("Отд:");
        w.sameLine();
        w.addLabel(textOf(departments_.record(), "AA11:NAME"), "?AA11:NAME");
        const int list = w.addList({"Должность (Штатное расписание)", "Кол-во должностей", "Кол-во смен",
                                    "Унакальный индекс отделения", "Код врача"},
                                   "?Q:BR");
        w.setColumnHidden(list, 5, true);
        const int insert = w.addButton("", "?BINS");
        w.setIcon(insert, "INSERT.ICO");
        w.sameLine();
        const int change = w.addButton("Изменить", "?BCHAN");
        w.sameLine();
        const int erase = w.addButton("", "?BDEL");
        w.setIcon(erase, "DELETE.ICO");
        const int dictionary = w.addList({"Должность", "Специальность", "Комментарий", "Код"}, "?Q:BR:2");
        const int locator = w.addLabel("", "?C:Q:BR:2:LOC");
        find_ = w.addButton("Найти", "?BFIND");
        w.setIcon(find_, "FIND.GIF");
        close_ = w.addButton("Закрыть", "?CLOSE");
        dictionaryList_ =
            std::make_unique<lib::ViewBrowse>(w, positions_, dictionaryDescription(dictionary, locator));
        scheduleList_ =
            std::make_unique<lib::ViewBrowse>(w, rows_, scheduleDescription(list, insert, change, erase));
    }

    // Every event of the window: true when the window is to close.
    bool take(const rt::Event& ev)
    {
        if (ev.number == rt::event::Accepted && ev.control == close_)
            return true;
        if (ev.number == rt::event::Accepted && ev.control == find_) {
            std::string expression;
            if (lib::SearchExpressionDialog(dictionaryList_->SFND, &expression, lib::positionSearchText()) ==
                "1")
                dictionaryList_->SetSearch(expression, dictionaryList_->SFND, find_);
            return false;
        }
        dictionaryList_->TakeEvent(ev);
        scheduleList_->TakeEvent(ev);
        return false;
    }

private:
    // The subordinate hospital by the identifier the caller left; its buffer cleared when missing.
    void readUnit()
    {
        const std::string id = textOf(units_.record(), "AA10:IDF");
        units_.record().clear();
        units_.record().setText(fieldOf(units_, "AA10:IDF"), id);
        if (units_.get(keyOf(units_, "AA10:KIDF")) != 0)
            units_.record().clear();
    }

    std::string departmentId() const { return textOf(departments_.record(), "AA11:IDO"); }

    // The position of the row read into the DS1 buffer, cleared when the dictionary has no such code.
    void lookUpPosition()
    {
        const long code = rows_.record().integer(fieldOf(rows_, "AA12:CODV"));
        positions_.record().clear();
        positions_.record().setInteger(fieldOf(positions_, "DS1:COD"), code);
        if (positions_.get(keyOf(positions_, "DS1:KNUM")) != 0)
            positions_.record().clear();
    }

    lib::BrowseDescription scheduleDescription(int list, int insert, int change, int erase)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int name = fieldOf(positions_, "DS1:NAME");
        const rt::Record* position = &positions_.record();
        d.columns = {
            {-1, "@s100", -1, [position, name] { return std::string(rt::clip(position->text(name))); }},
            {fieldOf(rows_, "AA12:KOLD"), "@n6.2b"},
            {fieldOf(rows_, "AA12:KOLS"), "@n3b"},
            {fieldOf(rows_, "AA12:IDO"), "@s40"},
            {fieldOf(rows_, "AA12:CODV"), "@n5"}};
        lib::BrowseOrder order(keyOf(rows_, "AA12:KIDOC"), -1);
        order.range = {{fieldOf(rows_, "AA12:IDO"), [this] { return departmentId(); }}};
        d.orders = {order};
        d.lookup = [this] { lookUpPosition(); };
        d.insertButton = insert;
        d.changeButton = change;
        d.deleteButton = erase;
        d.form = [this] { callForm(); };
        return d;
    }

    lib::BrowseDescription dictionaryDescription(int list, int locator)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int name = fieldOf(positions_, "DS1:NAME");
        d.columns = {{name, "@s100"},
                     {fieldOf(positions_, lib::specialtyLabel().c_str()), "@s250"},
                     {fieldOf(positions_, "DS1:COMM"), "@s255"},
                     {fieldOf(positions_, "DS1:COD"), "@n_5"}};
        lib::BrowseOrder order(keyOf(positions_, "DS1:KNUM"), name);
        order.queueSort = {1};
        d.orders = {order};
        d.loadAll = true;
        d.locatorControl = locator;
        d.noUpdate = 1;
        d.popupUpdates = false;
        return d;
    }

    // The row form with the list's request. A new row takes the position selected in the
    // dictionary list, read again into the DS1 buffer (none selected: a blank position to pick).
    void callForm()
    {
        if (glo::thread().REQUEST == glo::request::Insert &&
            (dictionaryList_->rows().empty() || !dictionaryList_->FetchSelected()))
            positions_.record().clear();
        lib::callProcedure("UPAA12");
    }

    rt::Window& w_;
    rt::TableCopy& units_;
    rt::TableCopy& departments_;
    rt::TableCopy& rows_;
    rt::TableCopy& positions_;
    int find_ = 0, close_ = 0;
    std::unique_ptr<lib::ViewBrowse> dictionaryList_, scheduleList_;
};

} // namespace

void UPBRAA12()
{
    data::OpenTables tables{"AA1", "AA10", "AA11", "AA12", "BB5", "DS1"};
    rt::Window w("Штатное расписание");
    ScheduleWindow window(w);
    lib::UpdateForm form;
    form.Init();
    lib::WindowResizer resizer;
    struct End {
        lib::UpdateForm& form;
        lib::WindowResizer& resizer;
        bool sized = false;
        ~End()
        {
            if (sized)
                resizer.Kill();
            form.W = nullptr;
            form.Kill();
        }
    } end{form, resizer};
    form.Open(w, w.controlNumber("?Q:BR"));
    // The window is a class (ScheduleWindow); this loop only hands it each event after the resizer's and the
    // form's share.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow && !end.sized) {
            resizer.Init(w, 2, true);
            end.sized = true;
        }
        if (end.sized)
            resizer.TakeEvent(ev.number);
        form.TakeEvent(ev);
        if (window.take(ev))
            w.close();
    }
    form.RS = 1; // the caller always refreshes: the form hands it to GLO:RESPONSE as it ends
}

} // namespace operations

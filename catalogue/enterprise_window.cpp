// The enterprises window BRPREDSERT "Предприятия": the register of enterprises with a search tab
// above, and below it the sheet of what belongs to the selected enterprise (enterprise_tabs.cpp).
// An enterprise is never removed here: "Удалить" sets its deletion mark, and marked enterprises are
// listed only while "Удаленные" is ticked. Everything is written at exactly "CENTER" only.
#include "catalogue/catalogue_procedures.h"
#include "catalogue/enterprise_tabs.h"

#include "data/directory/open_tables.h"
#include "library/browse/view_browse.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/text_window.h"
#include "library/forms/protocol_window.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/rights/check_right.h"
#include "library/search/found_list.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace catalogue {

namespace {

// The enterprise list: the deletion mark set on "Удалить", never removed here.
class EnterpriseList final : public lib::ViewBrowse {
public:
    EnterpriseList(rt::Window& w, lib::BrowseDescription d)
        : ViewBrowse(w, windowTable("P1PRED"), std::move(d))
    {
    }

    // Handles the list's update requests and leaves every other code to ViewBrowse. The answer is
    // 0 where a request was refused or dropped, 1 after a mark was set, and otherwise whatever the
    // card left in RESPONSE. A change is not held back by the level, because the card itself
    // becomes a view away from the centre.
    int CallBack(int code, int argument) override
    {
        if (code != lib::browseCode::Update)
            return ViewBrowse::CallBack(code, argument);
        glo::ThreadGlobals& g = glo::thread();
        if (argument == glo::request::Delete)
            return glo::atCentre() ? markDeleted() : 0;
        if (argument == glo::request::Insert && !glo::atCentre())
            return 0;
        // The card learns what to do from REQUEST and reports through RESPONSE, both in the
        // thread's globals. RESPONSE is zeroed first so that an earlier form's answer is not taken
        // for this card's.
        g.REQUEST = argument;
        g.RESPONSE = 0;
        lib::callProcedure("UPP1PRED");
        return int(g.RESPONSE);
    }

private:
    // The mark only, written straight into the record: its children stay as they are.
    int markDeleted()
    {
        rt::TableCopy& t = table();
        const int del = fieldOf(t, "P1P:DEL");
        // An enterprise already marked answers 0 before the right is tested and the question
        // asked.
        if (rt::clip(t.record().text(del)) == "1")
            return 0;
        long request = glo::request::Delete;
        if (lib::CHECKRIGHT("SERT", request) == 0)
            return 0;
        if (lib::YesNo("Вы действительно хотите удалить?", "Подтвердите удаление") != "1")
            return 0;
        t.record().setText(del, "1");
        t.put();
        return 1;
    }
};

// Joins three parts that are offered the same events: the register list, the search list and the
// sheet below. A change of enterprise in the register reaches the sheet through follow(), and a
// row found by the search reaches the register through showFound().
class EnterpriseWindow {
public:
    EnterpriseWindow(rt::Window& w, bool selecting) : w_(w)
    {
        upper_ = w.addSheet("?SHEET1");
        w.into(w.addTab(upper_, "Предприятия"));
        lib::BrowseDescription d;
        d.list = w.addList({"Полное наименование предприятия", "Страна", "Город", "Юридический адрес",
                            "Краткое наименование предприятия", "Код ОКПО", "Дата корекции",
                            "Кто корректирова", "СИСТЕМНЫЙ НОМЕР"},
                           "?Q:BR");
        w.addLabel("Всего:");
        w.sameLine();
        d.counterControl = w.addLabel("", "?REC");
        w.sameLine();
        d.locatorControl = w.addLabel("", "?LOC");
        w.sameLine();
        showDeleted_ = w.addCheck("Удаленные", "?DL");
        w.sameLine();
        w.setColours(w.addLabel("Ликвидировано", "?Legend"), colour::Red);
        d.insertButton = w.addButton("Добавить", "?BINS");
        w.sameLine();
        d.changeButton = w.addButton("Изменить", "?BCHAN");
        w.sameLine();
        d.deleteButton = w.addButton("Удалить", "?BDEL");
        w.sameLine();
        zoomIn_ = w.addButton("+", "?BUTTON13");
        w.sameLine();
        zoomOut_ = w.addButton("-", "?BUTTON14");
        w.sameLine();
        // The button is created in both modes, but its number goes into the description only when
        // the window was opened to choose; otherwise it is hidden and the list is given no select
        // button.
        const int select = w.addButton("Выбрать", "?BSEL");
        if (selecting)
            d.selectButton = select;
        else
            w.hide(select);
        describeList(d);

        w.into(w.addTab(upper_, "Поиск"));
        // The enterprises the search jobs of the group "0,2,0" found (full and short name, number).
        found_ = std::make_unique<lib::FoundList>(
            w, lib::FoundListDescription{.jobGroup = "0,2,0",
                                         .headers = {"Полное наименование предприятия",
                                                     "Краткое наименование предприятия", "СИСТЕМНЫЙ НОМЕР"},
                                         .pictures = {"@s125", "@s25", "@s10"},
                                         .list = "?Q:FM",
                                         .count = "?FoundCount",
                                         .find = "?BREF:2",
                                         .locator = "?FoundLocator"});
        // Leaves the tabs of the upper sheet; without this the lower sheet and "Закрыть" would be
        // added inside the search tab.
        w.into(0);

        tabs_ = std::make_unique<EnterpriseTabs>(w);
        close_ = w.addButton("Закрыть", "?Close");
        list_ = std::make_unique<EnterpriseList>(w, d);
    }

    // Every event: true when the window is to close.
    bool take(const rt::Event& ev)
    {
        // Opening is not used up here: once the level is applied, the event goes on to the search
        // list, the sheet and the register, and leads to the first follow() unless one of the
        // first two claims it.
        if (ev.number == rt::event::OpenWindow)
            applyLevel();
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == close_)
                return true;
            if (ev.control == showDeleted_) {
                // The tick changes which records the filter passes, so the list is read again from
                // its start, and the highlighted enterprise may then be another one.
                list_->ResetToStart();
                follow();
                return false;
            }
            if (ev.control == zoomIn_ || ev.control == zoomOut_) {
                const std::string op = ev.control == zoomIn_ ? "+" : "-";
                lib::ZOOMLIST(w_, list_->description().list, op);
                lib::ZOOMLIST(w_, w_.controlNumber("?Q:BR:1"), op);
                list_->RefreshAll();
                return false;
            }
        }
        if (ev.number == rt::event::NewSelection && ev.control == upper_) {
            w_.post(rt::event::AfterResize);
            if (w_.choice(upper_) == 1)
                showFound();
        }
        // The search list, the sheet and the register are asked in this order, and an event
        // claimed by one of the first two goes no further. The flag comes back true when the
        // register has to move to the highlighted search row.
        if (bool followed = false; found_->take(ev, followed)) {
            if (followed)
                showFound();
            return false;
        }
        if (tabs_->take(ev))
            return false;
        if (list_->TakeEvent(ev) == 1 || ev.number == rt::event::OpenWindow)
            follow();
        return false;
    }

    bool chosen() const { return list_->REQUEST == 1; }

private:
    void describeList(lib::BrowseDescription& d)
    {
        // The functions stored in d run after this one has returned. They therefore hold
        // references to the window's tables and copies of the field numbers; a local record
        // captured by reference would be gone by then.
        rt::TableCopy& t = windowTable("P1PRED");
        rt::TableCopy& countries = windowTable("S1OKSM");
        const int sname = fieldOf(countries, "S1:SNAME");
        const int addr = fieldOf(t, "P1P:ADDR");
        // A column with field -1 takes its text from the function beside it. The country is read
        // from the S1OKSM buffer, so it is right only after d.lookup has run for the same row; the
        // address is cut to 60 characters.
        d.columns = {
            {fieldOf(t, "P1P:NAME"), "@s125"},
            {-1, "", -1,
             [&countries, sname] { return std::string(rt::clip(countries.record().text(sname))); }},
            {fieldOf(t, "P1P:SITY"), "@s50"},
            {-1, "", -1,
             [&t, addr] { return std::string(rt::clip(rt::firstChars(t.record().text(addr), 60))); }},
            {fieldOf(t, "P1P:LNAME"), "@s25"},
            {fieldOf(t, "P1P:OKPO"), "@s11"},
            {fieldOf(t, "P1P:DAT"), "@d6.b"},
            {fieldOf(t, "P1P:USERID"), "@s20"},
            {fieldOf(t, "P1P:SYSPR"), "@n_9"}};
        d.orders = {lib::BrowseOrder(keyOf(t, "P1P:KNAME"), fieldOf(t, "P1P:NAME"))};
        // The country by its code; blank when it is missing.
        const int okcm = fieldOf(t, "P1P:OKCM");
        d.lookup = [&t, &countries, okcm] {
            // One countries buffer serves all the rows, so it is emptied before the search and
            // again after a failed one; otherwise a row with an unknown code could show another
            // row's country. A blank code is not searched for at all.
            const std::string code(rt::clip(t.record().text(okcm)));
            countries.record().clear();
            countries.record().setText(fieldOf(countries, "S1:A2"), code);
            if (code.empty() || countries.get(keyOf(countries, "S1:KA2")) != 0)
                countries.record().clear();
        };
        const int del = fieldOf(t, "P1P:DEL");
        const int numlic = fieldOf(t, "P1P:NUMLIC");
        // Marked enterprises only while "Удаленные" is ticked.
        d.filter = [this, &t, del] {
            // A blank mark passes in either state of the box, "1" only with the box ticked, and
            // other text, such as "2", not at all. The value markDeleted() writes must therefore
            // stay the one tested here.
            const std::string mark(rt::clip(t.record().text(del)));
            return mark.empty() || (w_.value(showDeleted_) == "1" && mark == "1");
        };
        d.colours = {{[&t, del] { return !rt::clip(t.record().text(del)).empty(); }, colour::Red,
                      colour::Silver, colour::Red, colour::Silver, 1},
                     {[&t, numlic] { return !rt::clip(t.record().text(numlic)).empty(); }, colour::Red, -1,
                      colour::Red, -1, 1}};
    }

    // Away from exactly "CENTER", once: nothing that writes is offered; the change buttons show.
    void applyLevel()
    {
        if (levelApplied_)
            return;
        levelApplied_ = true;
        if (glo::atCentre())
            return;
        const lib::BrowseDescription& d = list_->description();
        w_.hide(d.insertButton);
        w_.hide(d.deleteButton);
        w_.setText(d.changeButton, "Просмотр");
        list_->RefuseInsertDelete();
        tabs_->applyLevel();
    }

    // A newly selected enterprise restarts the sheet below.
    void follow()
    {
        // Stays 0 when the list is empty or its row cannot be fetched. With 17 already followed,
        // another 17 returns at once, 25 restarts the sheet, and 0 restarts it each time, even
        // after another 0.
        long number = 0;
        if (!list_->rows().empty() && list_->FetchSelected())
            number = numberOf(list_->table(), "P1P:SYSPR");
        if (number == followed_ && number != 0)
            return;
        followed_ = number;
        tabs_->follow(number);
    }

    // The enterprise of the highlighted search row, by its number; nothing while none is found.
    void showFound()
    {
        const std::vector<std::string> row = found_->highlighted();
        if (row.size() < 3)
            return;
        // The number is the third column; blank or non-numeric text gives 0 and counts as nothing
        // found.
        const long number = std::atol(row[2].c_str());
        if (number == 0)
            return;
        rt::TableCopy& t = list_->table();
        // The search by key goes through the list's own buffer, so its record is copied first and
        // put back when the search fails. On success the buffer stays on the found record, from
        // which ResetToCurrent() positions the list.
        const rt::Record keep = t.record();
        t.record().clear();
        t.record().setInteger(fieldOf(t, "P1P:SYSPR"), number);
        if (t.get(keyOf(t, "P1P:KSYSPR")) != 0) {
            t.record() = keep;
            return;
        }
        list_->ResetToCurrent();
        follow();
    }

    rt::Window& w_;
    int upper_ = 0, showDeleted_ = 0, zoomIn_ = 0, zoomOut_ = 0, close_ = 0;
    bool levelApplied_ = false;
    // No enterprise has been passed on yet; -1 keeps the first follow() from being taken for a
    // repeat.
    long followed_ = -1;
    std::unique_ptr<lib::FoundList> found_;
    std::unique_ptr<EnterpriseTabs> tabs_;
    // The list's filter captures this window object, so the object must not be moved while the
    // list lives.
    std::unique_ptr<EnterpriseList> list_;
};

} // namespace

void BRPREDSERT()
{
    // Declared before the window is run, so that the tables stay open until it has returned.
    data::OpenTables tables{"APRED",     "APROD",     "P1LIZ",  "P1PRED",  "P2CONCERN", "P2IMAGE",
                            "P4GOBOROT", "P5LIZVIDD", "P5VIDD", "PP1SERT", "R1PROD",    "R1VIDD",
                            "R2COMPL",   "R2IMAGE",   "S1OKSM", "S4VIDD",  "S4VIDDOC"};
    lib::runProtocolWindow<EnterpriseWindow>("Предприятия", "?Q:BR");
}

} // namespace catalogue

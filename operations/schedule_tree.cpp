// The hospitals' staff schedule TRLPU2, "Штатное расписание ЛПУ": hospitals (AA1), subordinate
// hospitals (AA10), departments (AA11), the positions of each department's schedule (AA12) and the
// persons appointed to each position (AA131) as the five levels of one tree, with the posts, the
// rates held by working persons and the shifts of every position. Position rows open the
// department's schedule, person rows the appointment form; "Переместить" moves a person onto
// another position; a search tab fed by the report job "0,5,0" finds a hospital in the tree.
#include "operations/operations_procedures.h"
#include "operations/records.h"

#include "data/directory/open_tables.h"
#include "library/browse/tree_browse.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/text_window.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/search/hospital_search_tab.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace operations {

namespace {

// The window's controls, numbered in the order they are laid out.
namespace control {
constexpr int Sheet = 1, TabTree = 2, Tree = 3, BINS = 4, BCHAN = 5, BDEL = 6, BMOV = 7, NoKind = 8,
              Close = 15; // the search tab's six controls stand between them
}

namespace level {
constexpr int Hospital = 1, Subordinate = 2, Department = 3, Position = 4, Person = 5;
}

namespace icon {
constexpr int Department = 1, Subordinate = 2, SubDepartment = 3, Hospital = 4, Root = 5, Staff = 6;
}

constexpr int Red = rt::colourNumber(255, 0, 0);
constexpr int Blue = rt::colourNumber(0, 0, 255);

using lib::fieldOf;
using lib::keyOf;

// The record of the key's value now in the buffer, or a cleared buffer.
void lookUp(rt::TableCopy& t, const char* key)
{
    if (t.get(keyOf(t, key)) != 0)
        t.record().clear();
}

// A number of the schedule shown with two decimals, blank when zero.
std::string twoDecimals(double value)
{
    return rt::formatValue(rt::fixedText(value, 2), "@n6.2b");
}

std::string twoDecimals(const std::string& value)
{
    return twoDecimals(rt::leadingDouble(value));
}

class ScheduleTree final : public lib::TreeBrowse {
public:
    explicit ScheduleTree(rt::Window& w)
        : lib::TreeBrowse(w, control::Tree, false, true, false, false), hospitals_(tableOf("AA1")),
          units_(tableOf("AA10")), departments_(tableOf("AA11")), rows_(tableOf("AA12")),
          appointments_(tableOf("AA131"))
    {
        addPlaceLevels(*this, true);
        // A new schedule row under a department takes the department's identifier.
        AddLevel(rows_, keyOf(rows_, "AA12:KIDOC"), true, true);
        AddRange(fieldOf(rows_, "AA12:IDO"), fieldOf(departments_, "AA11:IDO"));
        AddLevel(appointments_, keyOf(appointments_, "AA131:KIDO"), false, true);
        AddRange(fieldOf(appointments_, "AA131:IDO"), fieldOf(rows_, "AA12:IDO"));
        AddRange(fieldOf(appointments_, "AA131:CODV"), fieldOf(rows_, "AA12:CODV"));
    }

    // Set while the tree handles a double click: the update it asks for opens nothing.
    bool doubleClick = false;

    int CallBack(int n, int code, int argument) override
    {
        switch (code) {
        case lib::treeCode::Root:
            if (n != 0)
                return 2;
            fillRoot();
            return 1;
        case lib::treeCode::Read:
            readRelated(n);
            return 0;
        case lib::treeCode::Filter:
            return 1;
        case lib::treeCode::FillRow:
            fill(n);
            return 0;
        case lib::treeCode::Update:
            return update(n, argument);
        default:
            return 2;
        }
    }

    int rowLevel(long row) const
    {
        return row >= 1 && row <= long(rows().size()) ? std::abs(rows()[std::size_t(row - 1)].level) : -1;
    }

    // The first loaded row whose text is this; 0 when none.
    long rowWithText(const std::string& text)
    {
        rt::Window& w = window();
        for (int row = 1; row <= w.rowCount(list()); ++row)
            if (rt::clip(w.cell(list(), row, 1)) == text)
                return row;
        return 0;
    }

private:
    rt::TreeRow& rowToFill()
    {
        rt::TreeRow& row = fillingRow().shown;
        row.cells.assign(4, std::string()); // the three numbers start at zero: blank
        return row;
    }

    void fillRoot()
    {
        rt::TreeRow& row = rowToFill();
        row.cells[0] = "    Штатное расписание";
        row.icon = icon::Root;
    }

    // The records a row shows beside its own: the department's kind, the position's name and the
    // rates held, the person.
    void readRelated(int n)
    {
        if (n == level::Department) {
            rt::TableCopy& kinds = tableOf("BB5");
            kinds.record().clear();
            kinds.record().setInteger(fieldOf(kinds, "B5:KOD"),
                                      departments_.record().integer(fieldOf(departments_, "AA11:CODOID")));
            kindFound_ = kinds.get(keyOf(kinds, "B5:KNUM")) == 0;
            if (!kindFound_)
                kinds.record().clear();
        } else if (n == level::Position) {
            rt::TableCopy& positions = tableOf("DS1");
            positions.record().clear();
            positions.record().setInteger(fieldOf(positions, "DS1:COD"),
                                          rows_.record().integer(fieldOf(rows_, "AA12:CODV")));
            lookUp(positions, "DS1:KNUM");
            ratesHeld_ = sumOfRates();
        } else if (n == level::Person) {
            rt::TableCopy& persons = tableOf("AA13");
            persons.record().clear();
            persons.record().setText(fieldOf(persons, "AA13:IDU"),
                                     textOf(appointments_.record(), "AA131:IDU"));
            lookUp(persons, "AA13:KNUM");
        }
    }

    // The rates of the position's appointments without a dismissal date, summed into B_1 by the
    // formula language's GetVNT before the tree reads the position's persons.
    static double sumOfRates()
    {
        std::string& b1 = lib::runState().B[0];
        b1 = "0";
        rt::currentBindings().call("GetVNT", {"AA131,CALC", "<NumNamfeild1,...>",
                                              "AA131:IDO=AA12:IDO and AA131:CODV=AA12:CODV", "<+Order>",
                                              "<куда M_\\M1_\\M2_\\str C,R>",
                                              "B_1:=choose(AA131:DUV=0,B_1+AA131:STAVKA,B_1)", "<ExpLookUp>",
                                              "<LookUpFilter>", "<StopFilter>"});
        return rt::leadingDouble(b1);
    }

    void fill(int n)
    {
        rt::TreeRow& row = rowToFill();
        switch (n) {
        case level::Hospital:
            row.cells[0] = textOf(hospitals_.record(), "AA1:NAME");
            row.background = rt::colourNumber(174, 255, 215);
            row.icon = icon::Hospital;
            break;
        case level::Subordinate:
            row.cells[0] = textOf(units_.record(), "AA10:NAME");
            row.icon = icon::Subordinate;
            break;
        case level::Department: {
            const rt::Record& d = departments_.record();
            const bool sub = d.integer(fieldOf(departments_, "AA11:CHILD")) != 0;
            row.cells[0] = (sub ? "    " : "") + textOf(d, "AA11:NAME");
            if (!kindFound_)
                row.text = Blue;
            else if (!bufferText("BB5", "B5:DEL").empty())
                row.text = Red;
            row.icon = sub ? icon::SubDepartment : icon::Department;
            break;
        }
        case level::Position:
            row.cells[0] = bufferText("DS1", "DS1:NAME");
            row.cells[1] = twoDecimals(textOf(rows_.record(), "AA12:KOLD"));
            row.cells[2] = twoDecimals(ratesHeld_);
            row.cells[3] = rt::formatValue(textOf(rows_.record(), "AA12:KOLS"), "@n3b");
            row.icon = icon::Staff;
            break;
        case level::Person: {
            const rt::Record& a = appointments_.record();
            row.cells[0] = bufferText("AA13", "AA13:FIO") + " " + bufferText("AA13", "AA13:IM") + " " +
                           bufferText("AA13", "AA13:OTECH") + "(" + bufferText("AA13", "AA13:IDV") + ")";
            row.cells[2] = twoDecimals(textOf(a, "AA131:STAVKA"));
            if (a.integer(fieldOf(appointments_, "AA131:DUV")) != 0)
                row.text = Red;
            row.icon = icon::Staff;
            break;
        }
        default:
            break;
        }
    }

    // Positions are kept in the department's schedule window, persons in the appointment form;
    // the upper levels are kept elsewhere, and a double click opens nothing.
    int update(int n, int action)
    {
        if (doubleClick || (n != level::Position && n != level::Person))
            return 0;
        if (n == level::Position && action == glo::request::Delete) {
            // A position is removed in its department's schedule: "Удалить" opens it.
            window().post(rt::event::Accepted, control::BCHAN);
            return 0;
        }
        if (n == level::Position) {
            const bool underDepartment = rowLevel(CUR) == level::Department;
            setBuffer("AA11", "AA11:IDO", textOf(rows_.record(), "AA12:IDO"));
            const std::string unit = underDepartment ? textOf(departments_.record(), "AA11:IDF")
                                                     : textOf(rows_.record(), "AA12:IDF");
            lookUp(departments_, "AA11:KIDO"); // the schedule window shows the department's name
            setBuffer("AA10", "AA10:IDF", unit);
            return int(callWith("UPBRAA12", action));
        }
        if (action == glo::request::Change) {
            setBuffer("AA12", "AA12:IDO", textOf(appointments_.record(), "AA131:IDO"));
            setBuffer("AA12", "AA12:IDF", textOf(appointments_.record(), "AA131:IDF"));
        }
        return int(callWith("UPAA131", action));
    }

    rt::TableCopy& hospitals_;
    rt::TableCopy& units_;
    rt::TableCopy& departments_;
    rt::TableCopy& rows_;
    rt::TableCopy& appointments_;
    bool kindFound_ = false;
    double ratesHeld_ = 0;
};

// A control of the window.
int add(rt::Window& w, rt::ControlKind kind, const char* name, const std::string& text, int number,
        std::vector<std::string> headers = {})
{
    return w.add({kind, name, text, {}, std::move(headers), number});
}

// The tree's tab, as it is laid out; the search tab follows it.
rt::Window& buildTreeTab(rt::Window& w)
{
    using K = rt::ControlKind;
    add(w, K::Sheet, "?SHEET1", "", control::Sheet);
    w.addTab(control::Sheet, "ЛПУ", "?TAB1");
    w.into(control::TabTree);
    add(w, K::Tree, "?Q:BR", "", control::Tree,
        {"", "Кол-во должностей", "Кол-во работающих (Ставок)", "Кол-во смен"});
    add(w, K::Button, "?BINS", "Добавить", control::BINS);
    add(w, K::Button, "?BCHAN", "Изменить", control::BCHAN);
    add(w, K::Button, "?BDEL", "Удалить", control::BDEL);
    add(w, K::Button, "?BMOV", "Переместить", control::BMOV);
    add(w, K::Label, "?STRING4", "Отд. нет в спровочнике", control::NoKind);
    w.into(0);
    return w;
}

// What follows the search tab: "Закрыть" and the tree's icons.
rt::Window& buildButtons(rt::Window& w)
{
    add(w, rt::ControlKind::Button, "?CANCELBUTTON", "Закрыть", control::Close);
    w.setTreeIcons(control::Tree,
                   {"~BUL_B.BMP", "~BUL_R.bmp", "~dwr.ico", "~FOLD.bmp", "~pick.ico", "~romb.BMP"});
    return w;
}

class ScheduleWindow {
public:
    explicit ScheduleWindow(lib::UpdateForm& form)
        : form_(form), w_("Штатное расписание ЛПУ"),
          search_(buildTreeTab(w_), control::Sheet, {"Полное наименование", "Адрес", "Тип ЛПУ", "ID", ""}, 5),
          tree_(buildButtons(w_))
    {
    }

    void run()
    {
        lib::WindowResizer resizer;
        resizer.Init(w_, 0, true);
        if (glo::level() == glo::Level::LPU)
            w_.hide(search_.tab());
        tree_.INS = control::BINS;
        tree_.CHA = control::BCHAN;
        tree_.DEL = control::BDEL;
        search_.open();
        form_.Open(w_, control::Tree);
        lib::ForgetWindow forget{form_};

        rt::Event ev;
        while (w_.next(ev)) {
            resizer.TakeEvent(ev.number);
            form_.TakeEvent(ev);
            if (handle(ev))
                continue;
            if (const auto* found = search_.chosen(ev))
                foundRowChosen(*found);
            tree_.doubleClick = ev.control == control::Tree && ev.number == rt::event::AlertKey &&
                                ev.keyCode == rt::key::MouseLeft2;
            tree_.TakeEvent(ev);
            tree_.doubleClick = false;
        }
        tree_.Kill();
        search_.close();
        resizer.Kill();
    }

private:
    long currentRow() { return w_.choice(control::Tree); }

    // The window's own events; true when the event ends here.
    bool handle(const rt::Event& ev)
    {
        // The click that chooses where a pending move goes.
        if (ev.control == control::Tree && moving() &&
            (ev.number == rt::event::NewSelection || ev.number == rt::event::Accepted)) {
            moveTo(currentRow());
            return true;
        }
        if (ev.number != rt::event::Accepted)
            return false;
        switch (ev.control) {
        case control::BMOV:
            startMove();
            return true;
        case control::Close:
            w_.close();
            return true;
        default:
            if (ev.control != search_.findButton())
                return false;
            search_.search();
            return true;
        }
    }

    bool moving() const { return !moving_.empty(); }

    // "Переместить": the person row's appointment waits for the position it goes to.
    void startMove()
    {
        const long row = currentRow();
        if (tree_.rowLevel(row) != level::Person || !tree_.FetchSelected()) {
            lib::MsgBX("Перемещать можно только врача");
            return;
        }
        moving_ = tableOf("AA131").position(-1);
        w_.setText(control::BMOV, "Отменить");
        w_.setPointer(rt::Window::Pointer::DragDrop);
        w_.select(control::Tree);
    }

    // The click that ends a move: a position row or a person row gives the appointment its
    // hospital, subordinate hospital, department and position; the upper levels leave it pending.
    void moveTo(long row)
    {
        const int n = tree_.rowLevel(row);
        if (n != level::Position && n != level::Person)
            return;
        tree_.SelectRow(row);
        if (!tree_.FetchSelected())
            return;
        const char* table = n == level::Position ? "AA12" : "AA131";
        const std::string prefix = n == level::Position ? "AA12:" : "AA131:";
        const std::string id = bufferText(table, prefix + "ID"), unit = bufferText(table, prefix + "IDF"),
                          department = bufferText(table, prefix + "IDO"),
                          position = bufferText(table, prefix + "CODV");
        rt::TableCopy& appointments = tableOf("AA131");
        if (appointments.getAt(moving_) == 0) {
            setBuffer("AA131", "AA131:ID", id);
            setBuffer("AA131", "AA131:IDF", unit);
            setBuffer("AA131", "AA131:IDO", department);
            setBuffer("AA131", "AA131:CODV", position);
            appointments.put(); // a write that fails leaves the stored appointment; the tree shows it
        }
        w_.setPointer(rt::Window::Pointer::Wait);
        tree_.Reload();
        moving_.clear();
        w_.setText(control::BMOV, "Переместить");
        w_.setPointer(rt::Window::Pointer::Arrow);
        if (!tree_.rows().empty())
            tree_.SelectRow(std::min<long>(row, long(tree_.rows().size())));
    }

    // The tree's loaded row whose text is the found full name becomes its selected row.
    void foundRowChosen(const std::vector<std::string>& row)
    {
        const long treeRow = tree_.rowWithText(std::string(rt::clip(row[0])));
        if (treeRow != 0)
            tree_.SelectRow(treeRow);
    }

    lib::UpdateForm& form_;
    rt::Window w_;
    lib::HospitalSearchTab search_;
    ScheduleTree tree_;
    std::string moving_; // the position of the appointment being moved; empty: no move pending
};

} // namespace

void TRLPU2()
{
    lib::UpdateForm form;
    form.Init();
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    data::OpenTables tables{"AA1", "AA10", "AA11", "AA12", "AA13",   "AA131", "AA132",
                            "BB3", "BB4",  "BB5",  "DS1",  "R1PROD", "SMU3"};
    ScheduleWindow window(form);
    window.run();
}

} // namespace operations

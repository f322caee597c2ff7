// "Кодификатор оборудования", TRCLASS1: the codifier's five levels in one tree, each row its dotted
// code and name; kinds green, product types blue when linked to a catalogue product, red when not.
// With request 4 "Выбрать" leaves the chosen entry in its table's buffer and answers 1.
#include "standards/codifier.h"

#include "standards/link_panel.h"

#include "data/application_tables.h"
#include "data/directory/open_tables.h"
#include "data/directory/thread_tables.h"
#include "library/browse/tree_browse.h"
#include "library/browse/window_resizer.h"
#include "library/dictionary/dictionary_registry.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/windows/event_table.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <array>
#include <cstdlib>
#include <string>

namespace standards {

namespace {

namespace cc = codifierControl;

constexpr std::array<const char*, 5> Labels = {"CL1", "CL2", "CL3", "CL4", "CL5"};
constexpr std::array<const char*, 5> Numbers = {"CLA", "PCLA", "GRU", "PGRU", "TYP"};
// Colours are packed as red + green * 256 + blue * 65536, which is why Red below is plain 255.
constexpr int DarkGreen = 128 * 256; // RGB 0, 128, 0
constexpr int Blue = 255 * 65536;    // RGB 0, 0, 255
constexpr int Red = 255;
constexpr std::size_t NameLength = 200;

// Levels count from 1, so level(5) is the product type table CL5. What callers get is the table's
// shared buffer: reading another row of the level changes what all of them see.
rt::TableCopy& level(int n)
{
    return openedTable(Labels[std::size_t(n - 1)]);
}

std::string label(int n, const char* name)
{
    return std::string(Labels[std::size_t(n - 1)]) + ":" + name;
}

std::string text(rt::TableCopy& t, const std::string& field)
{
    return std::string(rt::clip(t.record().text(t.description().fieldIndex(field))));
}

// Describes the five levels to the general tree in its constructor and then answers its requests
// through CallBack, working on the row that stands in the level's table buffer.
class CodifierTree final : public lib::TreeBrowse {
public:
    explicit CodifierTree(rt::Window& w, int tree) : lib::TreeBrowse(w, tree, false, true, true, false)
    {
        for (int n = 1; n <= 5; ++n) {
            rt::TableCopy& t = level(n);
            AddLevel(t, keyOf(t, label(n, "KNUM").c_str()), n == 5, true);
            // Ties the children to the parent row by all of the parent's numbers: level 3 is
            // limited by CL3:CLA to CL2:CLA and CL3:PCLA to CL2:PCLA. Level 1 gets no range and
            // shows every class.
            for (int i = 0; i < n - 1; ++i)
                AddRange(fieldOf(t, label(n, Numbers[std::size_t(i)]).c_str()),
                         fieldOf(level(n - 1), label(n - 1, Numbers[std::size_t(i)]).c_str()));
        }
    }

    int CallBack(int n, int code, int argument) override
    {
        rt::TreeRow& row = fillingRow().shown;
        // The row can come without cells, and the code below writes cells[0].
        if (row.cells.empty())
            row.cells.resize(1);
        // The root is level 0 and has no table, so it is answered before anything uses n - 1 as an
        // index.
        if (n == 0 && code == lib::treeCode::Root) {
            row.cells[0] = "Классификатор МИ";
            return 1;
        }
        // A product type's linked product is read with it, so that the search sees its name.
        if (code == lib::treeCode::Read && n == 5) {
            // Called for its effect on R1PROD's buffer only; the expression in find() takes
            // PRO:NAME and PRO:LNAME from there.
            linked();
            return 2;
        }
        if (code == lib::treeCode::FillRow) {
            row.cells[0] = codifierCode(n, level(n)) + " " +
                           (n == 5 ? productTypeName() : text(level(n), label(n, "NAME")));
            if (n == 4)
                row.text = DarkGreen;
            // The colour follows the read, not just the number: a link whose product is not on
            // file is shown red, with the entry's own name.
            if (n == 5)
                row.text = linked() ? Blue : Red;
            return 0;
        }
        if (code == lib::treeCode::Update) {
            // Must come before the form is called, since the form starts from the record this
            // leaves in CL5's buffer.
            if (n == 5 && argument == glo::request::Insert)
                startProductType();
            auto& g = glo::thread();
            g.REQUEST = argument;
            // Cleared so that the value returned below is the form's answer and not one left by an
            // earlier call.
            g.RESPONSE = 0;
            // The name is made up as in the form descriptions, "UP" and the table's label: level 4
            // calls UPCL4.
            lib::callProcedure("UP" + std::string(Labels[std::size_t(n - 1)]));
            return int(g.RESPONSE);
        }
        return 2;
    }

private:
    // The record the tree prepared (the selected product type, or the kind's numbers) kept for
    // "Пред. знач."; the new entry starts with the kind's numbers only.
    void startProductType()
    {
        rt::TableCopy& cl5 = level(5);
        rt::Record& r = cl5.record();
        // Kept before the blanking below; afterwards there would be nothing left for "Пред. знач."
        // to bring back.
        keepCodifierRow(r);
        // Number 0 leaves the new type to be numbered by the form, and link 0 means no product.
        // The four numbers of the kind stay, as they place the entry in the tree.
        for (const char* number : {"CL5:TYP", "CL5:SYSMT"})
            r.setInteger(fieldOf(cl5, number), 0);
        for (const char* copied : {"CL5:NAME", "CL5:LNAME", "CL5:TU", "CL5:PREDADDR", "CL5:REGNUM"})
            r.setText(fieldOf(cl5, copied), "");
    }

    // The linked product read into R1PROD's buffer: false (the buffer cleared) when there is none.
    bool linked()
    {
        rt::TableCopy& cl5 = level(5);
        rt::TableCopy& pro = openedTable("R1PROD");
        const auto sysmt = cl5.record().integer(fieldOf(cl5, "CL5:SYSMT"));
        // Cleared before the link is looked at, so that an entry without one never shows the
        // product of the row read before it.
        pro.record().clear();
        if (sysmt == 0)
            return false;
        pro.record().setInteger(fieldOf(pro, "PRO:SYSMT"), sysmt);
        // The key is taken from the buffer, hence the number set just above; get answers 0 when
        // the row was found.
        if (pro.get(keyOf(pro, "PRO:KSYSMT")) == 0)
            return true;
        // After a failed read the buffer still holds the number searched for, so it is cleared
        // again.
        pro.record().clear();
        return false;
    }

    // A product type's name: the linked product's name and brand, else its own.
    std::string productTypeName()
    {
        rt::TableCopy& cl5 = level(5);
        rt::TableCopy& pro = openedTable("R1PROD");
        // The condition has to run first: linked() fills the buffer from which the product's name
        // and brand are then read.
        const std::string name = linked() ? text(pro, "PRO:NAME") + " " + text(pro, "PRO:LNAME")
                                          : text(cl5, "CL5:NAME") + " " + text(cl5, "CL5:LNAME");
        return rt::firstChars(name, NameLength);
    }
};

struct CodifierControls {
    int zoomIn = 0, zoomOut = 0, counter = 0, tree = 0, find = 0, select = 0, insert = 0, change = 0,
        erase = 0;
    int close = 0;
};

// The order of the calls is the layout: sameLine puts the next control beside the last one, and a
// control without it starts a new line.
CodifierControls buildWindow(rt::Window& w)
{
    CodifierControls c;
    c.zoomIn = w.addButton("+", "?ZoomIn");
    w.sameLine();
    c.zoomOut = w.addButton("-", "?ZoomOut");
    w.sameLine();
    w.addLabel("Развернуто:");
    w.sameLine();
    c.counter = w.addLabel("", cc::Counter);
    c.tree = w.addTree({"Кодификатор"}, cc::Tree);
    c.find = w.addButton("Найти", cc::Find);
    w.sameLine();
    c.select = w.addButton("Выбрать", cc::Select);
    w.sameLine();
    c.insert = w.addButton("Добавить", cc::Insert);
    w.sameLine();
    c.change = w.addButton("Изменить", cc::Change);
    w.sameLine();
    c.erase = w.addButton("Удалить", cc::Delete);
    w.sameLine();
    c.close = w.addButton("Закрыть", cc::Close);
    return c;
}

// The window: the codifier's tree, and one handler an event it answers.
class CodifierWindow {
public:
    explicit CodifierWindow(lib::UpdateForm& form);

    void run();

private:
    // The resizer over the window's controls: the tree is set up after it.
    bool resizerReady();
    void take(const rt::Event& ev);
    void zoomIn();
    void zoomOut();
    void zoom(int size);
    void find();
    void choose();
    void closeWindow();

    // Belongs to the protocol object in TRCLASS1, which has to outlive this window.
    lib::UpdateForm& form_;
    // The members are built in the order they are declared, and the order matters: the tree's
    // constructor uses the opened tables, the window and the tree's control number, so all of
    // these stand above it.
    OpenTables tables_{"CL1", "CL2", "CL3", "CL4", "CL5", "R1PROD"};
    rt::Window w_{"Кодификатор оборудования"};
    const CodifierControls c_ = buildWindow(w_);
    lib::WindowResizer resizer_;
    // The value is always true; the member exists to run the resizer's Init after the controls are
    // made and before the tree is built.
    const bool resizerReady_ = resizerReady();
    CodifierTree codifier_{w_, c_.tree};
    // Fixed at construction from the request the window was called with.
    const bool selectMode_;
    // Insert, change and delete are missing here on purpose: the constructor gives their control
    // numbers to the tree, which gets every event this table does not take.
    const lib::EventTable<CodifierWindow> handlers_{{c_.zoomIn, &CodifierWindow::zoomIn},
                                                    {c_.zoomOut, &CodifierWindow::zoomOut},
                                                    {c_.find, &CodifierWindow::find},
                                                    {c_.select, &CodifierWindow::choose},
                                                    {c_.close, &CodifierWindow::closeWindow}};
};

CodifierWindow::CodifierWindow(lib::UpdateForm& form)
    : form_(form), selectMode_(form.RQ == glo::request::Select)
{
    codifier_.INS = c_.insert;
    codifier_.CHA = c_.change;
    codifier_.DEL = c_.erase;
}

bool CodifierWindow::resizerReady()
{
    resizer_.Init(w_, 0, true);
    return true;
}

void CodifierWindow::run()
{
    form_.Open(w_, c_.tree);
    // Lives to the end of run, so it is gone before the window it concerns, a member, is
    // destroyed.
    lib::ForgetWindow forget{form_};
    lib::takeEvents(w_, *this, &CodifierWindow::take);
    codifier_.Kill();
    resizer_.Kill();
}

// The resizer and the form see every event first, then this window's own buttons, and the tree
// gets only what is left.
void CodifierWindow::take(const rt::Event& ev)
{
    resizer_.TakeEvent(ev.number);
    // Outside select mode there is nobody to hand an entry to, so "Выбрать" is hidden.
    if (form_.TakeEvent(ev) && !selectMode_)
        w_.hide(c_.select);
    if (handlers_.take(*this, ev))
        return;
    // The counter is refreshed only after events the tree reports as taken.
    if (codifier_.TakeEvent(ev))
        w_.setText(c_.counter, std::to_string(codifier_.REC));
}

void CodifierWindow::zoomIn()
{
    // Grows from the current size, so repeated presses add up: 8, 10, 12.
    zoom(w_.font(c_.tree).size + 2);
}

void CodifierWindow::zoomOut()
{
    // Goes straight back to size 8, however many steps were taken up.
    zoom(8);
}

void CodifierWindow::zoom(int size)
{
    rt::Font f;
    f.size = size;
    w_.setFont(c_.tree, f);
    // The focus returns from the pressed button to the tree.
    w_.select(c_.tree);
}

void CodifierWindow::find()
{
    // Builds the same name as productTypeName: the entry's own name and brand when the link is 0,
    // else the product's. A change to one must be made in the other, or the search will not match
    // what the rows show.
    codifier_.SearchDialog(c_.find, 5,
                           "choose(CL5:SYSMT=0,clip(CL5:NAME) & ' ' & CL5:LNAME,clip(PRO:NAME) & ' ' & "
                           "PRO:LNAME)");
}

void CodifierWindow::choose()
{
    const int row = w_.choice(c_.tree);
    // Rows count from 1, so row 1 is rows()[0], and anything below 1 means no selection. The root,
    // level 0, cannot be chosen. FetchSelected comes last, when the row is known to be an entry,
    // and the window closes only if it succeeds.
    if (row >= 1 && row <= int(codifier_.rows().size()) &&
        codifier_.rows()[std::size_t(row - 1)].level != 0 && codifier_.FetchSelected()) {
        form_.RS = 1;
        w_.close();
    }
}

void CodifierWindow::closeWindow()
{
    // Differs from the 1 of choose(), so the caller can tell leaving from choosing.
    form_.RS = 2;
    w_.close();
}

} // namespace

void TRCLASS1()
{
    lib::WindowProtocol protocol;
    // The window is a temporary, destroyed at the end of this statement and so before the protocol
    // whose form it refers to.
    CodifierWindow(protocol.form()).run();
}

void registerCodifier()
{
    lib::registerProcedure("TRCLASS1", TRCLASS1);
    // Registers functions, not descriptions, so registering builds none of the forms. Each
    // function holds its own copy of n, as it is used after the loop has ended.
    for (int n = 1; n <= 5; ++n)
        lib::registerDictionary([n]() -> const lib::DictionaryDescription& { return codifierForm(n); });
}

} // namespace standards

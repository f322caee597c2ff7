/*
 * Builds up to three lists of links around a selected product and runs adding, deleting,
 * reordering and quantity for them with one set of code. What differs between the lists is held as
 * data and callbacks in a Shape: shapes() fills three, the constructor turns them into controls
 * and LinkLists, and TakeEvent sends button presses to the matching action and other events to the
 * browses. The actions work through the thread's table records, so a row must be fetched or filled
 * in before it is used.
 */
#include "catalogue/composition_tab.h"
#include "catalogue/catalogue_records.h"

#include "data/directory/thread_tables.h"
#include "data/tables/APROD.h"
#include "data/tables/R1REGCI.h"
#include "data/tables/R2CIZM.h"
#include "data/tables/R2COMPL.h"
#include "library/browse/view_browse.h"
#include "library/dictionary/move_record.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace catalogue {

namespace compositionTab {

// One list of links of the product: its table, order, owner and position, quantity, the lookup
// that adds a row and the form that changes one.
struct Shape {
    // The initialisers in shapes() are positional, so the order of the members from here to form
    // must match them.
    data::TableHandle table;
    const char* label = "";
    data::KeyHandle order;           // the list's key, ranged on the owner
    data::FieldHandle owner;         // the product's field the list is ranged on
    data::KeyHandle positions;       // (position owner, position): where the next position is found
    data::FieldHandle positionOwner; // whose order a new row continues
    data::FieldHandle position;
    data::FieldHandle quantity;
    const char* orderKey = ""; // for MoveRec; empty: no moves
    const char* orderField = "";
    const char* lookup = ""; // BRR1REGCI or BRAPROD1
    const char* form = "";   // the change form
    std::vector<std::string> headers;
    std::vector<lib::BrowseColumn> columns;
    std::function<void()> readRow;              // each row's looked-up record
    std::function<void()> prime;                // before the lookup, from the current row
    std::function<bool(long product)> fill;     // after the lookup: the new record; false adds none
    std::function<long(long product)> setOwner; // the owner whose positions the new row continues
    const char* names = "";                     // the controls' name suffix
};

// The next position of the owner's rows: the highest plus 1, or 1.
long nextPosition(const Shape& s, long owner)
{
    // The scan runs through the same record that holds the new row being built, so that row is
    // saved first and put back at the end. The loop stops at another owner's row or at the end of
    // the table. Positions 1, 2 and 5 give 6, so gaps are not reused; an owner without rows gives
    // 1.
    rt::TableCopy& t = threadTableOf(s.table);
    const rt::Record saved = t.record();
    t.record().clear();
    t.record().setInteger(s.positionOwner.index, owner);
    long next = 1;
    if (t.setAtBuffer(s.positions.index) == 0)
        while (t.next() == 0 && number(s.positionOwner) == owner)
            next = std::max(next, number(s.position) + 1);
    t.record() = saved;
    return next;
}

// A browse that takes a row's looked-up record and its change form from a Shape. It keeps a
// reference to the Shape, so the Links holding both must stay at one address while the list lives.
class LinkList final : public lib::ViewBrowse {
public:
    LinkList(rt::Window& w, lib::BrowseDescription d, const Shape& s, std::function<long()> product)
        : ViewBrowse(w, threadTableOf(s.table), std::move(d)), shape_(s), product_(std::move(product))
    {
    }

    int CallBack(int code, int argument) override
    {
        if (code == lib::browseCode::Read) {
            shape_.readRow();
            return 2;
        }
        // A change goes to the Shape's form; other requests, and a Shape with no form name, do
        // nothing and return 0. Adding and deleting go through CompositionTabs instead.
        if (code == lib::browseCode::Update) {
            if (argument != glo::request::Change || !*shape_.form)
                return 0;
            auto& g = glo::thread();
            g.REQUEST = argument;
            g.RESPONSE = 0;
            lib::callProcedure(shape_.form);
            return int(g.RESPONSE);
        }
        return ViewBrowse::CallBack(code, argument);
    }

private:
    const Shape& shape_;
    std::function<long()> product_;
};

} // namespace compositionTab

using namespace compositionTab;

// The shape stands before browse so that the list, which refers to it, is destroyed first. A
// control number of 0 means the control was not made for this list.
struct CompositionTabs::Links {
    Shape shape;
    int tab = 0, list = 0, add = 0, erase = 0, change = 0, spin = 0, up = 0, down = 0;
    std::unique_ptr<LinkList> browse;
};

namespace {

std::vector<Shape> shapes()
{
    // Finds the register entry of the current R2CIZM row by its REGNUM. When there is none the
    // record is cleared, or the row would show texts left from the row before.
    auto register_ = [] {
        rt::TableCopy& r = threadTableOf(R1REGCI::table);
        r.record().clear();
        r.record().setText(R1REGCI::REGNUM.index,
                           threadTableOf(R2CIZM::table).record().text(R2CIZM::REGNUM.index));
        if (r.get(R1REGCI::KREGNUM.index) != 0)
            r.record().clear();
    };
    // Makes a readRow for either end of an R2COMPL link: f says which of its two product numbers
    // is looked up in APROD. A missing product leaves a cleared record, so its columns come out
    // blank.
    auto product = [](data::FieldHandle f) {
        return [f] {
            rt::TableCopy& p = threadTableOf(APROD::table);
            p.record().clear();
            p.record().setInteger(APROD::SYSMT.index, number(f));
            if (p.get(APROD::KSYSMT.index) != 0)
                p.record().clear();
        };
    };
    Shape built{R2CIZM::table, "R2CIZM",    R2CIZM::KPP, R2CIZM::SYSNMT, R2CIZM::KPP, R2CIZM::SYSNMT,
                R2CIZM::PP,    R2CIZM::KOL, "VC:Kpp",    "VC:PP",        "BRR1REGCI", "UPR2CIZM"};
    built.headers = {"П/П",
                     "Кол-во",
                     "Наименование СИ",
                     "Марка,модель СИ",
                     "Полное наименование предприятия",
                     "Код МИ с ВСИ",
                     "N госреестра СИ"};
    // The columns with index -1 take their text from the R1REGCI record that readRow has read; the
    // others come from the link row itself.
    built.columns = {
        {R2CIZM::PP.index, "@n_4"},
        {R2CIZM::KOL.index, "@n_4"},
        {-1, "@s255", -1,
         [] { return std::string(threadTableOf(R1REGCI::table).record().text(R1REGCI::NAME.index)); }},
        {-1, "@s100", -1,
         [] { return std::string(threadTableOf(R1REGCI::table).record().text(R1REGCI::MARKA.index)); }},
        {-1, "@s255", -1,
         [] { return std::string(threadTableOf(R1REGCI::table).record().text(R1REGCI::NAMEP.index)); }},
        {R2CIZM::SYSNMT.index, "@n_9"},
        {R2CIZM::REGNUM.index, "@s30"}};
    built.readRow = register_;
    built.prime = [] {
        threadTableOf(R1REGCI::table)
            .record()
            .setText(R1REGCI::REGNUM.index, threadTableOf(R2CIZM::table).record().text(R2CIZM::REGNUM.index));
    };
    // Quantity and position are left out here, since add() sets them for the three lists alike.
    built.fill = [](long product) {
        rt::Record& r = threadTableOf(R2CIZM::table).record();
        const std::string regnum = threadTableOf(R1REGCI::table).record().text(R1REGCI::REGNUM.index);
        r.clear();
        r.setInteger(R2CIZM::SYSNMT.index, product);
        r.setText(R2CIZM::REGNUM.index, regnum);
        return true;
    };
    built.setOwner = [](long product) { return product; };
    built.names = "";

    const std::vector<std::string> productHeaders = {"Марка, модель", "Модификация, исполнение",
                                                     "Код комплектуемого изделия",
                                                     "Код комплектующего изделия"};
    // Five columns for four shared headers: the first, APROD's NAME, stands under the last header
    // that the list puts in front. For components that is 3 + 4 headers over 2 + 5 columns, for
    // sets 2 + 4 over 1 + 5.
    auto productColumns = [] {
        return std::vector<lib::BrowseColumn>{
            {-1, "@s200", -1,
             [] { return std::string(threadTableOf(APROD::table).record().text(APROD::NAME.index)); }},
            {-1, "@s50", -1,
             [] { return std::string(threadTableOf(APROD::table).record().text(APROD::LNAME.index)); }},
            {-1, "@s50", -1,
             [] { return std::string(threadTableOf(APROD::table).record().text(APROD::MOD.index)); }},
            {R2COMPL::SYSNCOM.index, "@n_9"},
            {R2COMPL::SYSNIZD.index, "@n_9"}};
    };
    Shape components{R2COMPL::table, "R2COMPL",        R2COMPL::KPP, R2COMPL::SYSNCOM,
                     R2COMPL::KPP,   R2COMPL::SYSNCOM, R2COMPL::PP,  R2COMPL::KOL,
                     "COM:Kpp",      "COM:PP",         "BRAPROD1",   "UPR2COMPL"};
    components.headers = {"П/П", "Кол-во", "Наименование МИ, которые используются с данным изделием"};
    components.headers.insert(components.headers.end(), productHeaders.begin(), productHeaders.end());
    components.columns = {{R2COMPL::PP.index, "@n_4"}, {R2COMPL::KOL.index, "@n_4"}};
    for (auto& c : productColumns())
        components.columns.push_back(c);
    components.readRow = product(R2COMPL::SYSNIZD);
    components.prime = [] {
        threadTableOf(APROD::table).record().setInteger(APROD::SYSMT.index, number(R2COMPL::SYSNCOM));
    };
    components.fill = [](long product) {
        const long chosen = number(APROD::SYSMT);
        // A product can't be linked to itself; false makes add() stop before anything is written.
        if (chosen == product)
            return false;
        rt::Record& r = threadTableOf(R2COMPL::table).record();
        r.clear();
        r.setInteger(R2COMPL::SYSNCOM.index, product);
        r.setInteger(R2COMPL::SYSNIZD.index, chosen);
        return true;
    };
    components.setOwner = [](long product) { return product; };
    components.names = ":2";

    // The same table seen from the other end: ranged on SYSNIZD through KNUM, while positions
    // still run within SYSNCOM. A row's position therefore belongs to the other product's list,
    // and this list has no position column.
    Shape sets{R2COMPL::table,
               "R2COMPL",
               R2COMPL::KNUM,
               R2COMPL::SYSNIZD,
               R2COMPL::KPP,
               R2COMPL::SYSNCOM,
               R2COMPL::PP,
               R2COMPL::KOL,
               "",
               "",
               "BRAPROD1",
               ""};
    sets.headers = {"Кол-во", "Наименование МИ, с которыми используется данное изделие"};
    sets.headers.insert(sets.headers.end(), productHeaders.begin(), productHeaders.end());
    sets.columns = {{R2COMPL::KOL.index, "@n_4"}};
    for (auto& c : productColumns())
        sets.columns.push_back(c);
    sets.readRow = product(R2COMPL::SYSNCOM);
    sets.prime = [] {
        threadTableOf(APROD::table).record().setInteger(APROD::SYSMT.index, number(R2COMPL::SYSNIZD));
    };
    // The ends are swapped against components. With product 120 selected and 45 chosen, the row
    // gets SYSNCOM 45 and SYSNIZD 120.
    sets.fill = [](long product) {
        const long chosen = number(APROD::SYSMT);
        if (chosen == product)
            return false;
        rt::Record& r = threadTableOf(R2COMPL::table).record();
        r.clear();
        r.setInteger(R2COMPL::SYSNCOM.index, chosen);
        r.setInteger(R2COMPL::SYSNIZD.index, product);
        return true;
    };
    // Reads the owner from the row that fill has just built, so it must run after fill. With 45
    // chosen for product 120, the new row continues the order of 45, not that of 120.
    sets.setOwner = [](long) { return number(R2COMPL::SYSNCOM); };
    sets.names = ":3";
    return {built, components, sets};
}

} // namespace

CompositionTabs::CompositionTabs(rt::Window& w, const std::vector<int>& tabs, std::function<long()> product)
{
    std::vector<Shape> all = shapes();
    for (std::size_t i = 0; i < all.size() && i < tabs.size(); ++i) {
        auto l = std::make_unique<Links>();
        // The Shape is copied into its Links before the list is made, because LinkList keeps a
        // reference and the local vector ends with the constructor.
        l->shape = all[i];
        const Shape& s = l->shape;
        const std::string n = s.names;
        l->tab = tabs[i];
        w.into(tabs[i]);
        l->list = w.addList(s.headers, "?Links" + n);
        l->add = w.addButton("Добавить", "?LinkAdd" + n);
        w.sameLine();
        if (*s.form) {
            l->change = w.addButton("Изменить", "?LinkChange" + n);
            w.sameLine();
        }
        l->erase = w.addButton("Удалить", "?LinkDelete" + n);
        w.sameLine();
        l->spin = w.addSpin("@n_4", 0, 9999, 1, "?LinkQuantity" + n);
        if (*s.orderKey) {
            w.sameLine();
            l->up = w.addButton("Вверх", "?LinkUp" + n);
            w.sameLine();
            l->down = w.addButton("Вниз", "?LinkDown" + n);
        }
        w.into(0);
        lib::BrowseDescription d;
        d.list = l->list;
        d.columns = s.columns;
        lib::BrowseOrder order(s.order.index);
        // The range asks for the product when it is evaluated, so a new product is picked up by
        // resetting the list, without rebuilding it.
        order.range = {{s.owner.index, [product] { return std::to_string(product()); }}};
        d.orders = {order};
        d.child = true;
        d.pageRows = 10;
        d.changeButton = l->change;
        d.popupUpdates = false;
        l->browse = std::make_unique<LinkList>(w, d, l->shape, product);
        lists_.push_back(std::move(l));
    }
    // Moved from after the loop, since the lists above take copies of it.
    product_ = std::move(product);
}

CompositionTabs::~CompositionTabs() = default;

void CompositionTabs::productChanged(int tab)
{
    for (auto& l : lists_)
        if (l->tab == tab) {
            l->browse->ResetToStart();
            showQuantity(*l);
        }
}

void CompositionTabs::showQuantity(Links& l)
{
    rt::Window& w = l.browse->window();
    // An empty list or a row that can't be fetched shows 0, as the record could otherwise still
    // hold the quantity of some other row.
    if (l.browse->rows().empty() || !l.browse->FetchSelected())
        w.setValue(l.spin, "0");
    else
        w.setValue(l.spin, std::to_string(number(l.shape.quantity)));
}

void CompositionTabs::TakeEvent(const rt::Event& ev)
{
    // The branches use continue, not return: the other lists still see the event, but this list's
    // browse doesn't get a press already handled here. The change button isn't among them and
    // reaches the browse.
    for (auto& l : lists_) {
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == l->add) {
                add(*l);
                continue;
            }
            if (ev.control == l->erase) {
                erase(*l);
                continue;
            }
            if (ev.control == l->spin) {
                setQuantity(*l);
                continue;
            }
            if (ev.control != 0 && (ev.control == l->up || ev.control == l->down)) {
                move(*l, ev.control == l->up);
                continue;
            }
        }
        if (l->browse->TakeEvent(ev))
            showQuantity(*l);
    }
}

void CompositionTabs::levelRule()
{
    for (auto& l : lists_) {
        rt::Window& w = l->browse->window();
        // The change button stays. Up and down are 0 where the list has no moves, and 0 is no
        // control to hide.
        for (int c : {l->add, l->erase, l->spin, l->up, l->down})
            if (c != 0)
                w.hide(c);
    }
}

// The chosen row added at the end of its owner's order; a duplicate is refused by the table's key.
void CompositionTabs::add(Links& l)
{
    if (!glo::atCentre())
        return;
    const Shape& s = l.shape;
    const long product = product_();
    if (product == 0)
        return;
    // Brings the selected row into the buffer, because prime takes its starting value from there;
    // an empty list has no row to fetch.
    if (!l.browse->rows().empty())
        l.browse->FetchSelected();
    s.prime();
    auto& g = glo::thread();
    g.REQUEST = glo::request::Select;
    g.RESPONSE = 0;
    lib::callProcedure(s.lookup);
    if (g.RESPONSE != 1 || !s.fill(product))
        return;
    rt::TableCopy& t = threadTableOf(s.table);
    // The order matters: fill has built the row, the owner is read from it or from the product,
    // and nextPosition puts the row back after its scan. Quantity and position are set last, into
    // that restored row.
    const long owner = s.setOwner(product);
    const long position = nextPosition(s, owner);
    t.record().setInteger(s.quantity.index, 1);
    t.record().setInteger(s.position.index, position);
    if (t.add() == 0)
        l.browse->ResetToCurrent();
    else
        l.browse->Refresh();
    showQuantity(l);
}

void CompositionTabs::erase(Links& l)
{
    if (!glo::atCentre() || l.browse->rows().empty() || !l.browse->FetchSelected())
        return;
    rt::TableCopy& t = threadTableOf(l.shape.table);
    // The commit follows only a successful delete; if the transaction can't start, the delete
    // isn't tried.
    rt::DataTransaction tx(t.session(), {&t}, 1);
    if (tx.error() == 0 && t.erase() == 0)
        tx.commit();
    l.browse->Refresh();
    showQuantity(l);
}

void CompositionTabs::setQuantity(Links& l)
{
    rt::Window& w = l.browse->window();
    if (!glo::atCentre() || l.browse->rows().empty()) {
        w.setValue(l.spin, "0");
        return;
    }
    const long typed = std::atol(w.value(l.spin).c_str());
    if (l.browse->FetchSelected()) {
        rt::TableCopy& t = threadTableOf(l.shape.table);
        rt::DataTransaction tx(t.session(), {&t}, 1);
        if (tx.error() == 0) {
            // Set after the fetch, which fills the buffer with the stored row; set earlier, the
            // typed value would be overwritten.
            t.record().setInteger(l.shape.quantity.index, typed);
            if (t.put() == 0)
                tx.commit();
        }
    }
    l.browse->Refresh();
    w.select(l.list);
}

void CompositionTabs::move(Links& l, bool up)
{
    if (!glo::atCentre() || l.browse->rows().empty() || !l.browse->FetchSelected())
        return;
    const Shape& s = l.shape;
    // MoveRec gets the table, key and field by name, not by handle. The list is repositioned only
    // when it answers Ok; the focus goes back to the list whatever the answer.
    if (lib::MoveRec(up ? "UP" : "DW", s.label, s.orderKey, s.orderField) == "Ok")
        l.browse->ResetToCurrent();
    l.browse->window().select(l.list);
}

} // namespace catalogue

/*
 * Shows the characteristics of one kind in a list beside a two-level classifier tree from which
 * new ones are taken. The owner supplies the current kind through a callback and calls restart()
 * when it changes, because the list reads the kind while loading. Events enter through take(),
 * which serves the tab's own buttons first, then the tree, then the list. The parts share the
 * thread's record buffers: fetching a tree row fills BGX or BX, and the forms called next work
 * from those buffers. Requests and responses travel through the thread globals.
 */
#include "standards/kind_characteristic_tab.h"

#include "standards/link_panel.h"

#include "library/browse/tree_browse.h"
#include "library/dictionary/move_record.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <string>

namespace standards {

namespace kcc = kindCharacteristicControl;

namespace {

// Groups above their characteristics, opened expanded, without a root row. A group shows its name
// and English name, a characteristic its number, a blank and its name, with its English name.
class ClassifierTree final : public lib::TreeBrowse {
public:
    ClassifierTree(rt::Window& w, int tree)
        : lib::TreeBrowse(w, tree, false, true, true, true), bgx_(openedTable("BGX")), bx_(openedTable("BX"))
    {
        AddLevel(bgx_, keyOf(bgx_, "BGX:KNAME"), false, true);
        AddLevel(bx_, keyOf(bx_, "BX:KGRID"), false, true);
        // Ties the second level to the first: under a group stand the BX rows whose BX:SYSGR
        // equals the group's.
        AddRange(fieldOf(bx_, "BX:SYSGR"), fieldOf(bgx_, "BGX:SYSGR"));
    }

    // The tree calls this for each thing it needs from its owner: the code says what, and the
    // level says which table the row belongs to.
    int CallBack(int level, int code, int argument) override
    {
        if (code == lib::treeCode::Root)
            return 0;
        // The buffers already hold the row being filled. A characteristic with number 3 and name
        // "Mass" gives the cell "3 Mass".
        if (code == lib::treeCode::FillRow) {
            rt::TreeRow& row = fillingRow().shown;
            if (level == 1)
                row.cells = {bgx_.record().text(fieldOf(bgx_, "BGX:NAME")),
                             bgx_.record().text(fieldOf(bgx_, "BGX:ENAME"))};
            else
                row.cells = {std::to_string(bx_.record().integer(fieldOf(bx_, "BX:PP"))) + " " +
                                 bx_.record().text(fieldOf(bx_, "BX:NAME")),
                             bx_.record().text(fieldOf(bx_, "BX:ENAME"))};
            return 0;
        }
        if (code == lib::treeCode::Update) {
            if (level < 1 || level > 2)
                return 0;
            // The argument is the request to pass on. RESPONSE is preset to 2, so that is what the
            // tree gets when the form sets nothing.
            glo::thread().REQUEST = argument;
            glo::thread().RESPONSE = 2;
            lib::callProcedure(level == 1 ? "UPBGX" : "UPBX");
            return int(glo::thread().RESPONSE);
        }
        return 2;
    }

    // The level of the highlighted row: 1 a group, 2 a characteristic, 0 none.
    int selectedLevel()
    {
        // The choice counts from 1, hence row - 1 below; 0 or a number past the end means no row.
        const int row = window().choice(list());
        if (row < 1 || row > int(rows().size()))
            return 0;
        // The sign is dropped, so levels -1 and 1 both mean a group.
        return std::abs(rows()[std::size_t(row - 1)].level);
    }

private:
    rt::TableCopy &bgx_, &bx_;
};

} // namespace

// Holds the controls, buffers and callbacks that the tab's methods and the list's form callback
// work on.
struct KindCharacteristicTab::State {
    State(rt::Window& window) : w(window) {}
    rt::Window& w;
    rt::TableCopy& b4x = openedTable("BB4X");
    rt::TableCopy& bx = openedTable("BX");
    rt::TableCopy& bgx = openedTable("BGX");
    std::function<int()> kind;
    std::function<void()> beforeForm;
    int insert = 0, change = 0, erase = 0, up = 0, down = 0, tree = 0, treeInsert = 0, treeChange = 0,
        treeDelete = 0, find = 0;
    std::unique_ptr<lib::ViewBrowse> list;
    std::unique_ptr<ClassifierTree> classifier;

    // Every action on the kind's characteristics needs a kind; an insert also a characteristic of
    // the classifier, whose record UPBB4X takes.
    void form()
    {
        glo::ThreadGlobals& g = glo::thread();
        // Saved because beforeForm() is the owner's code and may change REQUEST; it is set again
        // just before the form is called.
        const long request = g.REQUEST;
        // Set before the checks, so that each early return leaves the list this answer and not an
        // old one.
        g.RESPONSE = 2;
        if (kind() == 0)
            return;
        // The level is tested first, so a group is never fetched. FetchSelected() then puts the
        // chosen characteristic into the BX buffer for the form.
        if (request == glo::request::Insert &&
            !(classifier->selectedLevel() == 2 && classifier->FetchSelected()))
            return;
        beforeForm();
        g.REQUEST = request;
        lib::callProcedure("UPBB4X");
    }

    // The highlighted characteristic changes places with its neighbour of the same kind.
    void move(lib::OrderStep step)
    {
        // Fetching the row is the last test since it loads the B4X record that the exchange starts
        // from.
        if (!glo::atCentre() || kind() == 0 || list->rows().empty() || !list->FetchSelected())
            return;
        // The list is reloaded only when the exchange took place; at the end of the order nothing
        // needs redrawing.
        if (lib::ExchangeOrder(b4x, keyOf(b4x, "B4X:KXPP"), fieldOf(b4x, "B4X:PP"), step))
            list->ResetToCurrent();
    }

    // "Добавить" of the classifier: a characteristic of the highlighted row's group, or a group
    // while the classifier is empty.
    void insertIntoClassifier()
    {
        if (classifier->rows().empty()) {
            bgx.record().clear();
            glo::thread().REQUEST = glo::request::Insert;
            lib::callProcedure("UPBGX");
        } else {
            if (!classifier->FetchSelected())
                return;
            // On a group's row the fetch has already filled BGX. On a characteristic's row the
            // group is found through BX:SYSGR, and the insert is dropped if that group cannot be
            // read.
            if (classifier->selectedLevel() == 2) {
                const auto group = bx.record().integer(fieldOf(bx, "BX:SYSGR"));
                bgx.record().clear();
                bgx.record().setInteger(fieldOf(bgx, "BGX:SYSGR"), group);
                if (bgx.get(keyOf(bgx, "BGX:KSYS")) != 0)
                    return;
            }
            // Cleared only now, because the group number was read from this buffer above. BGX
            // keeps the group for the new characteristic.
            bx.record().clear();
            glo::thread().REQUEST = glo::request::Insert;
            lib::callProcedure("UPBX");
        }
        classifier->RefreshCurrent();
    }
};

// Builds the controls first, then the list and the tree, which need the control numbers. The
// callbacks are stored before either is created.
KindCharacteristicTab::KindCharacteristicTab(rt::Window& w, std::function<int()> kind,
                                             std::function<void()> beforeForm)
    : s_(std::make_unique<State>(w))
{
    s_->kind = std::move(kind);
    s_->beforeForm = std::move(beforeForm);
    const int list = w.addList({"П/П", "Характеристика", "Performance", "Код вида", "Сист.  код  характ."},
                               kcc::Characteristics);
    s_->insert = w.addButton("Добавить", kcc::Insert);
    w.sameLine();
    s_->change = w.addButton("Изменить", kcc::Change);
    w.sameLine();
    s_->erase = w.addButton("Удалить", kcc::Delete);
    w.sameLine();
    s_->up = w.addButton("Вверх", kcc::Up);
    w.setIcon(s_->up, "UP1.ICO");
    w.sameLine();
    s_->down = w.addButton("Вниз", kcc::Down);
    w.setIcon(s_->down, "DO1.ICO");
    s_->tree = w.addTree({"Характеристика", "Performance"}, kcc::Tree);
    s_->treeInsert = w.addButton("Добавить", kcc::TreeInsert);
    w.sameLine();
    s_->treeChange = w.addButton("Изменить", kcc::TreeChange);
    w.sameLine();
    s_->treeDelete = w.addButton("Удалить", kcc::TreeDelete);
    w.sameLine();
    s_->find = w.addButton("Найти", kcc::TreeFind);

    rt::TableCopy& b4x = s_->b4x;
    rt::TableCopy& bx = s_->bx;
    lib::BrowseDescription d;
    d.list = list;
    const int v = fieldOf(b4x, "B4X:V");
    const int sysid = fieldOf(b4x, "B4X:SYSID");
    d.columns = {{fieldOf(b4x, "B4X:PP"), "@n_5"},
                 {fieldOf(bx, "BX:NAME"), "@s200", -1, {}, 1},
                 {fieldOf(bx, "BX:ENAME"), "@s200", -1, {}, 1},
                 {v, "@n_5"},
                 {sysid, "@n_10"}};
    // BX is joined by its system number, which supplies the two name columns that B4X does not
    // hold.
    d.joins = {{&bx, 0, {{fieldOf(bx, "BX:SYSID"), sysid}}, keyOf(bx, "BX:KSYS")}};
    lib::BrowseOrder order(keyOf(b4x, "B4X:KXPP"));
    // Captures the tab itself and not its state, as the form callback does, so the tab must stay
    // at one address while the list lives.
    order.range = {{v, [this] { return std::to_string(s_->kind()); }}};
    d.orders = {order};
    d.loadAll = true;
    d.insertButton = s_->insert;
    d.changeButton = s_->change;
    d.deleteButton = s_->erase;
    d.form = [this] { s_->form(); };
    s_->list = std::make_unique<lib::ViewBrowse>(w, b4x, d);
    s_->classifier = std::make_unique<ClassifierTree>(w, s_->tree);
    // The tree runs its change and delete buttons itself. Insert is not handed over, because
    // take() sends it to insertIntoClassifier().
    s_->classifier->CHA = s_->treeChange;
    s_->classifier->DEL = s_->treeDelete;
}

// Defined here because destroying the unique_ptr needs the complete State.
KindCharacteristicTab::~KindCharacteristicTab() = default;

lib::ViewBrowse& KindCharacteristicTab::list()
{
    return *s_->list;
}

int KindCharacteristicTab::treeControl() const
{
    return s_->tree;
}

void KindCharacteristicTab::windowShown()
{
    // The standards are written only at the centre: elsewhere the kind's characteristics are only
    // looked at; the classifier's forms keep their own rule.
    if (!glo::atCentre()) {
        // Hiding the arrows is backed by move(), which checks for the centre itself.
        for (const int control : {s_->insert, s_->up, s_->down})
            s_->w.hide(control);
        s_->list->RefuseInsertDelete();
    }
}

// To be called after the kind changes: the reload asks the kind callback again.
void KindCharacteristicTab::restart()
{
    s_->list->ResetToStart();
}

// Returns true when the event was used up here, so the owner need not look at it further.
bool KindCharacteristicTab::take(const rt::Event& ev)
{
    if (ev.number == rt::event::Accepted && ev.control != 0) {
        if (ev.control == s_->up || ev.control == s_->down) {
            s_->move(ev.control == s_->up ? lib::OrderStep::Up : lib::OrderStep::Down);
            return true;
        }
        if (ev.control == s_->treeInsert) {
            s_->insertIntoClassifier();
            return true;
        }
        if (ev.control == s_->find) {
            // Searches level 2, the characteristics, by name; groups are not matched.
            s_->classifier->SearchDialog(s_->find, 2, "clip(BX:NAME)");
            return true;
        }
    }
    // An event the tree answers with 1 does not reach the list.
    if (s_->classifier->TakeEvent(ev) == 1)
        return true;
    return s_->list->TakeEvent(ev) == 1;
}

} // namespace standards

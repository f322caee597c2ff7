/*
 * Shows the device's services in a list next to a classifier tree, from which new ones are added.
 * opened builds the tree once and fills the list; until then the tree's events and an insert do
 * nothing. show rebuilds the rows and ids_ together, reading AA16 for the links and SMU3 for the
 * texts. call takes the service from the tree for an insert and from the list otherwise, then runs
 * the form and shows the list again.
 */
#include "hospital/card_services.h"

#include "hospital/card_lists.h"

#include "library/globals/globals.h"
#include "library/services/service_tree.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>

namespace hospital::card {

namespace {

using lib::FieldKind;
using lib::FormField;

constexpr const char* Tab = "?TAB4";
constexpr const char* Services = "?Q:BR:1";
constexpr const char* Tree = "?Q:BR:6";
constexpr const char* Find = "?BFIND";

FormField onTab(FormField f)
{
    f.group = Tab;
    return f;
}

// The card's habits for the classifier: its own root, two blanks after every number but a section's
// letter, a subclass by its own number, and service rows green while "Найти" holds.
lib::ServiceTreeStyle cardStyle()
{
    return {.root = "Работы и услуги (РУ)", .gap = "  ", .searchExpression = "SMU3:NAME"};
}

// "A.01.002.0003  name": the service in the SMU3 buffer with its section, class, subclass and number.
std::string serviceText()
{
    const auto number = [](const char* field, const char* picture) {
        return rt::formatValue(bufferText("SMU3", field), picture);
    };
    return bufferText("SMU3", "SMU3:BUKVA") + "." + number("SMU3:TYP", "@n02") + "." +
           number("SMU3:CLA", "@n03") + "." + number("SMU3:VID", "@n04") + "  " +
           bufferText("SMU3", "SMU3:NAME");
}

} // namespace

std::vector<FormField> servicesTabFields()
{
    return {
        onTab({.kind = FieldKind::List,
               .name = Services,
               .columns = {"Кол-во оказанных услуг за смену", "ПМУ", "Ид ПМУ", "ID"}}),
        onTab({.kind = FieldKind::Tree, .name = Tree, .beside = true, .columns = {"Работы и услуги (РУ)"}}),
        onTab({.prompt = "Добавить", .kind = FieldKind::Button, .name = "?BINS:2"}),
        onTab({.prompt = "Изменить", .kind = FieldKind::Button, .name = "?BCHAN:2", .beside = true}),
        onTab({.prompt = "Удалить", .kind = FieldKind::Button, .name = "?BDEL:2", .beside = true}),
        onTab({.prompt = "Найти", .kind = FieldKind::Button, .name = Find, .beside = true}),
    };
}

ServicesTab::ServicesTab(lib::RecordForm& card) : card_(card) {}

// Defined here, where the included service_tree.h makes lib::ServiceTree a complete type, which
// the unique_ptr needs to delete it.
ServicesTab::~ServicesTab() = default;

void ServicesTab::opened()
{
    rt::Window& w = card_.window();
    // Only the first opening hides the columns and builds the tree; later ones keep the tree and
    // its state and just refill the list.
    if (!tree_) {
        const int list = w.controlNumber(Services);
        // Columns count from 1, so 3 and 4 are the two identifiers, "Ид ПМУ" and "ID".
        w.setColumnHidden(list, 3, true);
        w.setColumnHidden(list, 4, true);
        tree_ = std::make_unique<lib::ServiceTree>(w, w.controlNumber(Tree), cardStyle());
        tree_->ResetExpansion();
    }
    show();
}

// The device's services in the order of their key; the service given (its AA16:ID) chosen, else the
// one chosen before, else the first.
void ServicesTab::show(const std::string& current)
{
    rt::Window& w = card_.window();
    const std::string keep = current.empty() ? chosenOf(w, Services, ids_) : current;
    std::vector<rt::Record> found;
    // The records are copied because r is the table's one buffer, which the next read overwrites.
    // The SMU3 lookups follow once the range has been read.
    readRange("AA16", "AA16:KIDMTKOD", "AA16:IDMT", textOf(card_.record(), "AA15:IDMT"),
              [&](const rt::Record& r) { found.push_back(r); });
    std::vector<std::vector<std::string>> rows;
    ids_.clear();
    for (const rt::Record& r : found) {
        const std::string id = textOf(r, "AA16:ID");
        tableOf("SMU3").record().clear();
        setBuffer("SMU3", "SMU3:ID", rt::firstChars(id, 32));
        // A failed read leaves a cleared buffer, so the row cannot show the values of another
        // service.
        if (!readByKey("SMU3", "SMU3:KID"))
            tableOf("SMU3").record().clear();
        // The whole identifier is kept, not the 32 characters used for SMU3, because call needs it
        // to find the AA16 record again.
        ids_.push_back(id);
        rows.push_back(
            {std::to_string(integerOf(r, "AA16:KOLU")), serviceText(), id, bufferText("SMU3", "SMU3:ID")});
    }
    const int list = w.controlNumber(Services);
    w.setRows(list, rows);
    const auto at = std::find(ids_.begin(), ids_.end(), keep);
    // An identifier at index 0 selects row 1, and so does one that is not in the list.
    if (!rows.empty())
        w.setChoice(list, at == ids_.end() ? 1 : int(at - ids_.begin()) + 1);
}

// True when the tree stands on a service that the device does not have yet, which keeps an insert
// from adding a duplicate.
bool ServicesTab::newServiceSelected()
{
    if (!tree_ || !tree_->serviceSelected())
        return false;
    const std::string chosen = tree_->selectedServiceId();
    bool listed = false;
    // Asks the table rather than ids_, so links added since the last show count too. This moves
    // the AA16 buffer.
    readRange("AA16", "AA16:KIDMTKOD", "AA16:IDMT", textOf(card_.record(), "AA15:IDMT"),
              [&](const rt::Record& r) { listed = listed || textOf(r, "AA16:ID") == chosen; });
    return !listed;
}

void ServicesTab::call(long request)
{
    std::string id;
    if (request == glo::request::Insert) {
        // Checked before the buffer is cleared, because the check itself leaves AA16 records in
        // it. Success also means that tree_ exists, so it can be used below.
        if (!newServiceSelected())
            return;
        tableOf("AA16").record().clear();
        id = tree_->selectedServiceId();
    } else {
        id = chosenOf(card_.window(), Services, ids_);
        if (id.empty())
            return;
        tableOf("AA16").record().clear();
        setBuffer("AA16", "AA16:IDMT", textOf(card_.record(), "AA15:IDMT"));
        setBuffer("AA16", "AA16:ID", id);
        // A link that can no longer be read ends the call without opening the form.
        if (!readByKey("AA16", "AA16:KIDMTKOD"))
            return;
    }
    callForm(card_, "UPAA16", request);
    // After a deletion, or an insert that saved nothing, the identifier is not found and the first
    // row is selected.
    show(id);
}

bool ServicesTab::take(const rt::Event& ev)
{
    rt::Window& w = card_.window();
    if (tree_ && ev.control != 0 && ev.control == w.controlNumber(Tree)) {
        tree_->take(ev);
        return true;
    }
    // An event without a control goes to the tree but is not consumed: takeListButtons returns
    // false for control 0, so the caller can still handle it.
    if (tree_ && ev.control == 0)
        tree_->take(ev);
    if (ev.number == rt::event::Accepted && ev.control != 0 && ev.control == w.controlNumber(Find)) {
        if (tree_)
            tree_->find(ev.control);
        return true;
    }
    return takeListButtons(card_, ev, "?BINS:2", "?BCHAN:2", "?BDEL:2",
                           [this](long request) { call(request); });
}

} // namespace hospital::card

/*
 * Fills two tabs for the selected product: its consumables, and its characteristics beside those
 * that its kind offers. The constructor makes the controls and three lists whose ranges ask for
 * the product afresh, so productChanged has only to reset them. TakeEvent handles the copy, move
 * and find buttons itself and passes other events to the lists. Characteristics are copied from
 * the kind's BB4X rows into the product's R1X rows. Both of those lists take their names from the
 * thread's one BX record, so each has a lookup that reads it again for its own row.
 */
#include "catalogue/detail_tabs.h"
#include "catalogue/catalogue_records.h"

#include "catalogue/product_tabs.h"

#include "data/directory/thread_tables.h"
#include "data/tables/BB4X.h"
#include "data/tables/BX.h"
#include "data/tables/DV.h"
#include "data/tables/R1X.h"
#include "data/tables/RASH.h"
#include "data/tables/S7ED.h"
#include "library/browse/view_browse.h"
#include "library/dictionary/move_record.h"
#include "library/globals/globals.h"
#include "library/search/search_dialogs.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <string>

namespace catalogue {

namespace detailTabs {

// A unit's text of the units dictionary by its code; blank when there is none.
std::string unit(long code, data::FieldHandle field)
{
    return readBy(S7ED::KCOD, S7ED::COD, code) ? text(field) : std::string();
}

} // namespace detailTabs

using namespace detailTabs;

// The insert, change and delete buttons are handed to the two product lists; the remaining buttons
// are handled by DetailTabs itself.
struct DetailTabs::Lists {
    int consumablesTab = 0, characteristicsTab = 0;
    int consumables = 0, rInsert = 0, rChange = 0, rDelete = 0;
    int values = 0, xInsert = 0, xChange = 0, xDelete = 0, up = 0, down = 0;
    int kindList = 0, addAll = 0, addOne = 0, find = 0;
    // The unit texts of the row last looked up, held here for the column functions.
    std::string unit, englishUnit;
    std::unique_ptr<ProductFormList> consumableList, valueList;
    std::unique_ptr<lib::ViewBrowse> kindCharacteristics;
};

DetailTabs::DetailTabs(rt::Window& w, int consumablesTab, int characteristicsTab,
                       std::function<long()> product)
    : w_(w), product_(std::move(product)), lists_(std::make_unique<Lists>())
{
    Lists& l = *lists_;
    l.consumablesTab = consumablesTab;
    l.characteristicsTab = characteristicsTab;
    // This and other callbacks below capture the object's address and run after the constructor
    // has ended, so the object must not move.
    auto ownProduct = [this] { return std::to_string(product_()); };

    w.into(consumablesTab);
    l.consumables = w.addList({"Номер по спецификации", "Наименование расходного материала", "Марка, модель",
                               "Сортамент, размер", "ТУ", "Предприятия изготовителя", "Кол-во", "Единица",
                               "Примечание", "Ссылка на МИ"},
                              "?Consumables");
    l.rInsert = w.addButton("Добавить", "?ConsumableInsert");
    w.sameLine();
    l.rChange = w.addButton("Изменить", "?ConsumableChange");
    w.sameLine();
    l.rDelete = w.addButton("Удалить", "?ConsumableDelete");

    w.into(characteristicsTab);
    l.values =
        w.addList({"П/П", "Характеристика", "Значение", "Ед. изм.", "Value", "Unit", "Сист.  код  характ."},
                  "?Characteristics");
    l.xInsert = w.addButton("Добавить", "?CharacteristicInsert");
    w.sameLine();
    l.xChange = w.addButton("Изменить", "?CharacteristicChange");
    w.sameLine();
    l.xDelete = w.addButton("Удалить", "?CharacteristicDelete");
    w.sameLine();
    l.up = w.addButton("Вверх", "?CharacteristicUp");
    w.sameLine();
    l.down = w.addButton("Вниз", "?CharacteristicDown");
    l.kindList = w.addList({"П/П", "Характеристика вида", "Performance", "Код вида"}, "?KindCharacteristics");
    l.addAll = w.addButton("Добавить все", "?BADA");
    w.sameLine();
    l.addOne = w.addButton("Добавить", "?BAD");
    w.sameLine();
    l.find = w.addButton("Найти", "?KindFind");
    w.into(0);

    lib::BrowseDescription r;
    r.list = l.consumables;
    r.columns = {{RASH::NPP.index, "@n_6"},     {RASH::NAME.index, "@s255"}, {RASH::MODEL.index, "@s100"},
                 {RASH::SORTAM.index, "@s100"}, {RASH::TU.index, "@s30"},    {RASH::NAMEPR.index, "@s255"},
                 {RASH::KOL.index, "@s30"},     {RASH::ED.index, "@s20"},    {RASH::COMM.index, "@s255"},
                 {RASH::SYSMT.index, "@n_9"}};
    lib::BrowseOrder consumablesOf(RASH::KSYSMT.index, RASH::NPP.index);
    consumablesOf.range = {{RASH::SYSMT.index, ownProduct}};
    r.orders = {consumablesOf};
    r.child = true;
    r.pageRows = 10;
    r.insertButton = l.rInsert;
    r.changeButton = l.rChange;
    r.deleteButton = l.rDelete;
    // The product is asked for when the form opens, so a list kept through several products passes
    // the current one.
    l.consumableList =
        std::make_unique<ProductFormList>(w, threadTableOf(RASH::table), r, [this](int action) {
            return callProductForm("UPRASH", action, product_());
        });

    lib::BrowseDescription x;
    x.list = l.values;
    x.columns = {{R1X::PP.index, "@n_4"},   {-1, "@s255", -1, [] { return text(BX::NAME); }},
                 {R1X::V.index, "@s100"},   {-1, "@s20", -1, [this] { return lists_->unit; }},
                 {R1X::EV.index, "@s100"},  {-1, "@s20", -1, [this] { return lists_->englishUnit; }},
                 {R1X::SYSID.index, "@n_9"}};
    lib::BrowseOrder valuesOf(R1X::KXPP.index, R1X::PP.index);
    valuesOf.range = {{R1X::SYSMT.index, ownProduct}};
    x.orders = {valuesOf};
    x.child = true;
    x.pageRows = 10;
    x.lookup = [this] {
        // BX is left in its buffer for the name column, but both units come from the same S7ED
        // record, so the first text is copied out before the second read replaces it. A code not
        // found gives a blank, not the unit of the row before.
        readBy(BX::KSYS, BX::SYSID, number(R1X::SYSID));
        lists_->unit = unit(number(R1X::COD), S7ED::ED);
        lists_->englishUnit = unit(number(R1X::CODU), S7ED::EED);
    };
    x.insertButton = l.xInsert;
    x.changeButton = l.xChange;
    x.deleteButton = l.xDelete;
    l.valueList = std::make_unique<ProductFormList>(w, threadTableOf(R1X::table), x, [this](int action) {
        return callProductForm("UPR1X", action, product_());
    });

    lib::BrowseDescription k;
    k.list = l.kindList;
    k.columns = {{BB4X::PP.index, "@n_4"},
                 {-1, "@s255", -1, [] { return text(BX::NAME); }},
                 {-1, "@s255", -1, [] { return text(BX::ENAME); }},
                 {BB4X::V.index, "@n_6"}};
    lib::BrowseOrder ofKind(BB4X::KXPP.index, BB4X::PP.index);
    // BB4X is ranged on a kind, not on a product, so the kind's number V is read from the
    // product's DV record when the range is evaluated. Without such a record it is 0.
    ofKind.range = {{BB4X::V.index, [this] {
                         return std::to_string(readBy(DV::KSYSMT, DV::SYSMT, product_()) ? number(DV::V) : 0);
                     }}};
    k.orders = {ofKind};
    k.child = true;
    k.pageRows = 10;
    // The kind's rows are for picking here: updates are switched off, and the buttons below the
    // list copy from it into the product's own rows.
    k.noUpdate = 1;
    k.popupUpdates = false;
    k.lookup = [] { readBy(BX::KSYS, BX::SYSID, number(BB4X::SYSID)); };
    l.kindCharacteristics = std::make_unique<lib::ViewBrowse>(w, threadTableOf(BB4X::table), k);
}

DetailTabs::~DetailTabs() = default;

void DetailTabs::productChanged(int tab)
{
    Lists& l = *lists_;
    if (tab == l.consumablesTab)
        l.consumableList->ResetToStart();
    // Both lists depend on the product, the second through its kind, so they are reset together.
    if (tab == l.characteristicsTab) {
        l.valueList->ResetToStart();
        l.kindCharacteristics->ResetToStart();
    }
}

void DetailTabs::TakeEvent(const rt::Event& ev)
{
    Lists& l = *lists_;
    if (ev.number == rt::event::Accepted && ev.control != 0) {
        if (ev.control == l.addAll || ev.control == l.addOne) {
            addCharacteristics(ev.control == l.addAll);
            return;
        }
        if (ev.control == l.up || ev.control == l.down) {
            move(ev.control == l.up);
            return;
        }
        if (ev.control == l.find) {
            find();
            return;
        }
    }
    l.consumableList->TakeEvent(ev);
    l.valueList->TakeEvent(ev);
    l.kindCharacteristics->TakeEvent(ev);
}

void DetailTabs::levelRule()
{
    Lists& l = *lists_;
    // Change, up, down and find stay visible. The lists are told to refuse as well, so the rule
    // doesn't hang on hidden buttons alone.
    for (int button : {l.rInsert, l.rDelete, l.xInsert, l.xDelete, l.addAll, l.addOne})
        w_.hide(button);
    l.consumableList->RefuseInsertDelete();
    l.valueList->RefuseInsertDelete();
}

// The kind's characteristics added after the product's last position, in one transaction; those
// the product has already are refused by its key and skipped.
void DetailTabs::addCharacteristics(bool all)
{
    Lists& l = *lists_;
    const long product = product_();
    if (!glo::atCentre() || product == 0 || l.kindCharacteristics->rows().empty())
        return;
    if (!all && !l.kindCharacteristics->FetchSelected())
        return;
    rt::TableCopy& values = threadTableOf(R1X::table);
    rt::TableCopy& kind = threadTableOf(BB4X::table);
    // Taken while the fetched row is in the buffer; with all set it is not used.
    const long selected = number(BB4X::SYSID);
    rt::DataTransaction tx(values.session(), {&values}, 2);
    if (tx.error() != 0)
        return;
    // The product's highest position plus 1, or 1 for a product without rows. It is found once,
    // and addOne counts on from there.
    long next = 1;
    values.record().clear();
    values.record().setInteger(R1X::SYSMT.index, product);
    if (values.setAtBuffer(R1X::KXPP.index) == 0)
        while (values.next() == 0 && number(R1X::SYSMT) == product)
            next = std::max(next, number(R1X::PP) + 1);
    // The position goes up only after a successful add, so refused rows leave no gap. With rows at
    // 1 to 3 and kind characteristics 10, 11 and 12, of which the product already has 11, 10 gets
    // position 4 and 12 gets 5.
    auto addOne = [&](long characteristic) {
        values.record().clear();
        values.record().setInteger(R1X::SYSMT.index, product);
        values.record().setInteger(R1X::PP.index, next);
        values.record().setInteger(R1X::SYSID.index, characteristic);
        if (values.add() == 0)
            ++next;
    };
    if (all) {
        const long kindNumber = readBy(DV::KSYSMT, DV::SYSMT, product) ? number(DV::V) : 0;
        kind.record().clear();
        kind.record().setInteger(BB4X::V.index, kindNumber);
        // The scan starts from the kind's position 1 and stops at the first row of another kind or
        // at the end of the table. addOne fills and adds R1X rows, so the BB4X record that drives
        // this loop is left alone.
        kind.record().setInteger(BB4X::PP.index, 1);
        if (kind.setAtBuffer(BB4X::KXPP.index) == 0)
            while (kind.next() == 0 && number(BB4X::V) == kindNumber)
                addOne(number(BB4X::SYSID));
    } else {
        addOne(selected);
    }
    // Refused rows don't hold back the commit of those that were added.
    tx.commit();
    if (all)
        l.valueList->ResetToStart();
    else
        l.valueList->Refresh();
}

// The selected characteristic exchanges its place with its neighbour of the same product.
void DetailTabs::move(bool up)
{
    lib::ViewBrowse& values = *lists_->valueList;
    if (values.rows().empty() || !values.FetchSelected())
        return;
    // The list runs in KXPP order by PP within the product, so exchanging PP moves the row. The
    // list is repositioned only if the exchange was made, and the focus returns to it in both
    // cases.
    if (lib::ExchangeOrder(threadTableOf(R1X::table), R1X::KXPP.index, R1X::PP.index,
                           up ? lib::OrderStep::Up : lib::OrderStep::Down, 10))
        values.ResetToCurrent();
    w_.select(lists_->values);
}

void DetailTabs::find()
{
    lib::ViewBrowse& kind = *lists_->kindCharacteristics;
    std::string expression;
    // The expression joins the two BX names, the same texts the list shows in its middle columns.
    // On an answer other than "1" no new search is set and the focus goes back to the list.
    if (lib::SearchExpressionDialog(kind.SFND, &expression, "clip(BX:NAME) & ' ' & clip(BX:ENAME)") == "1")
        kind.SetSearch(expression, kind.SFND, lists_->find);
    else
        w_.select(lists_->kindList);
}

} // namespace catalogue

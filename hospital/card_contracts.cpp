/*
 * Keeps three linked lists on the hospital card: its contracts, the items of the chosen contract
 * and the hospital's devices outside that contract. The refresh runs down a chain, as
 * showContracts() ends in showItems() and that ends in showDevices(), so a change at one level
 * renews the lists below it. contracts_, items_ and devices_ hold identifiers in the order of the
 * rows shown, and a selected row is turned into a record's key through them. take() sorts events
 * into calls; an existing contract or item is first read into its table's buffer, then its form is
 * called, then the lists are rebuilt.
 */
#include "hospital/card_contracts.h"
#include "hospital/card_lists.h"

#include "hospital/card_lookups.h"

#include "library/contracts/contract_copy.h"
#include "library/contracts/contract_items.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/number_text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <tuple>

namespace hospital::card {

namespace {

using lib::FieldKind;
using lib::FormField;

constexpr const char* Sheet = "?Tabs"; // the card's tab sheet
constexpr const char* Tab = "?TabContracts";
constexpr const char* Contracts = "?Contracts";
constexpr const char* Items = "?Items";
constexpr const char* Devices = "?Devices";
constexpr int Yellow = rt::colourNumber(255, 255, 0);
constexpr int Black = rt::colourNumber(0, 0, 0);
constexpr int Red = rt::colourNumber(255, 0, 0);

double realOf(const rt::Record& r, const char* label)
{
    return r.real(r.description().fieldIndex(label));
}

std::string twoDecimals(double value)
{
    return rt::fixedText(value, 2);
}

// A contract's date as the contracts list shows it; blank for 0.
std::string contractDate(std::int64_t day)
{
    return day == 0 ? std::string() : rt::formatValue(std::to_string(day), "@d6.b");
}

FormField onTab(FormField f)
{
    f.group = Tab;
    return f;
}

FormField button(const char* prompt, const char* name, bool beside = true)
{
    return onTab({.prompt = prompt, .kind = FieldKind::Button, .name = name, .beside = beside});
}

// Leaves the device in the AA15 buffer, where showItems() takes its name and numbers and where it
// stands when "UPAA15" is called.
bool readDevice(const std::string& idmt)
{
    setBuffer("AA15", "AA15:IDMT", idmt);
    return readByKey("AA15", "AA15:KIDMT");
}

// Leaves the contract in the AA17 buffer before "UPAA17" or "UPAA18" is called. The result is
// false when the contract can't be read, for instance because it has been deleted since the list
// was filled.
bool readContract(const std::string& idd)
{
    tableOf("AA17").record().clear();
    setBuffer("AA17", "AA17:IDD", idd);
    return readByKey("AA17", "AA17:KIDD");
}

// An item's key is the contract and the device together. changeItem() uses this to load the item,
// showDevices() just to learn whether the device is already in the contract.
bool readItem(const std::string& idd, const std::string& idmt)
{
    tableOf("AA18").record().clear();
    setBuffer("AA18", "AA18:IDD", idd);
    setBuffer("AA18", "AA18:IDMT", idmt);
    return readByKey("AA18", "AA18:KIDD");
}

} // namespace

// The names given here are the ones take() compares with, and the order of the columns must match
// the cells that the show methods build. A column added in one place needs its cell in the other,
// and the cell numbers used for colouring may shift.
std::vector<FormField> contractsTabFields()
{
    return {
        onTab({.kind = FieldKind::List,
               .name = Contracts,
               .columns = {"Номер договора", "Дата начала договора", "Срок действия договора",
                           "Стоимость договора", "Сервисная организация", "Содержание",
                           "Уникальный индекс ЛПУ", "Уникальный индекс договора", "ОКПО орг."}}),
        button("Добавить", "?BINS", false),
        button("Изменить", "?BCH"),
        button("Удалить", "?BDEL"),
        button("Копировать", "?BCOP"),
        onTab({.prompt = "Истекший срок", .kind = FieldKind::Label, .name = "?Expired", .beside = true}),
        onTab({.prompt = "Медицинские изделия, обслуживаемые по данному договору", .kind = FieldKind::Label}),
        onTab({.kind = FieldKind::List,
               .name = Items,
               .columns = {"Наименование МИ", "Инв. N", "Завод. N", "Стоимость ТО", "Обоснование",
                           "Коэффициент", "Снято с обслуживания", "Наименование МИ",
                           "Унакальный индекс догорора", "Унакальный индекс MT"}}),
        button("Изменить", "?BCHI", false),
        button("Карточка", "?BCARD"),
        onTab({.prompt = "Сумма:", .kind = FieldKind::Label, .name = "?SumPrompt", .beside = true}),
        onTab({.prompt = "0.00", .kind = FieldKind::Label, .name = "?Sum", .beside = true}),
        button("<", "?BAD", false),
        button(">", "?BDL"),
        onTab({.prompt = "Медицинские изделия, эксплуатируемые в ЛПУ", .kind = FieldKind::Label}),
        button("По инв.", "?BINV"),
        button("По наим.", "?BNAME"),
        onTab({.kind = FieldKind::List,
               .name = Devices,
               .columns = {"Инв. №", "Завод. №", "Наименование МИ", "Унакальный индекс MT",
                           "Уникальный индекс ЛПУ"}}),
        button("Карточка", "?BCARD2", false),
    };
}

// "?BCH" is left out because it also serves a read-only card, where take() opens the contract for
// viewing.
std::vector<std::string> contractsTabWrites()
{
    return {"?BINS", "?BDEL", "?BCOP", "?BAD", "?BDL"};
}

std::vector<std::string> contractsTabTables()
{
    return {"AA17", "AA17VD", "AA18", "AA15"};
}

std::string ContractsTab::hospital() const
{
    return textOf(card_.record(), "AA1:ID");
}

// Looks up the list's present choice in contracts_, so the answer holds good while that vector and
// the list's rows agree. Methods that rebuild the contracts must ask for it beforehand.
std::string ContractsTab::contract() const
{
    return chosenOf(card_.window(), Contracts, contracts_);
}

std::string ContractsTab::device() const
{
    return chosenOf(card_.window(), Devices, devices_);
}

void ContractsTab::opened()
{
    rt::Window& w = card_.window();
    // Made here and not in the constructor, as they need the window's control numbers. take()
    // tests both pointers, so events that come before this point pass by them.
    contractsLocator_ = std::make_unique<lib::RowLocator>(w, w.controlNumber(Contracts), 1);
    itemsLocator_ = std::make_unique<lib::RowLocator>(w, w.controlNumber(Items), 1);
    showContracts();
}

void ContractsTab::showContracts(const std::string& current)
{
    rt::Window& w = card_.window();
    const int list = w.controlNumber(Contracts);
    // Taken before contracts_ is cleared, since contract() finds the identifier there. An
    // identifier given by the caller goes first, such as that of a contract just added.
    const std::string keep = current.empty() ? contract() : current;
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> expired;
    contracts_.clear();
    readRange("AA17", "AA17:KOKPOPP", "AA17:ID", hospital(), [&](const rt::Record& r) {
        const std::int64_t end = integerOf(r, "AA17:DK");
        // A contract without an end date is not listed, so rows and contracts_ both skip it.
        if (end == 0)
            return;
        contracts_.push_back(textOf(r, "AA17:IDD"));
        // A contract that ends today still runs; it counts as expired from tomorrow. The flags
        // share the index of rows.
        expired.push_back(end < rt::today());
        rows.push_back({textOf(r, "AA17:ND"), contractDate(integerOf(r, "AA17:DN")), contractDate(end),
                        twoDecimals(realOf(r, "AA17:CENA")), textOf(r, "AA17:OOKPO"), textOf(r, "AA17:MES"),
                        textOf(r, "AA17:ID"), textOf(r, "AA17:IDD"), textOf(r, "AA17:OOKPO")});
    });
    // The fifth cell holds the organisation's code until here and is now replaced by its name, or
    // by a blank if the code is not found. The code itself stays in the last column.
    for (auto& row : rows) {
        setBuffer("AA_RO1", "RO1:OKPO", row[4]);
        row[4] = readByKey("AA_RO1", "RO1:KOKPO") ? bufferText("AA_RO1", "RO1:NAME") : std::string();
    }
    w.setRows(list, rows);
    // Colours go on after setRows, by row and column from 1; column 3 is the end date.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (expired[i])
            w.setCellStyle(list, int(i) + 1, 3, {.text = Black, .background = Yellow});
    // Identifiers are compared, not positions, so the same contract stays chosen when others come
    // or go. After it is deleted the search fails and the first row is chosen.
    const auto at = std::find(contracts_.begin(), contracts_.end(), keep);
    if (!rows.empty())
        w.setChoice(list, at == contracts_.end() ? 1 : int(at - contracts_.begin()) + 1);
    // Must follow setChoice, because showItems() asks the list which contract is chosen.
    showItems();
}

// Lists the chosen contract's items with the sum of their maintenance, then chooses the given row.
// Without a contract the list is emptied and the sum is 0.00; the free devices are refreshed in
// both cases.
void ContractsTab::showItems(int row)
{
    rt::Window& w = card_.window();
    const std::string idd = contract();
    struct Item {
        std::string name, inv;
        std::vector<std::string> cells;
        bool off;
        std::string device;
    };
    std::vector<Item> found;
    double sum = 0;
    if (!idd.empty())
        readRange("AA18", "AA18:KIDD", "AA18:IDD", idd, [&](const rt::Record& r) {
            const double kf = realOf(r, "AA18:KF");
            // A coefficient of 0 counts as 1 in the sum: a cost of 1000 adds 1500 at 1.5 and 1000
            // at 0, though the coefficient's cell then reads 0.00. Items taken off maintenance are
            // added too.
            sum += realOf(r, "AA18:CENA") * (kf == 0 ? 1 : kf);
            found.push_back(
                {{},
                 {},
                 {"", "", "", twoDecimals(realOf(r, "AA18:CENA")), textOf(r, "AA18:OB"), twoDecimals(kf),
                  integerOf(r, "AA18:OSN") ? "1" : "0", "", idd, textOf(r, "AA18:IDMT")},
                 integerOf(r, "AA18:OSN") != 0,
                 textOf(r, "AA18:IDMT")});
        });
    // The device's own data comes from AA15 in a second pass, filling the cells left empty above:
    // 0 to 2 and 7. The first cell joins name and model, while sorting uses the name alone.
    for (Item& item : found) {
        readDevice(item.device);
        const rt::Record& d = tableOf("AA15").record();
        item.name = textOf(d, "AA15:NAMEMT");
        item.inv = textOf(d, "AA15:INVN");
        const std::string model = textOf(d, "AA15:MODEL");
        item.cells[0] = model.empty() ? item.name : item.name + " " + model;
        item.cells[1] = item.inv;
        item.cells[2] = textOf(d, "AA15:SERNUM");
        item.cells[7] = item.name;
    }
    // Sorted by name, then inventory number. Both are compared as text, so "10" comes before "9";
    // equal pairs keep the order in which they were read.
    std::stable_sort(found.begin(), found.end(), [](const Item& a, const Item& b) {
        return std::tie(a.name, a.inv) < std::tie(b.name, b.inv);
    });
    std::vector<std::vector<std::string>> rows;
    items_.clear();
    // items_ is filled after the sorting, so that its order is that of the rows.
    for (const Item& item : found) {
        rows.push_back(item.cells);
        items_.push_back(item.device);
    }
    const int list = w.controlNumber(Items);
    w.setRows(list, rows);
    // An item taken off maintenance has its name in red, also while its row is selected.
    for (std::size_t i = 0; i < found.size(); ++i)
        if (found[i].off)
            w.setCellStyle(
                list, int(i) + 1, 1,
                {.text = Red, .selectedText = Red, .selectedBackground = rt::colourNumber(192, 192, 192)});
    // The row is cut to the new length: if row 5 of 5 was removed, row 4 is chosen.
    if (!rows.empty())
        w.setChoice(list, std::min(row, int(rows.size())));
    w.setText(w.controlNumber("?Sum"), twoDecimals(sum));
    showDevices();
}

// Lists the hospital's devices that are not in the chosen contract. If no contract is chosen, none
// is held back on that ground.
void ContractsTab::showDevices()
{
    rt::Window& w = card_.window();
    const std::string idd = contract();
    std::vector<std::vector<std::string>> rows;
    devices_.clear();
    std::vector<std::pair<std::string, std::vector<std::string>>> found;
    // Both keys are read for the same hospital; the choice between them decides the order of the
    // rows.
    readRange(
        "AA15", byName_ ? "AA15:KIDLPU" : "AA15:KLPUINV", "AA15:IDLPU", hospital(), [&](const rt::Record& r) {
            // Devices whose AA15:PINV is not 1 are passed over.
            if (integerOf(r, "AA15:PINV") != 1)
                return;
            found.push_back({textOf(r, "AA15:IDMT"),
                             {textOf(r, "AA15:INVN"), textOf(r, "AA15:SERNUM"), textOf(r, "AA15:NAMEMT"),
                              textOf(r, "AA15:IDMT"), textOf(r, "AA15:IDLPU")}});
        });
    // The devices are gathered first and then looked up in AA18 one by one, so the time taken
    // grows with the hospital's devices. The identifier is stored together with its row, which
    // keeps devices_ in step with the list.
    for (auto& [idmt, cells] : found) {
        if (!idd.empty() && readItem(idd, idmt))
            continue;
        devices_.push_back(idmt);
        rows.push_back(std::move(cells));
    }
    const int list = w.controlNumber(Devices);
    w.setRows(list, rows);
    if (!rows.empty())
        w.setChoice(list, 1);
}

// Runs the contract form for the request. To change, delete or view, a contract must be chosen and
// still be readable; otherwise nothing is called and the lists stay as they are.
void ContractsTab::callContract(long request)
{
    const std::string idd = contract();
    if (request != glo::request::Insert && (idd.empty() || !readContract(idd)))
        return;
    glo::thread().REQUEST = request;
    lib::callProcedure("UPAA17");
    // After an insert the identifier is taken from the AA17 buffer as the form left it; if that is
    // empty, showContracts() keeps the present choice.
    showContracts(request == glo::request::Insert ? bufferText("AA17", "AA17:IDD") : idd);
}

void ContractsTab::changeItem(const std::string& idmt)
{
    const std::string idd = contract();
    if (idd.empty() || idmt.empty() || !readContract(idd) || !readItem(idd, idmt))
        return;
    const int row = card_.window().choice(card_.window().controlNumber(Items));
    glo::thread().REQUEST = glo::request::Change;
    lib::callProcedure("UPAA18");
    // The row is looked up by device because addDevice() passes one that need not be the selected
    // item. items_ still has the order from before the form was called.
    const auto at = std::find(items_.begin(), items_.end(), idmt);
    showItems(at == items_.end() ? row : int(at - items_.begin()) + 1);
}

// Puts the chosen free device into the contract and opens its item at once for editing. If the
// write fails, neither the lists nor the form are touched.
void ContractsTab::addDevice()
{
    const std::string idd = contract();
    const std::string idmt = device();
    if (idd.empty() || idmt.empty() || !lib::writeContractItem(idd, idmt, true))
        return;
    // Has to come before changeItem(), which finds the new item's row in items_.
    showItems();
    changeItem(idmt);
}

void ContractsTab::removeItem()
{
    const std::string idd = contract();
    const std::string idmt = chosenOf(card_.window(), Items, items_);
    if (idd.empty() || idmt.empty())
        return;
    // Remembered before the list is rebuilt, so that the choice stays at the same place and the
    // next item moves up into it.
    const int row = card_.window().choice(card_.window().controlNumber(Items));
    lib::writeContractItem(idd, idmt, false);
    showItems(row);
}

void ContractsTab::copyContract()
{
    const std::string idd = contract();
    if (idd.empty())
        return;
    const std::string copy = lib::copyServiceContract(idd);
    // An empty result means there is no copy to show, so the source contract stays chosen.
    showContracts(copy.empty() ? idd : copy);
}

// The locators get the event first, then changes of selection, and button presses last.
bool ContractsTab::take(const rt::Event& ev)
{
    rt::Window& w = card_.window();
    const auto is = [&](const char* name) { return ev.control != 0 && ev.control == w.controlNumber(name); };
    if (contractsLocator_ && contractsLocator_->take(ev)) {
        // A contract found by typing changes the choice, so its items and the free devices must
        // follow. The items' locator below needs no such step, as no list depends on the chosen
        // item.
        showItems();
        return true;
    }
    if (itemsLocator_ && itemsLocator_->take(ev))
        return true;
    if (ev.number == rt::event::NewSelection && is(Contracts)) {
        showItems();
        return true;
    }
    if (ev.number == rt::event::NewSelection && is(Sheet) && w.isCurrentTab(w.controlNumber(Tab)) &&
        w.rowCount(w.controlNumber(Contracts)) == 0 && w.rowCount(w.controlNumber(Devices)) == 0) {
        // Another window may have added the hospital's first contract or device meanwhile.
        showContracts();
        // The event belongs to the card's tab sheet, so it is reported as not taken even though
        // the lists were reloaded.
        return false;
    }
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    // On a read-only card a press of a writing button matches no branch and ends in the false at
    // the bottom.
    const bool writes = !card_.readOnly();
    if (is("?BINS") && writes)
        callContract(glo::request::Insert);
    else if (is("?BCH"))
        callContract(card_.readOnly() ? glo::request::View : glo::request::Change);
    else if (is("?BDEL") && writes)
        callContract(glo::request::Delete);
    else if (is("?BCOP") && writes)
        copyContract();
    else if (is("?BAD") && writes)
        addDevice();
    else if (is("?BDL") && writes)
        removeItem();
    else if (is("?BCHI"))
        changeItem(chosenOf(w, Items, items_));
    else if (is("?BINV") || is("?BNAME")) {
        // The hospital's devices by inventory number or by name.
        byName_ = is("?BNAME");
        showDevices();
        w.select(w.controlNumber(Devices));
    } else if (is("?BCARD") || is("?BCARD2")) {
        const std::string idmt = is("?BCARD") ? chosenOf(w, Items, items_) : device();
        // Without a device to show the press is still the tab's own, hence true.
        if (idmt.empty() || !readDevice(idmt))
            return true;
        glo::thread().REQUEST = glo::request::View;
        lib::callProcedure("UPAA15");
    } else
        return false;
    return true;
}

} // namespace hospital::card

/*
 * Runs three linked lists on one tab: an organisation's contracts, the devices the selected
 * contract covers, and the devices of its hospital still outside that contract. build creates the
 * lists, so it has to run before the other methods use them. After that take passes an event to a
 * button handler or to the lists, and followContract refills both device lists when the selected
 * contract changes. Lists, lookups and handlers share the thread's record buffers, so a handler
 * fetches the selected row again before it uses the row's fields.
 */
#include "region/service_contracts.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA15.h"
#include "data/tables/AA17.h"
#include "data/tables/AA18.h"
#include "data/tables/AAA1.h"
#include "data/tables/AAA11.h"
#include "data/tables/AAA15.h"
#include "data/tables/AA_RO1.h"
#include "library/browse/view_browse.h"
#include "library/contracts/contract_copy.h"
#include "library/contracts/contract_items.h"
#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/decimal.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace region {

namespace {

// Expired colours the contracts past their end date and also the legend label, so the two must
// stay the same value. OffService colours covered devices whose OSN is not 0.
constexpr int Expired = 0x80FFFF, OffService = 0x00FFFF;

rt::TableCopy& tableOf(int number)
{
    return data::threadTable(number);
}

// Works on whatever device the AAA15 buffer holds at the moment, so a lookup or a fetch has to
// have filled it first.
std::string deviceText(int field)
{
    return lib::clipped(tableOf(AAA15::table.number).record(), field);
}

// Reads the device into the second device buffer; a missing one leaves it cleared.
bool readDevice(const std::string& idmt)
{
    rt::TableCopy& devices = tableOf(AAA15::table.number);
    // Clearing first keeps fields of the previously read device from staying beside the new key.
    // get returns 0 when the record was found.
    devices.record().clear();
    devices.record().setText(AAA15::IDMT.index, idmt);
    if (devices.get(AAA15::KIDMT.index) == 0)
        return true;
    devices.record().clear();
    return false;
}

// Reads the contract's row of the device; a missing one leaves the buffer cleared.
bool readCovered(const std::string& contract, const std::string& idmt)
{
    rt::TableCopy& items = tableOf(AA18::table.number);
    items.record().clear();
    // Both parts of the key are set, because the same device may stand under more than one
    // contract.
    items.record().setText(AA18::IDD.index, contract);
    items.record().setText(AA18::IDMT.index, idmt);
    if (items.get(AA18::KIDD.index) == 0)
        return true;
    items.record().clear();
    return false;
}

// Copies one record into a table of the same layout (a device of the second buffer into the first).
void copySlots(const rt::Record& from, rt::Record& to)
{
    // Values go across by position, not by name, so the two layouts must list their fields in the
    // same order. The shorter record sets the limit.
    for (int i = 0; i < std::min(from.fieldCount(), to.fieldCount()); ++i)
        to.slot(i) = from.slot(i);
}

} // namespace

// The devices the contract covers, the whole result sorted by name and inventory number, with the
// total of their maintenance: each cost times its coefficient, a coefficient 0 counting as 1.
class ServiceContracts::CoveredList final : public lib::ViewBrowse {
public:
    CoveredList(rt::Window& w, lib::BrowseDescription d, int sum)
        : ViewBrowse(w, tableOf(AA18::table.number), std::move(d)), sum_(sum)
    {
    }

    // Handles the totals codes of the base list: start, then one call for a row, then end. Other
    // codes go to ViewBrowse unchanged.
    int CallBack(int code, int argument) override
    {
        const rt::Record& r = table().record();
        switch (code) {
        case lib::browseCode::TotalsStart:
            // Without this reset a second pass over the list would add to the sum of the first.
            total_ = rt::Decimal();
            return 2;
        case lib::browseCode::TotalsRow: {
            const rt::Decimal kf = r.decimal(AA18::KF.index);
            // Rows with CENA 100 and KF 0, then CENA 100 and KF 1.5, give 100 + 150 = 250.00. A
            // zero coefficient must not wipe out the cost.
            total_ = total_ + r.decimal(AA18::CENA.index) * (kf.isZero() ? rt::Decimal::fromInt(1) : kf);
            return 2;
        }
        case lib::browseCode::TotalsEnd:
            // Rounding happens once on the finished sum, so the row products keep their full
            // precision until here.
            window().setText(sum_, total_.rounded(2).toFixed(2));
            return 2;
        default:
            return ViewBrowse::CallBack(code, argument);
        }
    }

private:
    int sum_;
    rt::Decimal total_;
};

ServiceContracts::ServiceContracts(lib::RecordForm& card, std::function<std::string()> code,
                                   std::function<void(const char*)> callForm)
    : card_(card), code_(std::move(code)), callForm_(std::move(callForm))
{
}

// Defined here because the header only forward-declares the list classes, and unique_ptr needs the
// complete types to delete them.
ServiceContracts::~ServiceContracts() = default;

// Describes the three lists and hands each description to its browse. Several callbacks capture
// this object and read contract_ and hospital_ when they are called, so later changes to those
// fields reach the lists without rebuilding them.
void ServiceContracts::build(rt::Window& w)
{
    lib::BrowseDescription c;
    c.list =
        w.addList({"Номер договора", "Дата начала договора", "Срок действия договора", "Стоимость договора",
                   "ЛПУ", "Содержание", "Уникальный индекс ЛПУ", "ОКПО орг.", "Уникальный индекс договора"},
                  "?Q:BR:4");
    c.locatorControl = w.addLabel("", "?C:Q:BR:4:LOC");
    const int legend = w.addLabel("Истекший срок", "?LEGEND");
    w.setColours(legend, 0, Expired);
    c.insertButton = w.addButton("Добавить", "?BINS:2");
    c.changeButton = w.addButton("Изменить", "?BCHAN:2");
    c.deleteButton = w.addButton("Удалить", "?BDEL:2");
    copy_ = w.addButton("Копировать", "?BDUPX");
    // The order of columns matters beyond display: followContract reads the hospital from cell 6
    // (AA17 ID) and selectedContract reads the contract from cell 8 (AA17 IDD), counted from 0.
    // Moving a column means changing those numbers too.
    c.columns = {
        {AA17::ND.index, "@s50"},
        {AA17::DN.index, "@d6.b"},
        {AA17::DK.index, "@d6.b"},
        {AA17::CENA.index, "@n_15.2"},
        {.field = -1,
         .picture = "@s125",
         .text = [] { return lib::clipped(tableOf(AAA1::table.number).record(), AAA1::NAME.index); }},
        {AA17::MES.index, "@s255"},
        {AA17::ID.index, "@s40"},
        {AA17::OOKPO.index, "@s11"},
        {AA17::IDD.index, "@s60"}};
    lib::BrowseOrder order(AA17::KORG.index, AA17::DN.index);
    order.range = {{AA17::OOKPO.index, code_}};
    c.orders = {order};
    c.child = true;
    // Loads the hospital whose name the fifth column shows. When it is not found the buffer is
    // cleared, otherwise the row would show the name of the hospital read before it.
    c.lookup = [] {
        rt::TableCopy& hospitals = tableOf(AAA1::table.number);
        hospitals.record().clear();
        hospitals.record().setText(AAA1::ID.index, tableOf(AA17::table.number).record().text(AA17::ID.index));
        if (hospitals.get(AAA1::KID.index) != 0)
            hospitals.record().clear();
    };
    // A contract without an end date (DK 0) is left out of the list.
    c.filter = [] { return tableOf(AA17::table.number).record().integer(AA17::DK.index) != 0; };
    // The comparison is strict: a contract whose last day is today is not coloured yet, one that
    // ended yesterday is.
    const auto expired = [] {
        return tableOf(AA17::table.number).record().integer(AA17::DK.index) < rt::today();
    };
    c.colours = {{expired, 0, Expired, 0, Expired}};
    c.form = [this] { callForm_("UPAA17REM"); };
    contracts_ = std::make_unique<lib::ViewBrowse>(w, tableOf(AA17::table.number), c);

    lib::BrowseDescription v;
    w.addLabel("Медицинские изделия, обслуживаемые по данному договору");
    v.list = w.addList({"Наименование МИ", "Инв. N", "Завод. N", "Стоимость ТО", "Обоснование", "Коэффициент",
                        "Снято с обслуживания", "Унакальный индекс догорора", "Унакальный индекс MT"},
                       "?Q:BR:5");
    v.locatorControl = w.addLabel("", "?C:Q:BR:5:LOC");
    coveredCard_ = w.addButton("Карточка", "?BUTTON20");
    change_ = w.addButton("Изменить", "?BCH");
    w.addLabel("Сумма:");
    const int sum = w.addLabel("0.00", "?SM1");
    // The first three columns come from the device that the lookup below loads for the row, the
    // others from the AA18 row itself. showCoveredRow takes the device identifier from cell 8, so
    // IDMT has to stay the ninth column.
    v.columns = {{.field = -1, .picture = "@s200", .text = [] { return deviceText(AAA15::NAMEMT.index); }},
                 {.field = -1, .picture = "@s20", .text = [] { return deviceText(AAA15::INVN.index); }},
                 {.field = -1, .picture = "@s30", .text = [] { return deviceText(AAA15::SERNUM.index); }},
                 {AA18::CENA.index, "@n_15.2"},
                 {AA18::OB.index, "@s125"},
                 {AA18::KF.index, "@n_10.2"},
                 {AA18::OSN.index, "@n1"},
                 {AA18::IDD.index, "@s60"},
                 {AA18::IDMT.index, "@s40"}};
    lib::BrowseOrder byContract(AA18::KIDD.index);
    // The range reads contract_ at the time of the refill, so the field must be set before the
    // list is reset.
    byContract.range = {{AA18::IDD.index, [this] { return contract_; }}};
    // Sorts by the first two columns, which belong to the device table and so cannot come from the
    // AA18 key order. That is why the whole range is loaded below.
    byContract.queueSort = {1, 2};
    v.orders = {byContract};
    v.child = true;
    v.loadAll = true;
    v.totals = true;
    v.noUpdate = 1;
    v.popupUpdates = false;
    // The result can be ignored: for a missing device the buffer is cleared and its three columns
    // come out blank.
    v.lookup = [] { readDevice(lib::clipped(tableOf(AA18::table.number).record(), AA18::IDMT.index)); };
    const auto off = [] { return tableOf(AA18::table.number).record().integer(AA18::OSN.index) != 0; };
    v.colours = {{off, 0, OffService, 0, OffService}};
    covered_ = std::make_unique<CoveredList>(w, v, sum);

    moveIn_ = w.addButton("<", "?BAD");
    moveOut_ = w.addButton(">", "?BD");

    lib::BrowseDescription h;
    w.addLabel("Медицинские изделия, эксплуатируемые в ЛПУ");
    h.list = w.addList({"Наименование МИ", "Инв.№", "Завод.№", "Полное наименование", "Уникальный индекс MT",
                        "Уникальный индекс ЛПУ", "Уникальный индекс подразделения"},
                       "?Q:BR:6");
    h.locatorControl = w.addLabel("", "?C:Q:BR:6:LOC");
    deviceCard_ = w.addButton("Смотреть карточку", "?BV");
    h.columns = {{AAA15::NAMEMT.index, "@s200"},
                 {AAA15::INVN.index, "@s20"},
                 {AAA15::SERNUM.index, "@s30"},
                 {.field = AAA11::NAME.index, .picture = "@s200", .table = 1},
                 {AAA15::IDMT.index, "@s40"},
                 {.field = AAA11::ID.index, .picture = "@s40", .table = 1},
                 {.field = AAA11::IDO.index, .picture = "@s40", .table = 1}};
    // Joins the AAA11 record with the same IDO to each device. Columns marked table 1 and the
    // hospital test in the filter read this record.
    h.joins = {
        {&tableOf(AAA11::table.number), 0, {{AAA11::IDO.index, AAA15::IDO.index}}, AAA11::KIDO.index, true}};
    h.orders = {lib::BrowseOrder(AAA15::KNAME.index, AAA15::NAMEMT.index)};
    h.child = true;
    h.noUpdate = 1;
    h.popupUpdates = false;
    // The contract's row of the device, if any, for the filter.
    h.lookup = [this] {
        // Fills the AA18 buffer that the filter compares with. This is the covered list's own
        // buffer, so after a refill here it no longer holds that list's selected row.
        if (!contract_.empty())
            readCovered(contract_, deviceText(AAA15::IDMT.index));
    };
    // The contract's hospital's devices accounted one by one that the contract does not cover.
    h.filter = [this] {
        const rt::Record& d = tableOf(AAA15::table.number).record();
        if (contract_.empty() || d.integer(AAA15::PINV.index) == 0)
            return false;
        if (lib::clipped(tableOf(AAA11::table.number).record(), AAA11::ID.index) != hospital_)
            return false;
        // If the contract covers device D1, the lookup found its row, the identifiers are equal
        // and D1 is dropped. For D2 the lookup found nothing and cleared the buffer, so the
        // identifiers differ and D2 is listed.
        return lib::clipped(tableOf(AA18::table.number).record(), AA18::IDMT.index) !=
               deviceText(AAA15::IDMT.index);
    };
    devices_ = std::make_unique<lib::ViewBrowse>(w, tableOf(AAA15::table.number), h);
}

void ServiceContracts::tabShown()
{
    // Coming back to the tab keeps the rows and the selection. An organisation with no contracts
    // leaves both lists empty, so its contracts are read again on each showing.
    if (!contracts_->rows().empty() || !devices_->rows().empty())
        return;
    contracts_->ResetToStart();
    followContract();
}

bool ServiceContracts::hasContracts() const
{
    return !contracts_->rows().empty();
}

// The identifier of the contract selected in the list; empty when the list is empty.
std::string ServiceContracts::selectedContract() const
{
    const auto& rows = contracts_->rows();
    const int at = contracts_->current();
    // current counts from 1 while rows is indexed from 0, so current 3 is rows[2]. A value outside
    // the rows counts as no selection.
    if (at < 1 || at > int(rows.size()))
        return {};
    return std::string(rt::clip(rows[std::size_t(at - 1)].cells[8]));
}

// A new contract selected: both device lists refilled for it from their start, or emptied.
void ServiceContracts::followContract()
{
    const std::string now = selectedContract();
    // take calls this after every event that is not a button's, so without this test both lists
    // would be refilled and lose their place all the time.
    if (now == contract_)
        return;
    // Both fields are set before the resets below, because the covered list's range and the
    // devices' filter read them while the lists refill.
    contract_ = now;
    hospital_.clear();
    if (!now.empty())
        hospital_ =
            std::string(rt::clip(contracts_->rows()[std::size_t(contracts_->current() - 1)].cells[6]));
    covered_->ResetToStart();
    devices_->ResetToStart();
}

// Makes the covered list's row current (the last one when the list is shorter).
void ServiceContracts::showCoveredRow(int row)
{
    const auto& rows = covered_->rows();
    if (rows.empty())
        return;
    // The empty list is handled above, since clamp needs its upper bound to be at least 1. Row 5
    // of a list that now has 4 rows becomes 4.
    row = std::clamp(row, 1, int(rows.size()));
    // The AA18 row is read into the buffer first, as ResetToCurrent places the list on the
    // buffer's record. If the row cannot be read, the list stays at its start.
    if (readCovered(contract_, std::string(rt::clip(rows[std::size_t(row - 1)].cells[8]))))
        covered_->ResetToCurrent();
}

bool ServiceContracts::take(const rt::Event& ev)
{
    const auto pressed = [&ev](int control) {
        // Button numbers are 0 until build has run, so an event without a control must not match
        // them.
        return ev.number == rt::event::Accepted && control != 0 && ev.control == control;
    };
    if (pressed(moveIn_))
        moveIn();
    else if (pressed(moveOut_))
        moveOut();
    else if (pressed(change_))
        changeCovered();
    else if (pressed(coveredCard_) || pressed(deviceCard_))
        showCard(pressed(coveredCard_));
    else if (pressed(copy_))
        copyContract();
    else {
        // The lists get the event first, because it may move the selection that followContract
        // then compares. When the last contract is deleted the rows are empty but contract_ is
        // not, so followContract still runs and empties the device lists.
        contracts_->TakeEvent(ev);
        covered_->TakeEvent(ev);
        devices_->TakeEvent(ev);
        // Until the contracts were read there is no selection to follow.
        if (!contracts_->rows().empty() || !contract_.empty())
            followContract();
        return false;
    }
    return true;
}

// The hospital's selected device goes into the contract and is selected among the covered ones.
void ServiceContracts::moveIn()
{
    if (contract_.empty() || devices_->rows().empty() || !devices_->FetchSelected())
        return;
    // Kept as a copy, because refilling the covered list loads other devices into the same AAA15
    // buffer, and the identifier is needed again at the end.
    const std::string idmt = deviceText(AAA15::IDMT.index);
    // When the write does not succeed, both lists stay as they are.
    if (!lib::writeContractItem(contract_, idmt, true))
        return;
    // Comes before the covered list's refill, whose lookup overwrites the device buffer this list
    // is placed by.
    devices_->ResetToCurrent();
    covered_->ResetToStart();
    if (readCovered(contract_, idmt))
        covered_->ResetToCurrent();
}

// The selected covered device leaves the contract and is listed among the hospital's again.
void ServiceContracts::moveOut()
{
    if (covered_->rows().empty() || !covered_->FetchSelected())
        return;
    // Taken before the refill, which moves the list to its start. After row 3 of 5 is removed, row
    // 3 is the former fourth; after row 5 is removed, row 4 is chosen.
    const int row = covered_->current();
    if (!lib::writeContractItem(contract_,
                                lib::clipped(tableOf(AA18::table.number).record(), AA18::IDMT.index), false))
        return;
    devices_->Refresh();
    covered_->ResetToStart();
    showCoveredRow(row);
}

// The covered device's terms through UPAA18; the list refilled on the same row.
void ServiceContracts::changeCovered()
{
    if (covered_->rows().empty() || !covered_->FetchSelected())
        return;
    const int row = covered_->current();
    glo::thread().REQUEST = glo::request::Change;
    lib::callProcedure("UPAA18");
    // Only a response of 1 leads to a refill; after any other the rows and the total stay
    // unchanged.
    if (glo::thread().RESPONSE != 1)
        return;
    covered_->ResetToStart();
    showCoveredRow(row);
}

// The device's card, for viewing, through UPAA15 with the device in the AA15 buffer; the card's
// organisation and the device buffer are as they were afterwards.
void ServiceContracts::showCard(bool covered)
{
    lib::ViewBrowse& list = covered ? static_cast<lib::ViewBrowse&>(*covered_) : *devices_;
    if (list.rows().empty() || !list.FetchSelected())
        return;
    rt::TableCopy& organisations = tableOf(AA_RO1::table.number);
    rt::TableCopy& devices = tableOf(AA15::table.number);
    // Whole records are kept, since the call below works with these shared buffers and the card
    // still needs its own values afterwards.
    const rt::Record keptOrganisation = organisations.record();
    const rt::Record keptDevice = devices.record();
    // A covered row is fetched from AA18, so its device has to be read separately. In the other
    // list the fetch has already loaded the AAA15 record.
    if (covered)
        readDevice(lib::clipped(tableOf(AA18::table.number).record(), AA18::IDMT.index));
    copySlots(tableOf(AAA15::table.number).record(), devices.record());
    glo::thread().REQUEST = glo::request::View;
    lib::callProcedure("UPAA15");
    // The organisation read again for its position, then its edited values put back.
    organisations.record().clear();
    organisations.record().setText(AA_RO1::OKPO.index, code_());
    // The result does not matter for the field values, because the kept record replaces them on
    // the next line.
    organisations.get(AA_RO1::KOKPO.index);
    organisations.record() = keptOrganisation;
    devices.record() = keptDevice;
    card_.window().select(list.description().list);
}

// A copy of the selected contract with its kinds of works and its devices, in one transaction.
void ServiceContracts::copyContract()
{
    if (contracts_->rows().empty() || !contracts_->FetchSelected())
        return;
    lib::copyServiceContract(lib::clipped(tableOf(AA17::table.number).record(), AA17::IDD.index));
    // The device lists are not touched here. If the refresh changes the selected contract, the
    // next event that reaches followContract refills them.
    contracts_->Refresh();
    card_.window().select(contracts_->description().list);
}

} // namespace region

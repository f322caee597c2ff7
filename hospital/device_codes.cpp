/*
 * Turns the codes stored with a device into what its card shows, and brings them into agreement
 * when the card saves. The status text becomes a DeviceStatus, which together with the accounting
 * kind picks one of four rule rows; the row is laid over the previous CardDisplay, so callers
 * start from initialCardDisplay() and carry the result forward. The decisions are made on plain
 * values, while thin functions beside them read and write the rt::Record. Further functions stamp
 * the identity of a new device and derive the card's access from user level and request.
 */
#include "hospital/device_codes.h"

#include "data/tables/AA15.h"
#include "data/tables/BB4.h"
#include "library/functions/shared_functions.h"
#include "runtime/data/record_buffer.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

namespace hospital {

// ---- Status and its drop list -----------------------------------------------------------------

namespace {
// Each text is followed by "#" and the code it stores; the code for "В наличии" is one space.
// choiceItems() reads this form.
constexpr std::string_view AllStatuses =
    "В наличии|# |Нет в наличии|#1|Заявлено|#2|Подтверждено|#3|Группа (комплект)|#9";
// A component cannot be a set, so the "9" pair is missing. The first four pairs stand as in the
// full list, so item numbers 1 to 4 mean the same in both.
constexpr std::string_view ComponentStatuses = "В наличии|# |Нет в наличии|#1|Заявлено|#2|Подтверждено|#3";

// The value each status stores in the drop list.
std::string_view statusValue(DeviceStatus s)
{
    switch (s) {
    case DeviceStatus::Present:
        return " ";
    case DeviceStatus::NotPresent:
        return "1";
    case DeviceStatus::Requested:
        return "2";
    case DeviceStatus::Confirmed:
        return "3";
    case DeviceStatus::Set:
        return "9";
    }
    // Reached only by a value outside the enumerators, which is then treated as a set, as
    // deviceStatus() does with unknown codes.
    return "9";
}
} // namespace

// Blank and "0" both mean present. The result is therefore coarser than the stored text:
// statusValue() turns either one back into a single space.
DeviceStatus deviceStatus(std::string_view pr1)
{
    const std::string_view s = rt::clip(pr1);
    if (s.empty() || s == "0")
        return DeviceStatus::Present;
    if (s == "1")
        return DeviceStatus::NotPresent;
    if (s == "2")
        return DeviceStatus::Requested;
    if (s == "3")
        return DeviceStatus::Confirmed;
    // Takes "9" and also any code not listed above, for example "7".
    return DeviceStatus::Set;
}

std::string_view statusChoiceText(bool componentMode)
{
    return componentMode ? ComponentStatuses : AllStatuses;
}

std::vector<StatusChoice> choiceItems(std::string_view choiceText)
{
    std::vector<StatusChoice> items;
    for (const std::string& part : rt::splitText(choiceText, '|')) {
        // A part beginning with "#" replaces the code of the item before it, so "Заявлено|#2"
        // gives one item with code "2"; a text without such a part keeps itself as its code. The
        // check for an empty list keeps back() from being called with no item, and a leading "#"
        // part becomes an item of its own.
        if (!part.empty() && part[0] == '#' && !items.empty())
            items.back().code = part.substr(1);
        else
            items.push_back({part, part});
    }
    return items;
}

std::vector<StatusChoice> statusChoices(bool componentMode)
{
    return choiceItems(statusChoiceText(componentMode));
}

// Gives the position counted from 1, or 0 when the list has no such status: "9" is item 5 in the
// full list and 0 in component mode. Stored "0" finds item 1, because the search uses the
// normalised value.
int statusItem(std::string_view pr1, bool componentMode)
{
    const std::vector<StatusChoice> items = statusChoices(componentMode);
    const std::string_view value = statusValue(deviceStatus(pr1));
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].code == value)
            return int(i) + 1;
    return 0;
}

// The reverse of statusItem(). An item below 1 or past the end gives an empty string, as item 5
// does in component mode.
std::string statusCode(int item, bool componentMode)
{
    const std::vector<StatusChoice> items = statusChoices(componentMode);
    return item >= 1 && item <= int(items.size()) ? items[std::size_t(item) - 1].code : std::string();
}

// ---- Accounting kind and the kind of device -----------------------------------------------------

AccountingFlags flagsFromKind(AccountingFlags device, AccountingFlags kind)
{
    // A zero in the kind means it has no say, so a kind can set a flag but not clear one. Device
    // {1, 0} with kind {0, 1} becomes {1, 1}.
    if (kind.individual != 0)
        device.individual = kind.individual;
    if (kind.instrument != 0)
        device.instrument = kind.instrument;
    return device;
}

void copyKindFlags(const rt::Record& kindBB4, rt::Record& deviceAA15)
{
    // The accounting flag comes from a differently named column, PRMI in BB4 against PINV in AA15;
    // the instrument flag is SIMN in both.
    const AccountingFlags kind{kindBB4.integer(BB4::PRMI.index), kindBB4.integer(BB4::SIMN.index)};
    const AccountingFlags device{deviceAA15.integer(AA15::PINV.index), deviceAA15.integer(AA15::SIMN.index)};
    const AccountingFlags now = flagsFromKind(device, kind);
    deviceAA15.setInteger(AA15::PINV.index, now.individual);
    deviceAA15.setInteger(AA15::SIMN.index, now.instrument);
}

// ---- Component mode -----------------------------------------------------------------------------

bool componentMode(std::string_view idmtc)
{
    // A non-blank link to a parent device is what makes a device a component.
    return !rt::clip(idmtc).empty();
}

std::string cardTitle(std::string_view requestTitle, bool componentMode)
{
    return (componentMode ? std::string("Комплектующие. ") : std::string()) + std::string(requestTitle);
}

std::string parentLink(std::string_view idmtc)
{
    return rt::firstChars(idmtc, 40);
}

// ---- Display rules ------------------------------------------------------------------------------

namespace {
constexpr const char* BalanceValue = "Балансовая стоимость:";
constexpr const char* UnitValue = "Стоимость за единицу:";
constexpr const char* SerialNumber = "Заводской номер:";
constexpr const char* BatchNumber = "Номер партии:";

// The four rows of the rules: statuses blank, "0", "1" by accounting kind; "2" and "3"; the rest.
enum class DisplayRow { Individual, Group, Request, Set };

// Accounting kind matters only for devices present or not present; requests, confirmations and
// sets take their row from the status alone.
DisplayRow displayRow(const CardModes& m)
{
    switch (deviceStatus(m.status)) {
    case DeviceStatus::Present:
    case DeviceStatus::NotPresent:
        return individualAccounting(m.accounting) ? DisplayRow::Individual : DisplayRow::Group;
    case DeviceStatus::Requested:
    case DeviceStatus::Confirmed:
        return DisplayRow::Request;
    case DeviceStatus::Set:
        return DisplayRow::Set;
    }
    return DisplayRow::Set;
}

// What one row of the rules sets: the controls it shows and hides, and the texts it gives (nullptr:
// the text keeps what it had).
struct RowRule {
    // A control in neither list keeps the state it had, so the display can depend on the status
    // shown before.
    std::vector<const char*> shown, hidden;
    const char* valuePrompt = nullptr;
    const char* serialPrompt = nullptr; // with it the serial number's requirement and colour
};

const RowRule& rowRule(DisplayRow row)
{
    using namespace control;
    // The rows are built once, on the first call, and live until the program ends, so the returned
    // reference stays valid.
    static const RowRule individual{
        {Tab2, Tab5, Tab6, Consumables, Tab9, Tab3, Tab4, Tab11, Catalogue, Registration, Value, Inventory},
        {Quantities, SecondAccounting, RequestDocument, Financing},
        BalanceValue,
        SerialNumber};
    static const RowRule group{{Tab3, Tab4, Tab11, Catalogue, Registration, Quantities, Value, Financing},
                               {Tab2, Tab5, Tab6, Consumables, Tab9, Inventory, RequestDocument},
                               UnitValue,
                               BatchNumber};
    // No serial prompt is given, so the serial number keeps its caption, its requirement and its
    // colour from the state before.
    static const RowRule request{{Catalogue, Quantities, Value, RequestDocument, SecondAccounting},
                                 {Tab2, Tab5, Tab6, Consumables, Tab9, Tab3, Tab4, Tab11, Registration,
                                  Inventory, ShelfLife[0], ShelfLife[1], ShelfLife[2]},
                                 UnitValue};
    static const RowRule set{{},
                             {Tab2, Tab5, Tab6, Consumables, Tab9, Tab3, Tab4, Tab11, Inventory,
                              RequestDocument, Registration, Catalogue, Quantities, Value}};
    switch (row) {
    case DisplayRow::Individual:
        return individual;
    case DisplayRow::Group:
        return group;
    case DisplayRow::Request:
        return request;
    case DisplayRow::Set:
        return set;
    }
    return set;
}

void setHidden(CardDisplay& d, std::string_view name, bool hidden)
{
    // The lookup adds the control if it is new and changes only this flag, so hiding and disabling
    // are independent.
    d.controls[std::string(name)].hidden = hidden;
}

void setDisabled(CardDisplay& d, std::string_view name, bool disabled)
{
    d.controls[std::string(name)].disabled = disabled;
}
} // namespace

ControlState CardDisplay::state(std::string_view name) const
{
    // Searching by string_view without building a string needs a map with a transparent
    // comparator. A control no rule has touched gets the default state and is not added to the
    // map.
    const auto it = controls.find(name);
    return it == controls.end() ? ControlState{} : it->second;
}

// The starting point shows every control it names except the second accounting box, with the
// captions of an individually accounted device.
CardDisplay initialCardDisplay()
{
    CardDisplay d;
    for (const char* name : control::Tabs)
        setHidden(d, name, false);
    for (const char* name : control::ShelfLife)
        setHidden(d, name, false);
    for (const char* name :
         {control::Instrument, control::Catalogue, control::Registration, control::Value, control::Inventory,
          control::Quantities, control::RequestDocument, control::Financing, control::Quantity,
          control::Interval, control::IntervalPrompt})
        setHidden(d, name, false);
    setHidden(d, control::SecondAccounting, true);
    d.valuePrompt = BalanceValue;
    d.serialPrompt = SerialNumber;
    d.statusChoices = statusChoiceText(false);
    return d;
}

CardModes cardModes(const rt::Record& deviceAA15, std::int64_t menu, bool component)
{
    CardModes m;
    m.status = deviceAA15.text(AA15::PR1.index);
    m.accounting = deviceAA15.integer(AA15::PINV.index);
    m.instrument = deviceAA15.integer(AA15::SIMN.index);
    m.verification = deviceAA15.integer(AA15::VPOV.index);
    m.menu = menu;
    m.component = component;
    return m;
}

// Changes neither the record nor the state passed in. A quantity that must become 1 is only
// reported through quantityIsOne, and applyDisplayRules() writes it.
DisplayRuling displayRules(const CardDisplay& before, const CardModes& modes)
{
    DisplayRuling out{before};
    CardDisplay& d = out.display;
    d.statusChoices = statusChoiceText(modes.component);
    setDisabled(d, control::Instrument, modes.instrument == 0);
    // Enabled first, because only the request branch below disables it; otherwise a lock from an
    // earlier status would remain.
    setDisabled(d, control::Quantity, false);

    const DisplayRow row = displayRow(modes);
    const RowRule& rule = rowRule(row);
    // Showing comes before hiding, so a control named in both lists would end up hidden.
    for (const char* name : rule.shown)
        setHidden(d, name, false);
    for (const char* name : rule.hidden)
        setHidden(d, name, true);
    if (rule.valuePrompt)
        d.valuePrompt = rule.valuePrompt;
    if (rule.serialPrompt) {
        // A serial number identifies one device; a batch number is optional.
        d.serialPrompt = rule.serialPrompt;
        // Moving from individual to group accounting drops the requirement and its colour together
        // with the caption.
        d.serialRequired = row == DisplayRow::Individual;
        d.serialBackground = d.serialRequired ? RequiredBackground : NoColour;
    }
    // An individually accounted device, requested or confirmed, is a single piece, so the quantity
    // is fixed at 1 and locked.
    if (row == DisplayRow::Request && individualAccounting(modes.accounting)) {
        setDisabled(d, control::Quantity, true);
        out.quantityIsOne = true;
    }

    setDisabled(d, control::Interval, modes.verification == 0);
    setDisabled(d, control::IntervalPrompt, modes.verification == 0);
    // This has to follow the rule row, since the individual row shows the consumables again.
    if (modes.menu != 0)
        setHidden(d, control::Consumables, true);
    return out;
}

CardDisplay applyDisplayRules(const CardDisplay& before, rt::Record& deviceAA15, std::int64_t menu,
                              bool component)
{
    // The quantity is changed in the record buffer as soon as the rules are applied, not only on
    // saving.
    DisplayRuling r = displayRules(before, cardModes(deviceAA15, menu, component));
    if (r.quantityIsOne)
        deviceAA15.setInteger(AA15::KOL.index, 1);
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // display would be copied.
    return std::move(r.display);
}

// ---- Normalisation when the card saves -----------------------------------------------------------

SavedCodes normalised(SavedCodes codes)
{
    // The view points into codes.status, which stays unchanged below, so it remains valid while
    // the other fields are rewritten.
    const std::string_view status = rt::clip(codes.status);
    // Zero quantity is kept for a set; any other status turns 0 into 1.
    if (status == "9") {
        codes.accounting = 0;
        codes.quantity = 0;
    } else if (codes.quantity == 0) {
        codes.quantity = 1;
    }
    // With individual accounting, status "3" and quantity 5 gives 1, while status "2" keeps the 5.
    if (individualAccounting(codes.accounting) && status != "2")
        codes.quantity = 1;
    // Tested last, so that a set, whose accounting was just zeroed, is judged by its new value.
    if (!individualAccounting(codes.accounting))
        codes.fixedAssetCode.clear();
    return codes;
}

void normaliseOnSave(rt::Record& deviceAA15)
{
    const SavedCodes now =
        normalised({deviceAA15.text(AA15::PR1.index), deviceAA15.integer(AA15::PINV.index),
                    deviceAA15.integer(AA15::KOL.index), deviceAA15.text(AA15::OKOF.index)});
    deviceAA15.setInteger(AA15::PINV.index, now.accounting);
    deviceAA15.setInteger(AA15::KOL.index, now.quantity);
    deviceAA15.setText(AA15::OKOF.index, now.fixedAssetCode);
}

// ---- Identity of a new device ----------------------------------------------------------------

std::string newDeviceIdentifier()
{
    return lib::NewID("");
}

std::string temporaryInventoryNumber(std::int32_t clock, std::int32_t day)
{
    // Clock and day of the month are joined without padding: clock 3600001 on the 15th gives
    // "TMP360000115".
    return "TMP" + std::to_string(clock) + std::to_string(rt::civilDate(day).day);
}

std::string temporaryInventoryNumber()
{
    // A separate statement fixes the order, clock before date; within one call the arguments could
    // be evaluated in either order.
    const std::int32_t clock = rt::clockNow();
    return temporaryInventoryNumber(clock, rt::today());
}

void stampNewDevice(rt::Record& deviceAA15, std::string_view idmtc)
{
    // Identifier, inventory number and parent link are overwritten without looking at what they
    // held, so this is for new records only.
    deviceAA15.setText(AA15::IDMT.index, newDeviceIdentifier());
    deviceAA15.setText(AA15::INVN.index, temporaryInventoryNumber());
    deviceAA15.setText(AA15::IDMTC.index, parentLink(idmtc));
}

// ---- Level rules of the card ------------------------------------------------------------------

CardAccess cardAccess(glo::Level level, std::int64_t request)
{
    const bool writes =
        request == glo::request::Insert || request == glo::request::Change || request == glo::request::Delete;
    if (!writes)
        return CardAccess::ReadOnly;
    if (level != glo::Level::REGION)
        return CardAccess::Edit;
    // At REGION level a change opens the card for reading, while insert and delete do not open it
    // for work at all.
    return request == glo::request::Change ? CardAccess::ReadOnly : CardAccess::Leave;
}

std::span<const char* const> readOnlyHiddenControls()
{
    // The array is static because the returned span only points to it; a local array would be gone
    // after the return.
    static constexpr const char* Hidden[] = {
        "?OK",       "?BPOST",                              // OK, the supplier lookup
        "?BINS",     "?BCHAN",    "?BDEL",                  // incidents
        "?BINS:2",   "?BCHAN:2",  "?BDEL:2",                // services
        "?BINS:3",   "?BCHAN:3",  "?BDEL:3",                // works journal
        "?BINS:4",   "?BCHAN:4",  "?BDEL:4",                // its spare parts
        "?BINS:5",   "?BCHAN:5",  "?BDEL:5",                // its units
        "?BINS:6",   "?BCHAN:6",  "?BDEL:6",                // built-in instruments
        "?BINS:7",   "?BCHAN:7",  "?BDEL:7",   "?BUTTON53", // consumables and their "Копировать"
        "?BUTTON46", "?BUTTON47", "?BUTTON48",              // staff: add, remove, "Примечание"
    };
    return Hidden;
}

} // namespace hospital

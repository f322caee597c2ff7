// The codes of a device record (AA15) and the rules that go with them, for the device card and the
// equipment trees:
//
// - the availability status AA15:PR1 ("0" reads as blank, any character but blank, "0" to "3" as
//   a set) and the drop list "Наличие в ЛПУ:" that offers it;
// - the accounting kind AA15:PINV (not 0 individual, 0 group) and the flags a kind of device (BB4)
//   lends it;
// - component mode: GLO:IDMTC not blank while the card works on a component of that parent;
// - the card's display rules by status and accounting kind, as control states by the controls'
//   names, which the card applies to its window at every refresh;
// - the normalisation of status, accounting kind and quantity when the card saves;
// - the identity of a new device (a GUID and a temporary inventory number);
// - the card's level rules (exactly "REGION" writes nothing; a view request is read-only).
//
// The rules are pure functions of the codes; a few helpers read and write the codes of an AA15
// record buffer. Nothing here opens a table or a window.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/globals/globals.h"

namespace rt {
class Record;
}

namespace hospital {

// ---- Status and its drop list -----------------------------------------------------------------

enum class DeviceStatus {
    Present,    // blank or "0": "В наличии"
    NotPresent, // "1": "Нет в наличии"
    Requested,  // "2": "Заявлено"
    Confirmed,  // "3": "Подтверждено"
    Set,        // "9" and any other character: "Группа (комплект)"
};

// The status an AA15:PR1 value stands for (trailing blanks ignored).
DeviceStatus deviceStatus(std::string_view pr1);

// The choice text of the drop list `?AA15:PR1`: every status, or in component mode every status
// but the set (a component never becomes a set).
std::string_view statusChoiceText(bool componentMode);

// One item of the drop list: its text and the value it stores (" " for "В наличии").
struct StatusChoice {
    std::string text;
    std::string code;
    bool operator==(const StatusChoice&) const = default;
};
// The items of a choice text "text|#value|text|#value...": a text without its "#value" stores
// the text itself.
std::vector<StatusChoice> choiceItems(std::string_view choiceText);
std::vector<StatusChoice> statusChoices(bool componentMode);

// The item (from 1) the drop list shows for a stored status; 0 when it offers none (a set or an
// unknown character in component mode).
int statusItem(std::string_view pr1, bool componentMode);
// The status an item (from 1) stores; "" for a number that names no item.
std::string statusCode(int item, bool componentMode);

// ---- Accounting kind and the kind of device -----------------------------------------------------

// The accounting kind AA15:PINV: any value but 0 is individual accounting.
constexpr bool individualAccounting(std::int64_t pinv)
{
    return pinv != 0;
}

// The two flags a device shares with its kind: individual accounting (AA15:PINV, BB4:PRMI) and
// measuring instrument (AA15:SIMN, BB4:SIMN).
struct AccountingFlags {
    std::int64_t individual = 0;
    std::int64_t instrument = 0;
    bool operator==(const AccountingFlags&) const = default;
};
// The device's flags after a kind of device was chosen: each flag the kind has set is copied, the
// others stay as the device has them.
AccountingFlags flagsFromKind(AccountingFlags device, AccountingFlags kind);
// The same on the record buffers: BB4:PRMI and BB4:SIMN of the kind into AA15:PINV and AA15:SIMN.
void copyKindFlags(const rt::Record& kindBB4, rt::Record& deviceAA15);

// ---- Component mode -----------------------------------------------------------------------------

// GLO:IDMTC not blank: the card works on a component of that parent.
bool componentMode(std::string_view idmtc);
// The card's title: the request's title, after "Комплектующие. " in component mode.
std::string cardTitle(std::string_view requestTitle, bool componentMode);
// What a new component stores as its parent link AA15:IDMTC: the first 40 characters of
// GLO:IDMTC.
std::string parentLink(std::string_view idmtc);

// ---- Display rules ------------------------------------------------------------------------------

// Windows colour numbers of the card.
constexpr int windowsColour(int red, int green, int blue)
{
    return red + green * 256 + blue * 65536;
}
inline constexpr int RequiredBackground = windowsColour(198, 255, 255); // the required serial number
inline constexpr int NoColour = -1;

// The card's controls the display rules set, by their names.
namespace control {
// The tabs but the first ("Регистрация и учет").
inline constexpr const char* Tab2 = "?TAB2";        // "Журнал работ"
inline constexpr const char* Tab5 = "?TAB5";        // "Эксплуатационные данные"
inline constexpr const char* Tab6 = "?TAB6";        // "Метрология"
inline constexpr const char* Consumables = "?TAB7"; // "Расходные материалы"
inline constexpr const char* Tab9 = "?TAB9";        // "Драгметаллы"
inline constexpr const char* Tab3 = "?TAB3";        // "Инциденты"
inline constexpr const char* Tab4 = "?TAB4";        // "Работы и услуги"
inline constexpr const char* Tab11 = "?TAB11";      // "Персонал"
inline constexpr const char* Tabs[] = {Tab2, Tab5, Tab6, Consumables, Tab9, Tab3, Tab4, Tab11};
inline constexpr const char* Instrument = "?GROUP6";
inline constexpr const char* Catalogue = "?GROUP8";
inline constexpr const char* Registration = "?GROUP7";
inline constexpr const char* Value = "?GROUP10";
inline constexpr const char* Inventory = "?GROUP2";
inline constexpr const char* Quantities = "?GROUP9";
inline constexpr const char* RequestDocument = "?GROUP11";
inline constexpr const char* Financing = "?GRFIN";
inline constexpr const char* SecondAccounting = "?AA15:PINV:2";
inline constexpr const char* ShelfLife[] = {"?AA15:SRGOD:2", "?SROK2", "?SRMES"};
inline constexpr const char* Quantity = "?AA15:KOL";
inline constexpr const char* Interval = "?AA15:PERIODP";
inline constexpr const char* IntervalPrompt = "?AA15:PERIODP:PROMPT"; // "МПИ:"
inline constexpr const char* ValuePrompt = "?SBS1";
inline constexpr const char* SerialPrompt = "?SSER";
inline constexpr const char* Serial = "?AA15:SERNUM";
inline constexpr const char* Status = "?AA15:PR1";
} // namespace control

struct ControlState {
    bool hidden = false;
    bool disabled = false;
    bool operator==(const ControlState&) const = default;
};

// What the rules set on the card: the state of each control they name, the two prompts, the serial
// number's requirement and colour, and the status list's choices.
struct CardDisplay {
    std::map<std::string, ControlState, std::less<>> controls;
    std::string valuePrompt;  // ?SBS1
    std::string serialPrompt; // ?SSER
    bool serialRequired = false;
    int serialBackground = NoColour;
    std::string statusChoices; // the choice text of ?AA15:PR1

    // The state of a named control (shown and enabled for a name the rules do not set).
    ControlState state(std::string_view name) const;
    bool operator==(const CardDisplay&) const = default;
};

// The card before its first refresh, as its window defines it: every control shown and enabled
// but the second accounting box `?AA15:PINV:2`, which starts hidden.
CardDisplay initialCardDisplay();

// What the rules read: the codes of the device record, GLO:MENU and component mode.
struct CardModes {
    std::string status;            // AA15:PR1
    std::int64_t accounting = 1;   // AA15:PINV
    std::int64_t instrument = 0;   // AA15:SIMN
    std::int64_t verification = 0; // AA15:VPOV
    std::int64_t menu = 0;         // GLO:MENU
    bool component = false;        // GLO:IDMTC not blank
};
CardModes cardModes(const rt::Record& deviceAA15, std::int64_t menu, bool component);

// The rules' answer: the new display, and whether the quantity is fixed at 1 (statuses "2" and "3"
// with individual accounting; the quantity control is then disabled).
struct DisplayRuling {
    CardDisplay display;
    bool quantityIsOne = false;
};
// The display rules applied to what the previous refresh left: controls a rule does not name keep
// their state.
DisplayRuling displayRules(const CardDisplay& before, const CardModes& modes);
// The same on the card's record: AA15:KOL := 1 where the rules fix the quantity.
CardDisplay applyDisplayRules(const CardDisplay& before, rt::Record& deviceAA15, std::int64_t menu,
                              bool component);

// ---- Normalisation when the card saves -----------------------------------------------------------

struct SavedCodes {
    std::string status;          // AA15:PR1
    std::int64_t accounting = 0; // AA15:PINV
    std::int64_t quantity = 0;   // AA15:KOL
    std::string fixedAssetCode;  // AA15:OKOF
    bool operator==(const SavedCodes&) const = default;
};
// A set ("9") is group-accounted with no quantity; any other status has at least one item, and
// exactly one with individual accounting unless requested ("2"); a group-accounted record has no
// fixed-asset code.
SavedCodes normalised(SavedCodes codes);
// The same on the record buffer.
void normaliseOnSave(rt::Record& deviceAA15);

// ---- Identity of a new device ----------------------------------------------------------------

// A new AA15:IDMT: a GUID as 32 upper-case hexadecimal digits.
std::string newDeviceIdentifier();
// The temporary inventory number "TMP", the clock (hundredths of a second since midnight plus one)
// and the day of the month of the day number, as decimal numbers without separators.
std::string temporaryInventoryNumber(std::int32_t clock, std::int32_t day);
// The same at the runtime's clock and today.
std::string temporaryInventoryNumber();
// A new device's identity in its record: a new AA15:IDMT, the temporary AA15:INVN and the parent
// link AA15:IDMTC from GLO:IDMTC (blank for an ordinary device).
void stampNewDevice(rt::Record& deviceAA15, std::string_view idmtc);

// ---- Level rules of the card ------------------------------------------------------------------

enum class CardAccess {
    Leave,    // leaves before its window is shown, with GLO:RESPONSE 0, writing nothing
    ReadOnly, // shown, writes nothing: the controls of readOnlyHiddenControls() hidden
    Edit,
};
// The card has no rights area: at exactly "REGION" an insert or delete leaves and a change is
// read-only; at every level a view request (and any request the card takes as a view) is.
CardAccess cardAccess(glo::Level level, std::int64_t request);
// What read-only hides: OK, the supplier lookup, the insert, change and delete buttons of every
// list on the tabs, the consumables' "Копировать" and the three staff buttons. Entries stay
// enabled and the title stays the request's.
std::span<const char* const> readOnlyHiddenControls();

} // namespace hospital

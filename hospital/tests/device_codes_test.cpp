// The codes of a device record as tables: statuses and their drop list, the display rules by status
// and accounting kind, the normalisation on save, a new device's identity and the card's level
// rules.
#include "hospital/device_codes.h"

#include <gtest/gtest.h>

#include <set>

#include "data/application_tables.h"
#include "data/tables/AA15.h"
#include "data/tables/BB4.h"
#include "runtime/data/record_buffer.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

namespace {

using hospital::CardDisplay;
using hospital::CardModes;
using hospital::DeviceStatus;
using Names = std::set<std::string>;

// ---- Status and its drop list -----------------------------------------------------------------

struct StatusCase {
    // Status text as the record holds it. The cases include a blank, an empty string and
    // characters that have no entry in the drop list.
    const char* pr1;
    DeviceStatus status;
    int item;          // shown in the full list
    // 0 means that no item is selected, which happens when the component list lacks the status.
    int componentItem; // shown in the component list
};

// Binds the table of cases to the test and has no set-up of its own, so a new status needs just
// one more row.
class Statuses : public ::testing::TestWithParam<StatusCase> {};

// The status and its item in the drop list are checked from the same text, so the two readings
// cannot drift apart.
TEST_P(Statuses, ReadAndShownInTheDropList)
{
    const StatusCase& c = GetParam();
    EXPECT_EQ(hospital::deviceStatus(c.pr1), c.status);
    // The second argument picks the list: false for the full one, true for the component one.
    EXPECT_EQ(hospital::statusItem(c.pr1, false), c.item);
    EXPECT_EQ(hospital::statusItem(c.pr1, true), c.componentItem);
}

// A blank, an empty text and "0" are one status and share item 1. "7" and "Z" have no entry of
// their own and fall to Set, just like "9". Set is item 5 of the full list but 0 in the component
// list, which ends at item 4.
INSTANTIATE_TEST_SUITE_P(DeviceCodes, Statuses,
                         ::testing::Values(StatusCase{" ", DeviceStatus::Present, 1, 1},
                                           StatusCase{"", DeviceStatus::Present, 1, 1},
                                           StatusCase{"0", DeviceStatus::Present, 1, 1},
                                           StatusCase{"1", DeviceStatus::NotPresent, 2, 2},
                                           StatusCase{"2", DeviceStatus::Requested, 3, 3},
                                           StatusCase{"3", DeviceStatus::Confirmed, 4, 4},
                                           StatusCase{"9", DeviceStatus::Set, 5, 0},
                                           StatusCase{"7", DeviceStatus::Set, 5, 0},
                                           StatusCase{"Z", DeviceStatus::Set, 5, 0}));

TEST(StatusList, ChoiceTextsAndTheirItems)
{
    // The text alternates what is shown and, after "#", what is stored. The first value is "# ", a
    // single space, so the blank there is data and must not be trimmed.
    EXPECT_EQ(hospital::statusChoiceText(false),
              "В наличии|# |Нет в наличии|#1|Заявлено|#2|Подтверждено|#3|Группа (комплект)|#9");
    EXPECT_EQ(hospital::statusChoiceText(true), "В наличии|# |Нет в наличии|#1|Заявлено|#2|Подтверждено|#3");
    // The same list once parsed, with the "#" gone. The order matters, because an item's number is
    // its position counted from one.
    const std::vector<hospital::StatusChoice> all{{"В наличии", " "},
                                                  {"Нет в наличии", "1"},
                                                  {"Заявлено", "2"},
                                                  {"Подтверждено", "3"},
                                                  {"Группа (комплект)", "9"}};
    EXPECT_EQ(hospital::statusChoices(false), all);
    // The component list is the full list without its last entry, the one stored as "9". The first
    // four therefore keep the same item numbers in both lists.
    EXPECT_EQ(hospital::statusChoices(true), std::vector<hospital::StatusChoice>(all.begin(), all.end() - 1));
    // A choice without a value stores its text.
    EXPECT_EQ(hospital::choiceItems("Да|Нет|#0"),
              (std::vector<hospital::StatusChoice>{{"Да", "Да"}, {"Нет", "0"}}));
}

TEST(StatusList, EachItemStoresItsCode)
{
    // The reverse of the statusItem checks. Item 1 gives back a blank, so a status read from "" or
    // "0" turns into " " if its item is stored again.
    const char* codes[] = {" ", "1", "2", "3", "9"};
    // Items count from one and the array from zero, hence item - 1: item 5 is compared with
    // codes[4], "9".
    for (int item = 1; item <= 5; ++item)
        EXPECT_EQ(hospital::statusCode(item, false), codes[item - 1]) << item;
    EXPECT_EQ(hospital::statusCode(4, true), "3");
    // An item outside the list gives an empty text and not a neighbouring code. In the component
    // list that starts at 5, in the full list at 6, and 0 (nothing selected) is outside too.
    EXPECT_EQ(hospital::statusCode(5, true), "");
    EXPECT_EQ(hospital::statusCode(0, false), "");
    EXPECT_EQ(hospital::statusCode(6, false), "");
}

// ---- Accounting kind and the kind of device -----------------------------------------------------

struct KindCase {
    // The device's flags before, those of its kind, and the device's flags after the copy.
    hospital::AccountingFlags device, kind, expected;
};

// Runs the flag copy on plain values. The record version is checked separately in
// KindFlagsOnRecords.
class KindFlags : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindFlags, OnlyTheFlagsTheKindSetsAreCopied)
{
    const KindCase& c = GetParam();
    EXPECT_EQ(hospital::flagsFromKind(c.device, c.kind), c.expected);
}

// A flag that is 1 in the kind becomes 1 in the device, while a 0 in the kind changes nothing.
// Device {0, 1} with kind {1, 0} therefore gives {1, 1}, and a kind of {0, 0} leaves {1, 1} as it
// was.
INSTANTIATE_TEST_SUITE_P(DeviceCodes, KindFlags,
                         ::testing::Values(KindCase{{0, 0}, {1, 1}, {1, 1}}, KindCase{{1, 1}, {0, 0}, {1, 1}},
                                           KindCase{{0, 1}, {1, 0}, {1, 1}}, KindCase{{1, 0}, {0, 1}, {1, 1}},
                                           KindCase{{0, 0}, {0, 0}, {0, 0}}));

// The same rule across two tables whose columns differ in name: PRMI of the kind goes to PINV of
// the device, and SIMN to SIMN.
TEST(KindFlagsOnRecords, KindIntoDevice)
{
    rt::Record kind(data::tableOf(BB4::table)), device(data::tableOf(AA15::table));
    kind.setInteger(BB4::PRMI.index, 1);
    // The kind's 0 meets a 1 in the device below. A plain assignment would wipe that 1, and the
    // last expectation would fail.
    kind.setInteger(BB4::SIMN.index, 0);
    device.setInteger(AA15::PINV.index, 0);
    device.setInteger(AA15::SIMN.index, 1);
    hospital::copyKindFlags(kind, device);
    EXPECT_EQ(device.integer(AA15::PINV.index), 1);
    EXPECT_EQ(device.integer(AA15::SIMN.index), 1);
}

// ---- Component mode -----------------------------------------------------------------------------

TEST(ComponentMode, ParentIdentifierDecidesTitleAndLink)
{
    // Two different letters make the cut visible: the link must end exactly where the A's do,
    // after 40 characters.
    const std::string parent = std::string(40, 'A') + std::string(20, 'B'); // a 60-character value
    EXPECT_FALSE(hospital::componentMode(""));
    // A parent identifier made of blanks counts as none, so an unfilled fixed-width value does not
    // switch the card to component mode.
    EXPECT_FALSE(hospital::componentMode(std::string(60, ' ')));
    EXPECT_TRUE(hospital::componentMode(parent));
    // The prefix is added in component mode alone; otherwise the title passes through unchanged.
    EXPECT_EQ(hospital::cardTitle("Добавление записи", true), "Комплектующие. Добавление записи");
    EXPECT_EQ(hospital::cardTitle("Редактирование записи", false), "Редактирование записи");
    EXPECT_EQ(hospital::parentLink(parent), std::string(40, 'A'));
    // A value shorter than 40 characters is kept whole and gets no padding.
    EXPECT_EQ(hospital::parentLink("0123ABCD"), "0123ABCD");
}

// ---- Display rules ------------------------------------------------------------------------------

// The controls the rules hide, and those they disable, after a refresh.
Names controlsWhere(const CardDisplay& d, bool hospital::ControlState::*flag)
{
    // Collecting into a set makes the comparisons independent of the order in which the display
    // holds its controls.
    Names out;
    for (const auto& [name, state] : d.controls)
        if (state.*flag)
            out.insert(name);
    return out;
}

Names hiddenControls(const CardDisplay& d)
{
    // The pointer to member selects which flag is read, so the hidden and the disabled names come
    // from one loop.
    return controlsWhere(d, &hospital::ControlState::hidden);
}

Names disabledControls(const CardDisplay& d)
{
    return controlsWhere(d, &hospital::ControlState::disabled);
}

// Turns a space-separated list of control names into the same set type that controlsWhere returns,
// so the two compare directly.
Names words(std::string_view text)
{
    Names out;
    // Empty pieces are skipped, because joined lists may hold a double or trailing space, and an
    // empty name would match no control.
    for (const std::string& w : rt::splitText(text, ' '))
        if (!w.empty())
            out.insert(w);
    return out;
}

// The trailing space is needed: other names are appended directly, and without it "?TAB11" and
// "?GROUP7" would fuse into one word.
constexpr const char* AllTabs = "?TAB2 ?TAB3 ?TAB4 ?TAB5 ?TAB6 ?TAB7 ?TAB9 ?TAB11 ";
// Red sits in the lowest byte: 198 + 255 * 256 + 255 * 65536 = 16777158.
constexpr int Colour = 16777158; // RGB(198,255,255)

struct DisplayCase {
    // Becomes part of the test's name, so it must be unique within the table and use just letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    const char* status;
    int accounting;
    // The complete set of hidden controls, not just the changes: a control hidden in addition
    // fails the case as well.
    std::string hidden; // from the card's first refresh
    const char* valuePrompt;
    const char* serialPrompt;
    bool serialRequired;
    bool quantityFixed; // ?AA15:KOL disabled and set to 1
};

class DisplayRules : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayRules, ShownHiddenAndTextsOnTheFirstRefresh)
{
    const DisplayCase& c = GetParam();
    // With instrument and verification at 1 their controls stay enabled, so ?AA15:KOL is the one
    // control these cases can expect to find disabled. DisplayFlags varies the two values.
    const CardModes modes{.status = c.status, .accounting = c.accounting, .instrument = 1, .verification = 1};
    // The ruling holds the new display and a separate answer on whether the quantity becomes 1.
    // The rules work on values here; applyDisplayRules is what writes to a record.
    const hospital::DisplayRuling r = hospital::displayRules(hospital::initialCardDisplay(), modes);
    EXPECT_EQ(hiddenControls(r.display), words(c.hidden));
    EXPECT_EQ(r.display.valuePrompt, c.valuePrompt);
    EXPECT_EQ(r.display.serialPrompt, c.serialPrompt);
    EXPECT_EQ(r.display.serialRequired, c.serialRequired);
    // The colour goes with the required serial number; -1 is expected when it is not required.
    EXPECT_EQ(r.display.serialBackground, c.serialRequired ? Colour : -1);
    EXPECT_EQ(disabledControls(r.display), c.quantityFixed ? Names{"?AA15:KOL"} : Names{});
    EXPECT_EQ(r.quantityIsOne, c.quantityFixed);
}

// Blank, "0" and "1" look alike; "2" and "3" alike; "9" and any other character leave only the
// name and the status. The window starts with everything shown but ?AA15:PINV:2, and the serial
// number's prompt "Заводской номер:" not required.
const std::string IndividualHides = "?GROUP9 ?AA15:PINV:2 ?GROUP11 ?GRFIN";
// Unlike individual accounting, this leaves ?GROUP9 and ?GRFIN visible and hides five tabs
// together with ?GROUP2.
const std::string GroupHides = "?TAB2 ?TAB5 ?TAB6 ?TAB7 ?TAB9 ?GROUP2 ?GROUP11 ?AA15:PINV:2";
// ?AA15:PINV:2 and ?GROUP11 are absent on purpose: a request shows both, although the card starts
// with the first one hidden and the other statuses hide the second.
const std::string RequestHides = std::string(AllTabs) + "?GROUP7 ?GROUP2 ?AA15:SRGOD:2 ?SROK2 ?SRMES";
const std::string SetHides =
    std::string(AllTabs) + "?GROUP2 ?GROUP11 ?GROUP7 ?GROUP8 ?GROUP9 ?GROUP10 ?AA15:PINV:2";
constexpr const char* Balance = "Балансовая стоимость:";
constexpr const char* PerUnit = "Стоимость за единицу:";
constexpr const char* Serial = "Заводской номер:";
constexpr const char* Batch = "Номер партии:";

// The quantity is fixed for "2" and "3" under individual accounting, not under group accounting.
// The serial number becomes required for a present or not present device with individual
// accounting. For "9" and other characters the accounting kind makes no difference on a first
// refresh.
INSTANTIATE_TEST_SUITE_P(
    DeviceCodes, DisplayRules,
    ::testing::Values(DisplayCase{"PresentIndividual", " ", 1, IndividualHides, Balance, Serial, true, false},
                      DisplayCase{"ZeroIndividual", "0", 1, IndividualHides, Balance, Serial, true, false},
                      DisplayCase{"NotPresentIndividual", "1", 1, IndividualHides, Balance, Serial, true,
                                  false},
                      DisplayCase{"PresentGroup", " ", 0, GroupHides, PerUnit, Batch, false, false},
                      DisplayCase{"ZeroGroup", "0", 0, GroupHides, PerUnit, Batch, false, false},
                      DisplayCase{"NotPresentGroup", "1", 0, GroupHides, PerUnit, Batch, false, false},
                      DisplayCase{"RequestedIndividual", "2", 1, RequestHides, PerUnit, Serial, false, true},
                      DisplayCase{"ConfirmedIndividual", "3", 1, RequestHides, PerUnit, Serial, false, true},
                      DisplayCase{"RequestedGroup", "2", 0, RequestHides, PerUnit, Serial, false, false},
                      DisplayCase{"ConfirmedGroup", "3", 0, RequestHides, PerUnit, Serial, false, false},
                      DisplayCase{"SetIndividual", "9", 1, SetHides, Balance, Serial, false, false},
                      DisplayCase{"SetGroup", "9", 0, SetHides, Balance, Serial, false, false},
                      DisplayCase{"OtherCharacter", "5", 1, SetHides, Balance, Serial, false, false},
                      DisplayCase{"OtherLetter", "Q", 0, SetHides, Balance, Serial, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Two refreshes in turn: what the second leaves of the controls it does not name.
struct SequenceCase {
    const char* name;
    const char* firstStatus;
    int firstAccounting;
    const char* thenStatus;
    int thenAccounting;
    std::string hidden; // after the second refresh
    const char* serialPrompt;
    bool serialRequired;
};

// Covers what a first refresh cannot show: the rules take the previous display as input, so the
// result depends on the path to a status as well as on the status.
class DisplaySequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(DisplaySequences, UnnamedControlsKeepTheirState)
{
    const SequenceCase& c = GetParam();
    // Each refresh starts from the display it is given, and just the display is kept from the
    // ruling. The named initialisers must follow the order in which CardModes declares its
    // members.
    const auto refresh = [](const CardDisplay& before, const char* status, int accounting) {
        return hospital::displayRules(
                   before, {.status = status, .accounting = accounting, .instrument = 1, .verification = 1})
            .display;
    };
    // The inner call is the first refresh, from the initial display, and its result is the
    // starting point of the second.
    const CardDisplay d = refresh(refresh(hospital::initialCardDisplay(), c.firstStatus, c.firstAccounting),
                                  c.thenStatus, c.thenAccounting);
    EXPECT_EQ(hiddenControls(d), words(c.hidden));
    EXPECT_EQ(d.serialPrompt, c.serialPrompt);
    EXPECT_EQ(d.serialRequired, c.serialRequired);
    // No case ends in a request with individual accounting. The two that begin with one also prove
    // that ?AA15:KOL is released again.
    EXPECT_TRUE(disabledControls(d).empty());
}

// The serial number's prompt and its required mark are left over in the same way as ?GRFIN. Status
// "2" on a fresh card does not require the number, but after " " with individual accounting it
// still does. GroupAfterRequest differs from GroupHides in two ways: ?AA15:PINV:2 stays shown, and
// the three controls hidden by the request stay hidden.
INSTANTIATE_TEST_SUITE_P(
    DeviceCodes, DisplaySequences,
    ::testing::Values(
        // ?GRFIN keeps what the earlier refresh gave it for "2", "3" and "9".
        SequenceCase{"FinancingStaysHiddenAfterIndividual", " ", 1, "2", 0, RequestHides + " ?GRFIN", Serial,
                     true},
        SequenceCase{"FinancingStaysShownAfterGroup", " ", 0, "3", 0, RequestHides, Batch, false},
        SequenceCase{"SetAfterIndividual", "1", 1, "9", 1, SetHides + " ?GRFIN", Serial, true},
        SequenceCase{"SetAfterGroup", "1", 0, "9", 0, SetHides, Batch, false},
        // The second accounting box and the shelf-life controls keep theirs for group accounting.
        SequenceCase{"GroupAfterRequest", "2", 1, " ", 0,
                     "?TAB2 ?TAB5 ?TAB6 ?TAB7 ?TAB9 ?GROUP2 ?GROUP11 "
                     "?AA15:SRGOD:2 ?SROK2 ?SRMES",
                     Batch, false},
        // "В наличии" to "Заявлено" and back: the tabs come back, the request document goes.
        SequenceCase{"RequestedBackToPresent", "2", 1, " ", 1,
                     IndividualHides + " ?AA15:SRGOD:2 ?SROK2 ?SRMES", Serial, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardRefresh, QuantityIsEnabledAgainAfterTheRequest)
{
    CardDisplay d =
        hospital::displayRules(hospital::initialCardDisplay(), {.status = "2", .accounting = 1}).display;
    EXPECT_TRUE(d.state("?AA15:KOL").disabled);
    // The earlier display is passed back in. Starting again from initialCardDisplay() would pass
    // even if the rules never enabled the control.
    d = hospital::displayRules(d, {.status = " ", .accounting = 1}).display;
    EXPECT_FALSE(d.state("?AA15:KOL").disabled);
}

// The instrument group, the verification interval and the consumables tab, by status.
struct FlagCase {
    const char* status;
    int instrument, verification, menu;
    // Written as enabled and shown, the opposite of the flags ControlState holds, hence the
    // negations in the test.
    bool instrumentEnabled, intervalEnabled, consumablesShown;
};

class DisplayFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(DisplayFlags, InstrumentIntervalAndMenu)
{
    const FlagCase& c = GetParam();
    const CardDisplay d =
        hospital::displayRules(hospital::initialCardDisplay(), {.status = c.status,
                                                                .accounting = 1,
                                                                .instrument = c.instrument,
                                                                .verification = c.verification,
                                                                .menu = c.menu})
            .display;
    EXPECT_EQ(!d.state("?GROUP6").disabled, c.instrumentEnabled);
    EXPECT_EQ(!d.state("?AA15:PERIODP").disabled, c.intervalEnabled);
    // The prompt must follow its field, or a greyed interval would keep an active label.
    EXPECT_EQ(!d.state("?AA15:PERIODP:PROMPT").disabled, c.intervalEnabled);
    EXPECT_EQ(!d.state("?TAB7").hidden, c.consumablesShown);
}

// The instrument and verification flags act independently: 1 with 0 and 0 with 1 each enable just
// their own control, also under "9" and "2". ?TAB7 needs menu 0 and a status that shows it: a menu
// of 1 or 2 hides it for a blank status, and "9" hides it even with menu 0.
INSTANTIATE_TEST_SUITE_P(
    DeviceCodes, DisplayFlags,
    ::testing::Values(FlagCase{" ", 1, 1, 0, true, true, true}, FlagCase{" ", 0, 0, 0, false, false, true},
                      FlagCase{" ", 1, 0, 1, true, false, false}, FlagCase{" ", 0, 1, 2, false, true, false},
                      FlagCase{"9", 1, 1, 0, true, true, false}, FlagCase{"2", 0, 1, 1, false, true, false}));

TEST(CardRefresh, ComponentModeOffersNoSet)
{
    const CardModes modes{.status = " ", .component = true};
    EXPECT_EQ(hospital::displayRules(hospital::initialCardDisplay(), modes).display.statusChoices,
              hospital::statusChoiceText(true));
    // The initial display starts with the full list, so the shorter one above can come from the
    // rules alone.
    EXPECT_EQ(hospital::initialCardDisplay().statusChoices, hospital::statusChoiceText(false));
}

TEST(CardRefresh, OnTheRecordTheRequestFixesTheQuantity)
{
    rt::Record device(data::tableOf(AA15::table));
    device.setText(AA15::PR1.index, "3");
    device.setInteger(AA15::PINV.index, 1);
    // A quantity other than 1, so that the change to 1 can be seen.
    device.setInteger(AA15::KOL.index, 4);
    const CardDisplay d = hospital::applyDisplayRules(hospital::initialCardDisplay(), device, 0, false);
    EXPECT_EQ(device.integer(AA15::KOL.index), 1);
    EXPECT_TRUE(d.state("?AA15:KOL").disabled);

    device.setInteger(AA15::PINV.index, 0);
    device.setInteger(AA15::KOL.index, 4);
    // The returned display is ignored, as this step is about the record: with group accounting the
    // same status "3" leaves the quantity of 4 alone.
    hospital::applyDisplayRules(d, device, 0, false);
    EXPECT_EQ(device.integer(AA15::KOL.index), 4);
}

// ---- Normalisation when the card saves -----------------------------------------------------------

struct SaveCase {
    const char* name;
    // In order: status, accounting kind, quantity and the text that a record keeps in OKOF.
    hospital::SavedCodes typed, saved;
};

// Checks the rules on plain values; NormalisationOnRecord checks that they reach the record's
// columns.
class Normalisation : public ::testing::TestWithParam<SaveCase> {};

TEST_P(Normalisation, StatusAccountingAndQuantity)
{
    EXPECT_EQ(hospital::normalised(GetParam().typed), GetParam().saved);
}

// "9" forces group accounting and quantity 0, so it is exempt from the rule that turns a 0 into 1
// elsewhere. The last text survives with individual accounting only. "2" and "3" part ways here:
// with individual accounting and a quantity of 5, "2" keeps 5 while "3" is saved with 1.
INSTANTIATE_TEST_SUITE_P(
    DeviceCodes, Normalisation,
    ::testing::Values(SaveCase{"SetIsGroupWithoutQuantity", {"9", 1, 5, "123"}, {"9", 0, 0, ""}},
                      SaveCase{"GroupWithNoQuantityHasOne", {" ", 0, 0, "123"}, {" ", 0, 1, ""}},
                      SaveCase{"GroupKeepsItsQuantity", {"1", 0, 7, "123"}, {"1", 0, 7, ""}},
                      SaveCase{"IndividualIsOne", {" ", 1, 5, "123"}, {" ", 1, 1, "123"}},
                      SaveCase{"ZeroStatusIndividualIsOne", {"0", 1, 3, ""}, {"0", 1, 1, ""}},
                      SaveCase{"RequestedKeepsItsQuantity", {"2", 1, 5, "123"}, {"2", 1, 5, "123"}},
                      SaveCase{"RequestedWithNoQuantityHasOne", {"2", 1, 0, ""}, {"2", 1, 1, ""}},
                      SaveCase{"ConfirmedIndividualIsOne", {"3", 1, 5, ""}, {"3", 1, 1, ""}},
                      SaveCase{"ConfirmedGroupKeepsItsQuantity", {"3", 0, 5, "123"}, {"3", 0, 5, ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormalisationOnRecord, SetTypedAsIndividual)
{
    rt::Record device(data::tableOf(AA15::table));
    device.setText(AA15::PR1.index, "9");
    // Contradicts the status on purpose: the saved record must follow "9" and not the accounting
    // kind that was typed.
    device.setInteger(AA15::PINV.index, 1);
    device.setInteger(AA15::KOL.index, 12);
    device.setText(AA15::OKOF.index, "14 3311");
    hospital::normaliseOnSave(device);
    EXPECT_EQ(device.integer(AA15::PINV.index), 0);
    EXPECT_EQ(device.integer(AA15::KOL.index), 0);
    // Compared after clipping, so that a column filled with blanks counts as empty.
    EXPECT_EQ(rt::clip(device.text(AA15::OKOF.index)), "");
    EXPECT_EQ(device.text(AA15::PR1.index), "9");
}

// ---- Identity of a new device ----------------------------------------------------------------

bool upperHex(std::string_view s)
{
    // True for an empty text too, so the tests check the length of 32 beside it.
    return s.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

TEST(NewDevice, IdentifierIsAFreshGuidOf32UpperCaseHexDigits)
{
    const std::string a = hospital::newDeviceIdentifier(), b = hospital::newDeviceIdentifier();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_TRUE(upperHex(a)) << a;
    // Two calls in a row must differ, which a constant or a value taken from the clock's second
    // would not guarantee.
    EXPECT_NE(a, b);
}

struct NumberCase {
    int hours, minutes, seconds, hundredths;
    int year, month, day;
    // "TMP", then the clock number, then the day of the month, joined without separator or leading
    // zeros.
    const char* number;
};

class TemporaryNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TemporaryNumber, ClockAndDayOfMonth)
{
    const NumberCase& c = GetParam();
    // Clock numbers count hundredths of a second from 1 at midnight, so 00:00:01.05 is 105 + 1 =
    // 106.
    const std::int32_t clock = rt::timeNumber(c.hours, c.minutes, c.seconds, c.hundredths);
    const std::int32_t day = rt::dayNumber(c.year, c.month, c.day);
    EXPECT_EQ(hospital::temporaryInventoryNumber(clock, day), c.number);
    // The date comes first here but second in temporaryInventoryNumber. Both are plain 32-bit
    // numbers, so a swap would compile unnoticed.
    rt::setFixedNow(day, clock);
    EXPECT_EQ(hospital::temporaryInventoryNumber(), c.number);
    // The fixed time is shared by the whole program, so it has to be released before another test
    // reads the clock.
    rt::clearFixedNow();
}

// Midnight on the 5th gives 1 and 5, "TMP15". Ten o'clock is 3600000 + 1, then 5. The last
// hundredth of a day gives 8640000, then 31. Month and year do not enter the number.
INSTANTIATE_TEST_SUITE_P(DeviceCodes, TemporaryNumber,
                         ::testing::Values(NumberCase{0, 0, 0, 0, 2026, 12, 5, "TMP15"},
                                           NumberCase{10, 0, 0, 0, 2026, 12, 5, "TMP36000015"},
                                           NumberCase{23, 59, 59, 99, 2026, 1, 31, "TMP864000031"},
                                           NumberCase{0, 0, 1, 5, 2024, 2, 29, "TMP10629"}));

TEST(NewDevice, StampedRecord)
{
    // 01:02:03.04 is 3723 seconds, so the clock number is 372304 + 1 = 372305; with day 15 this
    // gives "TMP37230515".
    rt::setFixedNow(rt::dayNumber(2026, 12, 15), rt::timeNumber(1, 2, 3, 4));
    rt::Record device(data::tableOf(AA15::table));
    // 45 characters go in, and the parent link keeps the first 40, so "EXTRA" must be gone.
    hospital::stampNewDevice(device, std::string(40, '7') + "EXTRA");
    EXPECT_EQ(rt::clip(device.text(AA15::IDMTC.index)), std::string(40, '7'));
    EXPECT_EQ(rt::clip(device.text(AA15::INVN.index)), "TMP37230515");
    const std::string id(rt::clip(device.text(AA15::IDMT.index)));
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(upperHex(id));

    // Stamping the same record again replaces what it held: an empty parent clears the old link,
    // and the identifier is a new one.
    hospital::stampNewDevice(device, "");
    EXPECT_EQ(rt::clip(device.text(AA15::IDMTC.index)), "");
    EXPECT_NE(rt::clip(device.text(AA15::IDMT.index)), id);
    rt::clearFixedNow();
}

// ---- Level rules of the card ------------------------------------------------------------------

struct AccessCase {
    glo::Level level;
    // The expected answer for each request: Edit opens the card for changes, ReadOnly without
    // them, and Leave does not open it for work at all.
    hospital::CardAccess insert, change, erase, view;
};

// One row per level, with every request tried against it.
class CardLevels : public ::testing::TestWithParam<AccessCase> {};

TEST_P(CardLevels, RequestsByLevel)
{
    const AccessCase& c = GetParam();
    EXPECT_EQ(hospital::cardAccess(c.level, glo::request::Insert), c.insert);
    EXPECT_EQ(hospital::cardAccess(c.level, glo::request::Change), c.change);
    EXPECT_EQ(hospital::cardAccess(c.level, glo::request::Delete), c.erase);
    EXPECT_EQ(hospital::cardAccess(c.level, glo::request::View), c.view);
    // Any other request is taken as a view.
    EXPECT_EQ(hospital::cardAccess(c.level, glo::request::Select), hospital::CardAccess::ReadOnly);
    EXPECT_EQ(hospital::cardAccess(c.level, 7), hospital::CardAccess::ReadOnly);
}

using hospital::CardAccess;
// REGION is the one restricted level: insert and delete are turned away, and a change is reduced
// to reading. The other four may edit. A view is read-only at every level here, so even a level
// that may edit gets no editing through it.
INSTANTIATE_TEST_SUITE_P(DeviceCodes, CardLevels,
                         ::testing::Values(AccessCase{glo::Level::REGION, CardAccess::Leave,
                                                      CardAccess::ReadOnly, CardAccess::Leave,
                                                      CardAccess::ReadOnly},
                                           AccessCase{glo::Level::REGION1, CardAccess::Edit, CardAccess::Edit,
                                                      CardAccess::Edit, CardAccess::ReadOnly},
                                           AccessCase{glo::Level::LPU, CardAccess::Edit, CardAccess::Edit,
                                                      CardAccess::Edit, CardAccess::ReadOnly},
                                           AccessCase{glo::Level::CENTER, CardAccess::Edit, CardAccess::Edit,
                                                      CardAccess::Edit, CardAccess::ReadOnly},
                                           AccessCase{glo::Level::CENTER1, CardAccess::Edit, CardAccess::Edit,
                                                      CardAccess::Edit, CardAccess::ReadOnly}));

TEST(CardReadOnly, ExactlyREGIONByItsText)
{
    // Trailing blanks in the level's name do not matter, but the rest must match in full:
    // "REGION1" begins with "REGION" and still may delete.
    EXPECT_EQ(hospital::cardAccess(glo::levelNamed("REGION    "), glo::request::Delete), CardAccess::Leave);
    EXPECT_EQ(hospital::cardAccess(glo::levelNamed("REGION1"), glo::request::Delete), CardAccess::Edit);
}

TEST(CardReadOnly, ReadOnlyHidesOkAndEveryEditingButton)
{
    const auto hidden = hospital::readOnlyHiddenControls();
    // Compared as sets, so the order of the list is free, but a button missing from it or added to
    // it fails the test.
    EXPECT_EQ(Names(hidden.begin(), hidden.end()),
              words("?OK ?BPOST ?BINS ?BCHAN ?BDEL ?BINS:2 ?BCHAN:2 ?BDEL:2 ?BINS:3 ?BCHAN:3 ?BDEL:3 "
                    "?BINS:4 ?BCHAN:4 ?BDEL:4 ?BINS:5 ?BCHAN:5 ?BDEL:5 ?BINS:6 ?BCHAN:6 ?BDEL:6 "
                    "?BINS:7 ?BCHAN:7 ?BDEL:7 ?BUTTON53 ?BUTTON46 ?BUTTON47 ?BUTTON48"));
    // ?OK is hidden, so ?CANCEL must stay available.
    EXPECT_EQ(Names(hidden.begin(), hidden.end()).count("?CANCEL"), 0u);
}

} // namespace

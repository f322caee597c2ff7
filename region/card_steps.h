// Steps the region's cards share: calling a procedure by name with a request, the region and
// district look-ups of an organisation card, the provisional-key numbering of a new organisation
// and the date check of a period.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace lib {
class RecordForm;
class UpdateForm;
class ViewBrowse;
struct BrowseDescription;
struct FormDescription;
} // namespace lib
namespace rt {
class Record;
class Window;
struct Event;
} // namespace rt

namespace region {

// The number a kind text stands for: a text of digits only; anything else, a blank too, is 0.
int kindNumber(const std::string& text);
// The kind of the organisation in an AA_RO1 record.
int organisationKind(const rt::Record& organisation);

// The kind number of a tree: the first character of GLO:MODE as it opens, a blank or non-digit 0.
int treeKindNumber();

// Calls the procedure by its name on the caller's thread with GLO:REQUEST set, as a card calls a
// look-up or a tree calls its card; answers GLO:RESPONSE.
long callWith(const std::string& procedure, long request);

// The events of a list window that picks a record for a caller: "Выбрать" (sel, shown only in
// select mode) ends with the chosen record in the buffer and response 1, "Закрыть" (close) with 2;
// every other event goes to the list, and moved runs whenever its current row changed. own, when
// given, sees every event before the list (after the form and the two buttons): true ends it there.
void runPickList(rt::Window& w, lib::UpdateForm& form, lib::ViewBrowse& list, int sel, int close,
                 const std::function<void()>& moved = {},
                 const std::function<bool(const rt::Event&)>& own = {});

// The region and district buttons of an organisation card (AA_RO1): "?BRG" chooses the region
// (BRS2OKATO; the district is blanked), "?BRA" the district (BRS23OKATOR), the region first when the
// organisation has none. Each look-up opens on the card's values and is copied back only when a
// choice is made (response 1). False when the event is neither button.
bool takeRegionButtons(lib::RecordForm& form, const rt::Event& ev);

// The provisional code of a new organisation: "x-", the clock (hundredths of a second since
// midnight plus one) and the day of the month, cut to the code's length.
std::string provisionalCode(long clock, int dayOfMonth, std::size_t length);

// A new record numbered in advance under a provisional code (the form's insert numbering over the
// code's unique key, whose number the code replaces): each attempt stamps the code field and a new
// identifier. An unreadable table shows warning 35, three failed adds warning 25; a cancel removes
// the record again, and a list that opens after a killed program removes it as unfinished.
void numberProvisionally(lib::FormDescription& d, const std::string& key, const std::string& codeField,
                         const std::string& idField);

// Removes the organisations that a killed program added in advance for a card it never finished:
// the trees call it as they open, so that no provisional code stands among the organisations.
void removeUnfinishedOrganisations();

// A period whose end comes before its start (both given as day numbers; a missing start counts as
// 0): the message "Ош: Дата окончания меньше начала!". bothRequired false passes a missing end.
bool periodReversed(long start, long end, bool endMayBeBlank);
void tellPeriodReversed();

// A list of the organisation's kinds of activity (AA_RO1VD of the organisation whose code okpo
// gives, by AV:KOKPO), each row with its kind read into the S4VIDD buffer (cleared when missing);
// the list changes no row itself. The caller adds the list control and the columns.
void describeOrganisationKinds(lib::BrowseDescription& d, std::function<std::string()> okpo);

} // namespace region

// Steps the region's cards share: calling a procedure by name with a request, the look-up buttons
// and date buttons of a card (each a row of a table the card describes), the provisional-key
// priming of a new organisation and the date check of a period.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace lib {
class RecordForm;
}
namespace rt {
class Record;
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

// A look-up button of a card: the procedure it calls with request 4, the look-up table's fields
// preset from the card's record and copied back only when the choice is made (response 1), and the
// card's fields blanked then.
struct CardLookup {
    std::string button;                                      // "?BUTTON8"
    std::string procedure;                                   // "BRS11KFC"
    std::string table;                                       // "S11KFC"
    std::vector<std::pair<std::string, std::string>> fields; // {look-up field, card field}
    std::vector<std::string> blanked = {};
};

// A date button: the calendar opens on the card field's date and stores the date chosen.
struct CardDate {
    std::string button; // "?BUTTON3"
    std::string field;  // "RO1:DATLIC"
};

// Runs the look-up over the form's record (what the user typed taken first) and shows the record
// again; true when a choice was taken.
bool runLookup(lib::RecordForm& form, const CardLookup& lookup);
// The look-up or date button the event presses, carried out; false when the event is none of them.
bool takeCardButton(lib::RecordForm& form, const rt::Event& ev, const std::vector<CardLookup>& lookups,
                    const std::vector<CardDate>& dates);

// The provisional code of a new organisation: "x-", the clock (hundredths of a second since
// midnight plus one) and the day of the month, cut to the code's length.
std::string provisionalCode(long clock, int dayOfMonth, std::size_t length);

// What a new record keyed by a provisional code gets: the unique key it is added under (checked for
// a readable end first), the code field and the identifier field, both stamped anew each attempt.
struct ProvisionalKey {
    std::string label; // "AA_RO1", for warning 35
    int key = 0;       // the key's index, RO1:KOKPO
    int codeField = 0; // RO1:OKPO
    std::size_t codeLength = 11;
    int idField = 0; // RO1:ID
};

// Adds the form's primed record in advance under a provisional code, up to three attempts: an
// unreadable table shows warning 35 and ends the form, three failed adds warning 25. On success the
// form goes on as a change of the added record (RQ 2, ORQ 1), so that a cancel removes it again.
bool addWithProvisionalKey(lib::RecordForm& form, const ProvisionalKey& key);

// A period whose end comes before its start (both given as day numbers; a missing start counts as
// 0): the message "Ош: Дата окончания меньше начала!". bothRequired false passes a missing end.
bool periodReversed(long start, long end, bool endMayBeBlank);
void tellPeriodReversed();

} // namespace region

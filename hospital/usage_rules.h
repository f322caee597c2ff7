// The rules of one entry of a device's usage log (AA156), for the usage and downtime form:
//
// - the application count m of an entry and the derived values (average duration, operating time,
//   counter readings) that follow from whichever of them the user typed;
// - the refresh: downtime or usage, the dynamic labels and the shift bound;
// - the defaults of a new entry from the device's earlier entries;
// - the checks of OK, among them the collisions with the device's other entries;
// - the device's running total of operating time after a save or a delete.
//
// Everything here is a pure function of an Entry and plain values; the form copies its record
// buffer into an Entry and back. Numeric texts are read as decimals (blank or unreadable as 0) and
// stored with at most three decimals, rounded half away from zero, which is what the form shows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/values/decimal.h"

namespace hospital::usage {

// One log entry as the form edits it. Dates are day numbers, 0 for no date.
struct Entry {
    std::int32_t dt = 0;   // AA156:DT, date of use or first day of the period
    std::int32_t dk = 0;   // AA156:DK, last day; 0 for an open downtime
    std::int32_t nsm = 0;  // AA156:NSM, shift number or number of shifts of a period
    std::int32_t kol = 0;  // AA156:KOL, applications per shift
    std::string minCli;    // AA156:MINCLI, average duration of one application
    std::string sumCli;    // AA156:SUMCLI, operating time
    std::string pred;      // AA156:PRED, counter reading at the start
    std::string tek;       // AA156:TEK, counter reading at the end, 0 without a counter
    bool downtime = false; // AA156:RNR not blank
    std::int32_t ini = 0;  // AA156:INI, code of the downtime reason
    std::string prichina;  // AA156:PRICHINA
    std::string fio;       // AA156:FIO
    std::string idv;       // AA156:IDV
};

// The spin copies ?NSM and ?KOL of AA156:NSM and AA156:KOL.
struct Spins {
    std::int32_t nsm = 0;
    std::int32_t kol = 0;
};

// A numeric text as a decimal; blank or unreadable text counts as 0.
rt::Decimal number(std::string_view text);
// The text stored for a value: rounded half away from zero to three decimals, canonical form.
std::string numberText(const rt::Decimal& value);

bool isPeriod(const Entry& e); // the end is after the start
// m: KOL x NSM for a period (start differs from end) with NSM not 0, else KOL.
std::int64_t applicationCount(std::int32_t dt, std::int32_t dk, std::int32_t nsm, std::int32_t kol);

// R1: MINCLI := SUMCLI / m; 0 when KOL is 0.
void average(Entry& e);
// R2: spins take the record's counts; a current reading below the previous one (in absolute
// value) becomes the previous one; with a current reading the operating time is their difference
// and R1 follows, else R3.
void fromCounter(Entry& e, Spins& spins);
// R3: SUMCLI := MINCLI x m; with a current reading also TEK := SUMCLI + PRED.
void fromAverage(Entry& e);
// R4: with a current reading TEK := SUMCLI + PRED; then R1.
void fromTotal(Entry& e);
// R5: the spins changed: SUMCLI := MINCLI x m of the spin values when m is not 0; then the record
// takes the spin values.
void fromCounts(Entry& e, const Spins& spins);
// ?BCOPY: both readings take the device's total operating time, then R2.
void copyTotal(Entry& e, Spins& spins, std::string_view deviceTotal);

// The device's total operating time shown as ?SALL: AA15:VYRF + AA15:SUMALL.
std::string deviceTotal(std::string_view vyrf, std::string_view sumAll);

struct Labels {
    std::string kol;     // ?PKOL
    std::string sumCli;  // ?PROMPT16
    std::string nsm;     // ?SMEN
    std::int32_t nsmMax; // upper bound of ?NSM
};
Labels labelsFor(const Entry& e);

// The refresh: downtime clears the applications, usage the reason; the labels by the kind of
// entry; a shift above the bound of a single day becomes 1; a downtime's average becomes 0; then
// R2. Returns the labels to show.
Labels refresh(Entry& e, Spins& spins);

// "Есть неоконченный период простоя от dd.mm.yyyy !"
std::string openPeriodNotice(std::int32_t start);

// What the device's earlier entries give a new entry.
struct History {
    std::int32_t lastEnd = 0;   // greatest end date; today when there is none
    std::string lastReading;    // current reading of the entry with that end date
    std::int32_t openStart = 0; // latest start of an open downtime, 0 when none
};
// `entries` in the order the key reads them, newest start first.
History scanHistory(std::span<const Entry> entries, std::int32_t today);
// A new entry of the device: starts and ends on the last end date, shift 1, one application,
// both readings the last reading when it is not 0.
Entry newEntry(const History& history);

enum class Focus { Unchanged, EndButton, Reason, CurrentReading, Average };

struct Refusal {
    std::string message; // blank: refused without a message
    Focus focus = Focus::Unchanged;
};

enum class Request { Insert, Change, Other };

struct OkContext {
    Request request = Request::Insert;
    std::int32_t openStart = 0; // open-period start (insert only)
    std::int32_t openingDt = 0; // the dates the entry had when a change opened the form
    std::int32_t openingDk = 0;
};

// The first collision of `e` with the device's other entries (`others` in ascending start order),
// or nothing. A change skips the entries with the opening dates.
std::optional<Refusal> collision(const Entry& e, std::span<const Entry> others, const OkContext& ctx);

// The checks of OK in their order. Blanks IDV when the name is blank (once the operating-time
// check passed). Nothing when the entry may be saved.
std::optional<Refusal> checkOk(Entry& e, std::span<const Entry> others, const OkContext& ctx);

// The device's running total after the form left with response 1: moved by the new minus the
// opening operating time (a delete: minus the opening one), never below 0.
rt::Decimal newDeviceTotal(std::string_view sumAll, std::string_view newTime, std::string_view openingTime,
                           bool deleted);

// The figures below the usage log, summed over the device's entries.
struct LogTotals {
    rt::Decimal applications; // ?SUM1: applications of the usage entries
    rt::Decimal shifts;       // ?REC1: their shifts (1 for a single day, NSM for a period)
    rt::Decimal time;         // ?SO: operating time of all entries, downtimes included

    void add(const Entry& e);
    // ?SR: applications per shift rounded half up to one decimal, 0 without shifts.
    rt::Decimal average() const;
    // "23 / 5 = 4.6"
    std::string line() const;
    // The device's total raised to the entries' time when they add up to more; nothing otherwise.
    std::optional<rt::Decimal> raisedDeviceTotal(std::string_view sumAll) const;
};

} // namespace hospital::usage

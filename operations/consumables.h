// Consumables received on invoices and issued from the invoice lines to a device or a department;
// invoices assigned to a department and taken from it.
// Quantities are decimal numbers held as text (a blank counts as 0). The remainder of a line is its
// quantity less its used quantity, and the used quantity is kept equal to the sum of the issue
// records of the line: an issue and a take-back each write the line and the issue record in one
// transaction, reading the line again inside it.
#pragma once

#include "runtime/values/decimal.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rt {
class Record;
}

namespace operations {

// The record forms of the consumables (on the caller's thread, GLO:REQUEST 1, 2 or 3; GLO:RESPONSE
// 1 written or deleted, 2 cancelled): an invoice of the department in the AA11 buffer, a line of
// the invoice in the AN0 buffer, a consumable issued to a device or a department.
void UPAN0();
void UPAN1();
void UPAA155();
// The consumables window "Расходные материалы, накладные" (its own thread, the menu and the call by
// name).
void TRLPU155();

namespace consumables {

// A stored quantity (a decimal comma read as a point): blank is 0; nullopt when the text is no
// number.
std::optional<rt::Decimal> quantity(std::string_view text);
// A typed quantity: a decimal number with a comma or a point; nullopt for anything else (a blank
// answer, a formula).
std::optional<rt::Decimal> typedQuantity(std::string_view text);
// A quantity as it is stored and shown: blank when it is not above 0.
std::string quantityText(const rt::Decimal& value);
// The remainder of the line in the record (AN1): AN1:KOL less AN1:KOLI; nullopt when either is no
// number.
std::optional<rt::Decimal> remainder(const rt::Record& line);
// The remainder as a list shows it: blank when it is exactly 0.
std::string remainderText(const rt::Record& line);

// Who receives an issue: a device (its AA15:IDMT) or a department (its AA11:IDO).
struct Receiver {
    std::string id;
    bool department = false;
};

enum class Outcome {
    Done,    // written
    Nothing, // nothing to do, or refused without a message
    Failed,  // a step failed and was reported; nothing was written
};

// Asks how much to issue, offering the remainder; nullopt when the question was cancelled.
using AskQuantity = std::function<std::optional<std::string>(const std::string& remainder)>;

// The question "Сколько?" on the calling thread: a line holding the remainder; "Отменить", the close
// box or an empty line answers nothing.
std::optional<std::string> askHowMuch(const std::string& remainder);

// Issues from the line (invoice, line number) to the receiver. Nothing is issued from a line whose
// quantity is not above 0 or which has no remainder, nor for an answer that is not a number above
// 0; an answer above the remainder issues the remainder. A receiver already holding a record of the
// line gets the quantity added to it, its price and cost recomputed.
Outcome issue(const Receiver& receiver, const std::string& invoice, long line, const AskQuantity& ask);

// Takes the issued record (receiver, invoice, line from the record given, AA155) back into its line:
// the line's used quantity less the record's, the record deleted. Nothing for a record without an
// invoice, or whose line or record no longer exists.
Outcome takeBack(const rt::Record& issued);

// The quantities of an invoice's lines summed: what was received and what was issued.
struct InvoiceTotals {
    rt::Decimal received;
    rt::Decimal used;
    bool unreadable = false; // a line's quantity or used quantity is no number (counted as 0)
};
InvoiceTotals invoiceTotals(const std::string& invoice);

// How far an invoice is issued, as its date is coloured: everything (the totals equal, also an
// invoice without lines), a part (the totals differ and something is issued), nothing.
enum class InvoiceUse { Nothing, Part, Everything };
InvoiceUse invoiceUse(const InvoiceTotals& totals);

// Assigns an invoice without a department to the department; nothing for an invoice that has one
// or does not exist.
Outcome attach(const std::string& invoice, const std::string& department);

// Takes the invoice from its department: its department blanked, its lines' used quantities
// blanked and the issue records of its lines deleted, in one transaction. Nothing while anything
// of it is issued (or a used quantity is no number), or when the invoice does not exist.
Outcome detach(const std::string& invoice);

} // namespace consumables
} // namespace operations

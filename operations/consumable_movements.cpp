// Issuing consumables from an invoice line and taking them back: the line's used quantity and the
// issue record are written together in one transaction over both data files. Assigning an invoice
// to a department and taking it back.
#include "operations/consumables.h"
#include "operations/records.h"

#include "library/checked/checked_steps.h"
#include "library/dialogs/pop_up_inputs.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <cstdint>
#include <functional>
#include <string>

namespace operations::consumables {

namespace {

// How long a transaction waits for the files, in seconds.
constexpr int Wait = 2;

using lib::fieldOf;

std::int64_t integerOf(const rt::Record& r, const char* label)
{
    return r.integer(r.description().fieldIndex(label));
}

// The failed step's error kept (the transaction rolled back) and its warning shown.
Outcome failed(rt::TableCopy& t, int warning)
{
    lib::SaveFileError(t.session());
    const std::string error = lib::heldFileError().text;
    if (warning == 34)
        lib::StandardWarning(34, error, "Update для " + lib::checkedTableName(t));
    else
        lib::StandardWarning(warning, "Ошибка: " + lib::checkedTableName(t) + " " + error, "");
    return Outcome::Failed;
}

// Reads the invoice line into the AN1 buffer; false when there is none.
bool readLine(const std::string& invoice, long line)
{
    rt::TableCopy& lines = tableOf("AN1");
    rt::Record& r = lines.record();
    r.clear();
    r.setText(fieldOf(lines, "AN1:ID"), invoice);
    r.setInteger(fieldOf(lines, "AN1:PS"), line);
    return lines.get(lines.description().keyIndex("AN1:KIDPS")) == 0;
}

// Reads the receiver's record of the line into the AA155 buffer; false when there is none.
bool readIssued(const std::string& receiver, const std::string& invoice, long line)
{
    rt::TableCopy& issued = tableOf("AA155");
    rt::Record& r = issued.record();
    r.clear();
    r.setText(fieldOf(issued, "AA155:IDMTO"), receiver);
    r.setText(fieldOf(issued, "AA155:IDN"), invoice);
    r.setInteger(fieldOf(issued, "AA155:PS"), line);
    return issued.get(issued.description().keyIndex("AA155:KIDMTMO")) == 0;
}

// Reads the invoice into the AN0 buffer; false when there is none.
bool readInvoice(const std::string& invoice)
{
    rt::TableCopy& invoices = tableOf("AN0");
    invoices.record().clear();
    invoices.record().setText(fieldOf(invoices, "AN0:ID"), invoice);
    return invoices.get(invoices.description().keyIndex("AN0:KID")) == 0;
}

// The day the invoice is dated (today when it has no date or cannot be read).
long invoiceDay(const std::string& invoice)
{
    const long day = readInvoice(invoice) ? long(integerOf(tableOf("AN0").record(), "AN0:DT")) : 0;
    return day != 0 ? day : long(rt::today());
}

// Each line of the invoice read into the AN1 buffer in turn, in the order of their numbers; the
// visit answers false to stop. False when a visit stopped.
bool eachLine(const std::string& invoice, const std::function<bool(rt::TableCopy&)>& visit)
{
    rt::TableCopy& lines = tableOf("AN1");
    rt::Record& r = lines.record();
    r.clear();
    r.setText(fieldOf(lines, "AN1:ID"), invoice);
    r.setLowest(fieldOf(lines, "AN1:PS"));
    if (lines.setAtBuffer(lines.description().keyIndex("AN1:KIDPS")) != 0)
        return true;
    while (lines.next() == 0 && textOf(r, "AN1:ID") == invoice)
        if (!visit(lines))
            return false;
    return true;
}

// Price of one unit of the line: its sum over its quantity (the quantity is above 0).
rt::Decimal unitPrice(const rt::Record& line, const rt::Decimal& quantity)
{
    const rt::Decimal sum = rt::Decimal::fromDouble(line.real(line.description().fieldIndex("AN1:CENA")));
    return rt::Decimal::divide(sum, quantity).value_or(rt::Decimal());
}

// The issue record's price per unit and cost for the quantity.
void setPrice(rt::Record& r, const rt::Decimal& price, const rt::Decimal& quantity)
{
    const rt::TableDescription& d = r.description();
    r.setText(d.fieldIndex("AA155:KOL"), quantityText(quantity));
    r.setReal(d.fieldIndex("AA155:CENA1"), price.toDouble());
    r.setReal(d.fieldIndex("AA155:CENA"), (price * quantity).toDouble());
}

// A new issue record of the line in the buffers for the receiver.
void newIssued(const Receiver& receiver, const std::string& invoice, long day)
{
    const rt::Record& line = tableOf("AN1").record();
    rt::TableCopy& issued = tableOf("AA155");
    rt::Record& r = issued.record();
    r.clear();
    r.setText(fieldOf(issued, "AA155:IDMTO"), receiver.id);
    r.setText(fieldOf(issued, "AA155:PR"), receiver.department ? "1" : "");
    r.setInteger(fieldOf(issued, "AA155:DP"), day);
    r.setInteger(fieldOf(issued, "AA155:ID"), 0);
    r.setText(fieldOf(issued, "AA155:IDN"), invoice);
    r.setInteger(fieldOf(issued, "AA155:PS"), line.integer(line.description().fieldIndex("AN1:PS")));
    const std::pair<const char*, const char*> copied[] = {
        {"AA155:NAME", "AN1:NAME"},   {"AA155:MODEL", "AN1:MARK"}, {"AA155:NAMEPR", "AN1:IZGOT"},
        {"AA155:OKCM", "AN1:STRANA"}, {"AA155:ED", "AN1:ED"},      {"AA155:VID", "AN1:VID"},
    };
    // setText cuts each value to the receiving field.
    for (const auto& [to, from] : copied)
        r.setText(fieldOf(issued, to), textOf(line, from));
}

// The remainder of the line in the AN1 buffer when something can be issued from it: its quantity
// above 0 and its remainder above 0.
std::optional<rt::Decimal> issuable(const rt::Record& line)
{
    const auto received = quantity(textOf(line, "AN1:KOL"));
    const auto left = remainder(line);
    if (!received || !left || compare(*received, rt::Decimal()) <= 0 || compare(*left, rt::Decimal()) <= 0)
        return std::nullopt;
    return left;
}

} // namespace

std::optional<rt::Decimal> quantity(std::string_view text)
{
    if (rt::clip(text).find_first_not_of(' ') == std::string_view::npos)
        return rt::Decimal();
    return typedQuantity(text);
}

std::optional<rt::Decimal> typedQuantity(std::string_view text)
{
    std::string number(text);
    for (char& c : number)
        if (c == ',')
            c = '.';
    if (number.find_first_not_of(' ') == std::string::npos)
        return std::nullopt;
    return rt::Decimal::parseRounded(number);
}

std::string quantityText(const rt::Decimal& value)
{
    return compare(value, rt::Decimal()) > 0 ? value.toString() : std::string();
}

std::optional<rt::Decimal> remainder(const rt::Record& line)
{
    const auto received = quantity(textOf(line, "AN1:KOL"));
    const auto used = quantity(textOf(line, "AN1:KOLI"));
    if (!received || !used)
        return std::nullopt;
    return *received - *used;
}

std::string remainderText(const rt::Record& line)
{
    const auto left = remainder(line);
    if (!left)
        return {};
    return left->isZero() ? std::string() : left->toString();
}

std::optional<std::string> askHowMuch(const std::string& remainder)
{
    std::string answer = lib::STpop(remainder, "Сколько?");
    if (rt::clip(answer).empty())
        return std::nullopt;
    return answer;
}

Outcome issue(const Receiver& receiver, const std::string& invoice, long line, const AskQuantity& ask)
{
    if (!readLine(invoice, line))
        return Outcome::Nothing;
    const auto offered = issuable(tableOf("AN1").record());
    if (!offered)
        return Outcome::Nothing;
    const long day = invoiceDay(invoice);
    const auto typed = ask(offered->toString());
    auto wanted = typed ? typedQuantity(*typed) : std::nullopt;
    if (!wanted || compare(*wanted, rt::Decimal()) <= 0)
        return Outcome::Nothing;

    rt::TableCopy& lines = tableOf("AN1");
    rt::TableCopy& issued = tableOf("AA155");
    rt::DataTransaction transaction(lines.session(), {&lines, &issued}, Wait);
    if (transaction.error() != 0)
        return failed(lines, 34);
    // The line as it is stored now: another station may have issued from it meanwhile.
    if (!readLine(invoice, line))
        return Outcome::Nothing;
    rt::Record& stored = lines.record();
    const auto left = issuable(stored);
    if (!left)
        return Outcome::Nothing;
    const rt::Decimal amount = compare(*wanted, *left) > 0 ? *left : *wanted;
    const rt::Decimal received = *quantity(textOf(stored, "AN1:KOL"));
    const rt::Decimal used = *quantity(textOf(stored, "AN1:KOLI"));
    stored.setText(fieldOf(lines, "AN1:KOLI"), quantityText(used + amount));
    if (lines.put() != 0)
        return failed(lines, 15);
    const rt::Decimal price = unitPrice(stored, received);
    if (readIssued(receiver.id, invoice, line)) {
        // The receiver holds a record of the line already: it takes the sum, its dates and names kept.
        const auto held = quantity(textOf(issued.record(), "AA155:KOL"));
        setPrice(issued.record(), price, held.value_or(rt::Decimal()) + amount);
        if (issued.put() != 0)
            return failed(issued, 15);
    } else {
        newIssued(receiver, invoice, day);
        setPrice(issued.record(), price, amount);
        if (issued.add() != 0)
            return failed(issued, 15);
    }
    if (transaction.commit() != 0)
        return failed(lines, 15);
    return Outcome::Done;
}

Outcome takeBack(const rt::Record& given)
{
    const std::string receiver = textOf(given, "AA155:IDMTO");
    const std::string invoice = textOf(given, "AA155:IDN");
    const long line = long(given.integer(given.description().fieldIndex("AA155:PS")));
    if (rt::clip(invoice).empty())
        return Outcome::Nothing;
    rt::TableCopy& lines = tableOf("AN1");
    rt::TableCopy& issued = tableOf("AA155");
    rt::DataTransaction transaction(lines.session(), {&lines, &issued}, Wait);
    if (transaction.error() != 0)
        return failed(lines, 34);
    if (!readLine(invoice, line) || !readIssued(receiver, invoice, line))
        return Outcome::Nothing;
    rt::Record& stored = lines.record();
    const auto used = quantity(textOf(stored, "AN1:KOLI"));
    const auto back = quantity(textOf(issued.record(), "AA155:KOL"));
    if (!used || !back)
        return Outcome::Nothing;
    stored.setText(fieldOf(lines, "AN1:KOLI"), quantityText(*used - *back));
    if (lines.put() != 0)
        return failed(lines, 15);
    if (issued.erase() != 0)
        return failed(issued, 17);
    if (transaction.commit() != 0)
        return failed(lines, 15);
    return Outcome::Done;
}

InvoiceTotals invoiceTotals(const std::string& invoice)
{
    InvoiceTotals totals;
    eachLine(invoice, [&](rt::TableCopy& lines) {
        const auto received = quantity(textOf(lines.record(), "AN1:KOL"));
        const auto used = quantity(textOf(lines.record(), "AN1:KOLI"));
        totals.unreadable = totals.unreadable || !received || !used;
        totals.received = totals.received + received.value_or(rt::Decimal());
        totals.used = totals.used + used.value_or(rt::Decimal());
        return true;
    });
    return totals;
}

InvoiceUse invoiceUse(const InvoiceTotals& totals)
{
    if (totals.received == totals.used)
        return InvoiceUse::Everything;
    return compare(totals.used, rt::Decimal()) > 0 ? InvoiceUse::Part : InvoiceUse::Nothing;
}

Outcome attach(const std::string& invoice, const std::string& department)
{
    if (!readInvoice(invoice) || !rt::clip(textOf(tableOf("AN0").record(), "AN0:IDO")).empty())
        return Outcome::Nothing;
    rt::TableCopy& invoices = tableOf("AN0");
    invoices.record().setText(fieldOf(invoices, "AN0:IDO"), department);
    if (invoices.put() != 0)
        return failed(invoices, 15);
    return Outcome::Done;
}

Outcome detach(const std::string& invoice)
{
    rt::TableCopy& invoices = tableOf("AN0");
    rt::TableCopy& lines = tableOf("AN1");
    rt::TableCopy& issued = tableOf("AA155");
    rt::DataTransaction transaction(invoices.session(), {&invoices, &lines, &issued}, Wait);
    if (transaction.error() != 0)
        return failed(invoices, 34);
    // Judged inside the transaction: nothing of the invoice may be issued meanwhile.
    const InvoiceTotals totals = invoiceTotals(invoice);
    if (totals.unreadable || !totals.used.isZero() || !readInvoice(invoice))
        return Outcome::Nothing;
    invoices.record().setText(fieldOf(invoices, "AN0:IDO"), "");
    if (invoices.put() != 0)
        return failed(invoices, 15);
    // Each line's used quantity blanked and the issue records of the line deleted (none while
    // nothing is issued, unless they were entered elsewhere).
    Outcome outcome = Outcome::Done;
    eachLine(invoice, [&](rt::TableCopy& t) {
        t.record().setText(fieldOf(t, "AN1:KOLI"), "");
        if (t.put() != 0) {
            outcome = failed(t, 15);
            return false;
        }
        const std::int64_t line = integerOf(t.record(), "AN1:PS");
        rt::Record& r = issued.record();
        r.clear();
        r.setText(fieldOf(issued, "AA155:IDN"), invoice);
        r.setInteger(fieldOf(issued, "AA155:PS"), line);
        if (issued.setAtBuffer(issued.description().keyIndex("AA155:KNSPS")) == 0)
            while (issued.next() == 0 && textOf(r, "AA155:IDN") == invoice &&
                   integerOf(r, "AA155:PS") == line)
                if (issued.erase() != 0) {
                    outcome = failed(issued, 17);
                    return false;
                }
        return true;
    });
    if (outcome != Outcome::Done)
        return outcome;
    if (transaction.commit() != 0)
        return failed(invoices, 15);
    return Outcome::Done;
}

} // namespace operations::consumables

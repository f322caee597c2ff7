// Column values: the ColumnQueue entries made by the preparation, the evaluation of a column's
// items for a record, its sums, and its place in the record's row.
#include "reports/executor/run_output.h"
#include "reports/executor/run_output_detail.h"

#include "reports/data_handles.h"
#include "reports/formula_functions.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace reports::executor {

using detail::columnAt;
using detail::lineAt;

namespace {

// Turns a column's program text into a value for a record, keeps the column's running sums and
// decides whether the value enters the row. AddColumn and ParseColumnItems prepare a ColumnEntry;
// EvalColumn then runs EvalItems, adds to the sums or takes one, and puts the line number into
// GRPRN. Subtotal and total rows use EvalItems and takeSubtotal on the same entries, so TVAL and
// GTS serve both kinds of row. GrCount, CountNS and PrnNO answer formulas from the current
// counters and output state.
bool isSum(std::string_view flag)
{
    return rt::clip(flag) == "T";
}

bool beforeOrAfter(std::string_view flag)
{
    const std::string_view f = rt::clip(flag);
    return f == "A" || f == "B";
}

// A single name of letters, digits, "_" and ":" (a table or memory-table field), or a call of S_
// with literal arguments (an SQL column): values that come from the data, not from the job.
bool singleFieldReference(const ExprItem& item)
{
    const std::string expression = std::string(rt::clip(lib::trimLeft(item.SOP.empty() ? item.FIE : item.SOP)));
    if (expression.empty())
        return false;
    const std::string upper = rt::upperText(expression);
    if (upper.starts_with("S_(") && expression.ends_with(")")) {
        // Drops the three characters of "S_(" and the closing ")": "S_('A',1)" has 9 characters
        // and leaves the 5 of "'A',1". The two tests above guarantee at least 4 characters, so the
        // length cannot wrap below zero.
        const std::string_view args = std::string_view(expression).substr(3, expression.size() - 4);
        return args.find_first_of("()&+") == std::string_view::npos;
    }
    for (const char c : expression)
        if (c == ' ' || c == '(' || c == '\'' || c == '&' || c == '+' || c == '-' || c == '*' || c == '/')
            return false;
    return bool(fieldRefTarget(expression));
}

} // namespace

void ColumnEntry::addToSums(int sums)
{
    const double value = rt::textToNumber(TVAL).toDouble();
    // The count is capped at the size of GTS. A block with KBRK 2 passes 4 and feeds GTS[0] to
    // GTS[3].
    for (int i = 0; i < std::min(sums, int(GTS.size())); ++i)
        GTS[std::size_t(i)] += value;
    // GTSP keeps the sums as of the last record added; takeSubtotal zeroes its sum in GTS alone.
    GTSP = GTS;
}

void ColumnEntry::takeSubtotal(int sts)
{
    // Level sts owns GTS[sts + 1]: the total (0) takes GTS[1], the subtotal of component 2 takes
    // GTS[3]. The reference matters, because the sum is zeroed in place for the next group.
    double& sum = GTS[std::size_t(std::clamp<int>(sts + 1, 0, int(GTS.size()) - 1))];
    TVAL = rt::numberText(sum);
    sum = 0;
}

void AddColumn(const jobs::LineQueueEntry& line)
{
    ColumnEntry entry;
    entry.DSCR = rt::firstChars(rt::clip(line.DSC), 200);
    const std::string_view picture = rt::clip(line.FRM);
    // A picture with S as its second character, such as "@S60", is not stored and leaves FRMT
    // empty; "@N9" is kept.
    if (!picture.empty() && !(picture.size() > 1 && (picture[1] == 'S' || picture[1] == 's')))
        entry.FRMT = rt::firstChars(picture, 15);
    runOutput().ColumnQueue.push_back(std::move(entry));
}

void ParseColumnItems(int line, std::string_view program)
{
    ColumnEntry* entry = columnAt(line);
    if (!entry)
        return;
    entry->items.clear();
    ExprList list;
    // The queue must be set before Init, which parses the program into it.
    list.SetQueue(&entry->items);
    list.Init(program);
    entry->plainField = entry->items.size() == 1 && singleFieldReference(entry->items.front());
}

void ClearBlockTexts(const jobs::BlockQueueEntry& block)
{
    for (const int line : block.KDC.numbers())
        if (ColumnEntry* entry = columnAt(line))
            entry->TVAL.clear();
}

void EvalItems(int line, std::string_view mode)
{
    ColumnEntry* entry = columnAt(line);
    if (!entry)
        return;
    RunOutput& out = runOutput();
    out.prnNO = 0;
    // Formulas may evaluate another column in the middle of this one, so each depth has its own
    // list and value buffer. They are held by pointer, so growing the vector does not move one
    // that is in use.
    if (out.columnEvaluationsInUse == out.columnEvaluations.size())
        out.columnEvaluations.push_back(std::make_unique<RunOutput::ColumnEvaluation>());
    RunOutput::ColumnEvaluation& e = *out.columnEvaluations[out.columnEvaluationsInUse];
    struct InUse {
        std::size_t& depth;
        explicit InUse(std::size_t& d) : depth(d) { ++depth; }
        // Runs on every way out, an exception included, so the depth cannot stay raised.
        ~InUse() { --depth; }
    } inUse(out.columnEvaluationsInUse);
    e.list.SetQueue(&entry->items);
    // The value replaces the old one once it is whole: the items may read the column's last value.
    e.list.Evaluate("1", mode == "sum" ? "1" : "", e.value);
    entry->TVAL.swap(e.value);
    // PrnNO, when called by one of the items, has left its number in prnNO; without such a call
    // the 0 set above is stored.
    entry->PRNNO = std::int16_t(out.prnNO);
    out.prnNO = 0;
}

void EvalColumn(jobs::BlockQueueEntry& block, int line)
{
    ColumnEntry* entry = columnAt(line);
    if (!entry)
        return;
    detail::BlockScope scope(block);
    RunOutput& out = runOutput();
    lib::JobState& job = lib::jobState();
    // The marking list wants only the value: no sums, no row, so no earlier value to compare.
    if (out.markingList) {
        if (job.SMS == 0)
            EvalItems(line, "");
        return;
    }
    const jobs::LineQueueEntry& l = lineAt(line);
    // Must be read before EvalItems replaces TVAL. In a level summary it stays empty, so any value
    // that is not blank counts as changed.
    const std::string old = detail::levelSummary() ? std::string() : entry->TVAL;
    if (job.SMS == 0)
        EvalItems(line, "");
    const bool summed = isSum(l.TR) || isSum(l.SR);
    // SMS 1 is set by WriteSubtotals for a summary row: the column shows its collected sum instead
    // of adding to it, and an "R" column is evaluated at this point.
    if (job.SMS == 1) {
        if (summed)
            entry->takeSubtotal(job.STS);
        if (rt::clip(l.TR) == "R" || rt::clip(l.SR) == "R")
            EvalItems(line, "");
    } else if (summed) {
        entry->addToSums(block.KBRK + 2);
    }
    if (beforeOrAfter(l.TR) || beforeOrAfter(l.SR) || l.NNO == "N")
        return;
    // "D" leaves out a value equal to the previous one; "d" does so only while AFTERBREAK is 0, so
    // the value is repeated after a subtotal row.
    if ((l.NNO == "D" || (l.NNO == "d" && job.AFTERBREAK == 0)) && rt::clip(old) == rt::clip(entry->TVAL))
        return;
    if (out.GRPRN.size() < 255)
        out.GRPRN.push_back(line);
}

void DiscardRow()
{
    // Drops only the row being built; the columns' values and sums stay.
    RunOutput& out = runOutput();
    out.GRPRN.clear();
    out.GRP.clear();
    out.rowText.clear();
    out.rowFormats.clear();
}

// ---- The formula functions of groups and rows.

std::string GrCount(std::string_view n)
{
    const long number = lib::textNumber(n);
    if (number == 0)
        return std::to_string(lib::jobState().COUNT);
    // Groups count from 1 and GCOUNT from 0, so GrCount(3) reads GCOUNT[2]. Numbers outside 0 to
    // 10 give the call back as text, such as "GrCount(11)".
    if (number >= 1 && number <= 10) {
        const jobs::BlockQueueEntry* block = detail::currentBlock();
        return std::to_string(block ? block->GCOUNT[std::size_t(number - 1)] : 0);
    }
    return "GrCount(" + std::to_string(number) + ")";
}

std::string CountNS(std::string_view n)
{
    const long number = lib::textNumber(n);
    if (number >= 1 && number <= 10)
        return std::to_string(detail::counter(lib::jobState(), int(number)));
    return "CountNS(" + std::to_string(number) + ")";
}

std::string PrnNO(std::string_view n)
{
    RunOutput& out = runOutput();
    out.prnNO = int(lib::textNumber(n));
    lib::ERR_("1");
    return std::to_string(out.prnNO);
}

} // namespace reports::executor

// Group breaks, subtotal and total rows: the group counters of a level, the rows written when a
// key component changes and when a level ends, and the conditions that keep rows out.
#include "reports/executor/groups.h"
#include "reports/executor/run_output.h"
#include "reports/executor/run_output_detail.h"

#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace reports::jobs {

// Closes groups when a key component changes and writes the subtotal rows, then the total rows of
// a level. DetectBreak compares the record's key values with the saved GC and, on a difference,
// calls WriteSubtotals, which goes from the innermost group outwards; WriteTotals closes all
// groups and adds the rows of STS 0. Both write through totalRow, which picks the group definition
// and the sum by STS. DetectBreak has to see the first record of a level, since that is when it
// sets the counters and key values.
GroupDefinition readGroupDefinition(std::string_view text, bool wholeSelect)
{
    GroupDefinition d;
    const auto field = [&](std::size_t from, std::size_t width) {
        return std::string(rt::clip(rt::charSlice(text, from, width)));
    };
    d.NUMCOL = field(0, 2);
    d.NOTOT = field(2, 1);
    d.NOTOTHIDE = field(3, 1);
    d.ITOGO = field(4, 100);
    d.EXPITOGO = field(104, 250);
    // "A=1;B=2" gives NOST "A=1" and NOAB "B=2". Without a semicolon the whole text is NOST, and
    // NOAB falls to its default below.
    const std::size_t semicolon = d.EXPITOGO.find(';');
    d.NOST = rt::clip(d.EXPITOGO.substr(0, semicolon));
    if (semicolon != std::string::npos)
        d.NOAB = rt::clip(d.EXPITOGO.substr(semicolon + 1));
    if (rt::clip(d.NOST).empty())
        d.NOST = DefaultGroupCondition;
    if (rt::clip(d.NOAB).empty())
        d.NOAB = DefaultGroupCondition;
    // NOST alone decides: while it is the default, both conditions are replaced; any other NOST
    // leaves both as they are.
    if (wholeSelect && d.NOST == DefaultGroupCondition)
        d.NOST = d.NOAB = DefaultSelectCondition;
    return d;
}

} // namespace reports::jobs

namespace reports::executor {

using namespace detail;

namespace {

// The SELECT line that opened the innermost level; nullptr at the top level.
const jobs::LineQueueEntry* levelSelectLine()
{
    jobs::ExecutorQueues& queues = jobs::executorQueues();
    if (queues.LevelQueue.empty())
        return nullptr;
    const int block = queues.LevelQueue.back().SEL;
    for (const jobs::LineQueueEntry& line : queues.LineQueue)
        if (line.SEL == block && rt::clip(line.TYP) == "SELECT")
            return &line;
    return nullptr;
}

// The value of key component k (1-based) of the innermost level.
std::string componentValue(const jobs::LineQueueEntry* select, int k)
{
    // A component the SELECT line does not have reads as empty each time, so it never causes a
    // break.
    if (!select || std::size_t(k) > select->QC.size())
        return "";
    const jobs::ItemQueueEntry& item = select->QC[std::size_t(k - 1)];
    return std::string(rt::clip(item.AF ? item.AF.get() : quiet(item.FIE)));
}

bool conditionHolds(std::string_view condition)
{
    const std::string value = quiet(condition);
    // A blank result counts as false, like 0, so an empty condition suppresses nothing.
    return !rt::blank(value) && rt::textToNumber(value).toDouble() != 0;
}

// Row is governed by NOST and carries the label; Before and After are governed by NOAB and have
// none.
enum class Position { Before, Row, After };

// One row of a subtotal or total: the lines of the list evaluated by their letter (SR for
// subtotal kinds, TR for total kinds), the label in its column, the conditions of the group
// definition STS + 1.
void totalRow(jobs::BlockQueueEntry& block, std::string_view kind, const jobs::LineList& list, Position position)
{
    RunOutput& out = runOutput();
    lib::JobState& job = lib::jobState();
    out.rowKind = kind;
    // Without lines for this kind no row is written, but line numbers left in GRPRN must still go,
    // or they would turn up in the next row.
    if (list.K == 0) {
        if (htmlOnly() && position == Position::Row)
            writeHtmlTotalLines();
        out.GRPRN.clear();
        out.GRP.clear();
        return;
    }
    jobs::GroupDefinition definition;
    // STS is also the index of the definition: 0 is the whole SELECT, k is key component k. A
    // block without that entry gets the default conditions.
    const std::size_t number = std::size_t(std::max<int>(job.STS, 0));
    if (block.QIT && number < block.QIT->entries.size())
        definition = block.QIT->entries[number];
    else
        definition = jobs::readGroupDefinition("", number == 0);
    out.label.clear();
    bool suppressed = false;
    if (position != Position::Row) {
        if (htmlOnly())
            return;
        out.labelColumn = 0;
        suppressed = conditionHolds(definition.NOAB);
    } else if (conditionHolds(definition.NOST)) {
        out.labelColumn = 0;
        suppressed = true;
    } else {
        const long column = lib::textNumber(definition.NUMCOL);
        out.labelColumn = column < 1 ? 1 : int(column);
        out.label = quiet(definition.ITOGO);
    }
    const bool subtotal = kind.front() == 'S';
    for (const int line : list.numbers()) {
        job.NC = line;
        const jobs::LineQueueEntry& l = lineAt(line);
        const std::string_view letter = rt::clip(subtotal ? l.SR : l.TR);
        ColumnEntry* entry = columnAt(line);
        // The sum replaces the text EvalItems has just made. This runs for a suppressed row too,
        // as otherwise the sum would carry over into the next group.
        if (letter == "T" && entry) {
            EvalItems(line, "sum");
            entry->takeSubtotal(job.STS);
        } else if (letter == "R" || letter == "A" || letter == "B") {
            EvalItems(line, "");
        }
        if (!suppressed)
            out.GRPRN.push_back(line);
    }
    WriteRow();
}

} // namespace

void DetectBreak(jobs::BlockQueueEntry& block)
{
    BlockScope scope(block);
    lib::JobState& job = lib::jobState();
    block.NBRK = 0;
    const int kbrk = std::clamp<int>(block.KBRK, 0, 10);
    const jobs::LineQueueEntry* select = levelSelectLine();
    // The first record of a level has nothing to compare with: it starts the counters at 1, saves
    // its key values and causes no break.
    if (counter(job, job.NS) == 1) {
        for (int k = 0; k <= kbrk; ++k)
            block.GCOUNT[std::size_t(k)] = 1;
        for (int k = 1; k <= kbrk; ++k)
            block.GC[std::size_t(k - 1)] = componentValue(select, k);
        runOutput().labelColumn = 0;
        return;
    }
    if (kbrk == 0)
        return;
    std::vector<std::string> values;
    for (int k = 1; k <= kbrk; ++k) {
        values.push_back(componentValue(select, k));
        // Only the first changed component counts, since a change there ends the groups inside it
        // as well. With KBRK 3, going from (A,1,x) to (A,2,x) gives NBRK 2 and closes groups 3 and
        // 2. The loop still reads the remaining values, which are saved below.
        if (block.NBRK == 0 && values.back() != block.GC[std::size_t(k - 1)])
            block.NBRK = std::int16_t(k);
    }
    if (block.NBRK == 0)
        return;
    // Must come before the counters and GC are updated, because the rows describe the group that
    // has just ended. In the example above GCOUNT[1] then goes up by one, and GCOUNT[2] and
    // GCOUNT[3] restart at 1.
    WriteSubtotals(block);
    ++block.GCOUNT[std::size_t(block.NBRK - 1)];
    for (int k = block.NBRK; k <= kbrk; ++k)
        block.GCOUNT[std::size_t(k)] = 1;
    for (int k = 1; k <= kbrk; ++k)
        block.GC[std::size_t(k - 1)] = values[std::size_t(k - 1)];
}

void WriteSubtotals(jobs::BlockQueueEntry& block)
{
    BlockScope scope(block);
    RunOutput& out = runOutput();
    lib::JobState& job = lib::jobState();
    const int kbrk = std::clamp<int>(block.KBRK, 0, 10);
    // Done before the tests below, which rely on the lowered count, as does the default condition:
    // GrCount(STS+1) with STS 2 reads GCOUNT[2], and a 1 there suppresses the row. After a break
    // DetectBreak sets this counter to 1 again.
    --block.GCOUNT[std::size_t(kbrk)];
    // A level that accepted no record has no groups to close.
    if (kbrk == 0 || block.GCOUNT[std::size_t(kbrk)] == 0 || counter(job, job.NS) == 0)
        return;
    job.TS = 1;
    for (int sts = kbrk; sts >= std::max<int>(block.NBRK, 1); --sts) {
        job.STS = std::int16_t(sts);
        job.GC = rt::fixedCString(rt::clip(block.GC[std::size_t(sts - 1)]), 513);
        totalRow(block, "SA", block.KDSA, Position::Before);
        FlushQueued("SA", sts);
        // In a level summary the innermost group appears as an ordinary row: the normal columns go
        // through EvalColumn with SMS 1, which makes them show their sums.
        if (levelSummary() && sts == kbrk) {
            job.SMS = 1;
            out.rowKind = "SS";
            for (const int line : block.KDC.numbers()) {
                const jobs::LineQueueEntry& l = lineAt(line);
                if (l.NNO != "N" && rt::blank(l.OPER) && !ifFamily(l.TYP))
                    EvalColumn(block, line);
            }
            WriteRow();
            job.AFTERBREAK = 0;
            job.SMS = 0;
        } else {
            totalRow(block, "SS", block.KDS, Position::Row);
            // Makes "d" columns show their value again in the row after a subtotal, even if it is
            // unchanged.
            job.AFTERBREAK = 1;
        }
        totalRow(block, "SB", block.KDSB, Position::After);
        FlushQueued("SB", sts);
        // Once the outermost group is closed the old texts go, so "D" columns do not compare the
        // next group's first row with them.
        if (sts == 1)
            ClearBlockTexts(block);
    }
    job.TS = 0;
    job.STS = 0;
    out.rowKind.clear();
    job.GC.clear();
}

void WriteTotals(jobs::BlockQueueEntry& block)
{
    BlockScope scope(block);
    RunOutput& out = runOutput();
    lib::JobState& job = lib::jobState();
    // Treats the end of the level as a change of component 1, which closes every group from the
    // innermost out.
    block.NBRK = 1;
    WriteSubtotals(block);
    job.TS = 2;
    // Set here as well because WriteSubtotals may return early without resetting it; 0 selects the
    // definition of the whole SELECT and the sum GTS[1].
    job.STS = 0;
    job.GC.clear();
    totalRow(block, "TA", block.KDTA, Position::Before);
    FlushQueued("TA", 0);
    totalRow(block, "TT", block.KDT, Position::Row);
    totalRow(block, "TB", block.KDTB, Position::After);
    FlushQueued("TB", 0);
    job.TS = 0;
    out.rowKind.clear();
}

} // namespace reports::executor

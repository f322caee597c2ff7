/*
 * Turns a job's memo text into the queues the executor runs from, in two passes. The first copies
 * each stored line into the line queue and opens a block for every SELECT. The second walks those
 * lines with a stack of open blocks and enters line numbers into the lists of the innermost one.
 * Loading discards what the queues held before.
 */
#include "reports/jobs/executor_queues.h"

#include "reports/jobs/job_file.h"

#include "library/stores/library_tables.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace reports::jobs {

namespace {

bool kindIs(std::string_view typ, std::string_view kind)
{
    return rt::clip(typ) == kind;
}

void addByFlags(BlockQueueEntry& block, const LineQueueEntry& line, std::size_t number)
{
    const std::string_view sr = rt::clip(line.SR), tr = rt::clip(line.TR);
    if (sr == "A")
        block.KDSA.add(number);
    if (tr == "A")
        block.KDTA.add(number);
    if (sr == "T" || sr == "R")
        block.KDS.add(number);
    if (tr == "T" || tr == "R")
        block.KDT.add(number);
    if (sr == "B")
        block.KDSB.add(number);
    if (tr == "B")
        block.KDTB.add(number);
    if (kindIs(line.TYP, "LOOKUP"))
        block.KDL.add(number);
    if (!kindIs(line.TYP, "END"))
        block.KDC.add(number);
}

} // namespace

ExecutorQueues& executorQueues()
{
    return rt::threadLocal<ExecutorQueues>();
}

void LoadJobLines(ExecutorQueues& queues, std::string_view memo)
{
    queues.LineQueue.clear();
    queues.BlockQueue.assign(1, BlockQueueEntry{});
    queues.LevelQueue.clear();
    std::int16_t blocks = 1;
    forEachJobLine(memo, [&](const JobLine& stored) {
        LineQueueEntry line;
        line.NNO = stored.NNO;
        line.TR = stored.TR;
        line.SR = stored.SR;
        line.LFCOL = stored.LFCOL;
        line.SVAL = rt::firstChars(stored.PROG, 7999);
        line.DSC = stored.DESCR;
        line.YDSC = stored.YDSC;
        line.FRM = stored.FRM;
        line.TYP = stored.TYP;
        line.SUMSTR = stored.SUMSTR;
        line.BORD = stored.BORD;
        line.JAST = stored.JAST;
        line.COFFSET = stored.COFFSET;
        line.CWIDTH = stored.CWIDTH;
        line._XLS = stored._XLS;
        line.HTML = stored.HTML;
        if (kindIs(line.TYP, "SELECT")) {
            ++blocks;
            queues.BlockQueue.emplace_back();
        }
        line.SEL = blocks;
        queues.LineQueue.push_back(std::move(line));
    });

    // The open blocks while the lines are walked: a SELECT enters its block, an END leaves it.
    std::vector<std::int16_t> levels{1};
    for (std::size_t i = 0; i < queues.LineQueue.size(); ++i) {
        const LineQueueEntry& line = queues.LineQueue[i];
        // Entered before the stack changes, so a SELECT counts for the block around it. For
        // SELECT, a plain line, END and a plain line, KDC of block 1 gets 1 and 4, and that of
        // block 2 gets 2.
        addByFlags(queues.BlockQueue[std::size_t(levels.back() - 1)], line, i + 1);
        // An END with no SELECT open pops nothing, so block 1 stays at the bottom and
        // levels.back() stays valid.
        if (kindIs(line.TYP, "SELECT"))
            levels.push_back(line.SEL);
        else if (kindIs(line.TYP, "END") && levels.size() > 1)
            levels.pop_back();
    }
}

void LoadJobLines()
{
    LoadJobLines(executorQueues(), lib::fieldText(lib::libraryThreadTable(lib::ZSQL), "ZSQ:FIELDS"));
}

} // namespace reports::jobs

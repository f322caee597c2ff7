// The preparation pass over a job before its first record is read.
#include "reports/executor/job_run.h"

#include "reports/executor/groups.h"
#include "reports/executor/line_preparation.h"
#include "reports/executor/run_output.h"
#include "reports/jobs/job_file.h"
#include "reports/jobs/memory_lists.h"

#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "library/stores/library_tables.h"
#include "reports/vocabulary.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace reports::executor {

using namespace jobs;

namespace {

// A memory table is kept into this job only when the job before asked for it.
void keepOrEmptyMemoryTables()
{
    // The position of a flag is the number of its memory table. Reading a flag also empties it, so
    // it holds for one job only.
    static const char* const flags[] = {"_MEM_", "_MEM1_", "_MEM2_"};
    for (int n = 0; n < 3; ++n)
        if (lib::keepNamed(flags[n], "").empty())
            lib::memoryTable(n).clear();
}

// The lines must be taken in order, because the BROWSE depth and the last column carry over from
// line to line.
void prepareLines(ExecutorQueues& queues)
{
    lib::JobState& js = lib::jobState();
    js.COLUMNS = 0;
    int browseDepth = 0;
    int lastColumn = 0;
    for (std::size_t i = 0; i < queues.LineQueue.size(); ++i) {
        LineQueueEntry& line = queues.LineQueue[i];
        const int number = int(i + 1);
        line.VID = 0;
        line.QC.clear();
        const std::string_view typ = rt::clip(line.TYP);
        if (typ == "SELECT") {
            // SEL counts blocks from 1.
            BlockQueueEntry& block = queues.BlockQueue[std::size_t(line.SEL - 1)];
            PrepSelect(line, block);
            // VID was zeroed above, so this tests what PrepSelect has just set. Above 3 the line
            // is prepared as SQL too, and the block's SORTS become its KBRK.
            if (line.VID > 3) {
                PrepSQL(line);
                block.KBRK = block.SORTS;
            }
            if (block.KBRK == 0)
                line.SUMSTR.clear();
            if (line.OPER == "BROWSE")
                ++browseDepth;
        } else if (typ == "END") {
            if (browseDepth > 0)
                --browseDepth;
        } else if (typ == "SQL") {
            PrepSQL(line);
        } else if (typ == "LOOKUP" || typ == "GET") {
            PrepLookup(line);
        } else if (typ == "FILE" || typ == "RECORD") {
            PrepFile(line);
            // A failed table line ends the pass at once and leaves the later lines unprepared;
            // PrepareJob then shows ERR and does not start the job.
            if (!lib::ERR().empty())
                return;
        } else if (typ == "IF" || typ == "IFBREAK" || typ == "IFCYCLE") {
            line.PARAM = rt::firstChars(line.SVAL, 255);
        } else if (typ != "ENDIF") {
            // Lines inside a BROWSE and HTML lines get no column here. An empty NNO becomes "n",
            // which mapColumns skips when it looks for titles.
            if (browseDepth > 0 || typ.starts_with("HTML")) {
                if (rt::clip(line.NNO).empty())
                    line.NNO = "n";
            } else if (!(line.NNO == "N" && rt::clip(line.TR).empty() && rt::clip(line.SR).empty())) {
                int column = int(lib::textNumber(line.LFCOL));
                // A number from 1 up is the column itself; a lower one counts from the column
                // after the last. After column 4, 0 gives 5, -1 gives 4 again, and 7 gives 7.
                if (column < 1)
                    column = lastColumn + column + 1;
                line.NCOL = std::int16_t(column);
                // The largest column is kept, not the last, since a line may step back to an
                // earlier one.
                js.COLUMNS = std::int16_t(std::max<int>(js.COLUMNS, column));
                lastColumn = column;
            }
            // Lines without a column are parsed as well, under their number counted from 1.
            ParseColumnItems(number, line.SVAL);
        }
    }
}

} // namespace

// The settings are read first because later steps change them, and the lines are loaded before the
// columns and the preparation that walk them. When ERR is set at the end, the level state is not
// set up, so the run must not start.
void PrepareJob(rt::TableCopy& jobTable)
{
    JobRun& run = jobRun();
    run.job = &jobTable;
    lib::JobState& js = lib::jobState();
    RunOutput& out = runOutput();

    js.TIMESTART = 0;
    for (std::string& b : lib::runState().B)
        b.clear();
    keepOrEmptyMemoryTables();
    savedRecords().clear();

    out.settings = readSettings(lib::fieldText(jobTable, "ZSQ:GRFUNC"));
    // HTML-only output needs YESHTML as well as the job's own setting.
    if (js.YESHTML == 0)
        out.settings.HTMLONLY.clear();
    // This key text becomes the prefix of the output file's name in OpenOutput.
    js.NFM = jobKeyText(lib::fieldNumber(jobTable, "ZSQ:GR"), lib::fieldNumber(jobTable, "ZSQ:PGR"),
                        lib::fieldNumber(jobTable, "ZSQ:NUM"));
    ExecutorQueues& queues = executorQueues();
    LoadJobLines(queues, lib::fieldText(jobTable, "ZSQ:FIELDS"));
    out.ColumnQueue.clear();
    for (const LineQueueEntry& line : queues.LineQueue)
        AddColumn(line);
    out.headers = readHeadList(lib::fieldText(jobTable, "ZSQ:GRHEAD"));
    out.footers = readHeadList(lib::fieldText(jobTable, "ZSQ:GRFOOT"));
    BindJobNames();

    // The Excel form of the text output stays on only when the viewer is the program in EDITNAME1.
    if (rt::clip(out.viewer) != rt::clip(glo::process().EDITNAME1))
        out.settings.YESXLS.clear();
    // With no viewer there is no report, and WriteHeader opens no file.
    if (rt::clip(out.viewer).empty())
        out.settings.NOREPORT = "1";

    prepareLines(queues);

    if (!lib::ERR().empty()) {
        const std::string message = lib::ERR();
        lib::Mes(message, "Ошибка RUNTIME", "1", "4");
        lib::setERR(message); // the message box's guard empties ERR
        return;
    }
    run.backward = false;
    js.NS = 1;
    js.COUNTER[0] = 1;
    js.COUNT = 1;
    // The run starts with one level, on block 1. The readers are cleared before the resize so that
    // none of an earlier run stays, and their count matches the level queue.
    queues.LevelQueue.assign(1, LevelQueueEntry{});
    queues.LevelQueue.back().SEL = 1;
    run.readers.clear();
    run.readers.resize(1);
    // The fresh group definitions must be in place before the block is copied into the run's
    // buffer, or the copy would carry the old ones.
    queues.BlockQueue[0].QIT = std::make_shared<GroupDefinitions>();
    run.block = queues.BlockQueue[0];
}

} // namespace reports::executor

// What the output's own files share: the thread's lines and levels, quiet evaluation, and the
// block the row logic works on while a break or a total is written.
#pragma once

#include <string>
#include <string_view>

#include "library/dialogs/job_state.h"
#include "reports/executor/run_output.h"
#include "reports/jobs/executor_queues.h"

namespace reports::executor::detail {

jobs::LineQueueEntry& lineAt(int line);
// The column entry of a job line; nullptr when the line has none.
ColumnEntry* columnAt(int line);
// The innermost level's SUMSTR is set (its records are summed into one row per group).
bool levelSummary();
// A formula's value, or the formula's own text when it does not evaluate.
std::string quiet(std::string_view formula);
// The counter of level n (1-based).
std::int32_t& counter(lib::JobState& job, int level);
// Kinds of the IF family, whose lines are no columns.
bool ifFamily(std::string_view typ);
bool htmlOnly();
// " height=" and HEIGH when it is a number above 11 (title and data rows alike), else ''.
std::string heightAttribute(const jobs::GrFuncBlock& settings);
// The column's value with its picture (TDF).
std::string cellText(const ColumnEntry& entry);
bool htmlOutput();

// The block the row logic works on, for GrCount and the HTML lines of totals; the one before it
// comes back at the end of the scope.
class BlockScope {
public:
    explicit BlockScope(jobs::BlockQueueEntry& block);
    ~BlockScope();
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;

private:
    jobs::BlockQueueEntry* before_;
};
// The block in the scope, else the innermost level's; nullptr without levels.
jobs::BlockQueueEntry* currentBlock();

// Writes one line into the output file (nothing when none is open).
void writeLine(std::string_view text);
// The text line with its row kind and Excel formats in front, for the spreadsheet macros.
std::string excelPrefixed(std::string_view line);
// The HTML lines of the current block's subtotal ("HTMLSUBTOT") or total ("HTMLFUTER").
void writeHtmlTotalLines();

} // namespace reports::executor::detail

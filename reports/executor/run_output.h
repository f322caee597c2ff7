// What a running job computes and writes: the column values of every job line (ColumnQueue), the
// cells of the row being built, the subtotal and total rows, the output file (an HTML page or a
// tab-separated text in the temporary folder) and the lines queued by Writeln.
//
// All of it belongs to the running program thread, the settings block, the queued lines, the
// output file's name and the viewer program included: two jobs running in two windows never write
// into each other's output.
//
// The run loop calls, per record: EvalColumn for each output line (through the line interpreter),
// DetectBreak at the start of a record, WriteRecordRow when the record is complete, WriteTotals
// when a level ends, and at the end CloseOutput and ShowOutput. The current block is the run
// loop's block buffer of the innermost level; the innermost level is the last entry of the
// thread's LevelQueue.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/expression_list.h"
#include "reports/jobs/job_file.h"

namespace rt {
class TextFile;
}

namespace reports::jobs {
struct BlockQueueEntry;
struct LineQueueEntry;
} // namespace reports::jobs

namespace reports::executor {

// One entry per job line, addressed by the line number (1-based).
struct ColumnEntry {
    std::int16_t PRNNO = 0;         // the PrnNO switch left by the line's last evaluation
    std::string DSCR;               // CSTRING(201): the title formula
    std::string FRMT;               // CSTRING(15): the display picture; empty for string pictures
    std::array<double, 13> GTS{};   // 1 the whole run, 2 the level, 2 + k group level k
    std::array<double, 13> GTSP{};  // GTS as of the last addition
    std::string TVAL;               // the current value text
    reports::ItemQueue items;       // the line's formula items
    bool plainField = false;        // the formula is one field reference: its value is escaped in HTML

    // The value's number added into the first `sums` running sums (KBRK + 2 of the block), which
    // GTSP then keeps.
    void addToSums(int sums);
    // The value becomes the running sum of group level sts (-1 the whole run, 0 the level), which
    // starts again from 0; GTSP keeps what it was.
    void takeSubtotal(int sts);
};

// A line queued by Writeln.
struct QueuedLine {
    std::string VID; // CSTRING(4): the kind as written
    std::int32_t STS = 0;
    std::int32_t NC = 0;
    std::string S; // CSTRING(8000)
};

// An output column of the HTML table.
struct HtmlColumn {
    std::int16_t LHTML = 0; // the width in characters, then the share of the table in percent
    std::string CHTML;      // the alignment letter, then the cell's opening tag
    int titleLine = 0;      // the line that gives the column's title and cell
};

struct RunOutput {
    RunOutput();
    ~RunOutput();
    RunOutput(const RunOutput&) = delete;
    RunOutput& operator=(const RunOutput&) = delete;

    std::vector<ColumnEntry> ColumnQueue;
    std::vector<HtmlColumn> HtmlColumns; // 1..COLUMNS at 0..COLUMNS-1
    std::vector<QueuedLine> WritelnQueue;
    jobs::GrFuncBlock settings; // the run's settings block
    std::vector<jobs::HeadEntry> headers, footers;

    // The row being built: GRPRN the cells' line numbers in the order collected, GRP the line
    // placed at each output column (index = column, 0 none).
    std::vector<int> GRPRN;
    std::vector<int> GRP;
    std::string rowText;
    std::string rowKind;    // '' record, "H", "N", "SA", "SS", "SB", "TA", "TT", "TB", "F"
    std::string rowFormats; // the row's Excel formats
    std::string separator = "\t";
    std::string excelFormats; // the columns' Excel formats, each followed by ";"
    bool headerWritten = false;
    int labelColumn = 0; // the output column where label goes in front of the cell; 0 none
    std::string label;
    int prnNO = 0;             // the PrnNO switch
    int prnSum = 0;            // the PRNNO values of the row being written, added up
    bool markingList = false;  // a BROWSE level's marking list is on screen
    jobs::BlockQueueEntry* block = nullptr; // while a break, a total or a column is worked on
    // What evaluates a column's items, one for each depth of nesting (a formula function that
    // evaluates a column while another one is evaluated): kept from record to record with the
    // storage of its values.
    struct ColumnEvaluation {
        ExprList list;
        std::string value;
    };
    std::vector<std::unique_ptr<ColumnEvaluation>> columnEvaluations;
    std::size_t columnEvaluationsInUse = 0;

    // The output file.
    std::string fileName; // with its extension
    std::unique_ptr<rt::TextFile> file;
    // The program that opens the output (GLO:EDITNAME of the output kind); empty: none chosen.
    std::string viewer;

    // Empties everything the run built (not the viewer, which the output kind set before it).
    void clear();
};

// The calling program thread's run output (the OS thread's own outside program threads).
RunOutput& runOutput();

// ---- Preparation

// One ColumnQueue entry for the line: DSCR its description, FRMT its picture unless that is blank
// or a string picture. Call for every line in order.
void AddColumn(const jobs::LineQueueEntry& line);
// Parses the formula items of an output line (items separated by ";") into its entry.
void ParseColumnItems(int line, std::string_view program);
// Clears the current text of every line of the block (a level is entered).
void ClearBlockTexts(const jobs::BlockQueueEntry& block);

// ---- Column values, groups and totals

// Evaluates the line's items ('' assigns every item's target, "sum" evaluates without assigning):
// TVAL becomes the first item's value and PRNNO the PrnNO switch, which is 0 before and after.
void EvalItems(int line, std::string_view mode);
// An output column for the current record: evaluated, summed and collected into the row.
void EvalColumn(jobs::BlockQueueEntry& block, int line);
// At the start of each record of the innermost level.
void DetectBreak(jobs::BlockQueueEntry& block);
// The subtotal rows from KBRK down to NBRK.
void WriteSubtotals(jobs::BlockQueueEntry& block);
// When the innermost level ends: its last subtotals, then the rows TA, TT and TB.
void WriteTotals(jobs::BlockQueueEntry& block);
// The run loop takes a record back (IFCYCLE, IFBREAK): the cells collected for it are dropped.
void DiscardRow();

// ---- Output

// The next output file name without extension: the temporary folder, the date, "_", the day's
// number and, for a prefix, "_" and the prefix with "." turned into "_". A name whose file
// (".HTM" or ".TXT") exists already is passed over.
std::string OutFileName(std::string_view prefix);
// Creates and opens the output file; false (with ERR set) when it cannot be made.
bool OpenOutput();
// Once per run, before the first row with cells (and at the end when GLO:HEADALWAYS is set).
void WriteHeader();
// "HEAD": the page head, header paragraphs, table and title row; "TFOOT": the table end, footer
// paragraphs and the page end.
void WriteFrame(std::string_view part);
// Header or footer entries as paragraphs ("HTML") or as plain lines ("WORD").
void WriteHeadList(const std::vector<jobs::HeadEntry>& list, std::string_view mode);
// The current record's row with the queued lines before and after it.
void WriteRecordRow();
// The collected cells as one or more output rows.
void WriteRow();
// One output row from the placed cells.
void FlushRow();
// Ends the row text and writes it unless PrnNO keeps it out.
void EndRow();
// The queued lines of a kind and level.
void FlushQueued(std::string_view kind, int level);
// An HTML line run for a record in HTML-only output.
void WriteHtmlLine(int line);
// FinishJob's end of the output: TFOOT (HTML) or the footer lines, then the file is closed.
// false when no file was open.
bool CloseOutput();
// Starts the viewer with the output file as its one argument (the document opener when no
// program is set) and keeps the file's name as the temporary string "RESULT".
void ShowOutput();

// ---- The formula functions of the run, supplied to the vocabulary (GrCount, CountNS, PrnNO,
// LF and the job-time names TD, TDN, TDF, GrTS, S_, SB_, SN_, ST_, SV_, Writeln, SETPAR, MakeTAB).
void supplyRunFunctions(bool supply);

} // namespace reports::executor

// The run output's state and the row writers: record rows, rows of cells placed by their output
// columns, queued lines, and the HTML lines of HTML-only output.
#include "reports/executor/run_output.h"
#include "reports/executor/run_output_detail.h"

#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "runtime/files/text_file.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace reports::executor {

RunOutput::RunOutput() = default;
RunOutput::~RunOutput() = default;

// Callers must finish with the settings and file name first, as both are emptied here. The
// separator returns to a tab, and the column evaluators keep their storage for the next run.
void RunOutput::clear()
{
    ColumnQueue.clear();
    HtmlColumns.clear();
    WritelnQueue.clear();
    settings = {};
    headers.clear();
    footers.clear();
    GRPRN.clear();
    GRP.clear();
    rowText.clear();
    rowKind.clear();
    rowFormats.clear();
    separator.assign(1, '\t');
    excelFormats.clear();
    headerWritten = false;
    labelColumn = 0;
    label.clear();
    prnNO = 0;
    prnSum = 0;
    markingList = false;
    block = nullptr;
    fileName.clear();
    file.reset();
}

RunOutput& runOutput()
{
    if (rt::currentThread())
        return rt::threadLocal<RunOutput>();
    thread_local RunOutput own;
    return own;
}

namespace detail {

jobs::LineQueueEntry& lineAt(int line)
{
    return jobs::executorQueues().LineQueue.at(std::size_t(line - 1));
}

// Null for a number without an entry. The pointer refers into the vector, so do not keep it while
// columns are being added.
ColumnEntry* columnAt(int line)
{
    std::vector<ColumnEntry>& columns = runOutput().ColumnQueue;
    if (line < 1 || std::size_t(line) > columns.size())
        return nullptr;
    return &columns[std::size_t(line - 1)];
}

bool levelSummary()
{
    const std::vector<jobs::LevelQueueEntry>& levels = jobs::executorQueues().LevelQueue;
    return !levels.empty() && !rt::blank(levels.back().SUMSTR);
}

std::string quiet(std::string_view formula)
{
    return CALC(formula, "1");
}

// Levels outside 1 to 20 use the nearest counter, so level 0 shares the counter of level 1.
std::int32_t& counter(lib::JobState& job, int level)
{
    return job.COUNTER[std::clamp(level, 1, 20) - 1];
}

bool ifFamily(std::string_view typ)
{
    const std::string_view t = rt::clip(typ);
    return t == "IF" || t == "ENDIF" || t == "IFBREAK" || t == "IFCYCLE";
}

bool htmlOnly()
{
    return !rt::blank(runOutput().settings.HTMLONLY);
}

bool htmlOutput()
{
    return lib::jobState().YESHTML != 0;
}

// Makes the block current for the life of the object and then restores the previous one, so scopes
// can nest. Only the address is kept, so the block must outlive the scope.
BlockScope::BlockScope(jobs::BlockQueueEntry& block) : before_(runOutput().block)
{
    runOutput().block = &block;
}

BlockScope::~BlockScope()
{
    runOutput().block = before_;
}

// A block set by a BlockScope comes first. Otherwise the innermost level's SEL picks the stored
// block, and the result is null when no level is open or SEL is out of range.
jobs::BlockQueueEntry* currentBlock()
{
    if (jobs::BlockQueueEntry* block = runOutput().block)
        return block;
    jobs::ExecutorQueues& queues = jobs::executorQueues();
    if (queues.LevelQueue.empty())
        return nullptr;
    const std::size_t number = std::size_t(queues.LevelQueue.back().SEL);
    return number >= 1 && number <= queues.BlockQueue.size() ? &queues.BlockQueue[number - 1] : nullptr;
}

// Text is dropped when no output file is open, so callers need not test for one.
void writeLine(std::string_view text)
{
    RunOutput& out = runOutput();
    if (!out.file || !out.file->isOpen())
        return;
    out.file->addLine(text);
}

std::string excelPrefixed(std::string_view line)
{
    const RunOutput& out = runOutput();
    // The prefix has a fixed layout: 2 characters of row kind and 90 of formats, so the separator
    // is character 93 and the row's text follows it. Line ends inside the text become blanks to
    // keep one row on one line.
    std::string prefixed = rt::fixedString(rt::clip(out.rowKind), 2);
    prefixed += rt::fixedString(out.rowFormats, 90);
    prefixed += out.separator;
    prefixed += ChWord(line, "\r\n", " ", "");
    return prefixed;
}

// The value of an HTML line: its first formula item.
static std::string htmlLineValue(int line)
{
    // The line is evaluated even if its value turns out blank and is not written, because the
    // evaluation also assigns the items' targets.
    EvalItems(line, "");
    const ColumnEntry* entry = columnAt(line);
    return entry ? entry->TVAL : std::string();
}

static void writeHtmlValue(int line)
{
    const std::string value = htmlLineValue(line);
    if (!rt::blank(value))
        writeLine(value);
}

void writeHtmlTotalLines()
{
    const lib::JobState& job = lib::jobState();
    // TS selects the lines: 1 for subtotals, 2 for the footer. Any other value leaves kind empty
    // and nothing is written.
    const std::string_view kind = job.TS == 1 ? "HTMLSUBTOT" : job.TS == 2 ? "HTMLFUTER" : "";
    const jobs::BlockQueueEntry* block = currentBlock();
    if (kind.empty() || !block)
        return;
    for (const int line : block->KDC.numbers()) {
        const jobs::LineQueueEntry& l = lineAt(line);
        if (rt::clip(l.TYP) == kind && l.NNO != "N")
            writeHtmlValue(line);
    }
}

std::string heightAttribute(const jobs::GrFuncBlock& settings)
{
    const std::string_view height = rt::clip(lib::trimLeft(settings.HEIGH));
    // Only a plain whole number above 11 gives an attribute: "12" becomes " height=12", while "11"
    // and "12px" give nothing.
    if (height.empty() || height.find_first_not_of("0123456789") != std::string_view::npos ||
        lib::textNumber(height) <= 11)
        return "";
    return " height=" + std::string(height);
}

std::string cellText(const ColumnEntry& entry)
{
    return entry.FRMT.empty() ? entry.TVAL : rt::formatValue(entry.TVAL, entry.FRMT);
}

} // namespace detail

using namespace detail;

void WriteHtmlLine(int line)
{
    if (!htmlOnly())
        return;
    const jobs::LineQueueEntry& l = lineAt(line);
    const lib::JobState& job = lib::jobState();
    if (l.NNO == "N" || job.TS != 0)
        return;
    const std::string_view kind = rt::clip(l.TYP);
    // HTMLHEAD is written for the level's first counted record, HTML for each record unless the
    // level has a SUMSTR.
    if ((kind == "HTMLHEAD" && counter(lib::jobState(), job.NS) == 1) || (kind == "HTML" && !levelSummary()))
        writeHtmlValue(line);
}

void WriteRecordRow()
{
    RunOutput& out = runOutput();
    // The header must be in the output before the first row. The queued "A" lines then go before
    // the row and the "B" lines after it, and flushing "B" empties the queue.
    if (!out.GRPRN.empty())
        WriteHeader();
    if (!rt::blank(out.settings.NOREPORT) || levelSummary()) {
        DiscardRow();
        out.labelColumn = 0;
        return;
    }
    out.rowKind.clear();
    FlushQueued("A", 0);
    WriteRow();
    lib::jobState().AFTERBREAK = 0;
    FlushQueued("B", 0);
}

void WriteRow()
{
    RunOutput& out = runOutput();
    if (htmlOnly()) {
        if (lib::jobState().TS != 0)
            writeHtmlTotalLines();
        out.GRPRN.clear();
        out.GRP.clear();
        return;
    }
    if (!out.GRPRN.empty()) {
        out.rowText.clear();
        for (const int line : out.GRPRN) {
            const jobs::LineQueueEntry& l = lineAt(line);
            // FlushRow writes nothing while no cell is placed, so a break on the first cell does
            // not produce an empty row.
            if (lib::textNumber(l.LFCOL) >= 1)
                FlushRow();
            if (l.NCOL < 1)
                continue;
            if (out.GRP.size() <= std::size_t(l.NCOL))
                out.GRP.resize(std::size_t(l.NCOL) + 1, 0);
            // When two lines share a column within one row, the later one takes its place.
            out.GRP[std::size_t(l.NCOL)] = line;
            if (!rt::blank(l._XLS))
                out.rowFormats += std::string(rt::clip(l._XLS)) + ";";
        }
        FlushRow();
    }
    out.GRPRN.clear();
    out.GRP.clear();
    out.labelColumn = 0;
}

namespace {

std::string escaped(std::string_view text)
{
    std::string e;
    e.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': e += "&amp;"; break;
        case '<': e += "&lt;"; break;
        case '>': e += "&gt;"; break;
        case '"': e += "&quot;"; break;
        default: e += c;
        }
    }
    return e;
}

} // namespace

void FlushRow()
{
    RunOutput& out = runOutput();
    bool placed = false;
    for (const int line : out.GRP)
        placed = placed || line != 0;
    if (!placed)
        return;
    out.prnSum = 0;
    std::string separator;
    const bool html = htmlOutput();
    if (html)
        out.rowText += "<tr " + std::string(rt::clip(out.settings.S_TR)) + heightAttribute(out.settings) + ">\r\n";
    const int columns = lib::jobState().COLUMNS;
    for (int f = 1; f <= columns; ++f) {
        // GRP reaches only as far as the highest column placed; columns beyond it, like unplaced
        // ones, become empty cells so that the rest stay aligned.
        const int line = std::size_t(f) < out.GRP.size() ? out.GRP[std::size_t(f)] : 0;
        const ColumnEntry* entry = line ? columnAt(line) : nullptr;
        std::string cell;
        if (entry) {
            cell = cellText(*entry);
            out.prnSum += entry->PRNNO;
            // Only a plain field's value is escaped, so a formula can produce markup of its own.
            if (html && entry->plainField)
                cell = escaped(cell);
        }
        if (f == out.labelColumn) {
            cell = out.label + " " + cell;
            out.labelColumn = 0;
        }
        if (html && entry && !rt::blank(lineAt(line).HTML)) {
            const std::string v = quiet(lineAt(line).HTML);
            // A value that brings its own row start replaces everything built so far, including
            // the opening tag above. EndRow still adds the closing "</tr>".
            if (v.find("<tr") != std::string::npos) {
                out.rowText = v;
                break;
            }
            if (v.find("</td>") != std::string::npos) {
                out.rowText += v;
                break;
            }
            if (v.find("<td") == std::string::npos)
                out.rowText += "<td>";
            out.rowText += v + "</td>\r\n";
        } else if (html) {
            const std::string& open = std::size_t(f) <= out.HtmlColumns.size() ? out.HtmlColumns[std::size_t(f - 1)].CHTML
                                                                            : std::string("  <td>");
            out.rowText += open + cell + "</td>\r\n";
        } else {
            // The separator is empty for the first cell and set afterwards, so it stands between
            // cells: "a", an empty cell and "c" give a, two tabs and c.
            out.rowText += std::string(rt::clip(separator)) + cell;
            separator = out.separator;
        }
    }
    EndRow();
}

void EndRow()
{
    RunOutput& out = runOutput();
    // One cell with PrnNO set withholds the whole row. The row's state is cleared below in either
    // case, so nothing carries over into the next row.
    if (rt::blank(out.settings.NOREPORT) && out.prnSum == 0) {
        const bool excelOnly = !rt::blank(out.settings.EXCELONLY);
        if (htmlOutput())
            out.rowText += "</tr>";
        else if (!rt::blank(out.settings.YESXLS) && !excelOnly)
            out.rowText = excelPrefixed(out.rowText);
        // With EXCELONLY the row goes to R_1, cut to SavedRecordWidth, instead of to the file.
        if (excelOnly)
            formulaState().R_1 = rt::firstChars(out.rowText, SavedRecordWidth);
        else
            writeLine(out.rowText);
    }
    out.GRP.clear();
    out.rowText.clear();
    out.rowFormats.clear();
    out.prnNO = 0;
    out.prnSum = 0;
}

void FlushQueued(std::string_view kind, int level)
{
    RunOutput& out = runOutput();
    const bool excel = !rt::blank(out.settings.YESXLS);
    const bool html = htmlOutput();
    for (const QueuedLine& q : out.WritelnQueue) {
        if (q.VID != kind || q.STS != level)
            continue;
        std::string text;
        // The Excel form is tested before HTML. Its formats come from the line that queued the
        // text, or are a lone ";" when that line has no column entry.
        if (excel) {
            const ColumnEntry* entry = columnAt(q.NC);
            out.rowFormats = entry ? std::string(rt::clip(lineAt(q.NC)._XLS)) + ";" : std::string(";");
            text = excelPrefixed(q.S);
        } else if (html) {
            text = q.S.find("<tr") != std::string::npos
                       ? q.S
                       : "<tr valign=top><td>" + ChWord(q.S, "|", "</td><td>", "") + "</td></tr>";
        } else {
            text = ChWord(q.S, "|", out.separator, "");
        }
        writeLine(text);
    }
    // These kinds come last in their group, so the whole queue is emptied, whatever kind or level
    // its lines have. Lines meant to go before a row must therefore be flushed first.
    if (kind == "B" || kind == "SB" || kind == "TB")
        out.WritelnQueue.clear();
}

} // namespace reports::executor

// The output file: its name and opening, the header (page head, header paragraphs, table and
// column titles, or the text header), the page end, and showing the file at the end of a run.
#include "reports/executor/run_output.h"
#include "reports/executor/run_output_detail.h"

#include "library/globals/globals.h"
#include "library/globals/program_control.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "reports/formula_functions.h"
#include "runtime/files/text_file.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <QProcess>

#include <cmath>
#include <filesystem>

namespace reports::executor {

using namespace detail;

namespace {

// The two stored parameters behind the file number: the day last numbered, as a plain number, and
// the last number given out on that day. OutFileName sets the second back to 0 when the first is
// not today.
const std::string TodayParameter = "TODAY";
const std::string NumberParameter = "NПП";

// The error_code form does not throw: a path that cannot be examined counts as not existing, so
// OutFileName takes its name as free.
bool fileExists(const std::string& name)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(name), error);
}

} // namespace

// The name has no extension, so OpenOutput adds the one that fits the output kind. It is PATHTEMP,
// the day, an underscore, the number and, for a prefix that is not blank, an underscore and the
// prefix.
std::string OutFileName(std::string_view prefix)
{
    const std::int32_t today = rt::today();
    if (lib::textNumber(lib::Loc(TodayParameter)) != today) {
        lib::Prop("LOCSET", TodayParameter, std::to_string(today), "Сегодня", "HIDE");
        lib::Prop("LOCSET", NumberParameter, "0", "ПП", "HIDE");
    }
    std::string suffix;
    if (!rt::blank(prefix))
        suffix = "_" + ChWord(rt::clip(prefix), ".", "_", "");
    const std::string day = rt::formatValue(std::to_string(today), "@D12");
    // Each number is stored before its name is tried, so the next call starts after it even when
    // it was skipped. With 7 stored and a file under 0008, number 9 is stored and the name with
    // 0009 is returned. Both extensions must be free, so a page and a text file do not share a
    // number.
    for (long n = lib::textNumber(lib::Loc(NumberParameter)) + 1;; ++n) {
        lib::Prop("LOCSET", NumberParameter, std::to_string(n), "ПП", "HIDE");
        char number[24];
        // The number is padded to four digits but not cut: 12 gives 0012, 12345 stays as it is.
        std::snprintf(number, sizeof number, "%04ld", n);
        const std::string name = glo::process().PATHTEMP + day + "_" + number + suffix;
        // A file left under this number (the day's counter was reset, or another station shares
        // the folder) is never overwritten.
        if (!fileExists(name + ".HTM") && !fileExists(name + ".TXT"))
            return name;
    }
}

// Returns false with the error code, its text and the file name in ERR when the file cannot be
// created.
bool OpenOutput()
{
    RunOutput& out = runOutput();
    const std::string name = OutFileName(lib::jobState().NFM) + (htmlOutput() ? ".HTM" : ".TXT");
    auto file = std::make_unique<rt::TextFile>(lib::libraryTable(lib::ZASCI));
    if (const int error = file->create(name)) {
        lib::setERR(std::to_string(error) + " " + rt::dataErrorText(error) + " " + name);
        return false;
    }
    // The file is the run's own until it is closed and shown: its lines are written behind.
    file->setWriteBehind(true);
    // The run takes over the file and its name only after a successful create, so a failure leaves
    // both as they were.
    out.file = std::move(file);
    out.fileName = name;
    return true;
}

// False means that no file was open. The name stays in the run output after closing, because
// ShowOutput still needs it.
bool CloseOutput()
{
    RunOutput& out = runOutput();
    if (!out.file || !out.file->isOpen())
        return false;
    if (htmlOutput()) {
        if (!htmlOnly())
            WriteFrame("TFOOT");
    } else {
        out.rowKind = "F";
        WriteHeadList(out.footers, "WORD");
    }
    out.file->close();
    return true;
}

void ShowOutput()
{
    RunOutput& out = runOutput();
    // The name is set only by a successful OpenOutput, so a run that opened no file has nothing to
    // show here.
    if (out.fileName.empty())
        return;
    const std::string program(rt::clip(out.viewer));
    // Without a viewer the file itself is handed to RUNEXE. A viewer is started detached with the
    // file as its one argument, so the run does not wait for it to end.
    if (program.empty())
        glo::RUNEXE(out.fileName, glo::ShowNormal);
    else
        QProcess::startDetached(QString::fromStdString(program), {QString::fromStdString(out.fileName)});
    lib::keepNamed("RESULT", out.fileName);
}

void WriteHeadList(const std::vector<jobs::HeadEntry>& list, std::string_view mode)
{
    const RunOutput& out = runOutput();
    for (const jobs::HeadEntry& entry : list) {
        const std::string text = quiet(entry.HFBODY);
        // Only the mode "HTML" builds paragraphs; another mode, such as the "WORD" of the text
        // output, writes plain lines.
        if (mode == "HTML") {
            const std::string_view lcr = rt::clip(entry.LCR);
            const char* paragraph = lcr == "C" ? "<p align=center>" : lcr == "R" ? "<p align=right>" : "<p>";
            // HBEG and HEND stand outside the paragraph, so markup opened by the one can be closed
            // by the other around it.
            writeLine(std::string(rt::clip(entry.HBEG)) + paragraph + text + "</p>" + std::string(rt::clip(entry.HEND)));
        } else if (!rt::blank(out.settings.YESXLS) && rt::blank(out.settings.EXCELONLY)) {
            writeLine(excelPrefixed(text));
        } else {
            writeLine(text);
        }
    }
}

namespace {

// Every output column's title line (the last line with YDSC set, else the last line of the
// column), the Excel format list, and COLUMNS as the largest column.
void mapColumns()
{
    RunOutput& out = runOutput();
    lib::JobState& job = lib::jobState();
    // The count is built anew from the lines. A count that WriteHeader took from SHEET_XLS has
    // served only its test for a report without columns.
    job.COLUMNS = 0;
    std::vector<std::pair<int, bool>> titles; // by column - 1: the line, claimed by a YDSC line
    int formats = 0;
    std::vector<jobs::LineQueueEntry>& lines = jobs::executorQueues().LineQueue;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        jobs::LineQueueEntry& l = lines[i];
        const std::string_view typ = rt::clip(l.TYP);
        if (!rt::blank(l.OPER) || ifFamily(typ) || typ.starts_with("HTML") || typ == "SELECT" || typ == "END")
            continue;
        if (!rt::blank(l._XLS)) {
            out.excelFormats += std::string(rt::clip(l._XLS)) + ";";
            l._XLS = std::to_string(++formats);
        }
        // Columns count from 1 and index the titles as column - 1, so lower values must not get
        // past this test.
        if (l.NNO == "N" || l.NNO == "n" || l.NCOL < 1)
            continue;
        const std::size_t column = std::size_t(l.NCOL);
        if (titles.size() < column)
            titles.resize(column, {0, false});
        const bool ydsc = !rt::blank(l.YDSC);
        if (ydsc || !titles[column - 1].second)
            titles[column - 1] = {int(i + 1), ydsc};
        job.COLUMNS = std::max<std::int16_t>(job.COLUMNS, l.NCOL);
    }
    titles.resize(std::size_t(job.COLUMNS), {0, false});
    out.HtmlColumns.assign(std::size_t(job.COLUMNS), HtmlColumn{});
    for (std::size_t c = 0; c < titles.size(); ++c)
        out.HtmlColumns[c].titleLine = titles[c].first;
}

std::string columnTitle(int line)
{
    const ColumnEntry* entry = columnAt(line);
    return entry ? quiet(entry->DSCR) : std::string();
}

} // namespace

void WriteHeader()
{
    RunOutput& out = runOutput();
    lib::JobState& job = lib::jobState();
    // These returns leave headerWritten unset, unlike those below.
    if (out.headerWritten || htmlOnly() || !rt::blank(out.settings.EXCELONLY))
        return;
    // Set before anything can fail, so an output that could not be opened is not tried again by a
    // later call.
    out.headerWritten = true;
    // The fallback count is the fourth and fifth characters of SHEET_XLS.
    if (job.COLUMNS == 0)
        job.COLUMNS = std::int16_t(lib::textNumber(rt::charSlice(out.settings.SHEET_XLS, 3, 2)));
    // Without columns there is no report: NOREPORT is set for the rest of the run, and Writeln
    // then queues nothing.
    if (!rt::blank(out.settings.NOREPORT) || job.COLUMNS == 0) {
        out.settings.NOREPORT = "1";
        return;
    }
    // The header may be asked for while a row is being built, and the titles go through the same
    // row buffers and EndRow. The row is set aside here and put back at the end, also when the
    // file did not open.
    std::vector<int> cells = std::move(out.GRPRN), placed = std::move(out.GRP);
    std::string text = std::move(out.rowText), formats = std::move(out.rowFormats);
    out.GRPRN.clear();
    out.GRP.clear();
    if (!rt::blank(out.settings.YESXLS))
        out.separator = "|";
    // Both header forms read HtmlColumns, so the mapping must come first.
    mapColumns();
    if (OpenOutput()) {
        if (htmlOutput()) {
            WriteFrame("HEAD");
        } else {
            out.rowKind = "H";
            WriteHeadList(out.headers, "WORD");
            out.rowKind = "N";
            for (int f = 1; f <= job.COLUMNS; ++f) {
                // A column without a title still gets its separator, which keeps the titles over
                // their columns: three columns with the second untitled give "A||C".
                if (f > 1)
                    out.rowText += out.separator;
                out.rowText += columnTitle(out.HtmlColumns[std::size_t(f - 1)].titleLine);
            }
            EndRow();
        }
    }
    out.rowKind.clear();
    out.GRPRN = std::move(cells);
    out.GRP = std::move(placed);
    out.rowText = std::move(text);
    out.rowFormats = std::move(formats);
}

namespace {

// The width of a column in characters, from its picture: the length of a string picture, else
// the length of 1 shown with the picture; 1 to 255.
int columnWidth(const jobs::LineQueueEntry& line)
{
    const std::string picture(rt::clip(line.FRM));
    long width;
    // "@S20" has S as its second character and 20 after it, so the width is 20. Other pictures are
    // measured by formatting 1 and counting characters, not bytes.
    if (picture.size() > 1 && (picture[1] == 'S' || picture[1] == 's'))
        width = lib::textNumber(rt::charSlice(picture, 2, 6));
    else
        width = long(rt::charCount(rt::formatValue("1", picture)));
    return int(std::clamp<long>(width, 1, 255));
}

bool stringPicture(const jobs::LineQueueEntry& line)
{
    const std::string_view picture = rt::clip(line.FRM);
    return picture.size() > 1 && (picture[1] == 'S' || picture[1] == 's');
}

// Widths are first gathered in characters, because the shares need the whole sum. CHTML holds an
// alignment letter on the way and ends as the opening tag of the column's cells.
void writeHead()
{
    RunOutput& out = runOutput();
    lib::JobState& job = lib::jobState();
    const jobs::GrFuncBlock& s = out.settings;
    int sum = 0;
    for (HtmlColumn& column : out.HtmlColumns) {
        column.CHTML = "L";
        if (!column.titleLine)
            continue;
        const jobs::LineQueueEntry& l = lineAt(column.titleLine);
        job.NC = column.titleLine;
        column.LHTML = std::int16_t(columnWidth(l));
        // JAST decides when it is set. Otherwise a string picture gives L and others an empty
        // text; both end as a plain cell tag.
        column.CHTML = !rt::blank(l.JAST) ? std::string(rt::clip(l.JAST)) : stringPicture(l) ? "L" : "";
        sum += column.LHTML;
    }
    // Shares are whole percents, cut and not rounded: 10, 20 and 30 characters give 16, 33 and 50.
    // A zero sum would divide by zero, so it gives 0.
    for (HtmlColumn& column : out.HtmlColumns)
        column.LHTML = std::int16_t(sum ? column.LHTML * 100 / sum : 0);
    const std::string page = rt::charSlice(s.PAG, 0, 1);
    // Without a page choice the width follows the characters: a sum of 60 gives 388. Otherwise it
    // is one of two fixed widths.
    if (page.empty() || page == " ")
        job.WIDTHHTML = std::to_string(std::lround(sum * 6.47));
    else if (page == "А" || page == "2")
        job.WIDTHHTML = "960";
    else
        job.WIDTHHTML = "640";

    const bool full = !htmlOnly();
    if (full) {
        writeLine("<html>\r\n<head>\r\n" + std::string(rt::clip(s.STITLE1)) + "\r\n<title>" + quiet(s.STITLE) +
                  "</title>");
        writeLine("</head>\r\n<body " + std::string(rt::clip(s.SBODY)) + ">");
        if (!rt::blank(s.SBODY1))
            writeLine(s.SBODY1);
        WriteHeadList(out.headers, "HTML");
        writeLine("<table " + std::string(rt::clip(s.STABLE)) + " width=" + job.WIDTHHTML +
                  " style=\"border-collapse:collapse\">");
    }
    std::string row =
        "<tr valign=middle align=center bgcolor=" +
        (rt::blank(s.THCOL) ? std::string(jobs::DefaultHeaderColour) : rt::fixedString(s.THCOL, 16)) +
        heightAttribute(s) + ">\r\n";
    // This loop runs for HTML-only output too, since it also turns the alignment letters into cell
    // tags; only the title cells depend on the full page.
    for (HtmlColumn& column : out.HtmlColumns) {
        const std::string title = columnTitle(column.titleLine);
        if (full)
            row += "  <th width=" + std::to_string(column.LHTML) + "%>" + title + "</th>\r\n";
        column.CHTML = column.CHTML == "C" ? "  <td align=center>" : column.CHTML == "R" ? "  <td align=right>" : "  <td>";
    }
    if (full && job.COLUMNS != 0)
        writeLine(row + "</tr>");
}

} // namespace

// TFOOT closes what the head opened, in reverse: the table, then the footers, then the body. A
// part other than these two writes nothing.
void WriteFrame(std::string_view part)
{
    if (part == "HEAD") {
        writeHead();
    } else if (part == "TFOOT" && !htmlOnly()) {
        writeLine("</table>");
        WriteHeadList(runOutput().footers, "HTML");
        writeLine("</body>\r\n</html>");
    }
}

} // namespace reports::executor

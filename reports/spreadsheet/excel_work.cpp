// XLSwork: the operations on the thread's spreadsheet application, by operation word.
#include "reports/spreadsheet/spreadsheet_functions.h"

#include <QFileInfo>

#include <atomic>
#include <memory>
#include <optional>
#include <set>

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "reports/executor/job_run.h"
#include "reports/executor/run_output.h"
#include "reports/formula_functions.h"
#include "reports/program_functions.h"
#include "reports/spreadsheet/office_connection.h"
#include "reports/spreadsheet/workbook_template.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace reports::spreadsheet {
namespace {

// The limit for word(), counted in characters. A longer operation or action word is cut before it
// is compared.
constexpr std::size_t WordWidth = 20;
constexpr const char* FormulaError = "Error FORMULA!";
constexpr const char* FillError = "Была ошибка при заполнении EXCEL!";
constexpr const char* NoFile = "Файл EXCEL не задан!";
constexpr const char* ProgressText = "Вывод в Excel : ";

// The thread's spreadsheet application and the number THAND names it by.
struct ThreadSpreadsheet {
    // 0 means that no application is open; openThreadApplication and closeThreadApplication keep
    // this number and `app` in step.
    std::int32_t handle = 0;
    std::unique_ptr<OfficeConnection> app;
};

// A program thread keeps its spreadsheet in its own local storage. Code running outside such a
// thread gets a thread_local one instead, so two threads never share a connection through here.
ThreadSpreadsheet& threadSpreadsheet()
{
    static thread_local ThreadSpreadsheet outside;
    rt::ProgramThread* thread = rt::currentThread();
    return thread ? thread->local<ThreadSpreadsheet>() : outside;
}

// Shared by all threads, hence atomic. It is incremented before use, so the first number is 1 and
// 0 stays free for "none".
std::atomic<std::int32_t> lastHandle{0};

// An operation word: left-justified, at most 20 characters, upper-cased, compared whole.
std::string word(std::string_view text)
{
    // The text is cut first and line breaks are replaced afterwards by two blanks each, so the
    // replacement does not change the length and trailing breaks vanish in the trimming.
    std::string head = rt::firstChars(leftJustified(text), WordWidth);
    for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at))
        head.replace(at, 2, "  ");
    return upperTrimmed(head);
}

std::string inQuotes(std::string_view text)
{
    return requestQuoted(text);
}

// The row comes first: cell(2, 3) gives "Application.Cells(2,3).Value", which is C2.
std::string cell(std::int64_t row, std::int64_t column)
{
    return "Application.Cells(" + std::to_string(row) + "," + std::to_string(column) + ").Value";
}

// A cell's text as a number: digits with an optional sign and decimal point.
bool isNumber(std::string_view text)
{
    return rt::textToDouble(trimmed(text)).has_value();
}

std::int64_t number(std::string_view text)
{
    return wholeNumber(trimmed(text));
}

// Excel breaks lines within a cell at a bare line feed, so the carriage return must go before a
// text is written.
std::string withLineFeeds(std::string_view text)
{
    std::string s(text);
    for (std::size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at))
        s.replace(at, 2, "\n");
    return s;
}

// The last used row and column of the active sheet (the used range selected, then A1 again).
std::pair<std::int64_t, std::int64_t> usedEnd(OfficeConnection& app)
{
    // The used range can be read here only by selecting it, so whatever was selected before is
    // lost and A1 is selected afterwards. Callers that depend on the selection must not call this
    // in between.
    app.call("Application.ActiveSheet.UsedRange.Select");
    auto read = [&app](const char* path) { return number(app.get(path).value_or("")); };
    const std::int64_t rows = read("Application.Selection.Rows.Count");
    const std::int64_t columns = read("Application.Selection.Columns.Count");
    const std::int64_t row = read("Application.Selection.Row");
    const std::int64_t column = read("Application.Selection.Column");
    app.call("Application.ActiveSheet.Range(\"A1\").Select");
    // The used range need not start at A1: one that starts in row 3 and has 5 rows ends in row 3 -
    // 1 + 5 = 7.
    return {row - 1 + rows, column - 1 + columns};
}

// Called once per row or find, directly before stopped() is asked, so that a long operation passes
// on the run window's events and can be ended between steps.
void pollRunWindow(std::int64_t row)
{
    executor::PassRunWindowEvents(ProgressText + std::to_string(row));
}

bool stopped()
{
    return lib::jobState().STOPPROCESS != 0;
}

// ---- The operations. Each gives its result; `keepErr` is set when ERR carries its message.

struct Work {
    // Views of XLSwork's arguments, so a Work must not outlive the call that made it.
    std::string_view a, b, c, d;
    // While this is false, XLSwork ends with its ERR_ call. An operation that wants its message to
    // reach the caller has to set it.
    bool keepErr = false;

    std::string open(bool fileRequired);
    std::string get();
    std::string put();
    std::string copy();
    std::string find(bool once);
    std::string calc(std::int64_t firstRow, std::int64_t firstColumn, std::int64_t lastRow,
                     std::int64_t lastColumn);
    std::string outXls();
    std::string savXls();
    std::string form();
    std::string rowHeights();
    std::string selectSheet();
    std::string fitColumns();
    std::string fitRows(bool all);
    std::string oper();
};

// "OPENF" insists on a file name, while "OPEN" and "FORM" fall back to the job's template. The
// result is the last used row as text, so an empty result means that the opening failed, and
// form() relies on that.
std::string Work::open(bool fileRequired)
{
    std::string file = ParamValue(a);
    if (blank(file)) {
        if (fileRequired) {
            lib::setERR(NoFile);
            keepErr = true;
            return "";
        }
        file = writeJobTemplate();
        if (file.empty()) {
            keepErr = true;
            return "";
        }
    }
    OfficeConnection* app = openThreadApplication();
    if (!app)
        return "";
    // The path is made absolute because the spreadsheet is a process of its own and would resolve
    // a relative name against its own current folder.
    std::string path(trimmed(file));
    for (char& ch : path)
        if (ch == '\\')
            ch = '/';
    path = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    app->call("Application.Workbooks.Open(" + inQuotes(path) + ")");
    if (!blank(b)) {
        // The second argument is an expression, not a plain name. If it gives a number, the sheet
        // is chosen by position, otherwise by name in quotes; a blank result leaves the active
        // sheet.
        const std::string sheet = CALC(b, "1");
        if (isNumber(sheet))
            app->call("Application.Sheets(" + std::string(trimmed(sheet)) + ").Select");
        else if (!blank(sheet))
            app->call("Application.Sheets(" + inQuotes(trimmed(sheet)) + ").Select");
    }
    const std::int64_t lastRow = usedEnd(*app).first;
    // A freshly opened workbook counts as unchanged, so that closing it without a write saves
    // nothing.
    lib::jobState().XLSCHANGE = 0;
    return std::to_string(lastRow);
}

std::string Work::get()
{
    OfficeConnection* app = threadApplication();
    if (!app)
        return "";
    return app->get(cell(number(a), number(b))).value_or("");
}

std::string Work::put()
{
    // The result is the given text even when no application is open, and it keeps its original
    // line breaks; only the cell gets the converted ones.
    if (OfficeConnection* app = threadApplication()) {
        app->set(cell(number(a), number(b)), withLineFeeds(c));
        lib::jobState().XLSCHANGE = 1;
    }
    return std::string(c);
}

std::string Work::copy()
{
    const std::int64_t row = number(a), count = number(b);
    if (OfficeConnection* app = threadApplication()) {
        // Runs count + 1 times, because the first pass only selects and copies the row. With row 5
        // and count 2 the passes select rows 5, 6 and 7, and the second and third first insert and
        // paste at the row selected by the pass before.
        for (std::int64_t k = 0; k <= count; ++k) {
            if (k > 0) {
                app->call("Application.Selection.EntireRow.Insert");
                app->call("Application.ActiveSheet.Paste");
            }
            const std::string r = std::to_string(row + k);
            app->call("Application.Rows(" + inQuotes(r + ":" + r) + ").Select");
            app->call("Application.Selection.Copy");
        }
        lib::jobState().XLSCHANGE = 1;
    }
    return std::to_string(count);
}

// Each find acts on the cell it activates and then searches again, until nothing is found, a cell
// comes round a second time or the run is stopped. "FIND1" ends after the first cell and gives its
// row. The second argument is both the action word (CLEAR, CALC) and, for other texts, the value
// to write.
std::string Work::find(bool once)
{
    std::string working = ParamValue(b);
    const std::string action = word(b);
    // Removed before the search, so that a failed one does not leave the position of an earlier
    // find. Only "FIND1" sets them again.
    lib::removeNamed("ROW");
    lib::removeNamed("COL");
    if (!blank(working))
        lib::jobState().XLSCHANGE = 1;
    OfficeConnection* app = threadApplication();
    if (!app)
        return "";
    // One request finds the text and activates the cell, so the row and column are then read from
    // the selection. No value coming back is the normal end of the loop.
    const std::string request = "Application.Cells.Find(" + inQuotes(a) + ").Activate";
    std::set<std::pair<std::int64_t, std::int64_t>> handled;
    for (;;) {
        if (!app->get(request)) {
            lib::ERR_("");
            return "";
        }
        const std::int64_t row = number(app->get("Application.Selection.Rows.Row").value_or(""));
        const std::int64_t column = number(app->get("Application.Selection.Columns.Column").value_or(""));
        // A search whose action leaves the text in the cell comes back to a cell it handled
        // (the first it found): every cell has had its turn then.
        if (!once && !handled.insert({row, column}).second)
            return "";
        const std::string target = cell(row, column);
        if (action == "CLEAR") {
            app->set(target, "");
        } else if (action == "CALC") {
            // A blank or numeric cell is written back as it is; other text is evaluated as an
            // expression.
            const std::string value = app->get(target).value_or("");
            working = value;
            if (!blank(value) && !isNumber(value)) {
                // ERR is emptied first, so that a message found after CALC belongs to this cell. A
                // failing expression is replaced by an error text in the cell, and the loop goes
                // on with the next find.
                lib::setERR("");
                working = CALC(value, "");
                if (!lib::ERR().empty()) {
                    working = FormulaError;
                    lib::keepNamed("ERR", FillError);
                }
            }
            app->set(target, withLineFeeds(working));
        } else if (!action.empty()) {
            // Without an action the cell stays as it is, and the search ends through the `handled`
            // set.
            app->set(target, withLineFeeds(working));
        }
        if (once) {
            lib::keepNamed("ROW", std::to_string(row));
            lib::keepNamed("COL", std::to_string(column));
            return std::to_string(row);
        }
        lib::ERR_("");
        pollRunWindow(row);
        if (stopped())
            return working;
    }
}

// Evaluates the texts of a block in place, row by row. A zero bound means the edge of the used
// area, so four zeros cover the whole sheet from A1. The result is the value of the last cell
// visited, computed or as read.
std::string Work::calc(std::int64_t firstRow, std::int64_t firstColumn, std::int64_t lastRow,
                       std::int64_t lastColumn)
{
    OfficeConnection* app = threadApplication();
    if (!app)
        return "";
    // The used range is asked for only when a last bound is missing, because reading it moves the
    // selection.
    if (lastRow == 0 || lastColumn == 0) {
        const auto [rows, columns] = usedEnd(*app);
        lastRow = lastRow == 0 ? rows : lastRow;
        lastColumn = lastColumn == 0 ? columns : lastColumn;
    }
    firstRow = firstRow == 0 ? 1 : firstRow;
    firstColumn = firstColumn == 0 ? 1 : firstColumn;
    std::string value;
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        pollRunWindow(row);
        // Asked once per row, so a stop takes effect after the current row is complete.
        if (stopped())
            break;
        for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
            const std::string target = cell(row, column);
            value = app->get(target).value_or("");
            if (blank(value) || isNumber(value))
                continue;
            // Emptied before each expression, so that an error in one cell is not taken for an
            // error in the next. Unlike find(), a failure here writes nothing.
            lib::setERR("");
            const std::string result = CALC(value, "");
            if (!lib::ERR().empty()) {
                lib::ERR_("1"); // the cell keeps its text
                continue;
            }
            value = result;
            app->set(target, withLineFeeds(result));
            lib::jobState().XLSCHANGE = 1;
        }
    }
    return value;
}

// A given name is passed back untouched; only a blank one has the job's template written. An empty
// result then means failure, and the message in ERR is kept.
std::string Work::outXls()
{
    if (!blank(ParamValue(a)))
        return std::string(a);
    std::string file = writeJobTemplate();
    keepErr = file.empty();
    return file;
}

std::string Work::savXls()
{
    // The second argument, when not blank, suppresses the storing, and the third asks for the file
    // argument back as the result. The two are independent of each other.
    const std::string file = ParamValue(a);
    if (!blank(file) && blank(ParamValue(b)))
        storeJobTemplate(file);
    return blank(ParamValue(c)) ? std::string() : std::string(a);
}

// Opens the workbook, evaluates all of its active sheet and closes it again. The closing goes
// through XLSwork, which saves only if calc() wrote at least one cell.
std::string Work::form()
{
    if (open(false).empty() || !threadApplication())
        return "";
    calc(0, 0, 0, 0);
    XLSwork("CLOSE", "", "", "", "");
    return "";
}

std::string Work::rowHeights()
{
    OfficeConnection* app = threadApplication();
    // Only a factor above 1 is applied, so rows can grow but not shrink. Written as a negated
    // comparison, the test below also turns away a value that is not a number. A height of 15 with
    // a factor of 1.5 becomes 22.5.
    const double factor = rt::leadingDouble(trimmed(b));
    if (!app || !(factor > 1))
        return "";
    const std::string path = "Rows(" + inQuotes(trimmed(a)) + ").RowHeight";
    if (const std::optional<std::string> height = app->get(path)) {
        app->set(path, rt::fixedText(rt::leadingDouble(*height) * factor, 4));
    }
    return "";
}

std::string Work::selectSheet()
{
    OfficeConnection* app = threadApplication();
    if (!app)
        return "";
    const std::int64_t sheet = number(a);
    const std::int64_t count = number(app->get("Application.Sheets.Count").value_or(""));
    // Sheets are numbered from 1. A number outside the workbook is ignored and leaves the active
    // sheet as it is.
    if (sheet >= 1 && sheet <= count)
        app->call("Application.Sheets(" + std::to_string(sheet) + ").Select");
    return "";
}

std::string Work::fitColumns()
{
    if (OfficeConnection* app = threadApplication()) {
        app->call("Application.Selection.Columns(" + inQuotes(trimmed(a)) + ").Select");
        app->call("Application.Selection.Columns.AutoFit");
    }
    return "";
}

std::string Work::fitRows(bool all)
{
    if (OfficeConnection* app = threadApplication()) {
        if (all) {
            app->call("Application.Selection.Cells.Select");
        } else {
            // A missing last row means a single row: "3" alone gives "3:3", while "3" and "7" give
            // "3:7".
            const std::string last = blank(b) ? std::string(trimmed(a)) : std::string(trimmed(b));
            app->call("Application.Selection.Rows(" + inQuotes(std::string(trimmed(a)) + ":" + last) +
                      ").Select");
        }
        app->call("Application.Selection.Rows.AutoFit");
    }
    return "";
}

std::string Work::oper()
{
    if (OfficeConnection* app = threadApplication()) {
        // A value makes this an assignment to the path, and a blank one makes it a call. A
        // property therefore cannot be set to blank through this operation.
        if (!blank(b))
            app->set(trimmed(a), b);
        else
            app->call(trimmed(a));
    }
    return "";
}

// "CLOSE": saves a changed workbook (under "SAVEXLS", or as the run's next output name), ends the
// application and shows what was saved.
std::string closeWorkbook()
{
    lib::JobState& js = lib::jobState();
    if (js.THAND == 0)
        return "";
    // May be null although THAND is set, when the application has ended by itself. Nothing is
    // saved then, but the thread's state is still reset below.
    OfficeConnection* app = threadApplication();
    std::string saved;
    if (app && js.XLSCHANGE == 1) {
        // The workbook is saved with its first sheet and A1 selected, so that it opens there.
        app->call("Application.Sheets(1).Select");
        app->call("Application.ActiveSheet.Range(\"A1\").Select");
        const std::string kept =
            lib::runState().named.contains("SAVEXLS") ? lib::keepNamed("SAVEXLS", "") : "";
        // With a kept name the workbook is saved in place, and the name serves as the result and
        // for the display. Otherwise it goes to a new output name. `saved` is filled only if the
        // save call succeeded.
        if (!kept.empty()) {
            if (app->call("Application.ActiveWorkbook.Save"))
                saved = kept;
        } else {
            const std::string name = executor::OutFileName(js.NFM) + ".XLS";
            if (app->call("Application.ActiveWorkbook.SaveAs(" + inQuotes(name) + ")"))
                saved = name;
        }
    }
    // The workbook is closed and the application told to quit while the connection still exists;
    // closeThreadApplication then drops it.
    if (app) {
        app->call("Application.ActiveWorkbook.Close");
        app->call("Application.Quit");
    }
    closeThreadApplication();
    // The saved file is shown only after the application has been released. When no save
    // succeeded, the change flag stays as it was and nothing is shown.
    if (!saved.empty()) {
        js.XLSCHANGE = 0;
        const std::string program(rt::clip(glo::process().EDITNAME1));
        RUNWIN(program + " " + inQuotes(saved), "2");
    }
    return saved;
}

} // namespace

// The pointer stays owned by the thread's record and is good only until the application is closed
// or replaced. Null covers every unusable case: no handle, a handle that is not this thread's
// current one, or an application that has ended.
OfficeConnection* threadApplication()
{
    ThreadSpreadsheet& ts = threadSpreadsheet();
    const std::int32_t handle = lib::jobState().THAND;
    if (handle == 0 || handle != ts.handle || !ts.app || !ts.app->alive())
        return nullptr;
    return ts.app.get();
}

OfficeConnection* openThreadApplication()
{
    ThreadSpreadsheet& ts = threadSpreadsheet();
    lib::JobState& js = lib::jobState();
    // The thread has one application: an opening while it runs opens the workbook in it.
    if (!ts.app || !ts.app->alive()) {
        ts.app = std::make_unique<OfficeConnection>();
        // A failed start clears the connection, the number and THAND together, so that later
        // operations find no application instead of a half-opened one.
        if (!ts.app->start()) {
            ts.app.reset();
            ts.handle = 0;
            js.THAND = 0;
            return nullptr;
        }
        // A new application gets a new number, so a THAND left from the previous one no longer
        // matches in threadApplication.
        ts.handle = ++lastHandle;
    }
    // Set for a reused application too, since the job state may hold 0 or an older number at this
    // point.
    js.THAND = ts.handle;
    return ts.app.get();
}

void closeThreadApplication()
{
    ThreadSpreadsheet& ts = threadSpreadsheet();
    ts.app.reset();
    ts.handle = 0;
    lib::jobState().THAND = 0;
}

std::string XLSwork(std::string_view op, std::string_view a, std::string_view b, std::string_view c,
                    std::string_view d)
{
    // When the guard holds, its message is the result and no operation is started.
    if (RuntimeOnly(0))
        return lib::ERR();
    const std::string w = word(op);
    Work work{a, b, c, d};
    // Stays empty for an unknown operation word, which is not reported as an error.
    std::string result;
    if (w == "OPEN")
        result = work.open(false);
    else if (w == "OPENF")
        result = work.open(true);
    else if (w == "GET")
        result = work.get();
    else if (w == "PUT")
        result = work.put();
    else if (w == "COPY")
        result = work.copy();
    else if (w == "FIND" || w == "FIND1")
        result = work.find(w == "FIND1");
    else if (w == "CALC")
        result = work.calc(number(a), number(b), number(c), number(d));
    else if (w == "OUTXLS")
        result = work.outXls();
    else if (w == "SAVXLS")
        result = work.savXls();
    else if (w == "FORM")
        result = work.form();
    else if (w == "CLOSE")
        result = closeWorkbook();
    else if (w == "ROWH")
        result = work.rowHeights();
    else if (w == "SEL")
        result = work.selectSheet();
    else if (w == "COLFIT")
        result = work.fitColumns();
    else if (w == "ROWFIT")
        result = work.fitRows(false);
    else if (w == "AUTOFIT")
        result = work.fitRows(true);
    else if (w == "OPER")
        result = work.oper();
    if (!work.keepErr)
        lib::ERR_("1");
    return std::string(rt::clip(result));
}

} // namespace reports::spreadsheet

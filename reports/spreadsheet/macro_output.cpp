// The output of a job's text into its spreadsheet template through the macro workbook MACRO.XLS,
// and XlsEX, which drives the macro workbook MACRO1.XLS cell by cell. Both macro workbooks are
// objects of the system store, written to the temporary folder when needed; their macros are the
// bridge's routines (calc_macros.py).
#include "reports/spreadsheet/macro_output.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/stores/object_store.h"
#include "reports/executor/job_run.h"
#include "reports/executor/run_output.h"
#include "reports/program_functions.h"
#include "reports/spreadsheet/office_connection.h"
#include "reports/spreadsheet/workbook_template.h"
#include "reports/text_helpers.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace reports::spreadsheet {
namespace {

constexpr std::size_t SheetFormatWidth = 40;
constexpr std::size_t DebugFlag = 5; // the sixth character of the sheet format
constexpr int ProgressStep = 10;
constexpr const char* ProgressText = "Вывод в Excel : ";

std::string temporaryFile(const char* name)
{
    std::filesystem::path folder(std::string(rt::clip(glo::process().PATHTEMP)));
    if (folder.empty())
        folder = std::filesystem::temp_directory_path();
    return (folder / name).string();
}

std::string absolute(std::string_view file)
{
    std::string path(rt::clip(file));
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

// The data file's name with ".TXT" (any case) replaced by ".XLS", or ".XLS" added.
std::string workbookFor(const std::string& data)
{
    const std::filesystem::path path(data);
    if (rt::upperText(path.extension().string()) == ".TXT")
        return std::filesystem::path(path).replace_extension(".XLS").string();
    return data + ".XLS";
}

void removeFile(const std::string& file)
{
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

std::string run(const char* book, const char* macro)
{
    return std::string("Application.Run(\"") + book + "!" + macro + "\")";
}

std::string open(const std::string& file)
{
    return "Application.Workbooks.Open(" + requestQuoted(file) + ")";
}

// The program that opens the run's output (the viewer of the output kind, else the spreadsheet
// program) started on the file, as a normal window.
void showWith(const std::string& preferred, const std::string& file)
{
    std::string program(rt::clip(preferred));
    if (program.empty())
        program = std::string(rt::clip(glo::process().EDITNAME1));
    if (!program.empty() && !file.empty())
        RUNWIN(program + " " + requestQuoted(file), "2");
}

// The thread's connection of XlsEX, independent of the XLSwork application.
struct ExConnection {
    std::unique_ptr<OfficeConnection> app;
    std::string file;
};

ExConnection& exConnection()
{
    static thread_local ExConnection outside;
    rt::ProgramThread* thread = rt::currentThread();
    return thread ? thread->local<ExConnection>() : outside;
}

void exInit(ExConnection& ex, std::string_view value1)
{
    const std::string file = absolute(value1);
    executor::runOutput().fileName = file;
    ex.file = file;
    writeJobTemplateTo(file);
    const std::string macro = temporaryFile("MACRO1.XLS");
    lib::Obj("SYSOUT", "MACRO1", macro);
    ex.app = std::make_unique<OfficeConnection>(); // a second INIT replaces the first
    if (!ex.app->start()) {
        ex.app.reset();
        return;
    }
    ex.app->call(open(macro));
    ex.app->call(open(file));
    ex.app->set("Application.ScreenUpdating", "0");
    ex.app->call(run("MACRO1.XLS", "MacStart"));
}

void exKill(ExConnection& ex)
{
    if (!ex.app)
        return;
    ex.app->call(run("MACRO1.XLS", "MacStop"));
    ex.app->call("Application.Workbooks(\"MACRO1.XLS\").Close");
    ex.app->call("Application.ActiveWorkbook.Save");
    ex.app->call("Application.Quit");
    ex.app.reset();
    removeFile(temporaryFile("MACRO1.XLS"));
    const std::string output =
        executor::runOutput().fileName.empty() ? ex.file : executor::runOutput().fileName;
    ex.file.clear();
    showWith(executor::runOutput().viewer, output);
}

} // namespace

std::string ExcelMacroOutput(std::string_view columnFormats)
{
    executor::RunOutput& out = executor::runOutput();
    lib::JobState& js = lib::jobState();
    int progress = 0;
    executor::ShowRunWork("START Excel", progress);
    const std::string data = absolute(out.fileName);
    const std::string workbook = workbookFor(data);
    const std::string sheetFormat = rt::fixedString(out.settings.SHEET_XLS, SheetFormatWidth);
    writeJobTemplateTo(workbook);
    const std::string macro = temporaryFile("MACRO.XLS");
    lib::Obj("SYSOUT", "MACRO", macro);

    bool saved = false;
    OfficeConnection app;
    if (app.start()) {
        app.call(open(macro));
        app.call(open(data));
        app.call(open(workbook));
        app.set("Application.ScreenUpdating", "0");
        app.call(run("MACRO.XLS", "InsRow1"));
        app.set("Application.Cells(1,2).Value", sheetFormat + ";");
        app.set("Application.Cells(1,3).Value", rt::clip(columnFormats));
        app.call(run("MACRO.XLS", "StartEXCEL"));
        // The macros report their progress in (1,6) and "STOP" at the end. The STOP button ends the
        // loop at once; so does a macro that fails, which would otherwise never write "STOP".
        const auto stopBefore = js.STOPPROCESS;
        js.STOPPROCESS = 0;
        for (;;) {
            executor::WaitRunWindowTimer();
            if (js.STOPPROCESS != 0)
                break;
            const std::optional<std::string> value = app.get("Application.Cells(1,6).Value");
            progress += ProgressStep;
            if (progress > 100)
                progress = 1;
            if (!value)
                break;
            std::string text = *value;
            for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
                text.replace(at, 2, "  ");
            text = std::string(rt::clip(text));
            if (text == "STOP") {
                executor::ShowRunWork(ProgressText + text, 100);
                break;
            }
            executor::ShowRunWork(ProgressText + text, progress);
            if (!app.call(run("MACRO.XLS", "DoBODY")))
                break;
        }
        js.STOPPROCESS = std::max(js.STOPPROCESS, stopBefore);
        saved = app.call(run("MACRO.XLS", "MacClose"));
        app.call("Application.Workbooks(\"MACRO.XLS\").Close");
        app.call("Application.ActiveWorkbook.Close");
        app.call("Application.ActiveWorkbook.Close");
        app.call("Application.Quit");
        app.end();
    }
    if (sheetFormat[DebugFlag] == ' ') {
        removeFile(data);
        removeFile(macro);
    }
    out.fileName.clear();
    // The office runs without a window: the filled workbook is shown in the spreadsheet program.
    if (saved)
        showWith("", workbook);
    return "";
}

std::string XlsEX(std::string_view operation, std::string_view value1, std::string_view value2,
                  std::string_view /*fourth*/)
{
    const std::string op = upperTrimmed(leftJustified(operation));
    ExConnection& ex = exConnection();
    if (op == "INIT") {
        exInit(ex, value1);
    } else if (op == "SET" || op == "FIL" || op == "VAL") {
        if (ex.app && ex.app->alive()) {
            ex.app->set("Application.Cells(1,1).Value", value1);
            ex.app->set("Application.Cells(1,2).Value", value2);
            const std::string macro = "Ex" + op;
            ex.app->call(run("MACRO1.XLS", macro.c_str()));
        }
    } else if (op == "KILL") {
        exKill(ex);
    }
    return "";
}

bool threadHasExConnection()
{
    const ExConnection& ex = exConnection();
    return ex.app && ex.app->alive();
}

} // namespace reports::spreadsheet

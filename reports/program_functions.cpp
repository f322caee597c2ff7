#include "reports/program_functions.h"

#include "library/browse/list_control.h"
#include "library/dialogs/job_state.h"
#include "library/globals/program_control.h"
#include "library/startup/start_app.h"
#include "library/startup/work_functions.h"
#include "reports/formula_functions.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace reports {
namespace {

using lib::ERR;
using lib::RuntimeOnly;
using lib::setERR;

std::string upperWord(std::string_view text)
{
    return std::string(rt::clip(lib::upperText(lib::trimLeft(text))));
}

QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// ---- The clipboard. Without a GUI (a tool, a test of the core alone) the text stays in the
// process.

std::string& processClipboard()
{
    static std::string text;
    return text;
}

QClipboard* systemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// ---- Outside programs

struct Command {
    QString program; // the full path of an executable, empty when there is none
    QStringList arguments;
};

// The command text split into program and arguments as a command line reads (quotes group, no
// shell); the program is looked up on PATH unless its name holds a folder.
Command splitCommand(std::string_view text)
{
    QStringList parts = QProcess::splitCommand(qText(rt::firstChars(rt::clip(text), 1999)));
    Command command;
    if (parts.isEmpty())
        return command;
    const QString name = parts.takeFirst();
    command.arguments = parts;
    if (name.contains('/')) {
        const QFileInfo file(name);
        if (file.isFile() && file.isExecutable())
            command.program = file.absoluteFilePath();
    } else {
        command.program = QStandardPaths::findExecutable(name);
    }
    return command;
}

// The run's error left as the evaluator's pending error and then read back as ERR_ reads it.
std::string runError(int code)
{
    rt::currentBindings().setError(code);
    std::string text = lib::ERR_("");
    setERR(text);
    return text;
}

constexpr int NoSuchFile = 2;
constexpr int AccessDenied = 5;
constexpr int Started = 33;

// Waits for the process's end: the calling program thread yields meanwhile, the GUI stack blocks.
void waitForEnd(QProcess& process)
{
    rt::ProgramThread* thread = rt::currentThread();
    if (!thread) {
        process.waitForFinished(-1);
        return;
    }
    QObject::connect(&process, &QProcess::finished, &process, [thread] { rt::wake(thread); });
    rt::waitUntil([&] { return process.state() == QProcess::NotRunning; });
}

// ---- The program's end

std::function<void()>& programClose()
{
    static std::function<void()> close;
    return close;
}

// ---- The registry's replacement

std::string& registryPath()
{
    static std::string path;
    return path;
}

std::string registryFile()
{
    if (!registryPath().empty())
        return registryPath();
    std::string folder = lib::localFolder();
    if (folder.empty())
        folder = lib::Work("APPPATH");
    return folder + lib::Work("APP") + ".REG";
}

const char* const rootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                 "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

// The section of a key: its root and sub-key. A first element that names no root leaves the whole
// key as the sub-key under HKEY_CURRENT_USER.
QString keySection(std::string_view key)
{
    const std::string k(lib::trimLeft(key));
    const std::size_t cut = k.find('\\');
    const std::string first = upperWord(k.substr(0, cut));
    std::string root;
    std::string sub;
    for (int i = 0; i < 7 && root.empty(); ++i)
        if (first == std::to_string(i) || first == rootNames[i])
            root = rootNames[i];
    if (root.empty()) {
        root = rootNames[1];
        sub = k;
    } else if (cut != std::string::npos) {
        sub = k.substr(cut + 1);
    }
    QString section = qText(root) + '/' + qText(rt::firstChars(rt::clip(sub), 254));
    section.replace('\\', '/');
    while (section.endsWith('/'))
        section.chop(1);
    return section;
}

// A program's path by its Windows file name: the well-known office programs through the names the
// start-up searches for, any other through its own name (without ".EXE") on PATH.
std::string programPath(std::string_view key)
{
    const lib::OfficePrograms& office = lib::officePrograms();
    const struct {
        const char* name;
        const std::vector<std::string>* candidates;
    } known[] = {{"EXCEL.EXE", &office.spreadsheet},  {"WINWORD.EXE", &office.wordProcessor},
                 {"IEXPLORE.EXE", &office.browser},   {"NOTEPAD.EXE", &office.textViewer},
                 {"SOFFICE.EXE", &office.office}};
    const std::string name = upperWord(key);
    if (name.empty())
        return {};
    for (const auto& k : known)
        if (name == k.name)
            return lib::findFirstProgram(*k.candidates);
    std::string plain(rt::clip(lib::trimLeft(key)));
    if (std::string found = lib::findProgram(plain); !found.empty())
        return found;
    if (name.size() > 4 && name.ends_with(".EXE"))
        plain.resize(plain.size() - 4);
    for (const std::string& candidate : {plain, lib::lowerText(plain)})
        if (std::string found = lib::findProgram(candidate); !found.empty())
            return found;
    return {};
}

} // namespace

// ---- The clipboard and the program's end, shared with the work functions

std::string clipboardText()
{
    if (QClipboard* clipboard = systemClipboard())
        return clipboard->text().toStdString();
    return processClipboard();
}

void setClipboardText(std::string_view text)
{
    if (QClipboard* clipboard = systemClipboard())
        clipboard->setText(qText(text));
    else
        processClipboard() = std::string(text);
}

void setProgramClose(std::function<void()> close)
{
    programClose() = std::move(close);
}

void closeProgramDown()
{
    if (programClose())
        programClose()();
    else if (QCoreApplication::instance())
        QCoreApplication::exit(0);
    // The calling thread goes no further: the frame's close-down ends every thread.
    if (rt::currentThread())
        throw rt::ThreadCancelled{};
}

// ---- Threads and programs

std::string Start1(std::string_view program)
{
    if (RuntimeOnly(2))
        return ERR();
    std::string text;
    if (rt::blank(program)) {
        text = clipboardText();
    } else {
        text = std::string(program);
        setClipboardText(text);
    }
    // The text goes to the new thread directly: a clipboard changed meanwhile cannot change what runs.
    return std::to_string(rt::start([text] { PRG(text); }));
}

std::string Stop1(std::string_view thread)
{
    const long number = lib::textNumber(thread);
    if (number > 0)
        rt::post(rt::event::CloseDown, int(number));
    return std::string(thread);
}

std::string CHAIN(std::string_view program)
{
    if (RuntimeOnly(0))
        return ERR();
    const Command command = splitCommand(program);
    if (command.program.isEmpty() || !QProcess::startDetached(command.program, command.arguments))
        return runError(NoSuchFile);
    closeProgramDown();
    return {};
}

std::string RUN(std::string_view command, std::string_view wait)
{
    if (RuntimeOnly(2))
        return ERR();
    const Command c = splitCommand(command);
    if (c.program.isEmpty())
        return runError(NoSuchFile);
    if (lib::textNumber(wait) == 0) {
        if (!QProcess::startDetached(c.program, c.arguments))
            return runError(AccessDenied);
        return {};
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(c.program, c.arguments);
    if (!process.waitForStarted())
        return runError(AccessDenied);
    waitForEnd(process);
    return {};
}

std::string RUNEXE(std::string_view file, std::string_view show)
{
    if (RuntimeOnly(2))
        return ERR();
    return std::to_string(glo::RUNEXE(file, int(lib::textNumber(show))));
}

std::string RUNWIN(std::string_view command, std::string_view)
{
    if (RuntimeOnly(2))
        return ERR();
    const Command c = splitCommand(command);
    if (c.program.isEmpty() || !QProcess::startDetached(c.program, c.arguments))
        return std::to_string(NoSuchFile);
    return std::to_string(Started);
}

std::string ExDDE(std::string_view op, std::string_view, std::string_view)
{
    if (RuntimeOnly(0))
        return ERR();
    const std::string word = upperWord(op);
    if (word == "CLIENT" || word == "EXECUTE") {
        setERR("Err: ExDDE " + word);
        return ERR();
    }
    return {};
}

std::string PopMENU(std::string_view menu, std::string_view x, std::string_view y)
{
    if (RuntimeOnly(3))
        return {};
    if (rt::blank(menu))
        return {};
    const std::string items(rt::clip(menu));
    const int chosen = !rt::blank(x) && !rt::blank(y)
                           ? lib::ListControl::popup(items, int(lib::textNumber(x)), int(lib::textNumber(y)))
                           : lib::ListControl::popup(items);
    return chosen > 0 ? std::to_string(chosen) : std::string();
}

void setRegistryFile(std::string path)
{
    registryPath() = std::move(path);
}

std::string Reg(std::string_view op, std::string_view key, std::string_view name, std::string_view value)
{
    if (RuntimeOnly(2))
        return ERR();
    const std::string word = upperWord(op);
    if (word == "FIND")
        return programPath(key);
    if (word != "GET" && word != "SET" && word != "DEL")
        return "Reg! Нет функции ! " + word;
    // The store is opened for this call only and written back before the call returns.
    QSettings store(qText(registryFile()), QSettings::IniFormat);
    const QString section = keySection(key);
    const QString valueName = qText(rt::firstChars(rt::clip(lib::trimLeft(name)), 80));
    std::string result;
    if (word == "GET") {
        store.beginGroup(section);
        result = rt::firstChars(store.value(valueName).toString().toStdString(), 255);
        store.endGroup();
    } else if (word == "SET") {
        result = rt::firstChars(rt::clip(value), 255);
        store.beginGroup(section);
        store.setValue(valueName, qText(result));
        store.endGroup();
    } else {
        store.remove(section);
    }
    store.sync();
    return result;
}

namespace {

using Function = std::string (*)(Params);

// The functions of this group under their vocabulary names.
const struct {
    const char* name;
    Function function;
} suppliedFunctions[] = {
    {"Start1", [](Params p) { return Start1(p[0]); }},
    {"Stop1", [](Params p) { return Stop1(p[0]); }},
    {"CHAIN", [](Params p) { return CHAIN(p[0]); }},
    {"RUN", [](Params p) { return RUN(p[0], p[1]); }},
    {"RUNEXE", [](Params p) { return RUNEXE(p[0], p[1]); }},
    {"RUNWIN", [](Params p) { return RUNWIN(p[0], p[1]); }},
    {"ExDDE", [](Params p) { return ExDDE(p[0], p[1], p[2]); }},
    {"PopMENU", [](Params p) { return PopMENU(p[0], p[1], p[2]); }},
    {"Reg", [](Params p) { return Reg(p[0], p[1], p[2], p[3]); }},
    {"SysMetrics", [](Params p) { return SysMetrics(p[0], p[1], p[2]); }},
    {"SysInfo", [](Params p) { return SysInfo(p[0], p[1], p[2]); }},
    {"LocInfo", [](Params p) { return LocInfo(p[0], p[1], p[2]); }},
    {"Work", [](Params p) { return Work(p[0], p[1], p[2], p[3], p[4]); }},
    {"Wrk1", [](Params p) { return Wrk1(p[0], p[1], p[2], p[3], p[4]); }},
};

} // namespace

void supplyProgramFunctions(bool supply)
{
    for (const auto& f : suppliedFunctions)
        setFormulaFunction(f.name, supply ? FormulaFunction(f.function) : FormulaFunction());
}

} // namespace reports

/*
 * Drives a spreadsheet application through a helper process: requests go to its standard input as
 * lines of JSON, and a line comes back for each. start launches the helper and stores the Process
 * once its READY line has come; get, set, call and batch pass through ask, which writes a line and
 * waits for the reply. If no reply comes, the helper is ended and the connection stays dead until
 * the next start. Process ids and connection objects are also kept in two process-wide lists under
 * startedMutex.
 */
#include "reports/spreadsheet/office_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <set>

#include <signal.h>
#include <sys/types.h>

#include "library/globals/globals.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace reports::spreadsheet {
namespace {

std::mutex settingsMutex;
std::string bridgeScript;
int requestTimeout = 60000;
int startTimeout = 120000;

// The bridge and office processes the program started and has not seen end: the program's end
// ends them (a bridge also ends its office when its input closes).
struct Started {
    qint64 bridge = 0;
    qint64 officeGroup = 0;
};
// Guards both started() and live(). It is not recursive and forget takes it, so it must not be
// held while calling end or Process::kill.
std::mutex startedMutex;
std::vector<Started>& started()
{
    static std::vector<Started> list;
    return list;
}
std::set<OfficeConnection*>& live()
{
    static std::set<OfficeConnection*> connections;
    return connections;
}

// Called after the bridge has been waited for, so that an id the system may reuse is not signalled
// later.
void forget(qint64 bridge)
{
    std::lock_guard lock(startedMutex);
    std::erase_if(started(), [bridge](const Started& s) { return s.bridge == bridge; });
}

// Zero stands for an id not known yet. The checks matter because kill and killpg take 0 as the
// caller's own process group, which would hit this program.
void killStarted(const Started& s)
{
    if (s.bridge > 0)
        ::kill(pid_t(s.bridge), SIGTERM);
    if (s.officeGroup > 0)
        ::killpg(pid_t(s.officeGroup), SIGKILL);
}

// At the process's exit, whatever is still running goes (without Qt, which may be gone by then).
struct ExitGuard {
    ~ExitGuard()
    {
        std::lock_guard lock(startedMutex);
        for (const Started& s : started())
            killStarted(s);
        started().clear();
    }
};
ExitGuard exitGuard;

QString bridgePath()
{
    std::lock_guard lock(settingsMutex);
    if (!bridgeScript.empty())
        return QString::fromStdString(bridgeScript);
    return QDir(QCoreApplication::applicationDirPath()).filePath("calc_bridge.py");
}

// The Python that has the office's UNO module: the system's own before any other on PATH.
QString python()
{
    const QString system = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    return system.isEmpty() ? QStandardPaths::findExecutable("python3") : system;
}

QString temporaryFolder()
{
    const std::string_view configured = rt::clip(glo::process().PATHTEMP);
    const QString folder = QString::fromUtf8(configured.data(), qsizetype(configured.size()));
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return QFileInfo(folder).absoluteFilePath();
    return QDir::tempPath();
}

int timeout(bool starting)
{
    std::lock_guard lock(settingsMutex);
    return starting ? startTimeout : requestTimeout;
}

// Compact JSON escapes line breaks inside a path or value, so the added newline alone marks the
// request's end. A read gives {"k":"get","p":"Application.Cells(2,3).Value"}.
QByteArray requestLine(const OfficeRequest& r)
{
    QJsonObject o;
    o["k"] = r.kind == OfficeRequest::Get ? "get" : r.kind == OfficeRequest::Set ? "set" : "call";
    o["p"] = QString::fromStdString(r.path);
    if (r.kind == OfficeRequest::Set)
        o["v"] = QString::fromStdString(r.value);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

struct OfficeConnection::Process {
    QProcess bridge;
    qint64 pid = 0;
    qint64 officeGroup = 0;
    QString profile; // the office's private profile, which the bridge removes when it ends
    // Set while a program thread sleeps in readLine, so that the handlers connected in start know
    // whom to wake.
    rt::ProgramThread* waiting = nullptr;

    // The next line of the bridge within the time-out; false when none came (or it ended).
    bool readLine(QByteArray& line, int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (!bridge.canReadLine()) {
            // The time-out covers the whole line, not each piece of it: with 60000 ms allowed and
            // 20000 gone, the next wait gets 40000. A full line already buffered is returned even
            // if the bridge has ended, because the loop tests that first.
            const qint64 left = milliseconds - clock.elapsed();
            if (bridge.state() == QProcess::NotRunning || left <= 0)
                return false;
            if (rt::ProgramThread* thread = rt::currentThread()) {
                waiting = thread;
                rt::waitUntil(
                    [this] { return bridge.canReadLine() || bridge.state() == QProcess::NotRunning; },
                    int(left));
                waiting = nullptr;
            } else {
                bridge.waitForReadyRead(int(left));
            }
        }
        line = bridge.readLine().trimmed();
        return true;
    }

    // Ends the bridge at once, with its office process.
    void kill()
    {
        killStarted({pid, officeGroup});
        bridge.kill();
        bridge.waitForFinished(5000);
        forget(pid);
        // the bridge had no time to remove it: its locks beside workbooks then show as stale
        if (!profile.isEmpty() && QFileInfo(profile).fileName().startsWith("calc_profile_"))
            QDir(profile).removeRecursively();
    }
};

OfficeConnection::OfficeConnection()
{
    std::lock_guard lock(startedMutex);
    live().insert(this);
}

OfficeConnection::~OfficeConnection()
{
    // This comes before the lock, since end can reach forget, which takes the same mutex.
    end();
    std::lock_guard lock(startedMutex);
    live().erase(this);
}

std::string officeProgram()
{
    for (const char* name : {"soffice", "libreoffice"})
        if (const QString found = QStandardPaths::findExecutable(name); !found.isEmpty())
            return found.toStdString();
    return {};
}

// An earlier process is ended first, so a second start replaces it. On failure process_ stays
// empty, and requests then fail at once.
bool OfficeConnection::start()
{
    end();
    const std::string office = officeProgram();
    const QString script = bridgePath();
    const QString interpreter = python();
    if (office.empty() || interpreter.isEmpty() || !QFileInfo::exists(script))
        return false;
    auto p = std::make_unique<Process>();
    Process* raw = p.get();
    // The captured pointer stays valid after the move into process_: the unique_ptr changes hands,
    // the Process stays where it is.
    QObject::connect(&p->bridge, &QProcess::readyReadStandardOutput, [raw] {
        if (raw->waiting)
            rt::wake(raw->waiting);
    });
    QObject::connect(&p->bridge, &QProcess::finished, [raw] {
        if (raw->waiting)
            rt::wake(raw->waiting);
    });
    p->bridge.setProcessChannelMode(QProcess::SeparateChannels);
    p->bridge.setStandardErrorFile(QProcess::nullDevice());
    // A fresh name for each start keeps offices running side by side from sharing a pipe.
    const QString pipe = "yarven_calc_" + QUuid::createUuid().toString(QUuid::Id128);
    p->bridge.start(interpreter, {script, QString::fromStdString(office), temporaryFolder(), pipe});
    if (!p->bridge.waitForStarted(10000))
        return false;
    p->pid = p->bridge.processId();
    {
        std::lock_guard lock(startedMutex);
        started().push_back({p->pid, 0});
    }
    QByteArray line;
    if (!p->readLine(line, timeout(true)) || !line.startsWith("READY ")) {
        p->kill();
        return false;
    }
    // For "READY 4321 /tmp/calc_profile_a" the group is 4321 and the profile is cut from position
    // 6 + 4 + 1 = 11 rather than taken from the split, so blanks in the path survive.
    // Process::kill deletes that folder if its name begins with calc_profile_ and leaves another
    // path alone.
    const QList<QByteArray> ready = line.mid(6).split(' ');
    p->officeGroup = ready.value(0).toLongLong();
    p->profile = QString::fromUtf8(line.mid(6 + ready.value(0).size() + 1));
    {
        std::lock_guard lock(startedMutex);
        for (Started& s : started())
            if (s.bridge == p->pid)
                s.officeGroup = p->officeGroup;
    }
    process_ = std::move(p);
    return true;
}

bool OfficeConnection::alive() const
{
    return process_ && process_->bridge.state() == QProcess::Running;
}

// Takes the next line from the bridge as the answer to this one. Answers are not matched to
// requests by a number, so a connection must serve one request at a time, and a late answer would
// pass for the next request's; hence the kill on a time-out. The result is empty whenever ok is
// false.
std::optional<std::string> OfficeConnection::ask(const std::string& line, bool& ok)
{
    ok = false;
    if (!alive())
        return std::nullopt;
    process_->bridge.write(QByteArray::fromStdString(line));
    QByteArray answer;
    if (!process_->readLine(answer, timeout(false))) {
        // No answer in time: the office is taken as hung, and the next opening starts afresh.
        process_->kill();
        process_.reset();
        return std::nullopt;
    }
    const QJsonObject o = QJsonDocument::fromJson(answer).object();
    ok = o.value("ok").toBool();
    if (!ok)
        return std::nullopt;
    return o.value("v").toString().toStdString();
}

std::optional<std::string> OfficeConnection::get(std::string_view path)
{
    bool ok = false;
    return ask(requestLine({OfficeRequest::Get, std::string(path), {}}).toStdString(), ok);
}

bool OfficeConnection::set(std::string_view path, std::string_view value)
{
    bool ok = false;
    ask(requestLine({OfficeRequest::Set, std::string(path), std::string(value)}).toStdString(), ok);
    return ok;
}

bool OfficeConnection::call(std::string_view path)
{
    bool ok = false;
    ask(requestLine({OfficeRequest::Call, std::string(path), {}}).toStdString(), ok);
    return ok;
}

// Requests are rendered by requestLine and parsed back, so they have the same form as single ones.
// The whole batch shares the time-out of one request. The count of failures is read from text: "2"
// gives 2.
int OfficeConnection::batch(const std::vector<OfficeRequest>& requests)
{
    QJsonArray list;
    for (const OfficeRequest& r : requests)
        list.append(QJsonDocument::fromJson(requestLine(r)).object());
    QJsonObject o;
    o["k"] = "batch";
    o["r"] = list;
    bool ok = false;
    const std::optional<std::string> failed =
        ask((QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n').toStdString(), ok);
    return ok && failed ? std::atoi(failed->c_str()) : -1;
}

void OfficeConnection::end()
{
    if (!process_)
        return;
    // Taken out of process_ first, so the connection counts as dead during the wait and a repeated
    // end returns at once.
    std::unique_ptr<Process> p = std::move(process_);
    // A bridge that has already stopped goes straight to kill, which also clears up its office
    // group and profile.
    if (p->bridge.state() == QProcess::Running) {
        p->bridge.write("{\"k\":\"quit\"}\n");
        p->bridge.closeWriteChannel();
        if (p->bridge.waitForFinished(15000)) {
            forget(p->pid);
            if (p->officeGroup > 0)
                ::killpg(pid_t(p->officeGroup), SIGKILL); // an office child that outlived its bridge
            return;
        }
    }
    p->kill();
}

void setBridgeScript(std::string path)
{
    std::lock_guard lock(settingsMutex);
    bridgeScript = std::move(path);
}

void setRequestTimeout(int milliseconds)
{
    std::lock_guard lock(settingsMutex);
    requestTimeout = milliseconds;
}

void setStartTimeout(int milliseconds)
{
    std::lock_guard lock(settingsMutex);
    startTimeout = milliseconds;
}

void endAllConnections()
{
    std::vector<OfficeConnection*> connections;
    {
        // Copied under the lock and ended outside it, since end takes the mutex again through
        // forget.
        std::lock_guard lock(startedMutex);
        connections.assign(live().begin(), live().end());
    }
    for (OfficeConnection* c : connections)
        c->end();
}

int runningConnections()
{
    std::lock_guard lock(startedMutex);
    return int(std::count_if(live().begin(), live().end(), [](OfficeConnection* c) { return c->alive(); }));
}

// The outer quotes are part of the result: a"b becomes "a""b", and an empty text becomes "".
std::string requestQuoted(std::string_view text)
{
    std::string q = "\"";
    for (char ch : text) {
        q += ch;
        if (ch == '"')
            q += '"';
    }
    return q + "\"";
}

} // namespace reports::spreadsheet

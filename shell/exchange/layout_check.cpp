#include "shell/exchange/layout_check.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "data/application_tables.h"
#include "data/tables/AA11.h"
#include "data/tables/AA15.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/globals/globals.h"
#include "library/startup/work_functions.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/exchange_load.h"
#include "shell/folders/data_folders.h"

namespace shell {
namespace {

constexpr const char* MovedAside = "TMP";
constexpr const char* Refused = "Требуется конвертирование!";
constexpr int ProgressStep = 200;

// A field's name after its prefix, as the conversion pairs fields: 30 characters, compared exactly.
std::string pairingName(const std::string& label)
{
    const std::size_t colon = label.find(':');
    return label.substr(colon == std::string::npos ? 0 : colon + 1, 30);
}

// For each current field, the old field with the same name (-1 when none).
std::vector<int> fieldMap(const rt::TableDescription& old, const rt::TableDescription& now)
{
    std::vector<int> map(now.fields.size(), -1);
    for (std::size_t i = 0; i < now.fields.size(); ++i) {
        const std::string name = pairingName(now.fields[i].label);
        for (std::size_t j = 0; j < old.fields.size(); ++j) {
            if (pairingName(old.fields[j].label) == name) {
                map[i] = int(j);
                break;
            }
        }
    }
    return map;
}

// The converter's window, on a program thread only: the table's physical name in its title, the
// share converted and the count. Redrawn every 200 records; the conversion's transaction lets it
// repaint, and nothing else runs on the file meanwhile.
class ConverterWindow {
public:
    explicit ConverterWindow(const std::string& physicalName)
    {
        if (!rt::currentThread())
            return;
        window_ = std::make_unique<rt::Window>("Конвертор " + physicalName);
        bar_ = window_->addProgress(0, 100, "?PR1");
        count_ = window_->addEntry("@s20", "?P11");
    }
    void counted(std::int64_t done, std::int64_t total)
    {
        if (!window_ || done % ProgressStep != 0)
            return;
        window_->setValue(bar_, rt::numberText(std::int64_t(
                                    total ? std::llround(100.0 * double(done) / double(total)) : 0)));
        window_->setValue(count_, rt::numberText(std::int64_t(done)));
        window_->setTimer(1);
        rt::Event ev;
        while (window_->next(ev) && ev.number != rt::event::Timer) {
        }
        window_->setTimer(0);
    }

private:
    std::unique_ptr<rt::Window> window_;
    int bar_ = 0, count_ = 0;
};

int failed(Conversion& c, int error)
{
    c.error = error;
    c.converted = c.kept = 0;
    c.keptIn.clear();
    return error;
}

// One run of the check: the question is asked and the backup made at most once.
struct CheckRun {
    std::string folder;     // the folder checked, with its closing separator
    std::string dataFolder; // GLO:PATHBASE
    bool backedUp = false;
    bool refused = false;
    std::vector<std::string> notes; // told to the user once the check has run
    std::vector<HeldFile*> held;    // the files a load holds, read through their holds
};

// The hold of a load on the data file at path, when the load holds that file.
HeldFile* holdOf(const CheckRun& run, const std::string& path)
{
    for (HeldFile* file : run.held)
        if (file && file->error() == 0 && rt::sameFileOrFolder(file->path(), path))
            return file;
    return nullptr;
}

// A session for the data file: the hold's when the file is held (where an attach by its name could
// reach another file), otherwise one of its own.
class CheckSession {
public:
    explicit CheckSession(HeldFile* held)
    {
        if (!held)
            own_.emplace();
        session_ = held ? &held->session() : &*own_;
    }
    rt::DataSession& operator*() { return *session_; }

private:
    std::optional<rt::DataSession> own_;
    rt::DataSession* session_;
};

Conversion convertIn(rt::DataSession& session, const rt::TableDescription& old,
                     const rt::TableDescription& now, const std::string& path, const std::string& nameInFile);

// "SAVE/yyyymmdd hh-mm-ss/" under the data folder, the hours with their leading zero.
std::string backupFolder(const std::string& dataFolder)
{
    return dataFolder + "SAVE/" + exchangeMoment() + "/";
}

// Asks once whether to convert, and backs up the data files first. False when the check must stop.
bool askAndBackUp(CheckRun& run)
{
    if (run.backedUp)
        return true;
    const std::string target = backupFolder(run.dataFolder);
    lib::runState().B[0] = target;
    const std::string answer = lib::Mes("Конвертировать ?|Текущее состояние будет сохранено в|" + target,
                                        "Требуется конвертирование !", "6", "2", "2");
    if (answer != "2")
        return false;
    WaitCursor cursor;
    std::string problem;
    if (lib::Work("ADDDIR", run.dataFolder + "SAVE").empty() || lib::Work("ADDDIR", target).empty()) {
        problem = "Не удалось создать папку " + target;
    } else {
        // Each folder's files as one set; a file the folder does not hold is not there to keep.
        const auto files = [](const std::string& folder) {
            std::vector<SourceFile> set;
            for (const std::string& name : workingFileNames())
                set.push_back({folder + name, true});
            return set;
        };
        CopyReport report = copyDataSet(files(run.dataFolder), target, BackupRun);
        if (report.failures.empty() && !rt::sameFileOrFolder(run.folder, run.dataFolder)) {
            // The folder being checked is backed up as well: it is the one converted.
            if (lib::Work("ADDDIR", target + "SOURCE").empty())
                report.failures.push_back("Не удалось создать папку " + target + "SOURCE");
            else
                report = copyDataSet(files(run.folder), target + "SOURCE/", BackupRun);
        }
        if (!report.failures.empty())
            problem = report.failures.front();
    }
    if (!problem.empty()) {
        rt::message("Резервная копия не сделана: " + problem, "Ошибка", rt::MessageIcon::Hand);
        return false;
    }
    run.backedUp = true;
    return true;
}

void note(CheckRun& run, const std::string& path, const std::string& table, const Conversion& c)
{
    if (c.neitherLayout)
        run.notes.push_back("Файл " + path + ": таблица " + table +
                            " хранится в неизвестной структуре и оставлена без изменений.");
    else if (c.error)
        run.notes.push_back("Файл " + path + ": таблица " + table +
                            " не конвертирована: " + rt::dataErrorText(c.error) + ".");
    else if (c.kept)
        run.notes.push_back("Файл " + path + ": таблица " + table + ": " + std::to_string(c.kept) +
                            " записей не приняты новой структурой и сохранены в таблице " + c.keptIn + ".");
}

// Step of the check: the table of the file converts from the old layout when it is stored in a
// layout other than the current one.
void checkTable(CheckRun& run, const char* label, const char* oldPrefix, const std::string& folder, bool ask)
{
    if (run.refused)
        return;
    const rt::TableDescription& now = *data::tableByLabel(label);
    const rt::TableDescription& old = *data::oldLayoutByPrefix(oldPrefix);
    HeldFile* held = holdOf(run, folder + now.file);
    const std::string path = held ? held->path() : folder + now.file;
    {
        CheckSession session(held);
        rt::TableCopy table(now, *session);
        if (table.openExisting(path, {}, rt::OpenMode::Exclusive) != rt::DataErr::BadLayout)
            return;
    }
    {
        // Stored in neither layout: nothing to convert, and nothing to ask about.
        CheckSession session(held);
        rt::TableCopy table(old, *session);
        if (table.openExisting(path, {}, rt::OpenMode::Exclusive) == rt::DataErr::BadLayout) {
            Conversion c;
            c.neitherLayout = true;
            note(run, path, now.nameInFile, c);
            return;
        }
    }
    if (ask && !askAndBackUp(run)) {
        run.refused = true;
        return;
    }
    CheckSession session(held);
    note(run, path, now.nameInFile, convertIn(*session, old, now, path, now.nameInFile));
}

// Devices without their hospital take that of their department, in one transaction.
void fillDeviceHospitals(const CheckRun& run, const std::string& file)
{
    HeldFile* held = holdOf(run, file);
    const std::string path = held ? held->path() : file;
    CheckSession checking(held);
    rt::DataSession& session = *checking;
    rt::TableCopy devices(data::tableOf(AA15::table), session),
        departments(data::tableOf(AA11::table), session);
    if (devices.openExisting(path, {}, rt::OpenMode::Exclusive) != 0 ||
        departments.openExisting(path, {}, rt::OpenMode::Exclusive) != 0)
        return;
    std::unique_ptr<rt::DataTransaction> transaction;
    devices.setStart();
    while (devices.next() == 0) {
        if (!rt::clip(devices.record().text(AA15::IDLPU.index)).empty())
            continue;
        departments.record().clear();
        departments.record().setText(AA11::IDO.index, devices.record().text(AA15::IDO.index));
        if (departments.get(AA11::KIDO.index) != 0)
            continue;
        if (!transaction) {
            transaction = std::make_unique<rt::DataTransaction>(
                session, std::vector<rt::TableCopy*>{&devices, &departments}, 1);
            if (transaction->error())
                return;
        }
        devices.record().setText(AA15::IDLPU.index, departments.record().text(AA11::ID.index));
        if (devices.put() != 0)
            return;
    }
    if (transaction)
        transaction->commit();
}

} // namespace

std::string keptTableName(const std::string& name)
{
    return name + "_НЕ_ПРИНЯТЫ";
}

Conversion convertTable(const rt::TableDescription& old, const rt::TableDescription& now,
                        const std::string& path, const std::string& nameInFile)
{
    rt::DataSession session;
    return convertIn(session, old, now, path, nameInFile);
}

namespace {

Conversion convertIn(rt::DataSession& session, const rt::TableDescription& old,
                     const rt::TableDescription& now, const std::string& path, const std::string& nameInFile)
{
    Conversion c;
    rt::TableCopy first(old, session);
    if (const int e = first.openExisting(path, nameInFile, rt::OpenMode::Shared)) {
        c.neitherLayout = e == rt::DataErr::BadLayout;
        c.error = c.neitherLayout ? 0 : e;
        return c;
    }
    const rt::DataResult<std::int64_t> total = first.count();
    if (!total) {
        failed(c, total.error().code);
        return c;
    }
    ConverterWindow window(path + "\\!" + nameInFile);
    WaitCursor cursor;
    rt::DataTransaction transaction(session, {&first}, 1);
    if (transaction.error()) {
        failed(c, transaction.error());
        return c;
    }
    first.close(); // the file stays attached until the transaction ends
    if (const int e = rt::renameDataTable(session, path, nameInFile, MovedAside)) {
        failed(c, e);
        return c;
    }
    rt::TableCopy moved(old, session), current(now, session), kept(old, session);
    int e = current.create(path, nameInFile);
    if (e == 0)
        e = moved.openExisting(path, MovedAside);
    if (e) {
        failed(c, e);
        return c;
    }
    const std::vector<int> map = fieldMap(old, now);
    moved.setStart();
    std::int64_t done = 0;
    while ((e = moved.next()) == 0) {
        window.counted(done, *total);
        ++done;
        current.record().clear();
        for (std::size_t i = 0; i < map.size(); ++i)
            if (map[i] >= 0)
                current.record().setText(int(i), moved.record().text(map[i]));
        if ((e = current.add()) == 0) {
            ++c.converted;
            continue;
        }
        if (e != rt::DataErr::DuplicateKey)
            break;
        // Refused by a key of the current layout: kept as it was, beside the table.
        if (!kept.isOpen()) {
            c.keptIn = keptTableName(nameInFile);
            if ((e = kept.create(path, c.keptIn)) != 0)
                break;
        }
        kept.record() = moved.record();
        if ((e = kept.add()) != 0)
            break;
        ++c.kept;
    }
    if (e != rt::DataErr::RecordNotAvailable) {
        failed(c, e);
        return c;
    }
    moved.close();
    current.close();
    kept.close();
    if ((e = rt::dropDataTable(session, path, MovedAside)) != 0 || (e = transaction.commit()) != 0)
        failed(c, e);
    return c;
}

} // namespace

bool CHECKCONVERT(const std::string& folder)
{
    return CHECKCONVERT(folder, {});
}

bool CHECKCONVERT(const std::string& folder, const std::vector<HeldFile*>& held)
{
    const glo::ProcessGlobals& g = glo::process();
    CheckRun run;
    run.held = held;
    run.dataFolder = lib::withSeparator(std::string(rt::clip(g.PATHBASE)));
    run.folder = folder.empty() ? run.dataFolder : lib::withSeparator(folder);
    const std::string dictionaries = lib::withSeparator(std::string(rt::clip(g.PATHBASE1)));
    checkTable(run, "AA_RO1", "RO1O", run.folder, true);
    checkTable(run, "AA131", "AA131O", run.folder, true);
    if (!run.refused)
        fillDeviceHospitals(run, run.folder + data::tableOf(AA15::table).file);
    checkTable(run, "AA15", "AA15O", run.folder, true);
    checkTable(run, "R1PROD", "PROO", dictionaries, false);
    checkTable(run, "BB9", "B9O", dictionaries, false);
    if (run.refused) {
        rt::message(Refused, {}, rt::MessageIcon::Hand);
        closeDown();
        return false;
    }
    for (const std::string& text : run.notes)
        rt::message(text, "Конвертирование", rt::MessageIcon::Exclamation);
    return true;
}

} // namespace shell

#include "shell/folders/data_folders.h"

#include <filesystem>

#include "data/application_tables.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/dialogs/text_window.h"
#include "library/globals/globals.h"
#include "library/startup/start_app.h"
#include "library/startup/work_functions.h"
#include "library/stores/settings_store.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_session.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/physical_name.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"
#include "runtime/data/whole_data_file.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/program_end.h"

namespace shell {
namespace {

constexpr const char* DataFiles[] = {"LPU_MT.TPS", "REG_MT.TPS"};
constexpr const char* LineEnd = "\r\n";

std::function<void()>& closeDownAction()
{
    static std::function<void()> action;
    return action;
}

int versiaNumber()
{
    static const int number = data::tableNumber("VERSIA");
    return number;
}

// VERSIA as the check opens it: a table that is not there is a failure, never created.
const rt::TableDescription& versiaToCheck()
{
    static const rt::TableDescription d = [] {
        rt::TableDescription t = *data::tableByLabel("VERSIA");
        t.createWhenMissing = false;
        return t;
    }();
    return d;
}

std::string version()
{
    return std::string(rt::clip(glo::process().VERSIA));
}

void append(const std::string& text)
{
    lib::JobState& s = lib::jobState();
    s.ERR = rt::firstChars(s.ERR + text, 1000);
}

// Judges the VERSIA table of a data file: versia open, or the error of its open (name: its physical
// name, path: the file). True when it passed; otherwise its text is appended to the thread's message
// text. `shownName` is the file's name as the caller gave it.
bool judgeVersia(rt::TableCopy& versia, int openError, const std::string& name, const std::string& path,
                 const std::string& shownName)
{
    if (openError) {
        // A file that is there but cannot be written is not missing: the text says which it is.
        std::error_code ec;
        const bool there = openError == rt::DataErr::AccessDenied && std::filesystem::exists(path, ec);
        append((there ? "Нет доступа на запись! " : "Отсутствует! ") + std::string(rt::clip(name)) + " " +
               rt::numberText(std::int64_t(openError)) + " " + rt::dataErrorText(openError) + LineEnd);
        return false;
    }
    versia.setStart();
    const bool found = versia.next() == 0;
    const std::string stored = found ? std::string(rt::clip(versia.record().text(0))) : std::string();
    versia.setStart();
    if (found && stored.find(version()) != std::string::npos)
        return true;
    append("Версия - " + std::string(rt::clip(shownName)) + " = " + stored + LineEnd + "Нужна - " +
           version() + LineEnd);
    return false;
}

// Checks the VERSIA table inside file; `shownName` is the file's name as the caller gave it.
bool checkVersiaTable(const std::string& file, const std::string& shownName)
{
    std::string& name = data::tableFileName(versiaNumber());
    name = rt::firstChars(file + "\\!VERSIA", data::TableFileNameLength);
    const rt::PhysicalName physical = rt::splitPhysicalName(name);
    rt::TableCopy versia(versiaToCheck(), data::threadSession());
    const int error = versia.open(physical.path, physical.nameInFile, rt::OpenMode::Shared);
    const bool passed = judgeVersia(versia, error, name, physical.path, shownName);
    if (!error)
        versia.close();
    return passed;
}

// The version record that LPU_MT.TPS and REG_MT.TPS hold from the start.
std::vector<rt::RecordInFile> versionRecord()
{
    rt::Record version(*data::tableByLabel("VERSIA"));
    version.clear();
    version.setText(0, glo::process().VERSIA);
    return {{"VERSIA", std::move(version)}};
}

// A data file that is not there yet is made whole, with every table it declares and its records
// (the version record of the data folder's files), before it gets its name: no other station and no
// later start ever sees it half made. A file that cannot be made fails, saying why in the thread's
// message text: a full disk, or a folder that cannot be written.
bool createDataFile(const std::string& file, const char* name, const std::vector<rt::RecordInFile>& records)
{
    rt::DataError error;
    if (rt::makeWholeDataFile(file, data::declaredTables(name), records, &error) == 0)
        return true;
    if (error.diskFull)
        append(std::string(rt::DiskFullText) + " Файл " + file + " не создан." + LineEnd);
    else if (error.code == rt::DataErr::AccessDenied)
        append("Нет доступа на запись в папку " + std::filesystem::path(file).parent_path().string() +
               ": файл " + name + " не создан." + LineEnd);
    else
        append("Файл " + file + " не создан: " + rt::numberText(std::int64_t(error.code)) + " " +
               rt::dataErrorText(error.code) + LineEnd);
    return false;
}

// Checks a data file of the data folder. One whose creation was cut short by an earlier build or
// a crash (no record in any table, so no version record either) is completed first and checked
// again; one that holds records without a version is somebody's data and fails as it stands.
bool checkDataFolderFile(const std::string& file, const char* name)
{
    const std::string collected = lib::jobState().ERR;
    if (checkVersiaTable(file, name))
        return true;
    if (rt::completeDataFile(file, data::declaredTables(name), versionRecord()) != 0)
        return false;
    lib::jobState().ERR = collected;
    return checkVersiaTable(file, name);
}

std::string storedFolder(const char* name)
{
    return std::string(rt::clip(lib::Loc(name)));
}

// A default folder is made when missing, so that the data files can be created in it.
std::string madeFolder(const std::string& folder)
{
    if (lib::Work("EXIST", folder).empty())
        lib::Work("ADDDIR", folder);
    return folder;
}

// Shows the text (the message function clears the thread's message text; it is put back) and asks
// for the close-down.
void failStartUp(std::string text)
{
    const std::string collected = lib::jobState().ERR;
    lib::Mes(text);
    lib::jobState().ERR = collected;
    closeDown();
}

// A new dictionaries folder gets its data file at once, whole, so that the next start finds it
// there. False when it cannot be made: the reason is in the thread's message text.
bool createDictionariesFile(const std::string& folder)
{
    if (!lib::Work("EXIST", folder + "BASE_MT.TPS").empty())
        return true;
    lib::jobState().ERR.clear();
    return createDataFile(folder + "BASE_MT.TPS", "BASE_MT.TPS", {});
}

// The working data files of the folders now in force: the start has found or made each of them, and
// from now on no open of a table makes one anew (one taken away while the program runs stays missing,
// and says so, until it is back).
void noteWorkingDataFiles()
{
    const glo::ProcessGlobals& g = glo::process();
    const std::string dictionaries(rt::clip(g.PATHBASE1)), data(rt::clip(g.PATHBASE));
    std::vector<std::string> files;
    if (!dictionaries.empty())
        files.push_back(dictionaries + "BASE_MT.TPS");
    if (!data.empty())
        for (const char* name : DataFiles)
            files.push_back(data + name);
    rt::setWorkingDataFiles(std::move(files));
}

// What stopped runs left in a folder of data files goes: building files that nobody builds any
// more, among them a building name that is a second name of a working data file (a start stopped
// between naming its file and removing that name), which goes without the file being opened. A
// folder that cannot be written keeps them.
void clearStoppedRuns(const std::string& folder)
{
    if (!folder.empty())
        rt::finishSet(folder);
}

} // namespace

void closeDown()
{
    rt::setExitStatus(rt::FatalEnd);
    if (closeDownAction())
        closeDownAction()();
    else if (const int frame = glo::frameThread(); frame != 0)
        rt::post(rt::event::CloseDown, frame);
}

void setCloseDown(std::function<void()> action)
{
    closeDownAction() = std::move(action);
}

std::string defaultDataFolder()
{
    std::string base = lib::localFolder();
    if (base.empty())
        base = lib::Work("APPPATH");
    return base + "BASE_MT/";
}

std::string defaultImageFolder()
{
    return defaultDataFolder() + "IMAGE/";
}

std::string CHECKVERSIA(std::string_view file)
{
    lib::jobState().ERR.clear();
    bool passed = true;
    const std::string given(rt::clip(file));
    if (given.empty()) {
        const std::string folder(rt::clip(glo::process().PATHBASE));
        for (const char* name : DataFiles) {
            const std::string path = folder + name;
            if (lib::Work("EXIST", path).empty() && !createDataFile(path, name, versionRecord())) {
                passed = false;
                continue;
            }
            if (!checkDataFolderFile(path, name))
                passed = false;
        }
    } else {
        passed = checkVersiaTable(given, given);
    }
    return passed ? "Версия " + rt::fixedString(glo::process().VERSIA, 10) : std::string();
}

std::string checkHeldVersion(rt::TableCopy& versia, int openError, std::string_view file)
{
    lib::jobState().ERR.clear();
    const std::string given(rt::clip(file));
    const std::string name = rt::firstChars(given + "\\!VERSIA", data::TableFileNameLength);
    return judgeVersia(versia, openError, name, given, given)
               ? "Версия " + rt::fixedString(glo::process().VERSIA, 10)
               : std::string();
}

bool dictionariesFolderStep(std::string folder)
{
    glo::ProcessGlobals& g = glo::process();
    if (folder.empty())
        folder = lib::FILEDIAL("Найдите путь к СПРАВОЧНИКАМ", "*.*", "Dir");
    if (!folder.empty()) {
        // A chosen folder without the dictionaries file gets it whole, as a new default folder does:
        // no open of a dictionary makes it later.
        if (!createDictionariesFile(folder)) {
            failStartUp(lib::jobState().ERR);
            return false;
        }
        g.PATHBASE1 = rt::firstChars(folder, 259);
        lib::Prop("LOCSET", "PATHDICTBASE", g.PATHBASE1, "Путь к справочникам");
        data::SETPATH(g.PATHBASE1, "DICT");
    }
    if (rt::clip(g.PATHBASE1).empty()) {
        failStartUp("Путь к справочникам не найден!");
        return false;
    }
    noteWorkingDataFiles();
    return true;
}

void descriptionsFolderStep(std::string folder)
{
    glo::ProcessGlobals& g = glo::process();
    if (folder.empty())
        folder = lib::FILEDIAL("Найдите путь к ОПИСАНИЯМ", "*.*", "Dir");
    if (!folder.empty()) {
        g.PATHIMAGE = rt::firstChars(folder, 250);
        lib::Prop("LOCSET", "PATHIMAGE", g.PATHIMAGE, "Путь к описаниям");
    }
    if (rt::clip(g.PATHIMAGE).empty())
        lib::MsgBX("Путь к ОПИСАНИЯМ не найден!");
}

FolderResult dataFolderStep(std::string folder)
{
    glo::ProcessGlobals& g = glo::process();
    if (folder.empty()) {
        folder = lib::FILEDIAL("Найдите путь к БАЗЕ", "*.*", "Dir");
        if (folder.empty())
            return FolderResult::Cancelled;
    }
    g.PATHBASE = rt::firstChars(folder, 259);
    if (!CHECKVERSIA().empty()) {
        lib::Prop("LOCSET", "PATHBASE", g.PATHBASE, "Путь к БАЗЕ");
        data::SETPATH(g.PATHBASE, "BASE");
        noteWorkingDataFiles();
        return FolderResult::Passed;
    }
    g.PATHBASE.clear();
    failStartUp(lib::jobState().ERR);
    return FolderResult::Failed;
}

bool setDataFolders()
{
    glo::ProcessGlobals& g = glo::process();
    g.VERSIA = rt::fixedString(DataVersion, 10);

    g.PATHBASE1 = rt::firstChars(storedFolder("PATHDICTBASE"), 259);
    if (!g.PATHBASE1.empty() && lib::Work("EXIST", g.PATHBASE1 + "BASE_MT.TPS").empty()) {
        if (!dictionariesFolderStep({}))
            return false;
    }
    if (rt::clip(g.PATHBASE1).empty()) {
        // The file first, the folder stored after: a start cut short in between leaves no stored
        // folder without its file, which the next start would ask for again.
        const std::string folder = madeFolder(defaultDataFolder());
        if (!createDictionariesFile(folder)) {
            failStartUp(lib::jobState().ERR);
            return false;
        }
        if (!dictionariesFolderStep(folder))
            return false;
    }
    data::SETPATH(g.PATHBASE1, "DICT");

    g.PATHIMAGE = rt::firstChars(storedFolder("PATHIMAGE"), 250);
    if (g.PATHIMAGE.empty())
        descriptionsFolderStep(madeFolder(defaultImageFolder()));
    data::SETPATH(g.PATHTEMP, "TEMP");

    g.PATHBASE = rt::firstChars(storedFolder("PATHBASE"), 259);
    if (!g.PATHBASE.empty() && lib::Work("EXIST", g.PATHBASE + "LPU_MT.TPS").empty()) {
        if (dataFolderStep({}) == FolderResult::Failed)
            return false;
    }
    if (rt::clip(g.PATHBASE).empty() &&
        dataFolderStep(madeFolder(defaultDataFolder())) == FolderResult::Failed)
        return false;

    if (CHECKVERSIA().empty()) {
        const std::string collected = lib::jobState().ERR;
        lib::Mes(collected);
        lib::jobState().ERR = collected;
        g.PATHBASE.clear();
        switch (dataFolderStep({})) {
        case FolderResult::Failed:
            return false;
        case FolderResult::Cancelled:
            // Without a data folder the tables would be named into the working folder: the start-up
            // ends as with a failing folder.
            failStartUp(collected);
            return false;
        case FolderResult::Passed:
            break;
        }
    }
    data::SETPATH(g.PATHBASE, "BASE");
    noteWorkingDataFiles();
    clearStoppedRuns(std::string(rt::clip(g.PATHBASE1)));
    if (!rt::sameFileOrFolder(std::string(rt::clip(g.PATHBASE1)), std::string(rt::clip(g.PATHBASE))))
        clearStoppedRuns(std::string(rt::clip(g.PATHBASE)));
    // The temporary folder holds the copy of the hospital file that an unload reads: a stopped
    // unload's copy goes at the next start.
    clearStoppedRuns(std::string(rt::clip(g.PATHTEMP)));
    return true;
}

} // namespace shell

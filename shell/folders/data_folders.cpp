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

// A kind of folder: the local setting that names this station's folder of the kind, the question
// that asks for another one, and the working files it holds.
struct FolderKind {
    const char* setting;
    const char* dialogTitle;
    std::vector<const char*> files;
};

const FolderKind& dictionariesKind()
{
    static const FolderKind kind{
        "PATHDICTBASE", "Найдите путь к СПРАВОЧНИКАМ", {"BASE_MT.TPS", "USER_MT.TPS"}};
    return kind;
}

const FolderKind& dataKind()
{
    static const FolderKind kind{"PATHBASE", "Найдите путь к БАЗЕ", {DataFiles[0], DataFiles[1]}};
    return kind;
}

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

bool fileThere(const std::string& path)
{
    return !lib::Work("EXIST", path).empty();
}

// Whether the local store names folder as this station's folder of the kind: an earlier start
// found or made the kind's files there. The same folder by whatever path it is reached.
bool usedFolder(const FolderKind& kind, const std::string& folder)
{
    const std::string stored = storedFolder(kind.setting);
    return !stored.empty() && !folder.empty() && rt::sameFileOrFolder(stored, folder);
}

// The first of the kind's files that folder does not hold; empty when it holds them all.
std::string missingFile(const FolderKind& kind, const std::string& folder)
{
    for (const char* name : kind.files)
        if (!fileThere(folder + name))
            return name;
    return {};
}

// A working file missing from a folder this station used, as the user reads it: the folder that
// lacks it, or the folder itself not found.
std::string missingText(const std::string& name, const std::string& folder)
{
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return "В папке " + folder + " нет файла " + name + ", с которым эта станция уже работала.";
    return "Папка " + folder + " не найдена: в ней был файл " + name +
           ", с которым эта станция уже работала.";
}

// Makes the file name whole in folder: LPU_MT.TPS and REG_MT.TPS with their version record. False
// when it cannot be made: the reason is in the thread's message text.
bool makeFile(const std::string& folder, const std::string& name)
{
    lib::jobState().ERR.clear();
    const bool versioned = name == DataFiles[0] || name == DataFiles[1];
    return createDataFile(folder + name, name.c_str(),
                          versioned ? versionRecord() : std::vector<rt::RecordInFile>{});
}

// Whether the user wants a new empty file in place of one missing from a folder this station used.
bool makeAnewAsked(const std::string& folder, const std::string& name)
{
    const std::string question = "Создать в папке " + folder + " новый пустой файл " + name + "?|" +
                                 "Всё, что эта и другие станции сохранили в прежнем файле " + name +
                                 ", в новом видно не будет.";
    return lib::Mes(question, {}, "6", "2", "4") == "2"; // Yes and No, No the default
}

enum class Provided { Ready, Declined, Failed };

// What folder lacks of the kind's files is made whole, so that no open of a table makes one later
// and the next start finds them there: at once in a folder new to this station, and in a folder it
// used only when the user asks for each file anew (the file may be only away: moved by a restore
// by hand, or on a share that dropped for a moment). Failed: the reason is in the thread's message
// text.
Provided provideFiles(const FolderKind& kind, const std::string& folder)
{
    const bool used = usedFolder(kind, folder);
    for (const char* name : kind.files) {
        if (fileThere(folder + name))
            continue;
        if (used && !makeAnewAsked(folder, name))
            return Provided::Declined;
        if (!makeFile(folder, name))
            return Provided::Failed;
    }
    return Provided::Ready;
}

enum class Away { Back, Other, End };

// A start finds a working file missing from the folder of the kind that this station used (stored):
// it names the file and its folder and lets the user look again once the file is back, or choose
// another folder (chosen, Other). The same folder chosen again gets a new empty file only when the
// user asks for it. End: the start ends, the reason shown.
Away awayAtStart(const FolderKind& kind, const std::string& stored, std::string& chosen)
{
    for (;;) {
        const std::string name = missingFile(kind, stored);
        if (name.empty())
            return Away::Back;
        const std::string answer = lib::Mes(
            missingText(name, stored) +
                "|Файл могли перенести, или папка в сети временно недоступна.|Верните файл и нажмите "
                "«Повторить» или выберите другую папку.",
            {}, "Повторить|Другая папка|Завершить работу", "3");
        if (answer == "1")
            continue;
        if (answer != "2") {
            closeDown();
            return Away::End;
        }
        chosen = lib::FILEDIAL(kind.dialogTitle, "*.*", "Dir");
        if (chosen.empty()) {
            failStartUp(missingText(name, stored) + "|Другая папка не выбрана: работа программы завершена.");
            return Away::End;
        }
        if (!rt::sameFileOrFolder(chosen, stored))
            return Away::Other;
        if (provideFiles(kind, stored) == Provided::Failed) {
            failStartUp(lib::jobState().ERR);
            return Away::End;
        }
    }
}

// The stored folder of the kind (none: nothing to do) with its files there, found again or made
// anew when the user asked for it, or another folder the user chose, taken by the kind's folder
// step. False when the start ends: the reason has been shown.
bool storedFolderAtStart(const FolderKind& kind, const std::string& stored,
                         const std::function<bool(const std::string&)>& takeOther)
{
    if (stored.empty())
        return true;
    std::string chosen;
    switch (awayAtStart(kind, stored, chosen)) {
    case Away::End:
        return false;
    case Away::Other:
        return takeOther(chosen);
    case Away::Back:
        break;
    }
    return true;
}

// The working data files of the folders now in force: the start has found or made each of them, and
// from now on no open of a table makes one anew (one taken away while the program runs stays missing,
// and says so, until it is back), nor does any word move, remove or write over one. The acts' file
// is made by the first window that needs it, so an open may make it only until it has been there
// once; the users' file, which the start has made or found beside the dictionaries, is held the
// same way, so that a folder set up without one still gets it from the users' step.
void noteWorkingDataFiles()
{
    const glo::ProcessGlobals& g = glo::process();
    const std::string dictionaries(rt::clip(g.PATHBASE1)), data(rt::clip(g.PATHBASE));
    std::vector<rt::WorkingDataFile> files;
    if (!dictionaries.empty()) {
        files.push_back({dictionaries + "BASE_MT.TPS"});
        files.push_back({dictionaries + "USER_MT.TPS", true});
    }
    if (!data.empty()) {
        for (const char* name : DataFiles)
            files.push_back({data + name});
        files.push_back({data + "INV_MT.TPS", true});
    }
    rt::setWorkingDataFiles(files);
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
        // A file missing from the data folder this station used is not made anew: it may be only
        // away, and whatever is saved in a new one would be lost when it came back.
        const bool used = usedFolder(dataKind(), folder);
        for (const char* name : DataFiles) {
            const std::string path = folder + name;
            if (!fileThere(path)) {
                if (used)
                    append(missingText(name, folder) + " Новый файл не создан." + LineEnd);
                if (used || !createDataFile(path, name, versionRecord())) {
                    passed = false;
                    continue;
                }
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
    // The files first, the folder stored after: a start cut short in between leaves no stored folder
    // without its files. A folder this station used that lacks one and whose new file the user
    // declined changes nothing.
    const Provided provided = folder.empty() ? Provided::Declined : provideFiles(dictionariesKind(), folder);
    if (provided == Provided::Failed) {
        failStartUp(lib::jobState().ERR);
        return false;
    }
    if (provided == Provided::Ready) {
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
    // The data folder this station used gets a missing file only when the user asks for it; a folder
    // new to the station gets its files from the version check.
    if (usedFolder(dataKind(), folder)) {
        switch (provideFiles(dataKind(), folder)) {
        case Provided::Declined:
            return FolderResult::Cancelled;
        case Provided::Failed:
            g.PATHBASE.clear();
            failStartUp(lib::jobState().ERR);
            return FolderResult::Failed;
        case Provided::Ready:
            break;
        }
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

    // A folder the local store names is one where an earlier start found or made its files: one of
    // them missing now is away, and is never made at a start without the user asking for it.
    g.PATHBASE1 = rt::firstChars(storedFolder("PATHDICTBASE"), 259);
    if (!storedFolderAtStart(dictionariesKind(), g.PATHBASE1,
                             [](const std::string& other) { return dictionariesFolderStep(other); }))
        return false;
    if (rt::clip(g.PATHBASE1).empty() && !dictionariesFolderStep(madeFolder(defaultDataFolder())))
        return false;
    data::SETPATH(g.PATHBASE1, "DICT");

    g.PATHIMAGE = rt::firstChars(storedFolder("PATHIMAGE"), 250);
    if (g.PATHIMAGE.empty())
        descriptionsFolderStep(madeFolder(defaultImageFolder()));
    data::SETPATH(g.PATHTEMP, "TEMP");

    g.PATHBASE = rt::firstChars(storedFolder("PATHBASE"), 259);
    if (!storedFolderAtStart(dataKind(), g.PATHBASE, [](const std::string& other) {
            return dataFolderStep(other) != FolderResult::Failed;
        }))
        return false;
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

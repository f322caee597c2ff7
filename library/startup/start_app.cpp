#include "library/startup/start_app.h"

#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/globals/globals.h"
#include "library/registry/shipped_jobs.h"
#include "library/startup/job_conversion.h"
#include "library/startup/work_functions.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/program_end.h"

#include <QCoreApplication>
#include <QDir>

namespace lib {
namespace {

struct StartState {
    StartupGlobals globals;
    std::string localFolder;
    ProgramStop stop;
    OfficePrograms office;
};

StartState& state()
{
    static StartState s;
    return s;
}

std::string cstring260(std::string_view text)
{
    return rt::fixedCString(text, 260);
}

// The local folder when the program folder cannot hold the local store: under the user's data
// folder, in a folder of the application's name.
std::string userDataFolder(const std::string& app)
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/share";
    return withSeparator(base.toStdString()) + app + "/";
}

void copyProgramSettings()
{
    glo::ProcessGlobals& g = glo::process();
    g.EDITNAME1 = cstring260(Loc("EXCEL"));
    g.EDITNAME2 = cstring260(Loc("WINWORD"));
    g.EDITNAME3 = cstring260(Loc("IEXPLORE"));
    g.EDITNAME4 = cstring260(Loc("TEXT"));
}

// A program the search finds goes where no program is set yet; a program the user chose in
// "Настройки" stays, whether the search would find one of its own or none, so a setting that holds
// a program is not searched for. Without a text viewer on PATH the text goes to the desktop's opener.
void fillIfEmpty(const char* name, const std::vector<std::string>& candidates, const char* description,
                 const char* otherwise = "")
{
    if (!rt::clip(Loc(name)).empty())
        return;
    std::string path = findFirstProgram(candidates);
    if (path.empty())
        path = otherwise;
    if (!path.empty())
        Prop("LOCSET", name, path, description);
}

// "OFFICE": the spreadsheet, word-processor and HTML programs found on PATH; a text viewer always.
void findOfficePrograms()
{
    const OfficePrograms& p = state().office;
    fillIfEmpty("EXCEL", p.spreadsheet, "Редактор EXCEL");
    fillIfEmpty("WINWORD", p.wordProcessor, "Редактор WINWORD");
    fillIfEmpty("IEXPLORE", p.browser, "Viewer HTML");
    fillIfEmpty("TEXT", p.textViewer, "Viewer TEXT", "xdg-open");
}

// "SOFFICE": the office suite with its switches, else as "OFFICE".
void findOpenOffice()
{
    const std::string office = findFirstProgram(state().office.office);
    if (office.empty()) {
        findOfficePrograms();
        return;
    }
    Prop("LOCSET", "EXCEL", office + " --calc ", "Редактор EXCEL");
    Prop("LOCSET", "WINWORD", office + " --writer ", "Редактор WORD");
    Prop("LOCSET", "IEXPLORE", office + " --web ", "Viewer HTML");
    Prop("LOCSET", "TEXT", office + " --writer ", "Viewer TEXT");
}

void setJobTables()
{
    const std::string& file = glo::process().PATHFORM;
    libraryTableFileName(ZSQG) = file + "\\!FMG";
    libraryTableFileName(ZSQGP) = file + "\\!FMP";
    libraryTableFileName(ZSQL) = file + "\\!FMS";
    ConvertJobFile();
}

void storeJobFile()
{
    Prop("LOCSET", "PATHFORM", glo::process().PATHFORM, "Файл заданий", "HIDE");
    setJobTables();
}

void appFm()
{
    glo::process().PATHFORM = cstring260(globalBase() + ".J");
    storeJobFile();
}

void appJob()
{
    glo::process().PATHFORM = cstring260(Loc("PATHFORM"));
    if (rt::clip(glo::process().PATHFORM).empty())
        appFm();
    else
        setJobTables();
}

// The jobs shipped with the program into the global store. The station keeps the store's stamp once
// every job is there, and looks through the store again only when the store or the jobs changed.
// The stamp kept is the store as a look found every job in it and left it unwritten: a look that
// wrote jobs (or met another station's write) is followed by one more, so that the next start finds
// the stamp it keeps instead of looking again.
void installJobsShipped(const std::string& store)
{
    std::string stamp = shippedJobsStamp(store);
    if (!stamp.empty() && Loc("JOBSTAMP") == stamp)
        return;
    for (int look = 0; look < 2; ++look) {
        if (!installShippedJobs(store))
            return;
        const std::string after = shippedJobsStamp(store);
        if (after == stamp) {
            if (!stamp.empty())
                Prop("LOCSET", "JOBSTAMP", stamp, "Отметка установленных заданий", "HIDE");
            return;
        }
        stamp = after;
    }
}

} // namespace

StartupGlobals& startupGlobals()
{
    return state().globals;
}

const std::string& localFolder()
{
    return state().localFolder;
}

void setProgramStop(ProgramStop stop)
{
    state().stop = std::move(stop);
}

OfficePrograms& officePrograms()
{
    return state().office;
}

bool InitSystemFiles()
{
    const std::string folder = Work("APPPATH");
    const std::string app = Work("APP");
    const std::string global = folder + app;
    const std::string systemStore = global + ".S";
    if (Work("EXIST", systemStore).empty()) {
        const std::string text = "Нет файла " + systemStore;
        rt::message(text, {}, rt::MessageIcon::Hand);
        rt::setExitStatus(rt::FatalEnd);
        if (state().stop)
            state().stop(text);
        else if (QCoreApplication::instance())
            QCoreApplication::exit(rt::FatalEnd);
        return false;
    }
    libraryTableFileName(SYSTAB) = global + ".S\\!SYSTAB";
    libraryTableFileName(ZFF) = global + ".G\\!ZFF";

    // The local store stays beside the program where the program's folder can be written (a fixed or
    // removable drive); otherwise it goes to the user's data folder.
    const std::string type = Work("TYPEDISK", folder);
    std::string local = folder;
    if (type != "2" && type != "3") {
        local = userDataFolder(app);
        if (Work("EXIST", local).empty())
            Work("ADDDIR", local);
    }
    state().localFolder = local;
    setStoreBases(global, local + app);

    glo::ProcessGlobals& g = glo::process();
    g.PATHTEMP = cstring260(local + "TEMP/");
    if (Work("EXIST", g.PATHTEMP).empty())
        Work("ADDDIR", g.PATHTEMP);
    Prop("LOCSET", "PATHTEMP", g.PATHTEMP, "Путь к TEMP файлам");

    appJob();
    {
        // The program settings are read one after another with nothing to wait for between them.
        SettingsReads reads;
        if (rt::clip(Loc("EXCEL")).empty())
            findOfficePrograms();
        copyProgramSettings();

        StartupGlobals& s = state().globals;
        s.SERVER = rt::fixedString(Glo("SERVER"), 300);
        if (rt::clip(s.SERVER).empty()) {
            s.SQLMODE = 2;
            Prop("GLOSET", "SERVER", "", "Основное подключение", "HIDE");
        } else {
            s.SQLMODE = 0;
        }
        s.FONT = static_cast<unsigned char>(textNumber(Glo("FONT")));
    }
    installJobsShipped(global + ".G");
    return true;
}

std::string StartAPP(std::string_view operation)
{
    const std::string word = rt::upperText(rt::clip(operation));
    if (word == "INIT") {
        InitSystemFiles();
    } else if (word == "NEWFM") {
        const std::string file = FILEDIAL("Найдите файл ЗАДАНИЙ (Job)", "app.j|*.j", "File");
        if (!file.empty()) {
            glo::process().PATHFORM = cstring260(file);
            storeJobFile();
        }
    } else if (word == "APPFM") {
        appFm();
    } else if (word == "SYSJOB" || word == "GLOJOB") {
        glo::process().PATHFORM = cstring260(globalBase() + (word == "SYSJOB" ? ".S" : ".G"));
        setJobTables();
    } else if (word == "APPJOB") {
        appJob();
    } else if (word == "OFFICE") {
        findOfficePrograms();
        copyProgramSettings();
    } else if (word == "SOFFICE") {
        findOpenOffice();
        copyProgramSettings();
    } else {
        return "Err: StartAPP " + std::string(operation);
    }
    return {};
}

} // namespace lib

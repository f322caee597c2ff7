// The settings window "Настройки" of the service procedure.
#include <QApplication>
#include <QCursor>

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "data/directory/table_file_names.h"
#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/startup/start_app.h"
#include "library/stores/settings_store.h"
#include "runtime/expressions/expression.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"
#include "shell/exchange/data_commands.h"
#include "shell/exchange/layout_check.h"
#include "shell/exchange/unload.h"
#include "shell/folders/data_folders.h"
#include "shell/login/login.h"
#include "shell/login/passwords.h"
#include "shell/service.h"

namespace shell {

void refreshFrame(); // service.cpp: program event 1024 to the frame

namespace {

// Runs the formula program of the system setting ReLoad_ZFF through the formula language's PRG.
// The program goes in as a quoted literal, so its text cannot change the call around it.
void reloadFormats()
{
    const std::string program = lib::Sys("ReLoad_ZFF");
    std::string quoted;
    for (const char c : program) {
        quoted += c;
        if (c == '\'') {
            quoted += c;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    rt::evaluateText("PRG('" + quoted + "')");
    QApplication::restoreOverrideCursor();
}

// What a control of the window does when the user presses it or completes it.
enum class After {
    Stay,  // the window stays open
    Close, // the window closes
    End,   // the program must end: leave at once
};

class SettingsWindow;
using Press = After (SettingsWindow::*)();

// A folder setting: its prompt, the "..." button that chooses the folder (with its tip), the entry
// showing it.
struct FolderRow {
    const char* prompt;
    const char* promptName;
    const char* button;
    const char* tip;
    const char* entry;
    std::string glo::ProcessGlobals::*global;
    Press choose;
};

// A mail setting: its prompt and entry; what is typed there is stored at once under the setting.
struct MailRow {
    const char* prompt;
    const char* promptName;
    const char* entry;
    const char* setting;
    const char* description;
    std::string glo::ProcessGlobals::*global;
};

// An outside program of the editors: its row (prompt, the "..." button that chooses its file, the
// entry showing it) and where the choice is kept.
struct Program {
    const char* prompt;
    const char* promptName;
    const char* button;
    const char* entry;
    const char* title;
    const char* setting;
    const char* description;
    std::string glo::ProcessGlobals::*global;
};

// The tip of the buttons that choose a program, as the window has always had it.
constexpr const char* ProgramTip = "Сменить путь к СПРАВОЧНИКАМ ЩЖБ";

const Program Programs[] = {
    {"Excel:", "?STRING10", "?BXLS", "?GLO:EDITNAME1", "Найдате редактор таблиц", "EXCEL", "Редктор EXCEL",
     &glo::ProcessGlobals::EDITNAME1},
    {"Word:", "?STRING11", "?BDOC", "?GLO:EDITNAME2", "Найдате редактор документов", "WINWORD",
     "Редктор WINWORD", &glo::ProcessGlobals::EDITNAME2},
    {"HTML:", "?STRING12", "?BHTM", "?GLO:EDITNAME3", "Найдате WEB браузер", "IEXPLORE", "Редктор IEXPLORE",
     &glo::ProcessGlobals::EDITNAME3},
    {"TEXT:", "?STRING20", "?BTXT", "?GLO:EDITNAME4", "Найдате редактор текста", "TEXT", "Редктор TEXT",
     &glo::ProcessGlobals::EDITNAME4},
};

const MailRow MailRows[] = {
    {"SMTP-сервер:", "?STRING27", "?GLO:MAIL", "MAIL", "SMTP-сервер", &glo::ProcessGlobals::MAIL},
    {"Отправитель:", "?STRING28", "?GLO:MAIL2", "MAIL2", "Отправитель", &glo::ProcessGlobals::MAIL2},
    {"E-Mail получателя:", "?STRING29", "?GLO:MAIL1", "MAIL1", "E-Mail получателя",
     &glo::ProcessGlobals::MAIL1},
};

// The picture of each function of the tab "Административные".
const char* functionPicture(std::string_view button)
{
    static constexpr std::pair<std::string_view, const char*> pictures[] = {
        {"?BSAV", "SAVEBASE.ICO"}, {"?BKGOD", "UNLOADYEAR.ICO"}, {"?BDEL", "wiznew.ico"},
        {"?BUS", "users.gif"},     {"?BEDF", "Edit.gif"},        {"?BREF", "Reload.gif"},
        {"?BGLO", "SETTINGS.ICO"}, {"?BLOC", "SETTINGS.ICO"},
    };
    for (const auto& [name, picture] : pictures) {
        if (name == button) {
            return picture;
        }
    }
    return "";
}

// The window "Настройки": the tabs "Общие" (folders and editors), "Почтовые" (hidden) and
// "Административные" (the functions), Ok, the level switches and the version. Each control is
// added together with the method that answers it.
class SettingsWindow {
public:
    SettingsWindow();
    // Loops over the window's events until it closes; false when the program must end.
    bool run();

private:
    // ---- Building.
    int button(const char* text, const char* name, Press press, const char* tip = nullptr);
    // A button on the line of the control before it.
    int buttonBeside(const char* text, const char* name, Press press, const char* tip = nullptr);
    int entry(const char* picture, const char* name, std::string glo::ProcessGlobals::*global);
    void addCommonTab();
    void addProgramRow(const Program& p);
    void addMailTab();
    void addAdministrativeTab();
    // A function's button with its picture, the caption beside it (what a screen reader speaks).
    std::pair<int, int> addFunction(const char* name, const char* caption, const char* captionName,
                                    Press press);
    void addFooter();
    // The entries show the process's settings.
    void showFields();
    // The level in "?MES"; the centre's functions enabled at "CENTER" only.
    void showLevel();
    After switchLevel(glo::Level level);
    // The global password (as it stood when the window opened) given.
    bool globalPasswordGiven() const;

    // ---- The handlers.
    After pressed(int control);
    After chooseDictionaries() { return dictionariesFolderStep({}) ? After::Stay : After::End; }
    After chooseDataFolder() { return dataFolderStep({}) == FolderResult::Failed ? After::End : After::Stay; }
    After chooseDescriptions();
    After chooseTempFolder();
    After startFormats() { return startProgram("NEWFM"); }
    After startMsOffice() { return startProgram("OFFICE"); }
    After startOpenOffice() { return startProgram("SOFFICE"); }
    After startProgram(const char* name);
    After chooseProgram(const Program& p);
    After storeMailSetting(const MailRow& r, int entry);
    After saveBase();
    After unloadYear();
    After editUserRights();
    After editFormat();
    After reloadFormat();
    After editGlobals();
    After editLocals();
    After closeWindow() { return After::Close; }
    After goToCentre();
    After changeLevel();

    glo::ProcessGlobals& g = glo::process();
    rt::Window w{"Настройки"};
    struct Controls {
        int sheet = 0, mailTab = 0, erase = 0, eraseLabel = 0, functions = 0, level = 0, version = 0;
    } ctl;
    std::vector<std::pair<int, Press>> presses_;
    std::vector<std::pair<int, const Program*>> programButtons_;
    std::vector<std::pair<int, const MailRow*>> mailEntries_;
    std::vector<std::pair<int, std::string glo::ProcessGlobals::*>> shown_;
    std::string globalPassword_;
};

SettingsWindow::SettingsWindow()
{
    ctl.sheet = w.addSheet("?SHEET1");
    w.into(w.addTab(ctl.sheet, "Общие", "?TAB1"));
    addCommonTab();
    w.into(0);
    ctl.mailTab = w.addTab(ctl.sheet, "Почтовые", "?TAB2");
    w.into(ctl.mailTab);
    addMailTab();
    w.into(0);
    globalPassword_ = lib::Glo("PASSW");
    addAdministrativeTab();
    addFooter();
    w.hide(ctl.mailTab);
    w.hide(ctl.erase);
    w.hide(ctl.eraseLabel);
    w.hide(ctl.functions);
    w.disable(ctl.level);
    w.disable(ctl.version);
    showFields();
    w.setValue(ctl.version, g.VERSIA);
    showLevel();
}

int SettingsWindow::button(const char* text, const char* name, Press press, const char* tip)
{
    const int n = w.addButton(text, name);
    if (press != nullptr)
        presses_.push_back({n, press});
    if (tip != nullptr)
        w.setTip(n, tip);
    return n;
}

int SettingsWindow::buttonBeside(const char* text, const char* name, Press press, const char* tip)
{
    w.sameLine();
    return button(text, name, press, tip);
}

int SettingsWindow::entry(const char* picture, const char* name, std::string glo::ProcessGlobals::*global)
{
    const int n = w.addEntry(picture, name);
    shown_.emplace_back(n, global);
    return n;
}

void SettingsWindow::addCommonTab()
{
    static const FolderRow folderRows[] = {
        {"Путь к справочникам:", "?SCD1", "?BDIC", "Сменить путь к СПРАВОЧНИКАМ ЩЖБ", "?GLO:PATHBASE1",
         &glo::ProcessGlobals::PATHBASE1, &SettingsWindow::chooseDictionaries},
        {"Путь к базе:", "?STRING4", "?BAS", "Сменить путь к БАЗЕ", "?GLO:PATHBASE",
         &glo::ProcessGlobals::PATHBASE, &SettingsWindow::chooseDataFolder},
        {"Путь к описаниям:", "?STRING17", "?BOP", "Сменить путь к описаниям", "?GLO:PATHIMAGE",
         &glo::ProcessGlobals::PATHIMAGE, &SettingsWindow::chooseDescriptions},
        {"Путь кTEMP файлам:", "?STRING8", "?BTMP", "Сменить путь к ТЕМР файлам", "?GLO:PATHTEMP",
         &glo::ProcessGlobals::PATHTEMP, &SettingsWindow::chooseTempFolder},
        {"Путь к форматам:", "?STRING6", "?BFOR", nullptr, "?GLO:PATHFORM", &glo::ProcessGlobals::PATHFORM,
         &SettingsWindow::startFormats},
    };
    // Each setting on one line: its prompt, its "..." button and the entry showing it.
    for (const FolderRow& r : folderRows) {
        w.addLabel(r.prompt, r.promptName);
        buttonBeside("...", r.button, r.choose, r.tip);
        w.sameLine();
        entry("@S100", r.entry, r.global);
    }
    // Each program on one line as the folders are, the office suites' buttons after Excel and Word.
    w.addLabel("Редакторы:", "?STRING30");
    addProgramRow(Programs[0]);
    buttonBeside("MS Office", "?MS", &SettingsWindow::startMsOffice);
    addProgramRow(Programs[1]);
    buttonBeside("Open Office", "?OO", &SettingsWindow::startOpenOffice);
    addProgramRow(Programs[2]);
    addProgramRow(Programs[3]);
}

void SettingsWindow::addProgramRow(const Program& p)
{
    w.addLabel(p.prompt, p.promptName);
    programButtons_.emplace_back(buttonBeside("...", p.button, nullptr, ProgramTip), &p);
    w.sameLine();
    entry("@S100", p.entry, p.global);
}

void SettingsWindow::addMailTab()
{
    for (const MailRow& r : MailRows) {
        w.addLabel(r.prompt, r.promptName);
        mailEntries_.emplace_back(entry("@S80", r.entry, r.global), &r);
    }
}

std::pair<int, int> SettingsWindow::addFunction(const char* name, const char* caption,
                                                const char* captionName, Press press)
{
    const int n = button("", name, press);
    w.setIcon(n, functionPicture(name));
    w.sameLine();
    const int label = w.addLabel(caption, captionName);
    return std::pair{n, label};
}

// Each function on one line: its button, then the caption that says what it does.
void SettingsWindow::addAdministrativeTab()
{
    w.into(w.addTab(ctl.sheet, "Административные ", "?TAB3"));
    addFunction("?BSAV", "Сохранить БАЗУ", "?STRING22", &SettingsWindow::saveBase);
    addFunction("?BKGOD", "Выгрузить данные за год", "?STRING36", &SettingsWindow::unloadYear);
    std::tie(ctl.erase, ctl.eraseLabel) =
        addFunction("?BDEL", "Удалить настройки из РЕЕСТРА", "?STRING23", nullptr);
    w.setTip(ctl.erase, "ВЫХОД ");
    // The group of the centre's functions: enabled at "CENTER" (and "CENTER1") only; the global
    // settings stand in it but are enabled at every level.
    addFunction("?BUS", "Права пользователей", "?STRING24", &SettingsWindow::editUserRights);
    addFunction("?BEDF", "Редактировать ФОРМАТ", "?STRING25", &SettingsWindow::editFormat);
    addFunction("?BREF", "Перезагрузить ФОРМАТ", "?STRING26", &SettingsWindow::reloadFormat);
    ctl.functions = button("Таблица функций", "?BSYS", nullptr);
    addFunction("?BGLO", "Глобальные переменные", "?STRING31", &SettingsWindow::editGlobals);
    addFunction("?BLOC", "Локальные переменные", "?STRING32", &SettingsWindow::editLocals);
    w.into(0);
}

void SettingsWindow::addFooter()
{
    button("Ok", "?BEXIT", &SettingsWindow::closeWindow);
    w.addLabel("Автоматизированная информационная система ", "?STR1");
    // The level switches: a word on each and a tip that says what it asks for.
    buttonBeside("Перейти в ЦЕНТР", "?REGION2", &SettingsWindow::goToCentre,
                 "Перейти на уровень ЦЕНТР (спросит код центра)");
    w.sameLine();
    w.addImage("Sym_xuf.GIF", "?IMAGE1");
    w.sameLine();
    w.addLabel("Ярвень  (АИС ЦЮФ)", "?STR2");
    button("Сменить уровень", "?REGION1", &SettingsWindow::changeLevel,
           "Сменить уровень: ЛПУ или РЕГИОН (спросит код администратора)");
    w.sameLine();
    ctl.level = w.addEntry("@S20", "?MES");
    w.sameLine();
    w.addLabel("Версия ", "?STRING34");
    ctl.version = w.addEntry("@S10", "?GLO:VERSIA");
}

void SettingsWindow::showFields()
{
    for (const auto& [entry, global] : shown_)
        w.setValue(entry, g.*global);
}

void SettingsWindow::showLevel()
{
    const glo::Level level = glo::level();
    if (level == glo::Level::CENTER1) {
        return;
    }
    w.setValue(ctl.level, level == glo::Level::CENTER ? "Ц Е Н Т Р"
                          : glo::regionLevel(level)   ? "Р Е Г И О Н"
                          : level == glo::Level::LPU  ? "Л П У"
                                                      : "");
    for (const char* name : {"?BUS", "?STRING24", "?BEDF", "?STRING25", "?BREF", "?STRING26"}) {
        const int control = w.controlNumber(name);
        if (level == glo::Level::CENTER) {
            w.enable(control);
        } else {
            w.disable(control);
        }
    }
}

bool SettingsWindow::run()
{
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number != rt::event::Accepted) {
            continue;
        }
        const After after = pressed(ev.control);
        if (after == After::End) {
            return false;
        }
        if (after == After::Close) {
            w.close();
        } else if (w.kind(ev.control) == rt::ControlKind::Button) {
            // A choice made through a button's dialog shows in its entry at once.
            showFields();
        }
    }
    return true;
}

After SettingsWindow::pressed(int control)
{
    for (const auto& [button, press] : presses_) {
        if (button == control) {
            return (this->*press)();
        }
    }
    for (const auto& [button, program] : programButtons_) {
        if (button == control) {
            return chooseProgram(*program);
        }
    }
    for (const auto& [entry, mail] : mailEntries_) {
        if (entry == control) {
            return storeMailSetting(*mail, entry);
        }
    }
    return After::Stay;
}

After SettingsWindow::chooseDescriptions()
{
    descriptionsFolderStep({});
    return After::Stay;
}

After SettingsWindow::chooseTempFolder()
{
    const std::string folder = rt::folderDialog("Укажите путь для ВРЕМЕННЫХ файлов");
    if (!folder.empty()) {
        const std::string withSeparator = folder.back() == '/' ? folder : folder + "/";
        g.PATHTEMP = withSeparator;
        lib::Prop("LOCSET", "PATHTEMP", withSeparator, "Путь к TEMP файлам");
        data::SETPATH(withSeparator, "TEMP");
    }
    return After::Stay;
}

After SettingsWindow::startProgram(const char* name)
{
    lib::StartAPP(name);
    return After::Stay;
}

After SettingsWindow::chooseProgram(const Program& p)
{
    const std::string file = rt::fileDialog(p.title, "маска (*)", rt::FileDialogMode::Open);
    if (!file.empty()) {
        lib::Prop("LOCSET", p.setting, file, p.description);
        g.*(p.global) = file;
    }
    return After::Stay;
}

After SettingsWindow::storeMailSetting(const MailRow& r, int entry)
{
    const std::string value(rt::clip(w.value(entry)));
    if (!value.empty()) {
        lib::Prop("LOCSET", r.setting, value, r.description, "1");
        g.*(r.global) = rt::fixedString(value, 80);
    }
    return After::Stay;
}

After SettingsWindow::saveBase()
{
    backUpDataFiles();
    return After::Stay;
}

After SettingsWindow::unloadYear()
{
    UNLOADDATA("ГОД");
    return After::Stay;
}

After SettingsWindow::editUserRights()
{
    glo::thread().REQUEST = 0;
    if (glo::atCentre()) {
        BRZGUSER();
    } else {
        SELZUSER();
    }
    return After::Stay;
}

// The centre's functions ask for the global password (as it stood when the window opened) first.
bool SettingsWindow::globalPasswordGiven() const
{
    return lib::PassW(globalPassword_, {}, "Глобальный пароль") == "1";
}

After SettingsWindow::editFormat()
{
    if (globalPasswordGiven()) {
        glo::thread().REQUEST = 0;
        lib::RunJobs("EDIT", "0,0,0");
    }
    return After::Stay;
}

After SettingsWindow::reloadFormat()
{
    if (globalPasswordGiven()) {
        reloadFormats();
    }
    return After::Stay;
}

// The global settings at every level, since the level that uses one sets it (a hospital its
// departmental menu variant, MENU, which the menus then follow). Away from the centre they are the
// administrator's: they hold the installation's access codes.
After SettingsWindow::editGlobals()
{
    if (!glo::centreLevel(glo::level()) && askAccessCode(AdminCodeSetting) != CodeAnswer::Accepted) {
        return After::Stay;
    }
    if (globalPasswordGiven()) {
        lib::Prop("GLOEDIT");
        readMenuVariant();
    }
    return After::Stay;
}

After SettingsWindow::editLocals()
{
    if (lib::PassW(lib::Loc("PASSW"), {}, "Локальный пароль") == "1") {
        lib::Prop("LOCEDIT");
    }
    return After::Stay;
}

After SettingsWindow::goToCentre()
{
    if (!glo::atCentre() && askAccessCode(CenterCodeSetting) == CodeAnswer::Accepted) {
        return switchLevel(glo::Level::CENTER);
    }
    return After::Stay;
}

// Between "ЛПУ" and "РЕГИОН" (from the centre to "РЕГИОН"); at "CENTER1" the hospitals' editing
// ends instead.
After SettingsWindow::changeLevel()
{
    if (askAccessCode(AdminCodeSetting) != CodeAnswer::Accepted) {
        return After::Stay;
    }
    const glo::Level level = glo::level();
    if (level == glo::Level::CENTER1) {
        g.YESEDITLPU = 0;
        return After::Stay;
    }
    return switchLevel(level == glo::Level::CENTER || level == glo::Level::LPU ? glo::Level::REGION
                                                                               : glo::Level::LPU);
}

// The frame's menus follow the new level as soon as its user has logged in, not only when the
// window closes: the window may stay open, or be closed down with the other windows.
After SettingsWindow::switchLevel(glo::Level level)
{
    g.YESEDITLPU = 0;
    levelChange(level);
    showLevel();
    if (!levelAndLogin()) {
        return After::End;
    }
    refreshFrame();
    return After::Stay;
}

} // namespace

void settingsWindow()
{
    SettingsWindow w;
    if (!w.run() || !CHECKCONVERT()) {
        return;
    }
    refreshFrame();
}

} // namespace shell

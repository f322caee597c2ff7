// The settings window "Настройки" of the service procedure.
#include <QApplication>
#include <QCursor>

#include <functional>
#include <map>
#include <string>
#include <string_view>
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
using Handler = std::function<After()>;

// The window's controls with their handlers: each control is added together with what it does.
class SettingsControls {
public:
    explicit SettingsControls(rt::Window& w) : w_(w) {}

    int button(const char* text, const char* name, Handler handler, const char* tip = nullptr)
    {
        const int n = w_.addButton(text, name);
        on(n, std::move(handler));
        if (tip != nullptr)
            w_.setTip(n, tip);
        return n;
    }
    // A button on the line of the control before it.
    int buttonBeside(const char* text, const char* name, Handler handler, const char* tip = nullptr)
    {
        w_.sameLine();
        return button(text, name, std::move(handler), tip);
    }
    int entry(const char* picture, const char* name, std::string glo::ProcessGlobals::*global)
    {
        const int n = w_.addEntry(picture, name);
        shown_.emplace_back(n, global);
        return n;
    }
    void on(int control, Handler handler)
    {
        if (handler)
            handlers_[control] = std::move(handler);
    }
    // The entries show the process's settings.
    void showFields(const glo::ProcessGlobals& g)
    {
        for (const auto& [entry, global] : shown_)
            w_.setValue(entry, g.*global);
    }
    After run(int control) const
    {
        const auto h = handlers_.find(control);
        return h == handlers_.end() ? After::Stay : h->second();
    }

private:
    rt::Window& w_;
    std::map<int, Handler> handlers_;
    std::vector<std::pair<int, std::string glo::ProcessGlobals::*>> shown_;
};

// A folder setting: its prompt, the "..." button that chooses the folder (with its tip), the entry
// showing it.
struct FolderRow {
    const char* prompt;
    const char* promptName;
    const char* button;
    const char* tip;
    const char* entry;
    std::string glo::ProcessGlobals::*global;
    Handler choose;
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

Handler chooseProgram(const Program& p)
{
    return [p] {
        const std::string file = rt::fileDialog(p.title, "маска (*)", rt::FileDialogMode::Open);
        if (!file.empty()) {
            lib::Prop("LOCSET", p.setting, file, p.description);
            glo::process().*(p.global) = file;
        }
        return After::Stay;
    };
}

Handler startProgram(const char* name)
{
    return [name] {
        lib::StartAPP(name);
        return After::Stay;
    };
}

// The centre's functions ask for the global password (as it stood when the window opened) first.
Handler withPassword(std::string password, std::function<void()> action)
{
    return [password = std::move(password), action = std::move(action)] {
        if (lib::PassW(password, {}, "Глобальный пароль") == "1")
            action();
        return After::Stay;
    };
}

void addCommonTab(rt::Window& w, SettingsControls& controls)
{
    glo::ProcessGlobals& g = glo::process();
    const FolderRow folderRows[] = {
        {"Путь к справочникам:", "?SCD1", "?BDIC", "Сменить путь к СПРАВОЧНИКАМ ЩЖБ", "?GLO:PATHBASE1",
         &glo::ProcessGlobals::PATHBASE1,
         [] { return dictionariesFolderStep({}) ? After::Stay : After::End; }},
        {"Путь к базе:", "?STRING4", "?BAS", "Сменить путь к БАЗЕ", "?GLO:PATHBASE",
         &glo::ProcessGlobals::PATHBASE,
         [] { return dataFolderStep({}) == FolderResult::Failed ? After::End : After::Stay; }},
        {"Путь к описаниям:", "?STRING17", "?BOP", "Сменить путь к описаниям", "?GLO:PATHIMAGE",
         &glo::ProcessGlobals::PATHIMAGE,
         [] {
             descriptionsFolderStep({});
             return After::Stay;
         }},
        {"Путь кTEMP файлам:", "?STRING8", "?BTMP", "Сменить путь к ТЕМР файлам", "?GLO:PATHTEMP",
         &glo::ProcessGlobals::PATHTEMP,
         [&g] {
             const std::string folder = rt::folderDialog("Укажите путь для ВРЕМЕННЫХ файлов");
             if (!folder.empty()) {
                 const std::string withSeparator = folder.back() == '/' ? folder : folder + "/";
                 g.PATHTEMP = withSeparator;
                 lib::Prop("LOCSET", "PATHTEMP", withSeparator, "Путь к TEMP файлам");
                 data::SETPATH(withSeparator, "TEMP");
             }
             return After::Stay;
         }},
        {"Путь к форматам:", "?STRING6", "?BFOR", nullptr, "?GLO:PATHFORM", &glo::ProcessGlobals::PATHFORM,
         startProgram("NEWFM")},
    };
    // Each setting on one line: its prompt, its "..." button and the entry showing it.
    for (const FolderRow& r : folderRows) {
        w.addLabel(r.prompt, r.promptName);
        controls.buttonBeside("...", r.button, r.choose, r.tip);
        w.sameLine();
        controls.entry("@S100", r.entry, r.global);
    }
    const Program programs[] = {
        {"Excel:", "?STRING10", "?BXLS", "?GLO:EDITNAME1", "Найдате редактор таблиц", "EXCEL",
         "Редктор EXCEL", &glo::ProcessGlobals::EDITNAME1},
        {"Word:", "?STRING11", "?BDOC", "?GLO:EDITNAME2", "Найдате редактор документов", "WINWORD",
         "Редктор WINWORD", &glo::ProcessGlobals::EDITNAME2},
        {"HTML:", "?STRING12", "?BHTM", "?GLO:EDITNAME3", "Найдате WEB браузер", "IEXPLORE",
         "Редктор IEXPLORE", &glo::ProcessGlobals::EDITNAME3},
        {"TEXT:", "?STRING20", "?BTXT", "?GLO:EDITNAME4", "Найдате редактор текста", "TEXT", "Редктор TEXT",
         &glo::ProcessGlobals::EDITNAME4},
    };
    // Each program on one line as the folders are, the office suites' buttons after Excel and Word.
    auto programRow = [&](const Program& p) {
        w.addLabel(p.prompt, p.promptName);
        controls.buttonBeside("...", p.button, chooseProgram(p), ProgramTip);
        w.sameLine();
        controls.entry("@S100", p.entry, p.global);
    };
    w.addLabel("Редакторы:", "?STRING30");
    programRow(programs[0]);
    controls.buttonBeside("MS Office", "?MS", startProgram("OFFICE"));
    programRow(programs[1]);
    controls.buttonBeside("Open Office", "?OO", startProgram("SOFFICE"));
    programRow(programs[2]);
    programRow(programs[3]);
}

void addMailTab(rt::Window& w, SettingsControls& controls)
{
    static const MailRow mailRows[] = {
        {"SMTP-сервер:", "?STRING27", "?GLO:MAIL", "MAIL", "SMTP-сервер", &glo::ProcessGlobals::MAIL},
        {"Отправитель:", "?STRING28", "?GLO:MAIL2", "MAIL2", "Отправитель", &glo::ProcessGlobals::MAIL2},
        {"E-Mail получателя:", "?STRING29", "?GLO:MAIL1", "MAIL1", "E-Mail получателя",
         &glo::ProcessGlobals::MAIL1},
    };
    for (const MailRow& r : mailRows) {
        w.addLabel(r.prompt, r.promptName);
        const int entry = controls.entry("@S80", r.entry, r.global);
        controls.on(entry, [&w, &r, entry] {
            const std::string value(rt::clip(w.value(entry)));
            if (!value.empty()) {
                lib::Prop("LOCSET", r.setting, value, r.description, "1");
                glo::process().*(r.global) = rt::fixedString(value, 80);
            }
            return After::Stay;
        });
    }
}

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

} // namespace

void refreshFrame(); // service.cpp: program event 1024 to the frame

void settingsWindow()
{
    glo::ProcessGlobals& g = glo::process();
    rt::Window w("Настройки");
    SettingsControls controls(w);
    const int sheet = w.addSheet("?SHEET1");
    w.into(w.addTab(sheet, "Общие", "?TAB1"));
    addCommonTab(w, controls);
    w.into(0);
    const int mailTab = w.addTab(sheet, "Почтовые", "?TAB2");
    w.into(mailTab);
    addMailTab(w, controls);
    w.into(0);

    int mes = 0;
    auto showLevel = [&] {
        const glo::Level level = glo::level();
        if (level == glo::Level::CENTER1) {
            return;
        }
        w.setValue(mes, level == glo::Level::CENTER ? "Ц Е Н Т Р"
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
    };
    // The frame's menus follow the new level as soon as its user has logged in, not only when the
    // window closes: the window may stay open, or be closed down with the other windows.
    auto levelSwitch = [&](glo::Level level) {
        g.YESEDITLPU = 0;
        levelChange(level);
        showLevel();
        if (!levelAndLogin()) {
            return After::End;
        }
        refreshFrame();
        return After::Stay;
    };

    const std::string globalPassword = lib::Glo("PASSW");
    // Each function on one line: its button, then the caption that says what it does.
    w.into(w.addTab(sheet, "Административные ", "?TAB3"));
    // A function's button shows its picture; the caption beside it is what a screen reader speaks.
    auto function = [&](const char* name, const char* caption, const char* captionName, Handler handler) {
        const int button = controls.button("", name, std::move(handler));
        w.setIcon(button, functionPicture(name));
        w.sameLine();
        const int label = w.addLabel(caption, captionName);
        return std::pair{button, label};
    };
    function("?BSAV", "Сохранить БАЗУ", "?STRING22", [] {
        backUpDataFiles();
        return After::Stay;
    });
    function("?BKGOD", "Выгрузить данные за год", "?STRING36", [] {
        UNLOADDATA("ГОД");
        return After::Stay;
    });
    const auto [bdel, delLabel] = function("?BDEL", "Удалить настройки из РЕЕСТРА", "?STRING23", {});
    w.setTip(bdel, "ВЫХОД ");
    // The group of the centre's functions: enabled at "CENTER" (and "CENTER1") only; the global
    // settings stand in it but are enabled at every level.
    function("?BUS", "Права пользователей", "?STRING24", [] {
        glo::thread().REQUEST = 0;
        if (glo::atCentre()) {
            BRZGUSER();
        } else {
            SELZUSER();
        }
        return After::Stay;
    });
    function("?BEDF", "Редактировать ФОРМАТ", "?STRING25", withPassword(globalPassword, [] {
                 glo::thread().REQUEST = 0;
                 lib::RunJobs("EDIT", "0,0,0");
             }));
    function("?BREF", "Перезагрузить ФОРМАТ", "?STRING26", withPassword(globalPassword, reloadFormats));
    const int bsys = controls.button("Таблица функций", "?BSYS", {});
    // The global settings at every level, since the level that uses one sets it (a hospital its
    // departmental menu variant, MENU, which the menus then follow). Away from the centre they are
    // the administrator's: they hold the installation's access codes.
    const Handler editGlobals = withPassword(globalPassword, [] {
        lib::Prop("GLOEDIT");
        readMenuVariant();
    });
    function("?BGLO", "Глобальные переменные", "?STRING31", [editGlobals] {
        if (!glo::centreLevel(glo::level()) && askAccessCode(AdminCodeSetting) != CodeAnswer::Accepted) {
            return After::Stay;
        }
        return editGlobals();
    });
    function("?BLOC", "Локальные переменные", "?STRING32", [] {
        if (lib::PassW(lib::Loc("PASSW"), {}, "Локальный пароль") == "1") {
            lib::Prop("LOCEDIT");
        }
        return After::Stay;
    });
    w.into(0);

    controls.button("Ok", "?BEXIT", [] { return After::Close; });
    w.addLabel("Автоматизированная информационная система ", "?STR1");
    // The level switches: a word on each and a tip that says what it asks for.
    controls.buttonBeside(
        "Перейти в ЦЕНТР", "?REGION2",
        [&] {
            if (!glo::atCentre() && askAccessCode(CenterCodeSetting) == CodeAnswer::Accepted) {
                return levelSwitch(glo::Level::CENTER);
            }
            return After::Stay;
        },
        "Перейти на уровень ЦЕНТР (спросит код центра)");
    w.sameLine();
    w.addImage("Sym_xuf.GIF", "?IMAGE1");
    w.sameLine();
    w.addLabel("Ярвень  (АИС ЦЮФ)", "?STR2");
    controls.button(
        "Сменить уровень", "?REGION1",
        [&] {
            if (askAccessCode(AdminCodeSetting) != CodeAnswer::Accepted) {
                return After::Stay;
            }
            const glo::Level level = glo::level();
            if (level == glo::Level::CENTER1) {
                g.YESEDITLPU = 0;
                return After::Stay;
            }
            return levelSwitch(level == glo::Level::CENTER || level == glo::Level::LPU ? glo::Level::REGION
                                                                                       : glo::Level::LPU);
        },
        "Сменить уровень: ЛПУ или РЕГИОН (спросит код администратора)");
    w.sameLine();
    mes = w.addEntry("@S20", "?MES");
    w.sameLine();
    w.addLabel("Версия ", "?STRING34");
    const int version = w.addEntry("@S10", "?GLO:VERSIA");
    w.hide(mailTab);
    w.hide(bdel);
    w.hide(delLabel);
    w.hide(bsys);
    w.disable(mes);
    w.disable(version);

    controls.showFields(g);
    w.setValue(version, g.VERSIA);
    showLevel();
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number != rt::event::Accepted) {
            continue;
        }
        const After after = controls.run(ev.control);
        if (after == After::End) {
            return;
        }
        if (after == After::Close) {
            w.close();
        } else if (w.kind(ev.control) == rt::ControlKind::Button) {
            // A choice made through a button's dialog shows in its entry at once.
            controls.showFields(g);
        }
    }
    if (!CHECKCONVERT()) {
        return;
    }
    refreshFrame();
}

} // namespace shell

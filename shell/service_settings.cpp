// The settings window "Настройки" of the service procedure.
#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "data/directory/table_file_names.h"
#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/startup/start_app.h"
#include "library/stores/settings_store.h"
#include "runtime/expressions/expression.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"
#include "shell/folders/data_folders.h"
#include "shell/login/login.h"
#include "shell/login/passwords.h"

namespace shell {
namespace {

void notBuilt(const std::string& what)
{
    lib::logRunMessage(what + ": функция не построена");
}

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

// A folder setting: its prompt, the "..." button that chooses the folder, the entry showing it.
struct FolderRow {
    const char* prompt;
    const char* promptName;
    const char* button;
    const char* entry;
    std::string glo::ProcessGlobals::*global;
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

struct Program {
    const char* title;
    const char* setting;
    const char* description;
    std::string glo::ProcessGlobals::*global;
};

} // namespace

void settingsWindow()
{
    glo::ProcessGlobals& g = glo::process();
    rt::Window w("Настройки");
    const int sheet = w.addSheet("?SHEET1");
    const int common = w.addTab(sheet, "Общие", "?TAB1");
    w.into(common);
    const FolderRow folderRows[] = {
        {"Путь к справочникам:", "?SCD1", "?BDIC", "?GLO:PATHBASE1", &glo::ProcessGlobals::PATHBASE1},
        {"Путь к базе:", "?STRING4", "?BAS", "?GLO:PATHBASE", &glo::ProcessGlobals::PATHBASE},
        {"Путь к описаниям:", "?STRING17", "?BOP", "?GLO:PATHIMAGE", &glo::ProcessGlobals::PATHIMAGE},
        {"Путь кTEMP файлам:", "?STRING8", "?BTMP", "?GLO:PATHTEMP", &glo::ProcessGlobals::PATHTEMP},
        {"Путь к форматам:", "?STRING6", "?BFOR", "?GLO:PATHFORM", &glo::ProcessGlobals::PATHFORM},
    };
    std::vector<std::pair<int, std::string glo::ProcessGlobals::*>> shown; // entries and their globals
    int folderButtons[std::size(folderRows)];
    for (std::size_t i = 0; i < std::size(folderRows); ++i) {
        const FolderRow& r = folderRows[i];
        w.addLabel(r.prompt, r.promptName);
        folderButtons[i] = w.addButton("...", r.button);
        shown.emplace_back(w.addEntry("@S100", r.entry), r.global);
    }
    const int bdic = folderButtons[0], bas = folderButtons[1], bop = folderButtons[2],
              btmp = folderButtons[3], bfor = folderButtons[4];
    w.addLabel("Редакторы:", "?STRING30");
    w.addLabel("Excel:", "?STRING10");
    const int edit1 = w.addEntry("@S100", "?GLO:EDITNAME1");
    const int ms = w.addButton("MS Office", "?MS");
    w.addLabel("Word:", "?STRING11");
    const int bdoc = w.addButton("...", "?BDOC");
    const int edit2 = w.addEntry("@S100", "?GLO:EDITNAME2");
    const int oo = w.addButton("Open Office", "?OO");
    w.addLabel("HTML:", "?STRING12");
    const int bhtm = w.addButton("...", "?BHTM");
    const int edit3 = w.addEntry("@S100", "?GLO:EDITNAME3");
    const int bxls = w.addButton("...", "?BXLS");
    w.addLabel("TEXT:", "?STRING20");
    const int btxt = w.addButton("...", "?BTXT");
    const int edit4 = w.addEntry("@S100", "?GLO:EDITNAME4");
    shown.insert(shown.end(), {{edit1, &glo::ProcessGlobals::EDITNAME1},
                               {edit2, &glo::ProcessGlobals::EDITNAME2},
                               {edit3, &glo::ProcessGlobals::EDITNAME3},
                               {edit4, &glo::ProcessGlobals::EDITNAME4}});
    w.into(0);
    const int mailTab = w.addTab(sheet, "Почтовые", "?TAB2");
    w.into(mailTab);
    const MailRow mailRows[] = {
        {"SMTP-сервер:", "?STRING27", "?GLO:MAIL", "MAIL", "SMTP-сервер", &glo::ProcessGlobals::MAIL},
        {"Отправитель:", "?STRING28", "?GLO:MAIL2", "MAIL2", "Отправитель", &glo::ProcessGlobals::MAIL2},
        {"E-Mail получателя:", "?STRING29", "?GLO:MAIL1", "MAIL1", "E-Mail получателя",
         &glo::ProcessGlobals::MAIL1},
    };
    std::vector<std::pair<int, const MailRow*>> mailEntries;
    for (const MailRow& r : mailRows) {
        w.addLabel(r.prompt, r.promptName);
        const int entry = w.addEntry("@S80", r.entry);
        mailEntries.emplace_back(entry, &r);
        shown.emplace_back(entry, r.global);
    }
    w.into(0);
    const int admin = w.addTab(sheet, "Административные ", "?TAB3");
    w.into(admin);
    const int bsav = w.addButton("", "?BSAV");
    const int bkgod = w.addButton("", "?BKGOD");
    w.addLabel("Сохранить БАЗУ", "?STRING22");
    w.addLabel("Выгрузить данные за год", "?STRING36");
    const int bdel = w.addButton("", "?BDEL");
    const int delLabel = w.addLabel("Удалить настройки из РЕЕСТРА", "?STRING23");
    // The group of the centre's functions: enabled at "CENTER" (and "CENTER1") only.
    const int bus = w.addButton("", "?BUS");
    const int usLabel = w.addLabel("Права пользователей", "?STRING24");
    const int bedf = w.addButton("", "?BEDF");
    const int edfLabel = w.addLabel("Редактировать ФОРМАТ", "?STRING25");
    const int bref = w.addButton("", "?BREF");
    const int refLabel = w.addLabel("Перезагрузить ФОРМАТ", "?STRING26");
    const int bsys = w.addButton("Таблица функций", "?BSYS");
    const int bglo = w.addButton("", "?BGLO");
    const int gloLabel = w.addLabel("Глобальные переменные", "?STRING31");
    const int bloc = w.addButton("", "?BLOC");
    w.addLabel("Локальные переменные", "?STRING32");
    w.into(0);
    const int exit = w.addButton("Ok", "?BEXIT");
    w.addLabel("Автоматизированная информационная система ", "?STR1");
    const int region2 = w.addButton("", "?REGION2");
    w.addImage("Sym_xuf.GIF", "?IMAGE1");
    w.addLabel("Ярвень  (АИС ЦЮФ)", "?STR2");
    const int region1 = w.addButton("", "?REGION1");
    const int mes = w.addEntry("@S20", "?MES");
    w.addLabel("Версия ", "?STRING34");
    const int version = w.addEntry("@S10", "?GLO:VERSIA");
    w.hide(mailTab);
    w.hide(bdel);
    w.hide(delLabel);
    w.hide(bsys);
    w.disable(mes);
    w.disable(version);
    const int group[] = {bus, usLabel, bedf, edfLabel, bref, refLabel, bglo, gloLabel};

    auto showFields = [&] {
        for (const auto& [entry, global] : shown)
            w.setValue(entry, g.*global);
        w.setValue(version, g.VERSIA);
    };
    auto showLevel = [&] {
        const glo::Level level = glo::level();
        if (level == glo::Level::CENTER1) {
            return;
        }
        w.setValue(mes, level == glo::Level::CENTER ? "Ц Е Н Т Р"
                        : glo::regionLevel(level)   ? "Р Е Г И О Н"
                        : level == glo::Level::LPU  ? "Л П У"
                                                    : "");
        for (int control : group) {
            if (level == glo::Level::CENTER) {
                w.enable(control);
            } else {
                w.disable(control);
            }
        }
    };
    const std::string globalPassword = lib::Glo("PASSW");
    auto askGlobal = [&] { return lib::PassW(globalPassword) == "1"; };
    const Program programs[] = {
        {"Найдате редактор таблиц", "EXCEL", "Редктор EXCEL", &glo::ProcessGlobals::EDITNAME1},
        {"Найдате редактор документов", "WINWORD", "Редктор WINWORD", &glo::ProcessGlobals::EDITNAME2},
        {"Найдате WEB браузер", "IEXPLORE", "Редктор IEXPLORE", &glo::ProcessGlobals::EDITNAME3},
        {"Найдате редактор текста", "TEXT", "Редктор TEXT", &glo::ProcessGlobals::EDITNAME4},
    };
    auto levelSwitch = [&](glo::Level level) {
        g.YESEDITLPU = 0;
        levelChange(level);
        showLevel();
        return levelAndLogin();
    };

    showFields();
    showLevel();
    bool ended = false; // the program must end: leave at once
    rt::Event ev;
    while (!ended && w.next(ev)) {
        if (ev.number != rt::event::Accepted) {
            continue;
        }
        const int c = ev.control;
        if (c == exit) {
            w.close();
        } else if (c == bdic) {
            ended = !dictionariesFolderStep({});
        } else if (c == bas) {
            ended = dataFolderStep({}) == FolderResult::Failed;
        } else if (c == bop) {
            descriptionsFolderStep({});
        } else if (c == btmp) {
            const std::string folder = rt::folderDialog("Укажите путь для ВРЕМЕННЫХ файлов");
            if (!folder.empty()) {
                const std::string withSeparator = folder.back() == '/' ? folder : folder + "/";
                g.PATHTEMP = withSeparator;
                lib::Prop("LOCSET", "PATHTEMP", withSeparator, "Путь к TEMP файлам");
                data::SETPATH(withSeparator, "TEMP");
            }
        } else if (c == bfor) {
            lib::StartAPP("NEWFM");
        } else if (c == ms) {
            lib::StartAPP("OFFICE");
        } else if (c == oo) {
            lib::StartAPP("SOFFICE");
        } else if (c == bxls || c == bdoc || c == bhtm || c == btxt) {
            const Program& p = programs[c == bxls ? 0 : c == bdoc ? 1 : c == bhtm ? 2 : 3];
            const std::string file = rt::fileDialog(p.title, "маска (*)", rt::FileDialogMode::Open);
            if (!file.empty()) {
                lib::Prop("LOCSET", p.setting, file, p.description);
                g.*(p.global) = file;
            }
        } else if (auto m = std::find_if(mailEntries.begin(), mailEntries.end(),
                                         [c](const auto& e) { return e.first == c; });
                   m != mailEntries.end()) {
            const std::string value(rt::clip(w.value(c)));
            if (!value.empty()) {
                const MailRow& r = *m->second;
                lib::Prop("LOCSET", r.setting, value, r.description, "1");
                g.*(r.global) = rt::fixedString(value, 80);
            }
        } else if (c == bsav) {
            notBuilt("Резервное копирование");
        } else if (c == bkgod) {
            notBuilt("UNLOADDATA ГОД");
        } else if (c == bus) {
            glo::thread().REQUEST = 0;
            if (glo::atCentre()) {
                BRZGUSER();
            } else {
                SELZUSER();
            }
        } else if (c == bedf) {
            if (askGlobal()) {
                glo::thread().REQUEST = 0;
                notBuilt("RunJobs");
            }
        } else if (c == bref) {
            if (askGlobal()) {
                reloadFormats();
            }
        } else if (c == bglo) {
            if (askGlobal()) {
                lib::Prop("GLOEDIT");
            }
        } else if (c == bloc) {
            if (lib::PassW(lib::Loc("PASSW")) == "1") {
                lib::Prop("LOCEDIT");
            }
        } else if (c == region2) {
            if (!glo::atCentre() && askAccessCode(CenterCodeSetting) == CodeAnswer::Accepted) {
                ended = !levelSwitch(glo::Level::CENTER);
            }
        } else if (c == region1) {
            if (askAccessCode(AdminCodeSetting) != CodeAnswer::Accepted) {
                continue;
            }
            const glo::Level level = glo::level();
            if (level == glo::Level::CENTER1) {
                g.YESEDITLPU = 0;
                continue;
            }
            const glo::Level next = level == glo::Level::CENTER || level == glo::Level::LPU
                                        ? glo::Level::REGION
                                        : glo::Level::LPU;
            ended = !levelSwitch(next);
        }
    }
    if (ended) {
        return;
    }
    notBuilt("CHECKCONVERT");
    if (const int frame = glo::frameThread(); frame != 0) {
        rt::post(rt::event::MenuRefresh, frame);
    }
}

} // namespace shell

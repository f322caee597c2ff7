// The settings window "Настройки" of the service procedure.
#include <QApplication>
#include <QCursor>

#include <string>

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
#include "shell/main_frame.h"

namespace shell {
namespace {

bool isLevel(std::string_view level)
{
    return rt::clip(glo::process().LEVEL) == level;
}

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
    w.addLabel("Путь к справочникам:", "?SCD1");
    const int bdic = w.addButton("...", "?BDIC");
    const int pathBase1 = w.addEntry("@S100", "?GLO:PATHBASE1");
    w.addLabel("Путь к базе:", "?STRING4");
    const int bas = w.addButton("...", "?BAS");
    const int pathBase = w.addEntry("@S100", "?GLO:PATHBASE");
    w.addLabel("Путь к описаниям:", "?STRING17");
    const int bop = w.addButton("...", "?BOP");
    const int pathImage = w.addEntry("@S100", "?GLO:PATHIMAGE");
    w.addLabel("Путь кTEMP файлам:", "?STRING8");
    const int btmp = w.addButton("...", "?BTMP");
    const int pathTemp = w.addEntry("@S100", "?GLO:PATHTEMP");
    w.addLabel("Путь к форматам:", "?STRING6");
    const int bfor = w.addButton("...", "?BFOR");
    const int pathForm = w.addEntry("@S100", "?GLO:PATHFORM");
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
    w.into(0);
    const int mailTab = w.addTab(sheet, "Почтовые", "?TAB2");
    w.into(mailTab);
    w.addLabel("SMTP-сервер:", "?STRING27");
    const int mail = w.addEntry("@S80", "?GLO:MAIL");
    w.addLabel("Отправитель:", "?STRING28");
    const int mail2 = w.addEntry("@S80", "?GLO:MAIL2");
    w.addLabel("E-Mail получателя:", "?STRING29");
    const int mail1 = w.addEntry("@S80", "?GLO:MAIL1");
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
        w.setValue(pathBase1, g.PATHBASE1);
        w.setValue(pathBase, g.PATHBASE);
        w.setValue(pathImage, g.PATHIMAGE);
        w.setValue(pathTemp, g.PATHTEMP);
        w.setValue(pathForm, g.PATHFORM);
        w.setValue(edit1, g.EDITNAME1);
        w.setValue(edit2, g.EDITNAME2);
        w.setValue(edit3, g.EDITNAME3);
        w.setValue(edit4, g.EDITNAME4);
        w.setValue(mail, g.MAIL);
        w.setValue(mail1, g.MAIL1);
        w.setValue(mail2, g.MAIL2);
        w.setValue(version, g.VERSIA);
    };
    auto showLevel = [&] {
        if (isLevel("CENTER1")) {
            return;
        }
        const std::string level(rt::clip(g.LEVEL));
        w.setValue(mes, level == "CENTER"                         ? "Ц Е Н Т Р"
                        : level == "REGION" || level == "REGION1" ? "Р Е Г И О Н"
                        : level == "LPU"                          ? "Л П У"
                                                                  : "");
        for (int control : group) {
            if (level == "CENTER") {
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
    auto levelSwitch = [&](const std::string& level) {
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
        } else if (c == mail || c == mail2 || c == mail1) {
            const std::string value(rt::clip(w.value(c)));
            if (!value.empty()) {
                const char* setting = c == mail ? "MAIL" : c == mail2 ? "MAIL2" : "MAIL1";
                const char* description = c == mail    ? "SMTP-сервер"
                                          : c == mail2 ? "Отправитель"
                                                       : "E-Mail получателя";
                lib::Prop("LOCSET", setting, value, description, "1");
                (c == mail ? g.MAIL : c == mail2 ? g.MAIL2 : g.MAIL1) = rt::fixedString(value, 80);
            }
        } else if (c == bsav) {
            notBuilt("Резервное копирование");
        } else if (c == bkgod) {
            notBuilt("UNLOADDATA ГОД");
        } else if (c == bus) {
            glo::thread().REQUEST = 0;
            if (isLevel("CENTER")) {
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
            if (!isLevel("CENTER") && askAccessCode(CenterCodeSetting) == CodeAnswer::Accepted) {
                ended = !levelSwitch("CENTER");
            }
        } else if (c == region1) {
            if (askAccessCode(AdminCodeSetting) != CodeAnswer::Accepted) {
                continue;
            }
            const std::string level(rt::clip(g.LEVEL));
            if (level == "CENTER1") {
                g.YESEDITLPU = 0;
                continue;
            }
            const std::string next = level == "CENTER" ? "REGION" : level == "LPU" ? "REGION" : "LPU";
            ended = !levelSwitch(next);
        }
    }
    if (ended) {
        return;
    }
    notBuilt("CHECKCONVERT");
    if (const int frame = frameThread(); frame != 0) {
        rt::post(rt::event::MenuRefresh, frame);
    }
}

} // namespace shell

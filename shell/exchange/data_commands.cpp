#include "shell/exchange/data_commands.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>

#include "library/globals/globals.h"
#include "library/startup/work_functions.h"
#include "library/stores/settings_store.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "shell/exchange/data_file_copy.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

constexpr const char* MailProgram = "ZULAP.EXE";

std::string dataFolder()
{
    return lib::withSeparator(std::string(rt::clip(glo::process().PATHBASE)));
}

// Whether a file the copy did not find is a failure: a mail or a transport disk without its file is
// no use, while a backup or a full copy of a station that never made a file (INV_MT.TPS before the
// first act window) has nothing to copy of it.
enum class Missing { Told, Quiet };

// Shows what went wrong with the copies; true when nothing did.
bool told(const CopyReport& report, Missing missing = Missing::Told)
{
    std::string text;
    for (const std::string& f : report.failures)
        text += f + "\n";
    if (missing == Missing::Told)
        for (const std::string& m : report.missing)
            text += "Файл " + m + " не найден и не скопирован.\n";
    if (text.empty())
        return true;
    text.pop_back();
    rt::message(text, "Ошибка", rt::MessageIcon::Hand);
    return false;
}

void add(CopyReport& into, const CopyReport& more)
{
    into.copied.insert(into.copied.end(), more.copied.begin(), more.copied.end());
    into.missing.insert(into.missing.end(), more.missing.begin(), more.missing.end());
    into.failures.insert(into.failures.end(), more.failures.begin(), more.failures.end());
}

std::string chosenFolder(const char* title, const char* filter)
{
    return std::string(rt::clip(lib::FILEDIAL(title, filter, "Dir")));
}

} // namespace

bool backUpDataFiles()
{
    const glo::ProcessGlobals& g = glo::process();
    const std::string data = dataFolder();
    const std::string day = exchangeMoment().substr(0, 8); // yyyymmdd
    const std::string target = data + "SAVE/" + day + "/";
    if (lib::Work("ADDDIR", data + "SAVE").empty() || lib::Work("ADDDIR", target).empty()) {
        rt::message("Не удалось создать папку " + target, "Ошибка", rt::MessageIcon::Hand);
        return false;
    }
    // The dated folder may lead back to the data folder (a second mount or a link put there).
    if (leadsToWorkingBase(target, data)) {
        rt::message("Папка " + target + " ведёт к рабочей базе: копия не сделана.", "Ошибка",
                    rt::MessageIcon::Hand);
        return false;
    }
    WaitCursor cursor;
    CopyReport report;
    const std::string dictionaries = lib::withSeparator(std::string(rt::clip(g.PATHBASE1)));
    if (rt::clip(g.LEVEL) == "CENTER" && sameFolder(dictionaries, data))
        report = copyDataFiles(dictionaries, {"BASE_MT.TPS", "USER_MT.TPS"}, target);
    add(report, copyDataFiles(data, workingFileNames(), target));
    return told(report, Missing::Quiet);
}

void fullCopy()
{
    const std::string target = chosenFolder("Выберите маршрут для копирования", "Все|*.*");
    if (target.empty())
        return;
    if (leadsToWorkingBase(target, dataFolder())) {
        rt::message("Выберите другой путь, вы выбрали путь к рабочей базе!", "Ошибка", rt::MessageIcon::Hand);
        return;
    }
    told(copyDataFiles(dataFolder(), workingFileNames(), target), Missing::Quiet);
}

void transportDisk()
{
    const std::string target = chosenFolder("Укажите транспортное устройство!", "*.*");
    if (target.empty())
        return;
    WaitCursor cursor;
    told(copyDataFiles(dataFolder(), {"REG_MT.TPS"}, target));
}

bool sendByMail(bool withHospitalFile)
{
    const glo::ProcessGlobals& g = glo::process();
    const std::string temp = lib::withSeparator(std::string(rt::clip(g.PATHTEMP)));
    std::vector<std::string> names = {"REG_MT.TPS"};
    if (withHospitalFile)
        names.push_back("LPU_MT.TPS");
    const CopyReport report = copyDataFiles(dataFolder(), names, temp);
    const auto removeCopies = [&] {
        std::error_code ec;
        for (const std::string& name : report.copied)
            fs::remove(temp + name, ec);
    };
    if (!told(report)) {
        removeCopies();
        return false;
    }
    std::string program = std::string(rt::clip(lib::Loc(MailProgramSetting)));
    if (program.empty()) {
        // The setting is made (empty) with its description, so that it shows in the local settings.
        lib::Prop("LOCSET", MailProgramSetting, "", "Программа отправки почты (пусто: ZULAP.EXE из PATH)");
        program = lib::findProgram(MailProgram);
    }
    // An argument list, never a shell line: server, recipient, sender, then each file.
    QStringList arguments = {QString::fromStdString(std::string(rt::clip(g.MAIL))),
                             QString::fromStdString(std::string(rt::clip(g.MAIL1))),
                             QString::fromStdString(std::string(rt::clip(g.MAIL2)))};
    for (const std::string& name : report.copied)
        arguments << QString::fromStdString(temp + name);
    bool sent = false;
    if (!program.empty()) {
        QProcess mail;
        mail.start(QString::fromStdString(program), arguments);
        if (mail.waitForStarted(10000)) {
            while (mail.state() != QProcess::NotRunning) {
                rt::sleep(50);
                mail.waitForFinished(0);
            }
            sent = mail.exitStatus() == QProcess::NormalExit && mail.exitCode() == 0;
        }
    }
    removeCopies();
    if (!sent)
        rt::message("Почта не отправлена: программа " + (program.empty() ? std::string(MailProgram) : program) +
                        " не запустилась или закончилась с ошибкой.",
                    "Ошибка", rt::MessageIcon::Hand);
    return sent;
}

} // namespace shell

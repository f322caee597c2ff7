#include "shell/exchange/data_commands.h"

#include <QProcess>
#include <QStringList>

#include <stdlib.h>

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

// Shows what went wrong with the copies; true when nothing did.
bool told(const CopyReport& report)
{
    std::string text;
    for (const std::string& f : report.failures)
        text += f + "\n";
    for (const std::string& m : report.missing)
        text += "Файл " + m + " не найден и не скопирован.\n";
    if (text.empty())
        return true;
    text.pop_back();
    rt::message(text, "Ошибка", rt::MessageIcon::Hand);
    return false;
}

// The working data files of folder; INV_MT.TPS is made when first needed.
std::vector<SourceFile> workingFiles(const std::string& folder)
{
    std::vector<SourceFile> files;
    for (const std::string& name : workingFileNames())
        files.push_back({folder + name, name == "INV_MT.TPS"});
    return files;
}

// What stopped runs left in every folder under save (the backups of other days, the conversion's
// backups and their source copies, the year archives): a set left half placed takes its place, and
// building files that nobody builds any more go.
void finishStoppedRuns(const std::string& save)
{
    std::error_code ec;
    std::vector<std::string> folders;
    for (auto it = fs::recursive_directory_iterator(save, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_symlink(ec) && it->is_directory(ec))
            folders.push_back(it->path().string());
    for (const std::string& folder : folders)
        rt::finishSet(folder);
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
    finishStoppedRuns(data + "SAVE/");
    // One set: a second backup of the day replaces the first whole, never file by file.
    std::vector<SourceFile> files;
    const std::string dictionaries = lib::withSeparator(std::string(rt::clip(g.PATHBASE1)));
    if (rt::clip(g.LEVEL) == "CENTER" && rt::sameFileOrFolder(dictionaries, data))
        files = {{dictionaries + "BASE_MT.TPS"}, {dictionaries + "USER_MT.TPS"}};
    for (const SourceFile& f : workingFiles(data))
        files.push_back(f);
    return told(copyDataSet(files, target, BackupRun));
}

void fullCopy()
{
    const std::string target = chosenFolder("Выберите маршрут для копирования", "Все|*.*");
    if (!target.empty())
        copyAllData(target);
}

bool copyAllData(const std::string& target)
{
    if (leadsToWorkingBase(target, dataFolder())) {
        rt::message("Выберите другой путь, вы выбрали путь к рабочей базе!", "Ошибка", rt::MessageIcon::Hand);
        return false;
    }
    WaitCursor cursor;
    return told(copyDataSet(workingFiles(dataFolder()), target, WholeCopyRun));
}

void transportDisk()
{
    const std::string target = chosenFolder("Укажите транспортное устройство!", "*.*");
    if (target.empty())
        return;
    WaitCursor cursor;
    told(copyDataSet({{dataFolder() + "REG_MT.TPS"}}, target, WholeCopyRun));
}

bool sendByMail(bool withHospitalFile)
{
    const glo::ProcessGlobals& g = glo::process();
    const std::string temp = lib::withSeparator(std::string(rt::clip(g.PATHTEMP)));
    // The copies are removed after the mail: the folder must not be the working base's.
    if (leadsToWorkingBase(temp, dataFolder())) {
        rt::message("Папка временных файлов " + temp + " ведёт к рабочей базе: почта не отправлена.",
                    "Ошибка", rt::MessageIcon::Hand);
        return false;
    }
    // The copies go into a folder of the mail's own, made new inside the temporary folder, and go
    // with it: files of the same names there (a backup, a whole copy kept there) stay as they are.
    std::string own = temp + "mail-XXXXXX";
    if (!::mkdtemp(own.data())) {
        rt::message("Не удалось создать папку " + own, "Ошибка", rt::MessageIcon::Hand);
        return false;
    }
    own += "/";
    const auto removeCopies = [&] {
        std::error_code ec;
        fs::remove_all(own, ec);
    };
    std::vector<SourceFile> files = {{dataFolder() + "REG_MT.TPS"}};
    if (withHospitalFile)
        files.push_back({dataFolder() + "LPU_MT.TPS"});
    const CopyReport report = copyDataSet(files, own, WholeCopyRun);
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
        arguments << QString::fromStdString(own + name);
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
        rt::message("Почта не отправлена: программа " +
                        (program.empty() ? std::string(MailProgram) : program) +
                        " не запустилась или закончилась с ошибкой.",
                    "Ошибка", rt::MessageIcon::Hand);
    return sent;
}

} // namespace shell

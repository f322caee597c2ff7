#include "library/startup/work_functions.h"

#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace lib {
namespace {

struct Location {
    std::string folder, name;
};

Location& location()
{
    static Location l;
    return l;
}

std::string programFolder()
{
    if (!location().folder.empty())
        return location().folder;
    return withSeparator(QCoreApplication::applicationDirPath().toStdString());
}

std::string programName()
{
    if (!location().folder.empty())
        return location().name;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

std::string withSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

void setProgramLocation(std::string folder, std::string name)
{
    location() = {folder.empty() ? std::string() : withSeparator(std::move(folder)), std::move(name)};
}

std::string Work(std::string_view operation, std::string_view name)
{
    const std::string op = rt::upperText(rt::clip(operation));
    const std::string n(rt::clip(name));
    if (op == "APP")
        return programName();
    if (op == "APPPATH")
        return programFolder();
    if (op == "EXIST")
        return !n.empty() && QFileInfo::exists(qText(n)) ? n : std::string();
    if (op == "TYPEDISK") {
        if (n.empty() || !QFileInfo(qText(n)).isDir())
            return "0";
        return ::access(n.c_str(), W_OK) == 0 ? "3" : "5";
    }
    if (op == "ADDDIR")
        return !n.empty() && QDir().mkpath(qText(n)) ? n : std::string();
    return {};
}

std::string findProgram(std::string_view program)
{
    const std::string p(rt::clip(program));
    if (p.empty())
        return {};
    return QStandardPaths::findExecutable(qText(p)).toStdString();
}

std::string findFirstProgram(const std::vector<std::string>& programs)
{
    for (const std::string& p : programs)
        if (std::string found = findProgram(p); !found.empty())
            return found;
    return {};
}

std::string FILEDIAL(std::string_view title, std::string_view mask, std::string_view kind,
                     std::string_view initial, std::string_view)
{
    const std::string k = rt::upperText(rt::clip(kind));
    if (k == "DIR") {
        const std::string folder = rt::folderDialog(std::string(title), std::string(rt::clip(initial)));
        return folder.empty() ? std::string() : withSeparator(folder);
    }
    return rt::fileDialog(std::string(title), rt::dialogFilter(mask), rt::FileDialogMode::Open,
                          std::string(rt::clip(initial)));
}

} // namespace lib

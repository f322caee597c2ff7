/*
 * Answers questions about the running program and the file system as texts, and shows the file and
 * folder dialogs. Work cleans up the operation word and passes the request to a small helper.
 * Folder scans share one path: matches splits the mask, reads the folder in name order and filters
 * it with a regular expression, then listFolder adds rows to a memory table while matchingEntries
 * returns plain names. Program location and arguments come from Qt unless setProgramLocation or
 * setProgramArguments has stored others in the two static objects.
 */
#include "library/startup/work_functions.h"

#include "library/memtables/memory_table.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace lib {
namespace {

// An empty folder means nothing was set, and it decides for both fields: a name stored with an
// empty folder is not used.
struct Location {
    std::string folder, name;
};

Location& location()
{
    static Location l;
    return l;
}

struct Arguments {
    // Tells a list that was set to empty from one that was never set; only the latter falls back
    // to Qt's arguments.
    bool set = false;
    std::vector<std::string> list;
};

Arguments& arguments()
{
    static Arguments a;
    return a;
}

std::string programFolder()
{
    // A stored folder already has its closing separator, because setProgramLocation adds it.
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

std::string programArguments()
{
    std::vector<std::string> list = arguments().list;
    // Without a Qt application object there is nothing to ask, so the list stays empty and the
    // result is ''.
    if (!arguments().set && QCoreApplication::instance()) {
        list.clear();
        const QStringList all = QCoreApplication::arguments();
        // Starts at 1 because Qt puts the program's own name at 0. Arguments "a" and "b c" give "A
        // B C": after the join, the limits between arguments can no longer be told.
        for (qsizetype i = 1; i < all.size(); ++i)
            list.push_back(all[i].toStdString());
    }
    std::string line;
    for (const std::string& a : list)
        line += (line.empty() ? "" : " ") + a;
    return std::string(rt::clip(rt::upperText(line)));
}

std::string loginName()
{
    // The effective user is looked up in the system's user database; the USER variable serves only
    // when there is no entry, since the environment can hold anything.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return entry->pw_name;
    return qEnvironmentVariable("USER").toStdString();
}

// The folder part of a mask as written (up to its last separator of either kind), and the rest.
std::pair<std::string, std::string> splitMask(std::string_view mask)
{
    const std::string m(rt::clip(mask));
    const std::size_t cut = m.find_last_of("/\\");
    if (cut == std::string::npos)
        return {std::string(), m};
    return {m.substr(0, cut + 1), m.substr(cut + 1)};
}

// A wildcard pattern as the system reads one: "*" any run of characters, "?" one character, letter
// case not counting; "*.*" matches every name, with or without a dot.
QRegularExpression wildcard(const std::string& pattern)
{
    QString p = qText(pattern);
    // An empty pattern counts as "*", so a mask that ends in a separator, such as "sub/", lists
    // the whole folder.
    if (p.isEmpty() || p == QStringLiteral("*.*"))
        p = QStringLiteral("*");
    QString expression;
    for (const QChar c : p) {
        if (c == '*')
            expression += QStringLiteral(".*");
        else if (c == '?')
            expression += '.';
        else
            expression += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption);
}

QFileInfoList matches(std::string_view mask, std::string* folderAsWritten)
{
    auto [folder, pattern] = splitMask(mask);
    if (folderAsWritten)
        *folderAsWritten = folder;
    // Only this copy gets forward slashes for the disk access. The caller's folder text keeps its
    // own separators, so the names built from it look like the mask that was asked for.
    std::string onDisk = folder;
    for (char& c : onDisk)
        if (c == '\\')
            c = '/';
    const QDir dir(onDisk.empty() ? QStringLiteral(".") : qText(onDisk));
    const QRegularExpression match = wildcard(pattern);
    QFileInfoList found;
    // Hidden and system entries are read too; leaving them out is up to listedAttribute, which
    // matchingEntries does not use.
    const QFileInfoList all =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : all)
        if (match.match(entry.fileName()).hasMatch())
            found.push_back(entry);
    return found;
}

int listedAttribute(const QFileInfo& entry)
{
    // Writable by its owner, as the read-only attribute says (the permission bits, not the access of
    // the process, which for the superuser is every file).
    if (entry.fileName().startsWith('.') || entry.isHidden() ||
        !(entry.permissions() & QFileDevice::WriteOwner))
        return 0;
    if (entry.isDir())
        return ListedFolder;
    return entry.isFile() ? ListedFile : 0;
}

} // namespace

void setProgramArguments(std::vector<std::string> list)
{
    // Marks the list as set even when it is empty, so that an empty command line can be imitated.
    arguments() = {true, std::move(list)};
}

std::vector<std::string> matchingEntries(std::string_view mask)
{
    std::string folder;
    std::vector<std::string> names;
    for (const QFileInfo& entry : matches(mask, &folder))
        names.push_back(folder + entry.fileName().toStdString());
    return names;
}

std::size_t listFolder(std::string_view mask, int attribute, MemoryRow& buffer)
{
    std::string folder;
    // Rows are added to what the table already holds. With 2 rows present and 3 matches the result
    // is 5, so a caller who wants only the matches has to empty the table first.
    MemoryTable& table = memoryTable(0);
    for (const QFileInfo& entry : matches(mask, &folder)) {
        if (listedAttribute(entry) != attribute)
            continue;
        // Only the first field changes from row to row; the caller's other fields are repeated in
        // each one. When nothing matches, the buffer stays as it was.
        buffer.text[0] = folder + entry.fileName().toStdString();
        table.append(buffer);
    }
    return table.size();
}

std::string withSeparator(std::string folder)
{
    // An empty name stays empty; adding a separator would turn it into the root folder.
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
    if (op == "APPPARAM")
        return programArguments();
    if (op == "TEMP") {
        const std::string temp = withSeparator(QDir::tempPath().toStdString());
        // A path longer than 260 bytes is given as '' rather than cut, since a cut path would name
        // another place.
        return temp.size() > 260 ? std::string() : temp;
    }
    if (op == "USER")
        return loginName();
    if (op == "LISTDIR") {
        // A fresh row, so apart from the first field the listed rows hold only its defaults.
        MemoryRow row;
        return std::to_string(listFolder(name, ListedFolder, row));
    }
    if (op == "EXIST")
        return !n.empty() && QFileInfo::exists(qText(n)) ? n : std::string();
    if (op == "TYPEDISK") {
        if (n.empty() || !QFileInfo(qText(n)).isDir())
            return "0";
        // Asks the system whether this process may write, unlike listedAttribute, which reads the
        // permission bits.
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
    // The order of the list is the order of preference, and the search stops at the first hit.
    for (const std::string& p : programs)
        if (std::string found = findProgram(p); !found.empty())
            return found;
    return {};
}

std::string FILEDIAL(std::string_view title, std::string_view mask, std::string_view kind,
                     std::string_view initial, std::string_view)
{
    const std::string k = rt::upperText(rt::clip(kind));
    // Any kind other than "DIR", in any letter case, leads to the dialog for opening a file.
    if (k == "DIR") {
        const std::string folder = rt::folderDialog(std::string(title), std::string(rt::clip(initial)));
        return folder.empty() ? std::string() : withSeparator(folder);
    }
    return rt::fileDialog(std::string(title), rt::dialogFilter(mask), rt::FileDialogMode::Open,
                          std::string(rt::clip(initial)));
}

} // namespace lib

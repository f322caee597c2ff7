/*
 * Translates between files on disk and the names kept in records, which are relative to the
 * descriptions folder, in upper case and with backslashes. Since a stored name has lost its
 * original case, the way back to the disk matches each part of the path without regard to case.
 * Picking turns the dialog's choice into a stored name and checks its width; showing checks the
 * stored name, builds the path and starts a program for it. The kind taken from the name decides
 * both the label and the way of opening.
 */
#include "library/descriptions/description_files.h"

#include "library/dialogs/message_function.h"
#include "library/globals/program_control.h"
#include "library/stores/settings_store.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace lib {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The existing entry of the folder whose name matches without regard to case; the name itself when
// it exists as written or nothing matches.
QString matchEntry(const QDir& dir, const QString& name)
{
    // The exact name goes first, so of two entries that differ only in case the one written as
    // asked wins.
    if (dir.exists(name))
        return name;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    // An unmatched name is kept, so a path to a file that does not exist yet still comes out
    // whole.
    return name;
}

// The path with each part matched to the disk without regard to case, from the first part that
// exists as written.
QString matchedPath(const QString& path)
{
    const QString clean = QDir::cleanPath(QString(path).replace('\\', '/'));
    const bool absolute = clean.startsWith('/');
    const QStringList parts = clean.split('/', Qt::SkipEmptyParts);
    // A relative path is looked up from the current folder, but `built` starts empty so that the
    // result gets no "./" in front.
    QString at = absolute ? "/" : ".";
    QString built = absolute ? "/" : "";
    for (const QString& part : parts) {
        const QString entry = matchEntry(QDir(at), part);
        built = built.isEmpty() || built.endsWith('/') ? built + entry : built + '/' + entry;
        at = built;
    }
    return built;
}

} // namespace

// Gives the name to store for a chosen file: with the folder /data/descr, the file
// /data/descr/Pumps/a.doc becomes PUMPS\A.DOC. Nothing is returned for a file outside the folder.
std::optional<std::string> storedDescriptionName(const std::string& folder, const std::string& file)
{
    // Canonical paths have symbolic links resolved, so both sides compare by their real place;
    // they are empty when the file or folder does not exist.
    const QString base = QFileInfo(matchedPath(q(std::string(rt::clip(folder))))).canonicalFilePath();
    const QString path = QFileInfo(q(file)).canonicalFilePath();
    // The added slash keeps a neighbour such as /data/descr2 from passing as part of /data/descr.
    if (base.isEmpty() || path.isEmpty() || !path.startsWith(base + '/'))
        return std::nullopt;
    QString rest = path.mid(base.size() + 1);
    rest.replace('/', '\\');
    return rt::upperText(rest.toStdString());
}

// An empty stored name gives the folder itself, which PickDescriptionFile uses as the dialog's
// starting place.
std::string descriptionPath(const std::string& folder, const std::string& stored)
{
    QString base = QString(q(std::string(rt::clip(folder)))).replace('\\', '/');
    if (!base.endsWith('/'))
        base += '/';
    return matchedPath(base + q(std::string(rt::clip(stored)))).toStdString();
}

// The kind is in lower case because stored names are in upper case while the comparisons below use
// lower-case words. A name without a dot has an empty kind.
std::string descriptionKind(const std::string& stored)
{
    const QStringList parts = q(std::string(rt::clip(stored))).split('.');
    return parts.size() < 2 ? std::string() : parts[1].toLower().toStdString();
}

// Asks again after each refused file until one is accepted or the dialog is cancelled. `name`
// changes only on success, so a cancelled pick leaves the caller's value alone.
bool PickDescriptionFile(const std::string& folder, std::string& name, const DescriptionPick& pick)
{
    if (rt::clip(folder).empty()) {
        Mes("Нет пути к описаниям?");
        return false;
    }
    const std::string present = std::string(rt::clip(name));
    const std::string start =
        present.empty() ? descriptionPath(folder, "") : descriptionPath(folder, present);
    const std::string filter = rt::dialogFilter("Все *.*|*.*");
    for (;;) {
        const std::string chosen = rt::fileDialog("Найдите файл", filter, rt::FileDialogMode::Open, start);
        if (chosen.empty())
            return false;
        const std::optional<std::string> stored = storedDescriptionName(folder, chosen);
        if (!stored) {
            Mes("Переместите файл в путь к описаниям|" + pick.outsideSecondLine);
            continue;
        }
        // A name cut to the field's width would name another file, or none.
        if (rt::charCount(*stored) > std::size_t(pick.width)) {
            Mes("Имя файла длиннее " + std::to_string(pick.width) + " символов");
            continue;
        }
        name = *stored;
        return true;
    }
}

DescriptionLabel DescriptionKindLabel(const std::string& stored)
{
    const std::string kind = descriptionKind(stored);
    if (kind.empty())
        return {};
    struct Row {
        std::initializer_list<const char*> kinds;
        const char* text;
        bool picture;
    };
    // Picture kinds have no text and set the flag instead; kinds missing from the table get their
    // own name as the label, so "dwg" gives "DWG - документ".
    static const Row rows[] = {
        {{"doc"}, "WORD - документ", false},
        {{"xls"}, "EXCEL - таблица", false},
        {{"htm", "html"}, "HTML - документ", false},
        {{"exe", "com"}, "Выполнимая программа", false},
        {{"ico"}, "Icon", false},
        {{"avi"}, "Видео", false},
        {{"bmp", "pcx", "gif", "jpg", "jpe", "wmf"}, "", true},
        {{"txt"}, "Текст - документ", false},
        {{"pdf"}, "PDF - документ", false},
    };
    for (const Row& row : rows)
        for (const char* k : row.kinds)
            if (kind == k)
                return {row.text, row.picture};
    return {rt::upperText(kind) + " - документ", false};
}

// Judges the stored name by its text alone, before any path is built; the file need not exist.
std::optional<std::string> describedFile(const std::string& folder, const std::string& stored)
{
    if (rt::clip(folder).empty())
        return std::nullopt;
    const QString name = q(std::string(rt::clip(stored))).replace('\\', '/');
    // Backslashes are already slashes here, so a name starting with either is refused, and the
    // colon test catches drive forms such as "C:DOC".
    if (name.isEmpty() || name.startsWith('/') || QDir::isAbsolutePath(name) || name.contains(':'))
        return std::nullopt;
    // Whole parts are compared, so "A..B" is accepted. This must come before descriptionPath,
    // whose path cleaning would fold the ".." away.
    for (const QString& part : name.split('/', Qt::SkipEmptyParts))
        if (part == "..")
            return std::nullopt;
    return descriptionPath(folder, stored);
}

DescriptionOpening ShowDescriptionFile(const std::string& folder, const std::string& stored,
                                       const std::string& browserSetting)
{
    const std::optional<std::string> file = describedFile(folder, stored);
    if (!file)
        return DescriptionOpening::Refused;
    const std::string kind = descriptionKind(stored);
    // Programs get a label in DescriptionKindLabel but are not started from here.
    if (kind.empty() || kind == "exe" || kind == "com")
        return DescriptionOpening::Nothing;
    const QString path = QFileInfo(q(*file)).absoluteFilePath();
    const std::string browser = std::string(rt::clip(browserSetting));
    // Without a browser setting, web pages go on to RUNEXE like the other kinds.
    if ((kind == "htm" || kind == "html") && !browser.empty()) {
        // A detached start tells only whether the browser started, so a missing page has to be
        // found here.
        if (!QFileInfo::exists(path))
            return DescriptionOpening::Failed;
        // The setting may hold arguments after the program; a program path with spaces needs
        // double quotes. The file is appended after the split, so spaces in its own path do no
        // harm.
        QStringList words = QProcess::splitCommand(q(browser));
        if (words.isEmpty())
            return DescriptionOpening::Failed;
        const QString program = words.takeFirst();
        words << path;
        return QProcess::startDetached(program, words) ? DescriptionOpening::Browser
                                                       : DescriptionOpening::Failed;
    }
    return glo::RUNEXE(path.toStdString(), glo::ShowNormal) > 32 ? DescriptionOpening::Opener
                                                                 : DescriptionOpening::Failed;
}

DescriptionOpening ShowDescriptionFile(const std::string& folder, const std::string& stored)
{
    return ShowDescriptionFile(folder, stored, Loc("IEXPLORE"));
}

} // namespace lib

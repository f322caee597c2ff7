#include "library/descriptions/description_files.h"

#include "library/dialogs/message_function.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"

#include <QDir>
#include <QFileInfo>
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
    if (dir.exists(name))
        return name;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}

// The path with each part matched to the disk without regard to case, from the first part that
// exists as written.
QString matchedPath(const QString& path)
{
    const QString clean = QDir::cleanPath(QString(path).replace('\\', '/'));
    const bool absolute = clean.startsWith('/');
    const QStringList parts = clean.split('/', Qt::SkipEmptyParts);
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

std::optional<std::string> storedDescriptionName(const std::string& folder, const std::string& file)
{
    const QString base = QFileInfo(matchedPath(q(std::string(rt::clip(folder))))).canonicalFilePath();
    const QString path = QFileInfo(q(file)).canonicalFilePath();
    if (base.isEmpty() || path.isEmpty() || !path.startsWith(base + '/'))
        return std::nullopt;
    QString rest = path.mid(base.size() + 1);
    rest.replace('/', '\\');
    return rt::upperText(rest.toStdString());
}

std::string descriptionPath(const std::string& folder, const std::string& stored)
{
    QString base = QString(q(std::string(rt::clip(folder)))).replace('\\', '/');
    if (!base.endsWith('/'))
        base += '/';
    return matchedPath(base + q(std::string(rt::clip(stored)))).toStdString();
}

std::string descriptionKind(const std::string& stored)
{
    const QStringList parts = q(std::string(rt::clip(stored))).split('.');
    return parts.size() < 2 ? std::string() : parts[1].toLower().toStdString();
}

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

} // namespace lib

#include "runtime/windows/icon_files.h"

#include <QApplication>
#include <QFile>
#include <QStyle>

#include <string_view>

namespace rt {
namespace {

struct StandardPicture {
    std::string_view file; // in capitals
    QStyle::StandardPixmap picture;
};

// The buttons' pictures of the library's windows: closing, cancelling a search, opening and closing
// every node of a tree, marking a row (tying or untying it).
constexpr StandardPicture standardPictures[] = {
    {"CANCEL.ICO", QStyle::SP_DialogCancelButton},
    {"UNDO1.ICO", QStyle::SP_DialogResetButton},
    {"DO3.ICO", QStyle::SP_ArrowDown},
    {"UP3.ICO", QStyle::SP_ArrowUp},
    {"CH1.ICO", QStyle::SP_DialogApplyButton},
};

} // namespace

QIcon iconOfFile(const std::string& file)
{
    const QString name = QString::fromStdString(file);
    if (name.isEmpty())
        return {};
    if (QFile::exists(name))
        return QIcon(name);
    const std::string upper = name.trimmed().toUpper().toStdString();
    for (const StandardPicture& p : standardPictures)
        if (upper == p.file)
            return QApplication::style()->standardIcon(p.picture);
    return {};
}

} // namespace rt

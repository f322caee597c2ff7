#include "runtime/windows/icon_files.h"

#include "resources/XUF.xpm"

#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>
#include <string_view>

// The shipped set is built into the runtime's static library: its resources are registered at the
// first use (outside any namespace, as the resource compiler names them).
static void registerShippedIcons()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(fallback_icons);
        return true;
    }();
    (void)registered;
}

namespace rt {
namespace {

// Pictures that no icon theme has: the coloured bullets and the rhombus of the trees, the mark, the
// program's own symbol, and the magnifier with a plus or minus where the shipped set has none.
enum class Drawn { None, BlueBullet, RedBullet, GreenBullet, Rhombus, Mark, ProgramSymbol, ZoomIn, ZoomOut };

struct IconPicture {
    std::string_view file; // in capitals, without a leading "~"
    const char* theme;     // the picture's name in a freedesktop icon theme; nullptr: always drawn
    const char* shipped;   // the picture of the set shipped with the program (fallback_icons.txt)
    Drawn drawn;           // drawn when the desktop's theme lacks it and the shipped set has none
    const char* purpose;   // what a button showing only this picture does; nullptr: no button shows it
};

// Every picture the windows name by an icon file. A leading "~" (a picture among the program's own
// resources) names the same picture as the file without it.
constexpr IconPicture pictures[] = {
    // Moving a row up or down; opening and closing every node of a tree.
    {"UP1.ICO", "go-up", "go-up", Drawn::None, "Переместить вверх"},
    {"UP11.ICO", "go-up", "go-up", Drawn::None, "Переместить вверх"},
    {"DO1.ICO", "go-down", "go-down", Drawn::None, "Переместить вниз"},
    {"DO11.ICO", "go-down", "go-down", Drawn::None, "Переместить вниз"},
    {"UP3.ICO", "go-up", "go-up", Drawn::None, "Свернуть дерево"},
    {"DO3.ICO", "go-down", "go-down", Drawn::None, "Развернуть дерево"},
    // A department's level, and handing an invoice or a consumable over and back.
    {"LEFT.ICO", "go-previous", "go-previous", Drawn::None, "Понизить уровень"},
    {"RIGHT.ICO", "go-next", "go-next", Drawn::None, "Повысить уровень"},
    {"LARROW.ICO", "go-previous", "go-previous", Drawn::None, "Передать"},
    {"RARROW.ICO", "go-next", "go-next", Drawn::None, "Вернуть"},
    // Marking a row, and tying a device to a norm, a user, a plan.
    {"MARK.ICO", "object-select", nullptr, Drawn::Mark, "Отметить"},
    {"CH1.ICO", "object-select", nullptr, Drawn::Mark, "Отметить"},
    // The buttons of lists and forms.
    {"FIND.GIF", "edit-find", "edit-find", Drawn::None, "Найти"},
    {"INSERT.GIF", "list-add", "list-add", Drawn::None, "Добавить"},
    {"INSERT.ICO", "list-add", "list-add", Drawn::None, "Добавить"},
    {"EDIT.GIF", "document-edit", "accessories-text-editor", Drawn::None, "Изменить"},
    {"DELETE.GIF", "list-remove", "list-remove", Drawn::None, "Удалить"},
    {"DELETE.ICO", "list-remove", "list-remove", Drawn::None, "Удалить"},
    {"MATCH.ICO", "edit-copy", "edit-copy", Drawn::None, "Копировать запись"},
    {"UNDO1.ICO", "edit-undo", "edit-undo", Drawn::None, "Отменить"},
    {"CANCEL.ICO", "window-close", "process-stop", Drawn::None, "Закрыть"},
    {"ZOOMIN.BMP", "zoom-in", nullptr, Drawn::ZoomIn, "Крупнее шрифт списка"},
    {"ZOOMOUT.BMP", "zoom-out", nullptr, Drawn::ZoomOut, "Обычный шрифт списка"},
    // The settings window's functions.
    {"USERS.GIF", "system-users", "system-users", Drawn::None, "Права пользователей"},
    {"RELOAD.GIF", "view-refresh", "view-refresh", Drawn::None, "Перезагрузить"},
    {"WIZNEW.ICO", "document-new", "document-new", Drawn::None, "Удалить настройки"},
    {"SAVEBASE.ICO", "document-save", "document-save", Drawn::None, "Сохранить"},
    {"UNLOADYEAR.ICO", "document-save-as", "document-save-as", Drawn::None, "Выгрузить"},
    {"SETTINGS.ICO", "document-properties", "document-properties", Drawn::None, "Параметры"},
    // Pasting a record from the clipboard.
    {"PASTE.ICO", "edit-paste", "edit-paste", Drawn::None, "Вставить из буфера обмена"},
    // The output kinds of the batch window.
    {"IEXPL.BMP", "text-html", "text-html", Drawn::None, "HTML"},
    {"EXCEL.BMP", "x-office-spreadsheet", "x-office-spreadsheet", Drawn::None, "Excel"},
    {"WORD.BMP", "x-office-document", "x-office-document", Drawn::None, "Word"},
    {"TEXT.BMP", "text-x-generic", "text-x-generic", Drawn::None, "Текст"},
    // Rows of trees and window icons.
    {"FOLD.BMP", "folder", "folder", Drawn::None, nullptr},
    {"FOLD.ICO", "folder", "folder", Drawn::None, nullptr},
    {"FOLDER1.BMP", "folder", "folder", Drawn::None, nullptr},
    {"FOLDOP.BMP", "folder-open", "folder-open", Drawn::None, nullptr},
    {"FOLD1.BMP", "folder-visiting", "folder-visiting", Drawn::None, nullptr},
    {"PICK.ICO", "go-home", "go-home", Drawn::None, nullptr},
    {"DWR.ICO", "go-jump", "go-jump", Drawn::None, nullptr},
    {"R4.ICO", "package-x-generic", "package-x-generic", Drawn::None, nullptr},
    {"PRINT.BMP", "document-print", "document-print", Drawn::None, nullptr},
    {"PRINTPSW.BMP", "emblem-readonly", "emblem-readonly", Drawn::None, nullptr},
    {"LIST.ICO", "format-justify-fill", "format-justify-fill", Drawn::None, nullptr},
    {"BUL_B.BMP", nullptr, nullptr, Drawn::BlueBullet, nullptr},
    {"BUL16_B.ICO", nullptr, nullptr, Drawn::BlueBullet, nullptr},
    {"BUL_R.BMP", nullptr, nullptr, Drawn::RedBullet, nullptr},
    {"BUL_G.BMP", nullptr, nullptr, Drawn::GreenBullet, nullptr},
    {"ROMB.BMP", nullptr, nullptr, Drawn::Rhombus, nullptr},
    {"XUF.ICO", nullptr, nullptr, Drawn::ProgramSymbol, nullptr},
    {"SYM_XUF.GIF", nullptr, nullptr, Drawn::ProgramSymbol, nullptr},
};

constexpr int shippedSizes[] = {16, 22, 32};

const IconPicture* pictureOf(const QString& file)
{
    QString name = file.trimmed().toUpper();
    if (name.startsWith('~'))
        name.remove(0, 1);
    const std::string key = name.toStdString();
    for (const IconPicture& p : pictures)
        if (key == p.file)
            return &p;
    return nullptr;
}

QIcon shippedIcon(const char* name)
{
    registerShippedIcons();
    QIcon icon;
    for (int size : shippedSizes) {
        const QString file = QStringLiteral(":/yarven/icons/%1/%2.png").arg(size).arg(QLatin1String(name));
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

void drawPicture(QPainter& p, Drawn drawn, int size)
{
    const qreal s = size;
    p.setRenderHint(QPainter::Antialiasing);
    auto bullet = [&](QColor colour) {
        QRadialGradient shade(s * 0.4, s * 0.4, s * 0.5);
        shade.setColorAt(0, colour.lighter(170));
        shade.setColorAt(1, colour);
        p.setPen(QPen(colour.darker(150), s / 16));
        p.setBrush(shade);
        p.drawEllipse(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
    };
    switch (drawn) {
    case Drawn::BlueBullet:
        bullet(QColor(32, 74, 135));
        break;
    case Drawn::RedBullet:
        bullet(QColor(204, 0, 0));
        break;
    case Drawn::GreenBullet:
        bullet(QColor(78, 154, 6));
        break;
    case Drawn::Rhombus: {
        const QPointF corners[] = {{s / 2, s * 0.1}, {s * 0.9, s / 2}, {s / 2, s * 0.9}, {s * 0.1, s / 2}};
        p.setPen(QPen(QColor(143, 89, 2), s / 16));
        p.setBrush(QColor(233, 185, 110));
        p.drawPolygon(corners, 4);
        break;
    }
    case Drawn::Mark: {
        QPainterPath tick;
        tick.moveTo(s * 0.15, s * 0.55);
        tick.lineTo(s * 0.4, s * 0.8);
        tick.lineTo(s * 0.85, s * 0.2);
        p.setPen(QPen(QColor(78, 154, 6), s / 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
        break;
    }
    case Drawn::ProgramSymbol:
        p.drawPixmap(QRect(0, 0, size, size), QPixmap(XUF_xpm));
        break;
    case Drawn::ZoomIn:
    case Drawn::ZoomOut: {
        p.drawPixmap(QRect(0, 0, size, size), shippedIcon("edit-find").pixmap(size));
        const QRectF sign(s * 0.5, s * 0.5, s * 0.5, s * 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(32, 74, 135));
        p.drawEllipse(sign);
        p.setPen(QPen(Qt::white, s / 10, Qt::SolidLine, Qt::FlatCap));
        const QPointF c = sign.center();
        p.drawLine(QPointF(c.x() - s * 0.14, c.y()), QPointF(c.x() + s * 0.14, c.y()));
        if (drawn == Drawn::ZoomIn)
            p.drawLine(QPointF(c.x(), c.y() - s * 0.14), QPointF(c.x(), c.y() + s * 0.14));
        break;
    }
    case Drawn::None:
        break;
    }
}

QIcon drawnIcon(Drawn drawn)
{
    QIcon icon;
    for (int size : shippedSizes) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        drawPicture(p, drawn, size);
        p.end();
        icon.addPixmap(picture);
    }
    return icon;
}

QIcon iconOf(const IconPicture& p)
{
    QIcon fallback = p.shipped ? shippedIcon(p.shipped) : drawnIcon(p.drawn);
    return p.theme ? QIcon::fromTheme(QLatin1String(p.theme), fallback) : fallback;
}

} // namespace

QIcon iconOfFile(const std::string& file)
{
    const QString name = QString::fromStdString(file);
    if (name.isEmpty())
        return {};
    if (QFile::exists(name))
        return QIcon(name);
    const IconPicture* p = pictureOf(name);
    if (!p)
        return {};
    // Each picture is made once: a window with a row of buttons asks for the same few pictures
    // every time it opens. Icons are shared copies, made and used on the GUI thread only.
    static std::map<const IconPicture*, QIcon> made;
    auto it = made.find(p);
    if (it == made.end())
        it = made.emplace(p, iconOf(*p)).first;
    return it->second;
}

std::string iconPurpose(const std::string& file)
{
    const IconPicture* p = pictureOf(QString::fromStdString(file));
    return p && p->purpose ? p->purpose : "";
}

std::vector<std::string> knownIconFiles()
{
    std::vector<std::string> files;
    for (const IconPicture& p : pictures)
        files.emplace_back(p.file);
    return files;
}

} // namespace rt

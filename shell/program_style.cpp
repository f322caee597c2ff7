#include "shell/program_style.h"

#include <QApplication>
#include <QFont>
#include <QIconEngine>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <optional>

namespace shell {
namespace {

// Set while a deferred picture is read: a style that asks its proxy for a standard picture on the
// way gets it at once.
int reading = 0;

// Whether the program reads the style's picture itself (see qtStylePicture).
bool readsItself(const QStyle& style, QStyle::StandardPixmap picture)
{
    const QString name = style.name();
    if (name != u"fusion" && name != u"windows")
        return false;
    return picture == QStyle::SP_ToolBarHorizontalExtensionButton ||
           picture == QStyle::SP_ToolBarVerticalExtensionButton || picture == QStyle::SP_TitleBarMenuButton;
}

// The pictures of Qt's own styles that the frame's first screen shows (the tool bar's extension
// arrow, the child window's window menu), read from the same files of Qt's resources as those
// styles read them, but with their format given: a read without it first loads every image plugin
// installed to ask whether it knows the file. Null for another picture or style, or a missing file.
QIcon qtStylePicture(const QStyle& style, QStyle::StandardPixmap picture, Qt::LayoutDirection direction)
{
    if (!readsItself(style, picture))
        return {};
    const bool rtl = direction == Qt::RightToLeft;
    const QString common = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
    QIcon icon;
    QStringList files;
    switch (picture) {
    case QStyle::SP_ToolBarHorizontalExtensionButton:
        for (const char* size : {"8", "16", "32"})
            files << common + (rtl ? "toolbar-ext-h-rtl-" : "toolbar-ext-h-") + size + ".png";
        break;
    case QStyle::SP_ToolBarVerticalExtensionButton:
        for (const char* size : {"5", "10", "20"})
            files << common + "toolbar-ext-v-" + size + ".png";
        break;
    case QStyle::SP_TitleBarMenuButton:
        // Its small picture is drawn by the style, not read from a file.
        icon.addPixmap(style.standardPixmap(picture));
        files << QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png");
        break;
    default:
        return {};
    }
    for (const QString& file : files) {
        QImageReader reader(file, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

Qt::LayoutDirection directionOf(const QStyleOption* option)
{
    return option != nullptr ? option->direction : QGuiApplication::layoutDirection();
}

// The window menu's small picture, which the style draws without reading a file: a child
// window's title bar shows only this one, so the large picture beside it in the icon is read only
// when a larger size is asked for. Null for any other picture or style.
QPixmap smallStylePicture(const QStyle& style, QStyle::StandardPixmap picture)
{
    if (picture != QStyle::SP_TitleBarMenuButton || !readsItself(style, picture))
        return {};
    return style.standardPixmap(picture);
}

// Asks the style for the picture at its first use, then answers from it.
class DeferredIcon final : public QIconEngine {
public:
    DeferredIcon(const QStyle* style, QStyle::StandardPixmap picture, const QWidget* widget,
                 std::optional<Qt::LayoutDirection> direction = std::nullopt)
        : style_(const_cast<QStyle*>(style)), picture_(picture), widget_(const_cast<QWidget*>(widget)),
          direction_(direction)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        iconFor(rect.size() * scale, scale).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return iconFor(size, 1.0).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return iconFor(size, scale).pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return iconFor(size, 1.0).actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // The style's standard pictures all exist; asking would read the picture.
    bool isNull() override { return icon_ ? icon_->isNull() : false; }
    QString key() const override { return QStringLiteral("DeferredIcon"); }
    QIconEngine* clone() const override
    {
        auto* copy = new DeferredIcon(style_, picture_, widget_, direction_);
        copy->icon_ = icon_;
        copy->small_ = small_;
        return copy;
    }

private:
    QStyle* style() const { return style_ ? style_.data() : QApplication::style(); }

    // The icon that answers for a size: while the picture is unread and the style's small picture
    // is as large as asked, an icon of that picture alone, from which the whole icon would pick the
    // same picture.
    const QIcon& iconFor(const QSize& size, qreal scale)
    {
        if (!icon_ && scale <= 1.0) {
            if (!small_) {
                const QPixmap small = smallStylePicture(*style(), picture_);
                small_ = small.isNull() ? QIcon() : QIcon(small);
            }
            const QList<QSize> sizes = small_->availableSizes();
            if (!sizes.isEmpty() && size.width() <= sizes.front().width() &&
                size.height() <= sizes.front().height())
                return *small_;
        }
        return icon();
    }

    const QIcon& icon()
    {
        if (!icon_) {
            QStyle* style = this->style();
            ++reading;
            icon_ = qtStylePicture(*style, picture_, direction_.value_or(QGuiApplication::layoutDirection()));
            if (icon_->isNull())
                icon_ = style->standardIcon(picture_, nullptr, widget_);
            --reading;
        }
        return *icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap picture_;
    QPointer<QWidget> widget_;
    // The direction the picture was asked for in, when it was asked for with a control's state.
    std::optional<Qt::LayoutDirection> direction_;
    std::optional<QIcon> icon_;
    std::optional<QIcon> small_;
};

// Set while an element is drawn in strips: what the style draws inside it lands in the strip.
int drawingStrips = 0;

// Fewer than the 96 spans from which Qt's raster painting hands a fill to its threads.
constexpr int StripLength = 64;
// Far enough for anything an element draws beside its own rectangle.
constexpr int Beyond = 1 << 20;

// Draws an element of the shape of a bar (longer than a strip one way, within one the other way)
// strip by strip along its length. Every strip reaches beyond the element's ends and sides, so that
// each pixel the element draws, wherever it is, is drawn in exactly one strip.
template <typename Draw> void drawInStrips(const QStyleOption* option, QPainter* painter, const Draw& draw)
{
    // Only Qt's raster painting hands its fills to threads; a printer or a PDF gets the element whole.
    const bool raster = painter != nullptr && painter->paintEngine() != nullptr &&
                        painter->paintEngine()->type() == QPaintEngine::Raster;
    if (option == nullptr || !raster || drawingStrips > 0) {
        draw();
        return;
    }
    const QRect r = option->rect;
    const bool wide = r.width() > StripLength && r.height() <= StripLength;
    const bool tall = r.height() > StripLength && r.width() <= StripLength;
    if (!wide && !tall) {
        draw();
        return;
    }
    const int start = wide ? r.left() : r.top();
    const int end = start + (wide ? r.width() : r.height());
    ++drawingStrips;
    for (int at = start; at < end; at += StripLength) {
        const int from = at == start ? -Beyond : at;
        const int to = at + StripLength >= end ? Beyond : at + StripLength;
        const QRect strip = wide ? QRect(QPoint(from, -Beyond), QPoint(to - 1, Beyond))
                                 : QRect(QPoint(-Beyond, from), QPoint(Beyond, to - 1));
        painter->save();
        painter->setClipRect(strip, Qt::IntersectClip);
        draw();
        painter->restore();
    }
    --drawingStrips;
}

} // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap picture, const QStyleOption* option,
                                 const QWidget* widget) const
{
    if (reading > 0) {
        if (QIcon icon = qtStylePicture(*baseStyle(), picture, directionOf(option)); !icon.isNull())
            return icon;
        return QProxyStyle::standardIcon(picture, option, widget);
    }
    if (option != nullptr) {
        // A picture asked for with the state of a control is read at once, unless the program reads
        // it itself: those pictures depend on the control's direction alone.
        if (!readsItself(*baseStyle(), picture))
            return QProxyStyle::standardIcon(picture, option, widget);
        return QIcon(new DeferredIcon(baseStyle(), picture, widget, option->direction));
    }
    return QIcon(new DeferredIcon(baseStyle(), picture, widget));
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    auto draw = [&] { QProxyStyle::drawControl(element, option, painter, widget); };
    if (element == CE_ToolBar || element == CE_HeaderSection)
        drawInStrips(option, painter, draw);
    else
        draw();
}

void useProgramStyle()
{
    if (dynamic_cast<ProgramStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
    // The program writes Russian and Latin text, which needs no shaping to be read: its fonts take
    // each character's glyph as it is (no kerning pairs), which makes laying out every text
    // cheaper. Fonts the windows set inherit it.
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    QApplication::setFont(font);
}

} // namespace shell

#include "shell/standard_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>

#include <optional>

namespace shell {
namespace {

// Set while a deferred picture is read: a style that asks its proxy for a standard picture on the
// way gets it at once.
int reading = 0;

// Asks the style for the picture at its first use, then answers from it.
class DeferredIcon final : public QIconEngine {
public:
    DeferredIcon(const QStyle* style, QStyle::StandardPixmap picture, const QWidget* widget)
        : style_(const_cast<QStyle*>(style)), picture_(picture), widget_(const_cast<QWidget*>(widget))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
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
        auto* copy = new DeferredIcon(style_, picture_, widget_);
        copy->icon_ = icon_;
        return copy;
    }

private:
    const QIcon& icon()
    {
        if (!icon_) {
            QStyle* style = style_ ? style_.data() : QApplication::style();
            ++reading;
            icon_ = style->standardIcon(picture_, nullptr, widget_);
            --reading;
        }
        return *icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap picture_;
    QPointer<QWidget> widget_;
    std::optional<QIcon> icon_;
};

} // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap picture, const QStyleOption* option,
                                      const QWidget* widget) const
{
    // A picture asked for with the state of a control (its direction, its palette) is read at once.
    if (option != nullptr || reading > 0)
        return QProxyStyle::standardIcon(picture, option, widget);
    return QIcon(new DeferredIcon(baseStyle(), picture, widget));
}

void deferStandardIcons()
{
    if (dynamic_cast<DeferredIconStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
}

} // namespace shell

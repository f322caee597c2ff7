/*
 * Checks when and how often a style wrapped in DeferredIconStyle is asked for its standard icons,
 * and that installing such a style for the whole application keeps the base style's name and the
 * palette. The first test passes its own counting proxy through the wrapper and never touches the
 * application's style. The second replaces that style through deferStandardIcons and does not put
 * it back.
 */
#include "shell/standard_icons.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// The style in use, counting the standard pictures it is asked for.
class CountingStyle final : public QProxyStyle {
public:
    CountingStyle() : QProxyStyle(QApplication::style()->name()) {}
    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option, const QWidget* widget) const override
    {
        ++asked;
        return QProxyStyle::standardIcon(picture, option, widget);
    }
    // Mutable because the overridden standardIcon is const and still has to count.
    mutable int asked = 0;
};

QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(DeferredIcons, APictureIsReadAtItsFirstUseOnceAndIsTheStylesOwn)
{
    struct Case {
        QStyle::StandardPixmap picture;
    };
    const Case cases[] = {{QStyle::SP_ToolBarHorizontalExtensionButton},
                          {QStyle::SP_TitleBarMenuButton},
                          {QStyle::SP_TitleBarCloseButton},
                          {QStyle::SP_TitleBarNormalButton}};
    for (const Case& c : cases) {
        // A fresh pair for each picture, so that every count starts at 0.
        auto* counting = new CountingStyle;
        shell::DeferredIconStyle style(counting); // takes the counting style over
        const QIcon icon = style.standardIcon(c.picture);
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(counting->asked, 0) << "read before its use: " << c.picture;
        const QImage deferred = imageOf(icon);
        EXPECT_EQ(counting->asked, 1) << c.picture;
        EXPECT_EQ(imageOf(icon), deferred);
        EXPECT_EQ(counting->asked, 1) << "read again: " << c.picture;
        // The direct call raises the counter to 2, so this comparison comes after the last check
        // of the count.
        EXPECT_EQ(deferred, imageOf(counting->standardIcon(c.picture, nullptr, nullptr))) << c.picture;
    }
}

TEST(DeferredIcons, TheProgramsStyleKeepsTheLookOfTheStyleInUse)
{
    const QString before = QApplication::style()->name();
    // Copied before the switch, since setting an application style can change the palette.
    const QPalette palette = QApplication::palette();
    shell::deferStandardIcons();
    ASSERT_NE(dynamic_cast<shell::DeferredIconStyle*>(QApplication::style()), nullptr);
    EXPECT_EQ(dynamic_cast<QProxyStyle*>(QApplication::style())->baseStyle()->name(), before);
    EXPECT_EQ(QApplication::palette(), palette);
    shell::deferStandardIcons(); // once is enough
    EXPECT_NE(dynamic_cast<shell::DeferredIconStyle*>(QApplication::style()), nullptr);
}

} // namespace

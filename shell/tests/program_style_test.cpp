#include "shell/program_style.h"
#include "shell/tests/kept_application.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each suite puts the program's style in place, or may: the next suite gets the style it found.
class DeferredIcons : public shelltest::KeptApplication {};
class ProgramStyle : public shelltest::KeptApplication {};

// The style in use, counting the standard pictures it is asked for.
class CountingStyle final : public QProxyStyle {
public:
    CountingStyle() : QProxyStyle(QApplication::style()->name()) {}
    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        ++asked;
        return QProxyStyle::standardIcon(picture, option, widget);
    }
    mutable int asked = 0;
};

QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(DeferredIcons, APictureIsReadAtItsFirstUseOnceAndIsTheStylesOwn)
{
    struct Case {
        QStyle::StandardPixmap picture;
    };
    const Case cases[] = {{QStyle::SP_ToolBarHorizontalExtensionButton},
                          {QStyle::SP_TitleBarMenuButton},
                          {QStyle::SP_TitleBarCloseButton},
                          {QStyle::SP_TitleBarNormalButton}};
    for (const Case& c : cases) {
        auto* counting = new CountingStyle;
        shell::ProgramStyle style(counting); // takes the counting style over
        const QIcon icon = style.standardIcon(c.picture);
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(counting->asked, 0) << "read before its use: " << c.picture;
        const QImage deferred = imageOf(icon);
        EXPECT_EQ(counting->asked, 1) << c.picture;
        EXPECT_EQ(imageOf(icon), deferred);
        EXPECT_EQ(counting->asked, 1) << "read again: " << c.picture;
        EXPECT_EQ(deferred, imageOf(counting->standardIcon(c.picture, nullptr, nullptr))) << c.picture;
    }
}

// The pictures of Qt's style that the program's style reads from Qt's files itself are that
// style's own, at every size and in either direction.
TEST_F(DeferredIcons, QtsPicturesReadByTheProgramsStyleAreTheStylesOwn)
{
    const QString base = QStringLiteral("fusion");
    std::unique_ptr<QStyle> plain(QStyleFactory::create(base));
    shell::ProgramStyle program(base);
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    struct Case {
        QStyle::StandardPixmap picture;
        const QStyleOption* option;
    };
    const Case cases[] = {{QStyle::SP_ToolBarHorizontalExtensionButton, nullptr},
                          {QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft},
                          {QStyle::SP_ToolBarVerticalExtensionButton, nullptr},
                          {QStyle::SP_TitleBarMenuButton, nullptr},
                          {QStyle::SP_TitleBarMenuButton, &rightToLeft}};
    auto image = [](const QIcon& icon, QSize size) {
        return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    for (const Case& c : cases) {
        const QIcon expected = plain->standardIcon(c.picture, c.option);
        // Sizes asked for before any other use, smallest first: what is drawn before the whole
        // picture is read is what the whole picture gives.
        for (const int side : {8, 16, 20, 64}) {
            const QIcon fresh = program.standardIcon(c.picture, c.option);
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                EXPECT_EQ(
                    fresh.pixmap(QSize(side, side), mode).toImage().convertToFormat(QImage::Format_ARGB32),
                    expected.pixmap(QSize(side, side), mode).toImage().convertToFormat(QImage::Format_ARGB32))
                    << c.picture << " at " << side;
            EXPECT_EQ(fresh.actualSize(QSize(side, side)), expected.actualSize(QSize(side, side)))
                << c.picture;
        }
        const QIcon icon = program.standardIcon(c.picture, c.option);
        ASSERT_FALSE(expected.availableSizes().isEmpty()) << c.picture;
        EXPECT_EQ(icon.availableSizes().size(), expected.availableSizes().size()) << c.picture;
        for (const QSize size : expected.availableSizes()) {
            EXPECT_TRUE(icon.availableSizes().contains(size)) << c.picture;
            EXPECT_EQ(image(icon, size), image(expected, size)) << c.picture;
        }
    }
}

// Bars are drawn in strips; what lands on screen is what the style in use draws at once.
TEST_F(ProgramStyle, BarsDrawnInStripsLookAsTheStyleDrawsThem)
{
    struct Case {
        const char* name;
        // Builds the widgets and answers the one drawn with the style under test.
        std::function<QWidget*(QWidget& top)> build;
        QSize size;
    };
    const Case cases[] = {
        {"a tool bar across a frame",
         [](QWidget& top) {
             auto* frame = new QMainWindow(&top);
             frame->setWindowFlags(Qt::Widget); // inside the test window, as the frame of a window
             auto* bar = frame->addToolBar("bar");
             bar->addWidget(new QLineEdit("текст"));
             frame->resize(1024, 120);
             return bar;
         },
         QSize(1024, 120)},
        {"a list header with a wide section",
         [](QWidget& top) {
             auto* list = new QTreeWidget(&top);
             list->setHeaderLabels({"Код", "Наименование риска"});
             list->header()->resizeSection(0, 70);
             list->header()->resizeSection(1, 260);
             list->resize(360, 200);
             return list->header();
         },
         QSize(360, 200)},
    };
    const QString base = QApplication::style()->name();
    for (const Case& c : cases) {
        auto grab = [&](QStyle* style) {
            QPixmapCache::clear(); // each style draws its pieces itself, none from the other's cache
            QWidget top;
            top.resize(c.size);
            QWidget* drawn = c.build(top);
            drawn->setStyle(style);
            top.show();
            return top.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        std::unique_ptr<QStyle> plain(QStyleFactory::create(base));
        shell::ProgramStyle program(base);
        const QImage drawn = grab(&program);
        const QImage expected = grab(plain.get());
        EXPECT_FALSE(expected.isNull()) << c.name;
        EXPECT_EQ(drawn, expected) << c.name;
    }
}

TEST_F(DeferredIcons, TheProgramsStyleKeepsTheLookOfTheStyleInUse)
{
    const QString before = QApplication::style()->name();
    const QPalette palette = QApplication::palette();
    shell::useProgramStyle();
    ASSERT_NE(dynamic_cast<shell::ProgramStyle*>(QApplication::style()), nullptr);
    EXPECT_EQ(dynamic_cast<QProxyStyle*>(QApplication::style())->baseStyle()->name(), before);
    EXPECT_EQ(QApplication::palette(), palette);
    shell::useProgramStyle(); // once is enough
    EXPECT_NE(dynamic_cast<shell::ProgramStyle*>(QApplication::style()), nullptr);
}

// The program's text is laid out without shaping, also in a font a window sets on a control.
TEST_F(ProgramStyle, TheProgramsTextIsLaidOutWithoutShaping)
{
    shell::useProgramStyle();
    EXPECT_TRUE(QApplication::font().styleStrategy() & QFont::PreferNoShaping);
    QWidget control;
    control.setFont(QFont(QStringLiteral("DejaVu Serif"), 14, QFont::Bold));
    EXPECT_TRUE(control.font().styleStrategy() & QFont::PreferNoShaping);
}

} // namespace

// Every icon file the windows name draws a picture without its file, on a desktop without an icon
// theme; a button that shows only a picture is tipped and spoken by its purpose.
#include "runtime/threads/program_thread.h"
#include "runtime/windows/icon_files.h"
#include "runtime/windows/window.h"

#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The icon files as the windows spell them: buttons' pictures, trees' and lists' icons, windows'
// icons and the program's symbol.
const char* const namedIcons[] = {
    "UP1.ICO",     "Up11.ico",   "UP11.ICO",      "DO1.ICO",     "Do11.ico",   "DO11.ICO",     "UP3.ICO",
    "DO3.ICO",     "~Do3.ico",   "LEFT.ICO",      "RIGHT.ICO",   "LARROW.ICO", "RARROW.ICO",   "MARK.ICO",
    "~MARK.ICO",   "CH1.ICO",    "FIND.GIF",      "Find.gif",    "Insert.gif", "INSERT.ICO",   "~Insert.ico",
    "Edit.gif",    "Delete.gif", "DELETE.ICO",    "~Delete.ico", "MATCH.ICO",  "UNDO1.ICO",    "undo1.ico",
    "CANCEL.ICO",  "ZOOMIN.BMP", "ZOOMOUT.BMP",   "users.gif",   "Reload.gif", "wiznew.ico",   "Iexpl.bmp",
    "Excel.bmp",   "Word.bmp",   "Text.bmp",      "~fold.bmp",   "~FOLD.bmp",  "~fold.ico",    "~folder1.bmp",
    "~foldop.bmp", "~FOLD1.BMP", "pick.ico",      "~pick.ico",   "~Pick.ICO",  "~DWR.ICO",     "~dwr.ico",
    "~R4.ICO",     "~print.bmp", "~printpsw.bmp", "~LIST.ICO",   "~BUL_B.BMP", "~BUL16_B.ICO", "~BUL_R.bmp",
    "~bul_g.bmp",  "~romb.bmp",  "XUF.ico",       "Sym_xuf.GIF",
};

class IconFiles : public ::testing::TestWithParam<const char*> {
protected:
    // No desktop theme: the pictures come from the shipped set or are drawn.
    void SetUp() override
    {
        theme_ = QIcon::themeName();
        QIcon::setThemeName(QString());
    }
    void TearDown() override { QIcon::setThemeName(theme_); }
    QString theme_;
};

TEST_P(IconFiles, DrawAPictureWithoutTheirFile)
{
    const QIcon icon = rt::iconOfFile(GetParam());
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32}) {
        const QImage picture = icon.pixmap(size).toImage();
        ASSERT_FALSE(picture.isNull()) << size;
        // Not a blank square: some pixel is seen.
        bool seen = false;
        for (int y = 0; y < picture.height() && !seen; ++y)
            for (int x = 0; x < picture.width() && !seen; ++x)
                seen = qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_TRUE(seen) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Named, IconFiles, ::testing::ValuesIn(namedIcons), [](const auto& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

TEST(IconFilesTable, EveryFileItKnowsDrawsAndUnknownOnesDoNot)
{
    for (const std::string& file : rt::knownIconFiles())
        EXPECT_FALSE(rt::iconOfFile(file).pixmap(16).isNull()) << file;
    EXPECT_TRUE(rt::iconOfFile("NOSUCH.ICO").isNull());
    EXPECT_TRUE(rt::iconOfFile("").isNull());
    EXPECT_EQ(rt::iconPurpose("~Do11.ico"), "Переместить вниз");
    EXPECT_EQ(rt::iconPurpose("~fold.bmp"), "");
}

// A picture is made once and shared by every window that asks for it again.
TEST(IconFilesTable, APictureAskedForAgainIsTheSameIcon)
{
    for (const char* file : {"UP1.ICO", "ZOOMIN.BMP", "~fold.bmp"})
        EXPECT_EQ(rt::iconOfFile(file).cacheKey(), rt::iconOfFile(file).cacheKey()) << file;
}

std::string spoken(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name).toStdString() : std::string();
}

// A button with only a picture is spoken and tipped by what the picture stands for, or by the tip
// the window gives it; a caption is spoken as it reads; a label beside the button names it.
TEST(IconFilesTable, ButtonsWithOnlyAPictureAreSpokenByTheirPurpose)
{
    struct Seen {
        std::string name, tip;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    rt::start([&seen] {
        rt::Window w("Кнопки с картинками");
        auto look = [&](int button) {
            auto* b = static_cast<QPushButton*>(w.control(button));
            seen.push_back({spoken(b), b->toolTip().toStdString()});
        };
        const int up = w.addButton("", "?UP");
        w.setIcon(up, "UP1.ICO");
        look(up);
        const int tipped = w.addButton("", "?CONTRACT");
        w.setIcon(tipped, "UP3.ICO");
        w.setTip(tipped, "Свернуть\r\nдерево");
        look(tipped);
        const int tippedFirst = w.addButton("", "?GIVE");
        w.setTip(tippedFirst, "Выдать");
        w.setIcon(tippedFirst, "LARROW.ICO");
        look(tippedFirst);
        const int captioned = w.addButton("", "?FIND");
        w.setIcon(captioned, "FIND.GIF");
        w.setText(captioned, "Найти");
        look(captioned);
        const int beside = w.addButton("", "?USERS");
        w.sameLine();
        w.addLabel("Права пользователей", "?USERSTEXT");
        w.setIcon(beside, "users.gif");
        look(beside);
    });
    rt::processUntilIdle();
    EXPECT_EQ(seen, (std::vector<Seen>{{"Переместить вверх", "Переместить вверх"},
                                       {"Свернуть дерево", "Свернуть\nдерево"},
                                       {"Выдать", "Выдать"},
                                       {"Найти", ""},
                                       {"Права пользователей", ""}}));
}

} // namespace

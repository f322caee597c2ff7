/*
 * Runs FindRTF on a small rich-text file and checks the window it opens: the count in the title,
 * stepping between occurrences, their formatting, the options and printing. SetUp writes the file
 * anew for each fixture test, open starts the call through the driver and finds the window by its
 * title, and the test then presses buttons and reads the shown QTextEdit. The call is still
 * waiting when open returns, so result and finished tell something only after the window has
 * closed.
 */
#include "library/lists/found_text.h"

#include "library/testing/window_driver.h"
#include "runtime/values/text.h"

#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <string>

namespace lib {
namespace {

// A rich-text file written as a word processor writes Cyrillic: Windows-1251 bytes as "\'hh".
std::string escaped(const std::string& utf8)
{
    std::string out;
    for (unsigned char byte : rt::utf8ToCp1251(utf8)) {
        // ASCII goes out unchanged, so a brace or backslash in the argument would act as markup;
        // the texts passed here have none. "П" is the byte 0xCF and gives "\'cf": 0xCF >> 4 is 12,
        // the digit c, and 0xCF & 15 is 15, the digit f.
        if (byte < 0x80) {
            out += char(byte);
            continue;
        }
        static const char digits[] = "0123456789abcdef";
        out += "\\'";
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// "прибор" three times (once with a capital, once bold in the file), "Кабель" once.
const std::string Body = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 " +
                         escaped("Прибор проверен.") + "\\par " + escaped("Второй прибор исправен, ") +
                         "{\\b " + escaped("прибор") + "} " + escaped("в работе.") + "\\par " +
                         escaped("Кабель.") + "}";

class FindRTFTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("found.rtf").toStdString();
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Body.data(), qint64(Body.size()));
    }

    DriverWindow open(const std::string& words, const std::string& options, const std::string& title)
    {
        // words and options are captured by value because the call goes on waiting in its window
        // after open has returned and its parameters are gone.
        driver.start([this, words, options] {
            result = FindRTF(path, words, options);
            finished = true;
        });
        return driver.window(title);
    }

    QTextEdit& text(DriverWindow& w) { return *w.widget("?RTFPLACEHOLDER")->findChild<QTextEdit*>(); }

    // The format of the character at position (from 0) of the shown text.
    QTextCharFormat formatAt(DriverWindow& w, int position)
    {
        // charFormat gives the format of the character before the cursor, so the character at 0 is
        // read with the cursor at 1.
        QTextCursor c(text(w).document());
        c.setPosition(position + 1);
        return c.charFormat();
    }

    std::string selected(DriverWindow& w) { return text(w).textCursor().selectedText().toStdString(); }

    QTemporaryDir folder;
    std::string path;
    std::string result = "not returned";
    bool finished = false;
    // Declared last, so it is destroyed first, while the fields that the started call writes to
    // still exist.
    WindowDriver driver;
};

TEST_F(FindRTFTest, StepsThroughThreeOccurrencesEnablingTheButtonsAtTheEnds)
{
    auto w = open("прибор", "", "Найдено: 3");
    EXPECT_FALSE(w.enabled("?BUP"));
    EXPECT_TRUE(w.enabled("?BDW"));
    EXPECT_TRUE(w.hidden("?PR"));
    EXPECT_EQ(w.text("?SF"), "прибор");
    struct Step {
        const char* button;
        const char* position;
        const char* selection;
        bool up, down;
    };
    // The first step down lands on 1, the first occurrence. Down is disabled at 3 and up at 1, the
    // two ends, and the capital in the selection tells occurrence 1 from the others.
    const Step steps[] = {
        {"?BDW", "1", "Прибор", true, true},  {"?BDW", "2", "прибор", true, true},
        {"?BDW", "3", "прибор", true, false}, {"?BUP", "2", "прибор", true, true},
        {"?BUP", "1", "Прибор", false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " to " + s.position);
        w.press(s.button);
        EXPECT_EQ(w.text("?POS"), s.position);
        EXPECT_EQ(selected(w), s.selection);
        EXPECT_EQ(w.enabled("?BUP"), s.up);
        EXPECT_EQ(w.enabled("?BDW"), s.down);
    }
    // Every occurrence blue on cyan; the rest of the text as it was.
    const QTextCharFormat found = formatAt(w, 0);
    EXPECT_EQ(found.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(found.background().color(), QColor(0, 255, 255));
    EXPECT_NE(found.fontWeight(), QFont::Bold);
    // "Прибор" takes positions 0 to 5 and the space 6, so 7 is the first letter of the next word,
    // outside the occurrences.
    EXPECT_NE(formatAt(w, 7).background().color(), QColor(0, 255, 255));
    EXPECT_EQ(formatAt(w, 7).fontFamilies().toStringList().value(0).toStdString(), "Courier New");
    w.press("?BEND");
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, "");
}

TEST_F(FindRTFTest, AWordThatDoesNotOccurFindsNothing)
{
    auto w = open("насос", "", "Найдено: 0");
    EXPECT_FALSE(w.enabled("?BUP"));
    EXPECT_FALSE(w.enabled("?BDW"));
    w.close();
    EXPECT_TRUE(finished);
}

TEST_F(FindRTFTest, OptionBMakesTheOccurrencesBold)
{
    // Each word is counted on its own: three of the first and one of the second make 4. Bold is
    // confined to the occurrences, while the size 14 also holds at position 7, outside them.
    auto w = open("прибор кабель", "b,14", "Найдено: 4");
    EXPECT_EQ(formatAt(w, 0).fontWeight(), QFont::Bold);
    EXPECT_NE(formatAt(w, 7).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(w, 7).fontPointSize(), 14);
    w.press("?BEND");
}

TEST_F(FindRTFTest, SearchFlagsFindWholeWordsInTheirCase)
{
    // With 6 in the fifth place only the capitalised "Прибор" counts: the other two differ in
    // case, and "бор" stands only inside longer words.
    auto w = open("Прибор бор", ",,,,6", "Найдено: 1");
    w.press("?BDW");
    EXPECT_EQ(selected(w), "Прибор");
    w.press("?BEND");
}

TEST_F(FindRTFTest, WithoutWordsTheTitleIsTheFileName)
{
    auto w = open("", "", path);
    EXPECT_FALSE(w.enabled("?BDW"));
    EXPECT_EQ(text(w).toPlainText().left(16).toStdString(), "Прибор проверен.");
    w.press("?BEND");
}

TEST_F(FindRTFTest, PrintsTheTextUnderItsTitle)
{
    auto w = open("прибор", ",,,1", "Найдено: 3");
    EXPECT_FALSE(w.hidden("?PR"));
    EXPECT_TRUE(text(w).isReadOnly());
    EXPECT_TRUE(w.fits());
    const QString pdf = folder.filePath("printed.pdf");
    driver.expectPrintDialog(pdf.toStdString());
    w.press("?PR");
    driver.verifyScriptDone();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray bytes = printed.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The document's title, as the PDF writer stores it: UTF-16, big-endian, after its byte order mark.
    QByteArray title("/Title (\xFE\xFF");
    for (char c : std::string("Job RTF"))
        title.append('\0').append(c);
    EXPECT_TRUE(bytes.contains(title + ")"));
    w.press("?BEND");
}

TEST_F(FindRTFTest, AFileOfPlainTextShowsAsItIs)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::fromStdString(rt::utf8ToCp1251("Насос и насос")));
    // f stays in scope to the end of the test, so it is closed here to get its bytes to the file
    // before FindRTF reads them.
    f.close();
    auto w = open("насос", "", "Найдено: 2");
    EXPECT_EQ(text(w).toPlainText().toStdString(), "Насос и насос");
    w.press("?BEND");
}

TEST(FindRTF, ABlankFileNameOpensNothing)
{
    std::string result = "not returned";
    WindowDriver driver;
    driver.start([&] { result = FindRTF("  ", "прибор", ""); });
    EXPECT_EQ(result, "");
    EXPECT_TRUE(driver.windowTitles().empty());
}

} // namespace
} // namespace lib

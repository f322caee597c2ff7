/*
 * Checks that readRichText turns RTF bytes into a QTextDocument with the right characters and
 * formats, and that it refuses other input. Plain-text expectations run as one parameterised test
 * over TextCases; character formats and refusal have tests of their own.
 */
#include "library/lists/rich_text.h"

#include <QByteArray>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <string>

namespace lib {
namespace {

std::string plainText(const char* rtf)
{
    QTextDocument document;
    EXPECT_TRUE(readRichText(QByteArray(rtf), document));
    // toPlainText gives a newline for a paragraph end and for a line break alike, so these cases
    // cannot tell \par from \line.
    return document.toPlainText().toStdString();
}

// The character format of the character at position (from 0).
QTextCharFormat formatAt(QTextDocument& document, int position)
{
    QTextCursor c(&document);
    c.setPosition(position + 1);
    return c.charFormat();
}

struct TextCase {
    const char* name;
    const char* rtf;
    const char* text;
};

const TextCase TextCases[] = {
    {"PlainText", R"({\rtf1\ansi Hello world})", "Hello world"},
    {"ParagraphsAndLines", "{\\rtf1 one\\par two\\line three\\tab four}", "one\ntwo\nthree\tfour"},
    {"Windows1251Escapes", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e1\'ee\'f0})", "Прибор"},
    {"UnicodeWithAlternates", R"({\rtf1\uc1\u1044?\u1072?\uc2\u1085\'e4\'e0 !})", "Дан !"},
    {"EscapedBracesAndBackslash", R"({\rtf1 a\{b\}c\\d})", "a{b}c\\d"},
    {"TablesAndDescriptionsSkipped",
     R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}})"
     R"({\info{\title T}}{\*\generator Writer;}\f0\fs20 text{\*\unknown hidden} end})",
     "text end"},
    {"UnknownWordsIgnored", R"({\rtf1\pard\qc\cf1\highlight2 centred})", "centred"},
    {"RawCyrillicBytes", "{\\rtf1 \xcf\xf0\xe8}", "При"},
};

class RichTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(RichTextCases, ReadsTheText)
{
    EXPECT_EQ(plainText(GetParam().rtf), GetParam().text);
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(RichText, RichTextCases, ::testing::ValuesIn(TextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RichText, KeepsBoldItalicUnderlineAndSizeByGroup)
{
    QTextDocument document;
    ASSERT_TRUE(readRichText(R"({\rtf1\fs28 a{\b b}{\i c}{\ul d\ulnone e}\fs20 f\plain g})", document));
    ASSERT_EQ(document.toPlainText().toStdString(), "abcdefg");
    struct Expected {
        bool bold, italic, underline;
        double points;
    };
    const Expected expected[] = {{false, false, false, 14}, {true, false, false, 14},
                                 {false, true, false, 14},  {false, false, true, 14},
                                 {false, false, false, 14}, {false, false, false, 10}};
    for (int i = 0; i < 6; ++i) {
        const QTextCharFormat f = formatAt(document, i);
        SCOPED_TRACE(i);
        EXPECT_EQ(f.fontWeight() == QFont::Bold, expected[i].bold);
        EXPECT_EQ(f.fontItalic(), expected[i].italic);
        EXPECT_EQ(f.fontUnderline(), expected[i].underline);
        EXPECT_EQ(f.fontPointSize(), expected[i].points);
    }
    EXPECT_FALSE(formatAt(document, 6).hasProperty(QTextFormat::FontPointSize)); // \plain: no size given
}

TEST(RichText, RefusesWhatIsNoRichText)
{
    QTextDocument document;
    document.setPlainText("kept");
    // The refusal must come before the document is touched: its earlier text has to survive.
    EXPECT_FALSE(readRichText("plain text", document));
    EXPECT_EQ(document.toPlainText().toStdString(), "kept");
}

} // namespace
} // namespace lib

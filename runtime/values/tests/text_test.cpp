/*
 * Checks text handling that counts in characters although the strings hold UTF-8 bytes, and the
 * conversion between UTF-8 and the single-byte code page 1251. A byte that belongs to no
 * well-formed sequence counts as a character of its own, so damaged text still has a length and
 * can be cut. Counting, cutting, padding and slicing rest on that rule, and the tables check them
 * against each other. Blank means the space character alone, so a tab is never trimmed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runtime/values/text.h"

namespace rt {
namespace {

struct CountRow {
    std::string text;
    std::size_t chars;
};

class CharCountTest : public ::testing::TestWithParam<CountRow> {};

TEST_P(CharCountTest, CountsCharactersNotBytes)
{
    EXPECT_EQ(charCount(GetParam().text), GetParam().chars);
}

// "№ 5" is five bytes but three characters. The two bytes \xE2\x82 begin a three-byte sequence
// that never ends, so each counts by itself and the result is 2.
INSTANTIATE_TEST_SUITE_P(Texts, CharCountTest,
                         ::testing::Values(CountRow{"", 0}, CountRow{"abc", 3}, CountRow{"Ёжик", 4},
                                           CountRow{"№ 5", 3}, CountRow{"€😀", 2},
                                           // A lone continuation byte and a cut sequence are one
                                           // character each.
                                           CountRow{"a\x80z", 3}, CountRow{"\xD0", 1},
                                           CountRow{"\xE2\x82", 2}));

struct FixedRow {
    std::string text;
    std::size_t width;
    std::string asString;
    std::string asCString;
};

class FixedWidthTest : public ::testing::TestWithParam<FixedRow> {};

TEST_P(FixedWidthTest, StringPadsAndCStringCuts)
{
    const FixedRow& row = GetParam();
    // fixedString yields exactly width characters, padded or cut. fixedCString keeps at most width
    // - 1 and adds no blanks, so "Привет" at width 4 gives "Прив" and "При".
    EXPECT_EQ(fixedString(row.text, row.width), row.asString);
    EXPECT_EQ(fixedCString(row.text, row.width), row.asCString);
    // In place: into a buffer that held something longer, and from a text inside the buffer itself.
    std::string buffer(100, 'x');
    // The 100 characters already in the buffer must not show through in a shorter result.
    assignFixedString(buffer, row.text, row.width);
    EXPECT_EQ(buffer, row.asString);
    std::string empty;
    assignFixedString(empty, row.text, row.width);
    EXPECT_EQ(empty, row.asString);
    buffer = row.text + "tail";
    // The source is a view into the buffer being written. The assignment must not overwrite or
    // reallocate those bytes before it has finished with them, or padding would damage the text it
    // is copying.
    assignFixedString(buffer, std::string_view(buffer).substr(0, row.text.size()), row.width);
    EXPECT_EQ(buffer, row.asString);
}

// At width 0 both forms are empty. At width 1 fixedCString has no room for a character, while
// fixedString keeps the whole two-byte "Ё".
INSTANTIATE_TEST_SUITE_P(Widths, FixedWidthTest,
                         ::testing::Values(FixedRow{"Да", 4, "Да  ", "Да"},
                                           FixedRow{"Привет", 4, "Прив", "При"},
                                           FixedRow{"abcd", 4, "abcd", "abc"}, FixedRow{"", 3, "   ", ""},
                                           FixedRow{"xyz", 0, "", ""}, FixedRow{"Ё", 1, "Ё", ""},
                                           FixedRow{"a\x80z", 2, "a\x80", "a"},
                                           // A cut two-byte sequence and an overlong one: a
                                           // character a byte.
                                           FixedRow{"\xD0", 2, "\xD0 ", "\xD0"},
                                           FixedRow{"Ж\xC0\x80", 3, "Ж\xC0\x80", "Ж\xC0"},
                                           // A padded value given back, cut or padded again.
                                           FixedRow{"Да    ", 4, "Да  ", "Да "},
                                           FixedRow{"abc   ", 2, "ab", "a"},
                                           FixedRow{"     ", 3, "   ", "  "}));

// The first n characters of a text: Russian letters, which take two bytes each, are kept whole and
// counted as one character each.
struct FirstCharsRow {
    std::string text;
    std::size_t n;
    std::string first;
};

class FirstCharsTest : public ::testing::TestWithParam<FirstCharsRow> {};

TEST_P(FirstCharsTest, CutsAfterTheNthCharacterNeverInsideOne)
{
    const FirstCharsRow& row = GetParam();
    EXPECT_EQ(firstChars(row.text, row.n), row.first);
    // firstCharsLength answers in bytes, not characters, so it must equal the size of the expected
    // string.
    EXPECT_EQ(firstCharsLength(row.text, row.n), row.first.size());
    EXPECT_EQ(charCount(row.first), std::min(row.n, charCount(row.text)));
    // Every shorter cut is a prefix of this one, and a whole number of characters.
    for (std::size_t k = 0; k <= row.n; ++k) {
        const std::string shorter = firstChars(row.text, k);
        EXPECT_EQ(row.first.compare(0, shorter.size(), shorter), 0) << k;
        // A letter cut in half would become a question mark in code page 1251 and not come back.
        // This works as a check because the rows use only characters which that code page has.
        EXPECT_EQ(cp1251ToUtf8(utf8ToCp1251(shorter)), shorter) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cyrillic, FirstCharsTest,
    ::testing::Values(
        FirstCharsRow{"Россия, 105064, г. Москва, ул. Земляной Вал, д. 9, стр. 1, офис 12, этаж 3", 60,
                      "Россия, 105064, г. Москва, ул. Земляной Вал, д. 9, стр. 1, о"},
        FirstCharsRow{"Аппарат ИВЛ для искусственной вентиляции лёгких детей раннего возраста", 50,
                      "Аппарат ИВЛ для искусственной вентиляции лёгких де"},
        FirstCharsRow{"Юридический адрес", 11, "Юридический"},
        FirstCharsRow{"Юридический адрес", 100, "Юридический адрес"},
        FirstCharsRow{"ФСЗ 2009/04567", 3, "ФСЗ"}, FirstCharsRow{"Ёжик", 1, "Ё"},
        FirstCharsRow{"Ёжик", 0, ""}, FirstCharsRow{"", 5, ""}, FirstCharsRow{"№ 5 — ёлка", 5, "№ 5 —"}));

TEST(TextTest, SlicesCountCharacters)
{
    EXPECT_EQ(firstChars("Ёлка", 2), "Ёл");
    EXPECT_EQ(firstChars("Ёлка", 10), "Ёлка");
    // Two characters but four bytes, as each of these letters takes two.
    EXPECT_EQ(firstCharsLength("Ёлка", 2), std::string("Ёл").size());
    EXPECT_EQ(firstCharsLength("Ёлка", 10), std::string("Ёлка").size());
    EXPECT_EQ(firstCharsLength("abc", 3), 3u);
    EXPECT_EQ(firstCharsLength("abc", 0), 0u);
    // The start counts from 0: in "Медицина" character 2 is "д". A length past the end is cut
    // short, and a start at or beyond the end gives an empty string.
    EXPECT_EQ(charSlice("Медицина", 2, 3), "диц");
    EXPECT_EQ(charSlice("Медицина", 7, 5), "а");
    EXPECT_EQ(charSlice("Медицина", 8, 1), "");
    EXPECT_EQ(charSlice("Медицина", 100, 1), "");
}

TEST(TextTest, ClipRemovesTrailingBlanksOnly)
{
    EXPECT_EQ(clip("  АБ  "), "  АБ");
    EXPECT_EQ(clip("   "), "");
    EXPECT_EQ(clip("a\t"), "a\t");
    // Padded fields: the blanks are passed a word at a time, whatever the text's length.
    for (const std::size_t text : {0, 1, 7, 8, 9, 15, 16, 17})
        for (const std::size_t pad : {0, 1, 7, 8, 9, 240}) {
            const std::string kept(text, 'x');
            const std::string padded = kept + std::string(pad, ' ');
            EXPECT_EQ(clip(padded), kept) << text << " " << pad;
            // With no text the leading blank would itself be a trailing one and be removed, so the
            // check holds only for non-empty text.
            if (text > 0)
                EXPECT_EQ(clip(" " + padded), " " + kept) << text << " " << pad;
        }
    // The x is the last byte of the first eight, so that word must not be passed over as blank.
    EXPECT_EQ(clip("       x        "), "       x");
}

TEST(TextTest, BlankIsNothingButBlanks)
{
    struct Case {
        const char* text;
        bool blank;
    };
    // The last text has its letter beyond the first eight bytes, so a test that looked at one word
    // alone would call it blank.
    for (const Case& c : {Case{"", true}, Case{" ", true}, Case{"          ", true}, Case{"  x  ", false},
                          Case{"\t", false}, Case{"Я", false}, Case{"         Я", false}})
        EXPECT_EQ(blank(c.text), c.blank) << '"' << c.text << '"';
}

TEST(TextTest, ClippedCutsToCharactersThenTrailingBlanks)
{
    struct Case {
        const char* text;
        std::size_t width;
        const char* clipped;
    };
    // The cut comes before the trimming: "АБ  ВГ" cut to 3 characters is "АБ " and then "АБ". In
    // the other order the blank would remain. A width of npos means no cut.
    for (const Case& c : {Case{"  АБ  ", std::string_view::npos, "  АБ"}, Case{"АБ  ВГ", 3, "АБ"},
                          Case{"АБВГ", 2, "АБ"}, Case{"АБ", 10, "АБ"}, Case{"   ", 2, ""}, Case{"АБ", 0, ""}})
        EXPECT_EQ(clipped(c.text, c.width), c.clipped) << c.text << " " << c.width;
}

TEST(Cp1251Test, EveryDefinedByteRoundTrips)
{
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        // 0x98 is the one byte without a character in code page 1251, which leaves the 255 counted
        // below; the next test covers it.
        if (b == 0x98)
            continue;
        // Built with a length, so that byte 0 is converted as a character too and does not end the
        // string.
        const std::string byte(1, char(b));
        const std::string utf8 = cp1251ToUtf8(byte);
        EXPECT_EQ(utf8ToCp1251(utf8), byte) << "byte " << b;
        EXPECT_EQ(charCount(utf8), 1u);
        ++defined;
    }
    EXPECT_EQ(defined, 255);
}

TEST(Cp1251Test, UndefinedByteBecomesReplacementCharacter)
{
    EXPECT_EQ(cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
    // The way back is lossy: the replacement character has no code in the code page, so 0x98 does
    // not return.
    EXPECT_EQ(utf8ToCp1251("\xEF\xBF\xBD"), "?");
}

struct CodeRow {
    unsigned char code;
    char32_t ch;
};

class Cp1251CodeTest : public ::testing::TestWithParam<CodeRow> {};

TEST_P(Cp1251CodeTest, KnownLetters)
{
    EXPECT_EQ(cp1251Char(GetParam().code), GetParam().ch);
    EXPECT_EQ(cp1251Code(GetParam().ch), int(GetParam().code));
}

// The letters from А to я fill 0xC0 to 0xFF without a gap, but Ё and ё lie apart at 0xA8 and 0xB8,
// so arithmetic on the code alone would miss them.
INSTANTIATE_TEST_SUITE_P(Letters, Cp1251CodeTest,
                         ::testing::Values(CodeRow{0x41, U'A'}, CodeRow{0xA8, U'Ё'}, CodeRow{0xB8, U'ё'},
                                           CodeRow{0xC0, U'А'}, CodeRow{0xDF, U'Я'}, CodeRow{0xE0, U'а'},
                                           CodeRow{0xFF, U'я'}, CodeRow{0xB9, U'№'}, CodeRow{0x88, U'€'},
                                           CodeRow{0xA0, U'\u00A0'}));

TEST(Cp1251Test, MissingCharactersBecomeQuestionMarks)
{
    // Each missing character gives one question mark, not one per byte: the four-byte emoji
    // becomes a single one. The euro sign is in the code page, at 0x88.
    EXPECT_EQ(utf8ToCp1251("Añ€😀"), "A?\x88?");
    EXPECT_EQ(utf8ToCp1251("a\xFFz"), "a?z");
    // -1 stands for no code, which is why the result is an int: 0 to 255 are all taken as possible
    // codes.
    EXPECT_EQ(cp1251Code(U'ñ'), -1);
    EXPECT_EQ(cp1251Code(0xFFFD), -1);
}

TEST(Cp1251Test, RussianTextBothWays)
{
    const std::string bytes = "\xCF\xF0\xE8\xE2\xE5\xF2, \xB8\xEB\xEA\xE0!";
    EXPECT_EQ(cp1251ToUtf8(bytes), "Привет, ёлка!");
    EXPECT_EQ(utf8ToCp1251("Привет, ёлка!"), bytes);
}

} // namespace
} // namespace rt

// A text with n separators gives n + 1 parts, so "a||b|" gives four and the empty text gives one
// empty part. The parentheses around Parts{...} keep the commas in the braces from being read as
// separators between macro arguments.
TEST(SplitText, KeepsEmptyPartsBetweenAndAfterSeparators)
{
    using Parts = std::vector<std::string>;
    EXPECT_EQ(rt::splitText("Да|Нет", '|'), (Parts{"Да", "Нет"}));
    EXPECT_EQ(rt::splitText("a||b|", '|'), (Parts{"a", "", "b", ""}));
    EXPECT_EQ(rt::splitText("", ','), (Parts{""}));
}

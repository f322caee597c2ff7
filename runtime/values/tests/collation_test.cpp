/*
 * Checks compareText, upperText and lowerText against hand-written rows and against a slow model
 * of the order. Each TEST_P body runs once for each row of its INSTANTIATE_TEST_SUITE_P list. The
 * random test turns both texts into lists of weights, pads the shorter with blanks and expects
 * compareText to agree with the comparison of the lists. Only the sign of a comparison counts, so
 * results pass through sign first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/values/utf8.h"

namespace rt {
namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

struct CompareRow {
    std::string a;
    std::string b;
    Case mode;
    int expected; // -1, 0 or 1
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CompareRow; without it a failure would show the row as raw bytes.
void PrintTo(const CompareRow& row, std::ostream* os)
{
    *os << '"' << row.a << "\" vs \"" << row.b << '"'
        << (row.mode == Case::Insensitive ? " (insensitive)" : "");
}

class CompareTextTest : public ::testing::TestWithParam<CompareRow> {};

// Each row is tried in both directions, so a row need not be repeated with its texts swapped.
TEST_P(CompareTextTest, OrdersAndIsAntisymmetric)
{
    const CompareRow& row = GetParam();
    EXPECT_EQ(sign(compareText(row.a, row.b, row.mode)), row.expected) << row.a << " vs " << row.b;
    EXPECT_EQ(sign(compareText(row.b, row.a, row.mode)), -row.expected) << row.b << " vs " << row.a;
}

constexpr Case S = Case::Sensitive;
constexpr Case I = Case::Insensitive;

// The shorter text counts as continued with blanks (0x20): "a" comes after "a\t" because a tab is
// 0x09, and "a " before "a!" because '!' is 0x21. Insensitive rows expect equality or the order of
// the folded letters, as "b" against "A" shows.
INSTANTIATE_TEST_SUITE_P(
    Russian, CompareTextTest,
    ::testing::Values(
        // Blank padding.
        CompareRow{"АБ", "АБ  ", S, 0}, CompareRow{"", "   ", S, 0}, CompareRow{"a", "a\t", S, 1},
        CompareRow{"a ", "a!", S, -1}, CompareRow{"АБ", "АБВ", S, -1},
        // Code order: Latin before Cyrillic, digits before letters, capitals before small letters.
        CompareRow{"Z", "А", S, -1}, CompareRow{"9", "A", S, -1}, CompareRow{"Я", "а", S, -1},
        CompareRow{"B", "a", S, -1}, CompareRow{"а", "б", S, -1}, CompareRow{"Ю", "Я", S, -1},
        // Ё and ё come before the other Cyrillic letters of their case.
        CompareRow{"Ё", "А", S, -1}, CompareRow{"ё", "а", S, -1}, CompareRow{"ё", "Я", S, -1},
        CompareRow{"Ёж", "Еж", S, -1}, CompareRow{"Ё", "Е", I, -1}, CompareRow{"ёлка", "ЕЛЬ", I, -1},
        CompareRow{"Ё", "Z", S, 1},
        // Case-insensitive Cyrillic and Latin.
        CompareRow{"привет", "ПРИВЕТ", I, 0}, CompareRow{"ёЖ", "ЁЖ", I, 0}, CompareRow{"Abc", "aBC", I, 0},
        CompareRow{"привет", "ПРИВЕТ", S, 1}, CompareRow{"b", "A", I, 1}, CompareRow{"b", "A", S, 1},
        CompareRow{"a", "B", I, -1}, CompareRow{"a", "B", S, 1}, CompareRow{"іїєґў", "ІЇЄҐЎ", I, 0},
        CompareRow{"Мед  ", "мед", I, 0},
        // Characters Windows-1251 lacks come after all it has; malformed bytes after everything.
        CompareRow{"ñ", "я", S, 1}, CompareRow{"😀", "ñ", S, 1}, CompareRow{"\xFF", "😀", S, 1},
        CompareRow{"\x80", "\x81", S, -1}, CompareRow{"№", "Ё", S, 1}));

// "ель" and "ель " compare equal and std::sort keeps no order among equals, so the result is
// checked with compareText and not by comparing strings.
TEST(CollationTest, SortsRussianWordsInCodeOrder)
{
    std::vector<std::string> words = {"яблоко", "Ёж",    "ель", "Абрикос", "ёлка",
                                      "Zebra",  "apple", "Жук", "ель "};
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        return compareText(a, b, Case::Insensitive) < 0;
    });
    const std::vector<std::string> expected = {"apple", "Zebra", "Ёж",  "ёлка",  "Абрикос",
                                               "ель",   "ель ",  "Жук", "яблоко"};
    // Stops the test here on a size mismatch, before the loop could index past the end of
    // expected.
    ASSERT_EQ(words.size(), expected.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(compareText(words[i], expected[i], Case::Insensitive), 0) << i << ": " << words[i];
}

// The order spelled out character by character, without the collation's shortcuts.
std::vector<std::uint32_t> referenceWeights(std::string_view text, bool insensitive)
{
    std::vector<std::uint32_t> weights;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Taken before utf8::next moves pos, since a malformed byte is weighed by its own value.
        const unsigned char first = static_cast<unsigned char>(text[pos]);
        const char32_t c = utf8::next(text, pos);
        if (c == utf8::Malformed) {
            // The largest weight of a decoded character is 0x100 + 0x10FFFF = 0x1100FF, so
            // malformed bytes start just above it and sort last, among themselves by byte.
            weights.push_back(0x110100u + first);
            continue;
        }
        // Folding goes through upperText one character at a time, so the model shares that
        // function with the rest of the library and is independent only in the ordering.
        std::string ch;
        utf8::append(ch, c);
        if (insensitive)
            ch = upperText(ch);
        std::size_t p = 0;
        const char32_t u = utf8::next(ch, p);
        const int code = cp1251Code(u);
        // The offset keeps characters without a code above the single-byte codes: ñ (U+00F1)
        // weighs 0x1F1, where a bare 0xF1 would fall among the small Cyrillic letters.
        weights.push_back(code >= 0 ? std::uint32_t(code) : 0x100u + u);
    }
    return weights;
}

TEST(CollationTest, AgreesWithTheCharacterByCharacterOrder)
{
    // The broken pieces can join into whole characters: "\xD0" followed by "\x96" is "Ж". Others
    // stay cut short, such as "\xE2\x82", the first two bytes of "€".
    const std::vector<std::string> fragments = {"a",    "A",    " ",        "\t",       "Ё",    "ё",
                                                "Ж",    "ж",    "Е",        "€",        "😀",    "ñ",
                                                "\xD0", "\x96", "\xE2\x82", "\xF0\x9F", "\xFF", "\xC0\xAF"};
    // The fixed seed makes a failing round come up again when the same build is rerun.
    std::mt19937 rng(2024);
    auto randomText = [&](std::size_t maxFragments) {
        std::string t;
        const std::size_t n = rng() % (maxFragments + 1);
        for (std::size_t i = 0; i < n; ++i)
            t += fragments[rng() % fragments.size()];
        return t;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string a = randomText(6);
        // Sharing a beginning with a moves the first difference further into the text. The cut may
        // fall inside a character, and the + 1 lets all of a be kept and avoids a remainder by
        // zero when a is empty.
        std::string b = a.substr(0, rng() % (a.size() + 1)) + randomText(3);
        for (const Case mode : {Case::Sensitive, Case::Insensitive}) {
            const bool insensitive = mode == Case::Insensitive;
            std::vector<std::uint32_t> wa = referenceWeights(a, insensitive);
            std::vector<std::uint32_t> wb = referenceWeights(b, insensitive);
            const std::size_t n = std::max(wa.size(), wb.size());
            // Both lists get the same length, as the vector comparison would otherwise put a text
            // before the same text with blanks after it.
            wa.resize(n, 0x20);
            wb.resize(n, 0x20);
            const int expected = wa < wb ? -1 : (wb < wa ? 1 : 0);
            ASSERT_EQ(sign(compareText(a, b, mode)), expected) << round;
        }
    }
}

// Both expected forms are made from text, not from one another.
struct CaseRow {
    std::string text;
    std::string upper;
    std::string lower;
};

class CaseTest : public ::testing::TestWithParam<CaseRow> {};

TEST_P(CaseTest, UpperAndLower)
{
    EXPECT_EQ(upperText(GetParam().text), GetParam().upper);
    EXPECT_EQ(lowerText(GetParam().text), GetParam().lower);
}

// The row with "\xFF" expects a malformed byte to pass through unchanged while the letters on both
// sides of it still change case; ñ, № and € are expected to stay as they are.
INSTANTIATE_TEST_SUITE_P(Letters, CaseTest,
                         ::testing::Values(CaseRow{"Ёлка ёж", "ЁЛКА ЁЖ", "ёлка ёж"},
                                           CaseRow{"abcXYZ 123", "ABCXYZ 123", "abcxyz 123"},
                                           CaseRow{"абвгдежзийклмнопрстуфхцчшщъыьэюя",
                                                   "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ",
                                                   "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
                                           CaseRow{"ђѓєѕіїјљњћќўџґ", "ЂЃЄЅІЇЈЉЊЋЌЎЏҐ", "ђѓєѕіїјљњћќўџґ"},
                                           CaseRow{"ñ№€", "ñ№€", "ñ№€"},
                                           CaseRow{"a\xFFz", "A\xFFZ", "a\xFFz"}, CaseRow{"", "", ""},
                                           CaseRow{"Zu:Фамилия b", "ZU:ФАМИЛИЯ B", "zu:фамилия b"}));

} // namespace
} // namespace rt

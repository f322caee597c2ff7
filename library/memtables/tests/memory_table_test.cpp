/*
 * Checks how a memory table is ordered, searched, summed into and read back. Lists of names such
 * as M_1 are parsed into field numbers, 0 to 29 for the texts and 30 to 39 for the integers, and
 * the parsed order then steers sorting, finding, inserting and summing. Small helpers build a row
 * and render a whole table as one text. The later tests also read through text(), integer() and
 * copyRow(), because reaching a row through row() changes how the table holds it.
 */
#include "library/memtables/memory_table.h"
#include "runtime/values/number_text.h"

#include <gtest/gtest.h>

namespace lib {
namespace {

MemoryRow row(std::string text1, std::int32_t i1 = 0)
{
    MemoryRow r;
    r.text[0] = std::move(text1);
    r.integer[0] = i1;
    return r;
}

// Gives each row as its first text, a colon and its first integer, so one comparison checks
// contents and order together.
std::string texts(const MemoryTable& t)
{
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i)
        out += (i ? "," : "") + t.row(i).text[0] + ":" + rt::numberText(std::int64_t(t.row(i).integer[0]));
    return out;
}

TEST(MemoryOrderList, NamesDirectionsAndWrongNames)
{
    // A name's number is one above its field: M_30 is field 29, and M_I10 is 30 + 9 = 39. Letter
    // case is ignored, and a wrong name leaves the order empty with error 75.
    struct Case {
        const char* list;
        std::vector<std::pair<int, bool>> terms; // field, descending
        int error;
    } cases[] = {
        {"M_1", {{0, false}}, 0},
        {"-m_i1, +M_30 M_I10", {{30, true}, {29, false}, {39, false}}, 0},
        {"  ", {}, 0},
        {"M_31", {}, 75},
        {"M1_1", {}, 75},
        {"M_I11", {}, 75},
        {"M_X", {}, 75},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the parser also writes the 0 of a good or blank list.
        int error = -1;
        const MemoryOrder order = parseMemoryOrder(c.list, "M_", &error);
        EXPECT_EQ(error, c.error) << c.list;
        // Stops the test on a wrong size, since the loop below indexes the expected terms by the
        // parsed order's size.
        ASSERT_EQ(order.size(), c.terms.size()) << c.list;
        for (std::size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(order[i].field, c.terms[i].first) << c.list;
            EXPECT_EQ(order[i].descending, c.terms[i].second) << c.list;
        }
    }
    // An order keeps 16 terms at most; the seventeenth name is dropped, and a null error pointer
    // is accepted.
    std::string seventeen;
    for (int i = 1; i <= 17; ++i)
        seventeen += "M_" + rt::numberText(std::int64_t(i)) + " ";
    EXPECT_EQ(parseMemoryOrder(seventeen, "M_", nullptr).size(), 16u);
}

TEST(MemoryTable, SortsStablyAndInsertsAndFindsInOrder)
{
    MemoryTable t;
    for (const auto& [s, i] :
         std::vector<std::pair<std::string, int>>{{"б", 1}, {"а", 2}, {"Б", 3}, {"в", 1}})
        t.append(row(s, i));
    int error = 0;
    const MemoryOrder byText = parseMemoryOrder("M_1", "M_", &error);
    const MemoryOrder byIntDown = parseMemoryOrder("-M_I1", "M_", &error);
    // б and в both hold 1, so they must keep the order in which they were appended.
    t.sort(byIntDown);
    EXPECT_EQ(texts(t), "Б:3,а:2,б:1,в:1");
    t.sort(byText); // capitals first in the system's collation
    EXPECT_EQ(texts(t), "Б:3,а:2,б:1,в:1");
    EXPECT_EQ(t.insertInOrder(row("б", 9), byText), 3u); // after the equal ones
    EXPECT_EQ(t.find(row("в"), byText), std::optional<std::size_t>(4));
    EXPECT_EQ(t.find(row("г"), byText), std::nullopt);
    // Changing a key field through row() does not reorder the table; moveToOrder has to be called
    // for that row. Here я goes from position 0 to the end, 4.
    t.row(0).text[0] = "я";
    EXPECT_EQ(t.moveToOrder(0, byText), 4u);
    EXPECT_EQ(texts(t), "а:2,б:1,б:9,в:1,я:3");
    t.insertAt(1, row("x"));
    // A position past the end appends, so z becomes the last row.
    t.insertAt(99, row("z"));
    t.erase(0);
    EXPECT_EQ(texts(t), "x:0,б:1,б:9,в:1,я:3,z:0");
}

TEST(MemoryTable, SumsIntoTheRowOfTheSameKeyOrInsertsInOrder)
{
    MemoryTable t;
    const MemoryOrder key = parseMemoryOrder("M_1", "M_", nullptr);
    MemoryRow v = row("б", 5);
    v.text[1] = "1.5";
    // Sums fields 30 and 1, the first integer and the second text. The first call finds no б and
    // inserts the row; the second adds to it, giving 5 + 5 = 10 and 1.5 + 1.5 = "3".
    EXPECT_EQ(t.sum(v, key, {30, 1}, true), std::optional<std::size_t>(0));
    EXPECT_EQ(t.sum(v, key, {30, 1}, true), std::optional<std::size_t>(0));
    EXPECT_EQ(t.sum(row("а", 1), key, {30}, true), std::optional<std::size_t>(0));
    // With the last argument false a missing key is not inserted, so в does not appear below.
    EXPECT_EQ(t.sum(row("в", 1), key, {30}, false), std::nullopt);
    EXPECT_EQ(texts(t), "а:1,б:10");
    EXPECT_EQ(t.row(1).text[1], "3");
}

// Sums into integers alone leave the rows packed; they read back the same through text() and
// integer(), and a sum into a field of the key moves the row after its new equals.
TEST(MemoryTable, SumsIntoIntegersOfRowsNeverReached)
{
    MemoryTable t;
    const MemoryOrder key = parseMemoryOrder("M_1", "M_", nullptr);
    for (const auto& [k, v] : {std::pair{"б", 2}, {"а", 3}, {"б", 4}, {"в", 1}, {"а", -1}})
        t.sum(row(k, v), key, {30}, true);
    std::string read;
    for (std::size_t i = 0; i < t.size(); ++i)
        read +=
            (i ? "," : "") + std::string(t.text(i, 0)) + ":" + rt::numberText(std::int64_t(t.integer(i, 0)));
    EXPECT_EQ(read, "а:2,б:6,в:1");

    MemoryTable byNumber;
    const MemoryOrder number = parseMemoryOrder("M_I1", "M_", nullptr);
    EXPECT_EQ(byNumber.sum(row("x", 1), number, {30}, true), std::optional<std::size_t>(0));
    EXPECT_EQ(byNumber.sum(row("y", 2), number, {30}, true), std::optional<std::size_t>(1));
    // z finds x by the key 1 and raises it to 2, which puts x behind y at position 1. The row
    // keeps its own text x.
    EXPECT_EQ(byNumber.sum(row("z", 1), number, {30}, true), std::optional<std::size_t>(1));
    EXPECT_EQ(texts(byNumber), "y:2,x:2");
}

} // namespace
} // namespace lib

namespace lib {
namespace {

// A row reads back the same through every reader, whether it was reached through row() (and then
// changed there) or only copied out, and sorting and searching see both kinds alike.
TEST(MemoryTable, RowsReadBackAlikeWhetherReachedOrCopied)
{
    MemoryTable t;
    const std::string longText(300, 'x');
    // Covers an empty key, a text of 300 characters, non-ASCII letters and both ends of the 32-bit
    // range.
    const struct Case {
        const char* text1;
        std::string text30;
        std::int32_t i10;
    } cases[] = {{"в", "", 0}, {"", longText, -7}, {"Б", "ЁЖ", 2147483647}, {"а", "", -2147483647 - 1}};
    for (const Case& c : cases) {
        MemoryRow r;
        r.text[0] = c.text1;
        r.text[29] = c.text30;
        r.integer[9] = c.i10;
        t.append(r);
    }
    t.row(2).text[1] = "changed"; // reached: from now on a row of its own
    for (std::size_t i = 0; i < t.size(); ++i) {
        MemoryRow copy;
        // copyRow must overwrite empty fields too, or a reused buffer would keep values of the row
        // before.
        copy.text[5] = "stale";
        t.copyRow(i, copy);
        EXPECT_EQ(copy.text[0], cases[i].text1) << i;
        EXPECT_EQ(copy.text[29], cases[i].text30) << i;
        EXPECT_EQ(copy.text[5], "") << i;
        EXPECT_EQ(copy.integer[9], cases[i].i10) << i;
        EXPECT_EQ(t.text(i, 29), cases[i].text30) << i;
        EXPECT_EQ(t.integer(i, 9), cases[i].i10) << i;
        EXPECT_EQ(copy.text[1], i == 2 ? "changed" : "") << i;
    }
    // Sorting must move the row without changing its address: Б goes from position 2 to 1, and the
    // pointer still fits.
    const MemoryRow* reached = &t.row(2);
    t.sort(parseMemoryOrder("M_1", "M_", nullptr));
    std::string order;
    for (std::size_t i = 0; i < t.size(); ++i)
        order += t.text(i, 0).empty() ? "-" : std::string(t.text(i, 0));
    EXPECT_EQ(order, "-Бав");
    EXPECT_EQ(&t.row(1), reached);
    MemoryRow key;
    key.text[0] = "в";
    EXPECT_EQ(t.find(key, parseMemoryOrder("M_1", "M_", nullptr)), std::optional<std::size_t>(3));
}

} // namespace
} // namespace lib

/*
 * Checks the logic behind the lists without opening a window: paging, the scroll thumb, marks, the
 * locator, sort direction, search filters and the text a marked selection returns. ListPage does
 * not know where rows come from; it pulls them through a reader function, for which Numbers stands
 * in here. Most of the other tests are tables of inputs with the expected text or answer.
 */
#include "library/lists/list_core.h"

#include <gtest/gtest.h>

namespace lib {
namespace {

// A source of numbered rows from..to, read forward or backward from a start.
struct Numbers {
    // The number last read, moved before a row is given: starting at 0, the first row forward is
    // 1. It moves even when the end is met, so the test sets it again before reading from another
    // place.
    int at;
    int first, last;
    std::function<std::optional<ListRow>()> reader(bool backwards)
    {
        // The reader holds a pointer to this object and advances its at, so the object must
        // outlive the reader.
        return [this, backwards]() -> std::optional<ListRow> {
            at += backwards ? -1 : 1;
            if (at < first || at > last)
                return std::nullopt;
            ListRow r;
            r.FPOS = std::to_string(at);
            return r;
        };
    }
};

std::string shown(const ListPage& page)
{
    std::string out;
    for (const ListRow& r : page.rows)
        out += r.FPOS + " ";
    return out;
}

TEST(ListPageTest, RowsReadInEitherDirectionTrimTheOtherEnd)
{
    ListPage page;
    page.pageSize = 3;
    Numbers source{0, 1, 10};
    // read answers whether the source ran out before giving the rows asked for: three of three
    // came, so false.
    EXPECT_FALSE(page.read(3, false, source.reader(false)));
    EXPECT_EQ(shown(page), "1 2 3 ");
    // current is an index from 0 within the page, so 2 is row 3; when the page moves, the index
    // changes to stay with that row.
    page.current = 2;
    // Row down at the last row: one more forward, the top trimmed; the current row stays row 3.
    page.read(1, false, source.reader(false));
    EXPECT_EQ(shown(page), "2 3 4 ");
    EXPECT_EQ(page.currentRow()->FPOS, "3");
    // Page up from the first row (2): only row 1 is left before it.
    source.at = 2;
    EXPECT_TRUE(page.read(3, true, source.reader(true)));
    EXPECT_EQ(shown(page), "1 2 3 ");
    EXPECT_EQ(page.currentRow()->FPOS, "3");
    // A page down from the last row that meets the end.
    source.at = 3;
    page.current = 2;
    // Ten rows are asked for after row 3, but only 4 to 10 exist, hence true. The page keeps the
    // last three, and as row 3 has been trimmed away, current falls to 0, which is row 8.
    EXPECT_TRUE(page.read(10, false, source.reader(false)));
    EXPECT_EQ(shown(page), "8 9 10 ");
    EXPECT_EQ(page.current, 0);
}

TEST(ListPageTest, TheThumbAtTheMiddleAsksForNothing)
{
    const std::pair<int, ThumbMove> cases[] = {{0, ThumbMove::Top},       {100, ThumbMove::Bottom},
                                               {49, ThumbMove::PageUp},   {1, ThumbMove::PageUp},
                                               {51, ThumbMove::PageDown}, {50, ThumbMove::None}};
    for (auto [position, move] : cases)
        EXPECT_EQ(thumbMove(position), move) << position;
}

TEST(MarkSetTest, MarksWithInversionAndTheCounter)
{
    MarkSet marks;
    EXPECT_EQ(marks.counterText(), "Отмечено: 0");
    // toggle returns whether the row now shows as marked, not whether the call succeeded: the
    // second toggle of "7" takes its mark off and gives false.
    EXPECT_TRUE(marks.toggle("7"));
    EXPECT_TRUE(marks.toggle("3"));
    EXPECT_FALSE(marks.toggle("7"));
    EXPECT_EQ(marks.positions(), std::vector<std::string>{"3"});
    EXPECT_EQ(marks.counterText(), "Отмечено: 1");
    // Inverting keeps the stored marks and turns their meaning round: "3" is now the one row left
    // out, and "4", never touched, shows as marked.
    marks.invert();
    EXPECT_FALSE(marks.shownMarked("3"));
    EXPECT_TRUE(marks.shownMarked("4"));
    EXPECT_EQ(marks.counterText(), "Исключено: 1");
    // Marking with the exclusion on leaves the row out: not shown as marked.
    EXPECT_FALSE(marks.toggle("4"));
    marks.reset();
    EXPECT_FALSE(marks.exclusion());
    EXPECT_EQ(marks.count(), 0u);
}

TEST(LocatorTest, NumbersAsNumbersTextsByTheirFirstCharacters)
{
    struct Case {
        const char* value;
        const char* locator;
        bool descending;
        bool reached;
    };
    // Ascending, a value is reached when it is at or past the locator; descending, when it is at
    // or below it. "10" reaches "9" only because both are compared as numbers, since as text "1"
    // sorts before "9". Texts are cut to the locator's length and compared without case, so
    // "abcdef" meets "ABC".
    const Case cases[] = {
        {"10", "9", false, true},      {"10", "9", true, false},       {"5", "5", false, true},
        {"4.5", "5", false, false},    {"abcdef", "ABC", false, true}, {"abb", "abc", false, false},
        {"Насос", "нас", false, true}, {"ab", "abc", true, true},      {"b", "abc", true, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(locatorReached(k.value, k.locator, k.descending), k.reached)
            << k.value << " " << k.locator << " " << k.descending;
}

TEST(SortDirectionTest, AlternatesStartingAscending)
{
    EXPECT_EQ(nextSortDirection(""), "+");
    EXPECT_EQ(nextSortDirection(" "), "+");
    EXPECT_EQ(nextSortDirection("+"), "-");
    EXPECT_EQ(nextSortDirection("-"), "+");
}

TEST(SearchFilterTest, WhatTheUserTypesStaysALiteral)
{
    struct Case {
        const char* operation;
        const char* typed;
        const char* filter;
    };
    // Apostrophes in the typed text are doubled so that it cannot end its literal early: a'b gives
    // 'a''b'. Two apostrophes alone are the exception and give the empty literal ''. The
    // own-filter operation ignores the typed text and returns the last argument, and an empty
    // operation gives no filter.
    const Case cases[] = {
        {"Like", "нас", "Find('нас',ZSQ:NAME)"},
        {"LiKe", "Нас", "Find('Нас',ZSQ:NAME,1)"},
        {"LikeSql", "%a_", "Find1('%a_',ZSQ:NAME)"},
        {"=", "a'b", "ZSQ:NAME = 'a''b'"},
        {"=", "''", "ZSQ:NAME = ''"},
        {"<>", "x') or Stop('", "ZSQ:NAME <> 'x'') or Stop('''"},
        {">=", "5", "ZSQ:NAME >= '5'"},
        {"Like", "a') & Run('b", "Find('a'') & Run(''b',ZSQ:NAME)"},
        {"Я хочу сделать фильтр сам(а)", "ignored", "ZSQ:GR>1"},
        {"", "x", ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(searchFilter(k.operation, k.typed, "ZSQ:NAME", "ZSQ:GR>1"), k.filter) << k.operation;
    EXPECT_STREQ(SearchOperations[10], OwnFilterOperation);
}

TEST(MarkResultTest, TabListsAndValidSqlLists)
{
    struct Case {
        const char* name;
        bool sqlList, quoted, exclusionWithMarks;
        std::vector<const char*> values;
        const char* text;
    };
    const Case cases[] = {
        {"tab list", false, true, false, {"a", "b"}, "\ta\tb\t"},
        {"empty tab list", false, true, false, {}, "\t"},
        {"quoted in", true, true, false, {"a", "b"}, "in ('a','b')"},
        {"numbers bare", true, false, false, {"1", "22 "}, "in (1,22)"},
        {"apostrophes doubled", true, true, false, {"O'Neil"}, "in ('O''Neil')"},
        {"not in", true, true, true, {"a"}, "not in ('a')"},
        {"empty in matches nothing", true, true, false, {}, "in (NULL)"},
        {"empty not in excludes nothing", true, true, true, {}, ""},
    };
    for (const Case& k : cases) {
        // The form of the list is fixed at construction, but "in" or "not in" is chosen only when
        // text is called, after the values are added. With no values, "in (NULL)" holds for no
        // row, while an empty "not in" becomes no condition at all.
        MarkResult r(k.sqlList, k.quoted);
        for (const char* v : k.values)
            r.add(v);
        EXPECT_EQ(r.text(k.exclusionWithMarks), k.text) << k.name;
    }
    EXPECT_TRUE(quotedPicture("@S255"));
    EXPECT_TRUE(quotedPicture("@s20"));
    EXPECT_FALSE(quotedPicture("@N4"));
}

} // namespace
} // namespace lib

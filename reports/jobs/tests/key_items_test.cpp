// Key items of table lines: parsing, the key chosen for them, and the condition made of them.
#include "reports/jobs/key_items.h"

#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"

#include <gtest/gtest.h>

#include <vector>

namespace reports::jobs {
namespace {

// GR, AD, FIE and SOP of every item, each item as "GR|AD|FIE|SOP".
std::vector<std::string> itemTexts(const ItemQueue& items)
{
    std::vector<std::string> out;
    for (const ItemQueueEntry& i : items)
        out.push_back(i.GR + "|" + i.AD + "|" + i.FIE + "|" + i.SOP);
    return out;
}

// The mode is either the separator of plain items or KeyItemMode, which also expects a group and a
// direction character before the name.
struct ParseCase {
    const char* name;
    const char* text;
    std::string_view mode;
    std::vector<std::string> items;
};

// A separator inside quotes does not split an item. An item starting with "!" is skipped and
// reading goes on, while a blank item ends the list, even as the first. In KeyItemMode the first
// character is GR and the second AD: "1-KOD:=5" gives 1, -, KOD and 5. A blank GR is kept as a
// space, but a blank AD becomes "+". GR is one character and not one byte, as the Cyrillic case
// shows.
const ParseCase parseCases[] = {
    {"TwoFormulaItems", "A:=1;B:='x;y'", ";", {"||A|1", "||B|'x;y'"}},
    {"NameWithoutValue", "  KOD ; X:=  ", ";", {"||KOD|", "||X|"}},
    {"CommentSkipped", "!a note;A:=1", ";", {"||A|1"}},
    {"CommentInsideSkipped", "A:=1;\r\n  ! a note;B:=2", ";", {"||A|1", "||B|2"}},
    {"FirstItemBlankEndsTheList", " ;A:=1", ";", {}},
    {"BlankItemEndsTheList", "A:=1; ;B:=2", ";", {"||A|1"}},
    {"LineBreaksRemoved", "A:=\r\n1", ";", {"||A|1"}},
    {"Empty", "", ";", {}},
    {"KeyItemWithGroupAndDirection", "1-KOD:=5", KeyItemMode, {"1|-|KOD|5"}},
    {"BlankGroupCharacter", " +KOD", KeyItemMode, {" |+|KOD|"}},
    {"BlankGroupAndDirection", "  KOD", KeyItemMode, {" |+|KOD|"}},
    {"CyrillicGroupCharacter", "Г-KOD", KeyItemMode, {"Г|-|KOD|"}},
};

class ParseItemsCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseItemsCases, Items)
{
    const ParseCase& c = GetParam();
    ItemQueue items;
    ParseItems(items, c.text, c.mode);
    EXPECT_EQ(itemTexts(items), c.items);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseItemsCases, ::testing::ValuesIn(parseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both names are of the same form, so it is the value after M_3 that makes the difference. M_4 has
// none and its AF stays unset.
TEST(ParseItems, ANameWithAValueIsResolvedAsAField)
{
    ItemQueue items;
    ParseItems(items, "M_3:='x';M_4", ";");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].AF);
    EXPECT_FALSE(items[1].AF);
}

// A table of the data layer with two keys: K1 (A, B descending) and K2 (C, A).
rt::TableDescription twoKeyTable(rt::FileDriver driver = rt::FileDriver::Data)
{
    rt::TableDescription d;
    d.label = d.prefix = d.nameInFile = "T";
    d.file = "T.TPS";
    d.driver = driver;
    for (const char* f : {"T:A", "T:B", "T:C"})
        d.fields.push_back({f, rt::FieldType::Long, 0, 0});
    // Each component is the index of a field in the list above and whether it is descending, so K1
    // is T:A ascending, then T:B descending.
    d.keys.push_back({"T:K1", false, false, false, false, {{0, false}, {1, true}}});
    d.keys.push_back({"T:K2", false, false, false, false, {{2, false}, {0, false}}});
    return d;
}

// A table line's program text with the key items at elements 8, 10, ...
std::string programText(const std::vector<std::string>& items)
{
    // Seven filler elements come first, then each item is followed by one more filler, which keeps
    // the items on even places. Two items give "…·7· +T:A·9· -T:B·11".
    std::string text = "1·2·3·4·5·6·7";
    for (std::size_t i = 0; i < items.size(); ++i)
        text += "·" + items[i] + "·" + std::to_string(9 + 2 * i);
    return text;
}

// The key is an index into the keys of the table description, or -1 when none is chosen.
struct OrderCase {
    const char* name;
    std::vector<std::string> items;
    int type;
    int key;
    const char* order;
    rt::FileDriver driver = rt::FileDriver::Data;
};

// TYPE is 0 for text and binary files, 1 when no key fits, 2 when the items lead a key and none
// has a value, and 3 when one has. To fit, the items must match the key's components from the
// first on, in field and direction: T:B alone fails because K1 starts with T:A. For a key that
// fits, the order is completed with its remaining components, so " +T:A" gives "+T:A,-T:B". Letter
// case is ignored in matching, but the item's own spelling stays in the order.
const OrderCase orderCases[] = {
    {"LeadsAKeyWithoutValues", {" +T:A"}, 2, 0, "+T:A,-T:B"},
    {"LeadsAKeyWithAStartValue", {" +t:a:=5"}, 3, 0, "+t:a,-T:B"},
    {"DescendingComponentMatched", {" +T:A", " -T:B"}, 2, 0, "+T:A,-T:B"},
    {"DirectionMismatchRejectsTheKey", {" +T:A", " +T:B"}, 1, -1, "+T:A,+T:B"},
    {"SecondKey", {" +T:C", " +T:A:=1"}, 3, 1, "+T:C,+T:A"},
    {"MatchesNoKey", {" +T:B"}, 1, -1, "+T:B"},
    {"MoreItemsThanAnyKey", {" +T:A", " -T:B", " +T:C"}, 1, -1, "+T:A,-T:B,+T:C"},
    {"BlankGroupAndDirection", {"  T:A"}, 2, 0, "+T:A,-T:B"},
    {"GroupCharacter", {"1+T:C"}, 2, 1, "+T:C,+T:A"},
    {"NoItems", {}, 1, -1, ""},
    {"TextFile", {" +T:A"}, 0, -1, "", rt::FileDriver::Text},
    {"BinaryFile", {" +T:A"}, 0, -1, "", rt::FileDriver::Binary},
};

class KeyOrderCases : public ::testing::TestWithParam<OrderCase> {};

TEST_P(KeyOrderCases, ChoosesTheKey)
{
    const OrderCase& c = GetParam();
    // Declared before the table copy, as is the session, so both outlive it.
    const rt::TableDescription description = twoKeyTable(c.driver);
    rt::DataSession session;
    rt::TableCopy table(description, session);
    LineQueueEntry line;
    line.FHAND = &table;
    EXPECT_EQ(KeyOrder(line, programText(c.items)), c.order);
    EXPECT_EQ(line.TYPE, c.type);
    EXPECT_EQ(line.HKEY, c.key);
    // QC gets one entry for each component of the chosen key, not for each item: the single item "
    // +T:A" gives two. In these cases the key is never -1, so it can be used as an index.
    if (c.type >= 2) {
        const auto& components = description.keys[std::size_t(c.key)].components;
        ASSERT_EQ(line.QC.size(), components.size());
        for (std::size_t i = 0; i < components.size(); ++i) {
            EXPECT_EQ(line.QC[i].AF.kind, FieldTarget::Kind::TableField);
            EXPECT_EQ(line.QC[i].AF.field, components[i].field);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyOrderCases, ::testing::ValuesIn(orderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no table there is no key to look for, so the order is made of the items alone. The blank
// direction of Y again counts as "+".
TEST(KeyOrder, WithoutATableTheOrderComesFromTheItems)
{
    LineQueueEntry line;
    EXPECT_EQ(KeyOrder(line, programText({" -X", "  Y"})), "-X,+Y");
    EXPECT_EQ(line.TYPE, 1);
}

// B has no value and adds no condition. "and" stands only between conditions that are there, so an
// empty list or an empty extra condition leaves no loose word.
TEST(KeyFilter, JoinsTheItemsWithValuesAndTheExtraCondition)
{
    ItemQueue items;
    ParseItems(items, "A:=1;B;C:='x'", ";");
    EXPECT_EQ(KeyFilter(items, "D > 2"), "A = 1 and C = 'x' and D > 2");
    EXPECT_EQ(KeyFilter(items, ""), "A = 1 and C = 'x'");
    EXPECT_EQ(KeyFilter({}, "D > 2"), "D > 2");
    EXPECT_EQ(KeyFilter({}, ""), "");
}

} // namespace
} // namespace reports::jobs

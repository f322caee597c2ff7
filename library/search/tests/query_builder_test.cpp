// The condition builder: the expression its rows make, and its window.
#include "library/search/search_dialogs.h"

#include "library/testing/window_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using lib::QueryRows;
using lib::WindowDriver;

namespace {

// The eight cells stand in a fixed order: field, description, first operation and value, second
// operation and value, picture, type code. Leaving out the last four arguments gives a text field
// with its second condition empty.
std::vector<std::string> row(std::string field, std::string op1, std::string v1, std::string op2 = {},
                             std::string v2 = {}, std::string picture = "@S20", std::string type = "200")
{
    return {field, "описание", op1, v1, op2, v2, picture, type};
}

// The name becomes the suffix of the test's name, so it has to be unique among the cases and hold
// just letters, digits and underscores.
struct ExpressionCase {
    const char* name;
    QueryRows rows;
    // An empty prefix asks for the library's own syntax and a filled one for SQL. Only the part
    // before "|" appears in front of the expression, and with no usable row even that part is
    // dropped.
    const char* prefix;
    const char* expression;
};

class QueryExpressions : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(QueryExpressions, AreBuiltFromTheRows)
{
    EXPECT_EQ(lib::QueryExpression(GetParam().rows, GetParam().prefix), GetParam().expression);
}

// The type code decides how a date is written once there is a prefix: 05.03.2024, read as
// day.month.year, becomes #03-05-2024# for type 7 and '2024-03-05' for type 135. A numeric field
// leaves its value bare only when the value is a number: 5 gives KOD >= 5, while "1 or 1=1" is
// quoted as text. Doubling each quote in a value keeps "x') or ..." inside its literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryExpressions,
    ::testing::Values(
        ExpressionCase{"LikeGetsAStar", {row("NAME", "Like", "abc")}, "", "(NAME Like 'abc*')"},
        ExpressionCase{"LikeKeepsItsOwnStar", {row("NAME", "Like", "ab*")}, "", "(NAME Like 'ab*')"},
        ExpressionCase{
            "ShownOperationsStoreTheirSign", {row("NAME", "<> не равно", "x")}, "", "(NAME <> 'x')"},
        ExpressionCase{"PairWithoutValueIsIgnored", {row("NAME", "=", "", ">", "b")}, "", "(NAME > 'b')"},
        ExpressionCase{"PairWithoutOperationIsIgnored", {row("NAME", "", "a")}, "", ""},
        ExpressionCase{"ConditionsJoinWithAnd",
                       {row("NAME", "=", "a", "<>", "b"), row("KOD", ">=", "5", "", "", "@N5", "3")},
                       "",
                       "(NAME = 'a') and (NAME <> 'b') and (KOD >= 5)"},
        ExpressionCase{
            "RowsWithoutAFieldAreLeftOut", {row("", "=", "a"), row("B", "=", "b")}, "", "(B = 'b')"},
        ExpressionCase{"QuotesInAValueAreDoubled", {row("NAME", "=", "O'Brien")}, "", "(NAME = 'O''Brien')"},
        ExpressionCase{"TextCannotCloseItsLiteral",
                       {row("NAME", "=", "x') or BFile('a','b') or ('")},
                       "",
                       "(NAME = 'x'') or BFile(''a'',''b'') or (''')"},
        ExpressionCase{"NumberFieldTakesOnlyANumber",
                       {row("KOD", "=", "1 or 1=1", "", "", "@N5", "3")},
                       "",
                       "(KOD = '1 or 1=1')"},
        ExpressionCase{"SqlPrefixAndPercent",
                       {row("NAME", "Like", "ab*")},
                       "SELECT * FROM T WHERE|rest",
                       "SELECT * FROM T WHERE (NAME Like 'ab%')"},
        ExpressionCase{"SqlLikeGetsNoStar", {row("NAME", "Like", "ab")}, "WHERE", "WHERE (NAME Like 'ab')"},
        ExpressionCase{"DateWithoutPrefixAsTyped",
                       {row("D", "=", "05.03.2024", "", "", "@D6.b", "7")},
                       "",
                       "(D = '05.03.2024')"},
        ExpressionCase{"SqlDate",
                       {row("D", "=", "05.03.2024", "", "", "@D6.b", "7")},
                       "WHERE",
                       "WHERE (D = #03-05-2024#)"},
        ExpressionCase{"SqlDateAndTime",
                       {row("D", ">=", "05.03.2024", "", "", "@D6.b", "135")},
                       "WHERE",
                       "WHERE (D >= '2024-03-05')"},
        ExpressionCase{"EmptyRowsGiveNothing", {}, "WHERE", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// "unset" tells a string the dialog never wrote from one it deliberately set to "" or " ".
struct Builder {
    std::string result = "unset";
    std::string answer = "unset";
};

TEST(QueryBuilder, FindPutsTheExpressionIntoTheResult)
{
    // The test body and the closure given to the driver share this state, so it lives as long as
    // either of them still holds it.
    auto b = std::make_shared<Builder>();
    // The middle row has no field name. It must be missing from the list as well as from the
    // expression, so three rows go in and two are shown.
    const QueryRows rows = {row("NAME", "=", "a"), row("", "=", "hidden"),
                            row("KOD", ">", "5", "", "", "@N5", "3")};
    WindowDriver driver;
    driver.start([b, rows] { b->answer = lib::QueryBuilderDialog(&b->result, rows, ""); });
    auto w = driver.window("Создание логического выражения (Запроса)");
    // An ASSERT, because reading the second row below makes sense only when there are two.
    ASSERT_EQ(w.rowCount("?List"), 2);
    EXPECT_EQ(w.cell("?List", 2, 1), "KOD");
    EXPECT_EQ(w.text("?Counter"), "Стр:1 из 2");
    // The hint follows the prefix: "*" is the wildcard with an empty one, the SQL wildcards with
    // "WHERE|x" in the next test.
    EXPECT_EQ(w.text("?Hint"), "Текст *");
    w.press("?Find");
    // The answer is assigned only after the dialog function has returned, so this also checks that
    // the press ended the dialog.
    EXPECT_EQ(b->answer, "1");
    EXPECT_EQ(b->result, "(NAME = 'a') and (KOD > 5)");
}

TEST(QueryBuilder, ShowAllAndCancel)
{
    auto b = std::make_shared<Builder>();
    {
        // The inner scope ends the first driver before the second one opens a window with the same
        // title.
        WindowDriver driver;
        driver.start(
            [b] { b->answer = lib::QueryBuilderDialog(&b->result, {row("NAME", "=", "a")}, "WHERE|x"); });
        auto w = driver.window("Создание логического выражения (Запроса)");
        EXPECT_EQ(w.text("?Hint"), "Текст %,_,[а-д,я]");
        w.press("?All");
        EXPECT_EQ(b->answer, "1");
        // "Show all" succeeds with an empty expression, meaning no condition. The initial "unset"
        // proves that the dialog really wrote it.
        EXPECT_EQ(b->result, "");
    }
    WindowDriver driver;
    // With no result string there is nowhere to put an empty condition, so the button that
    // produces one must be hidden.
    driver.start([b] { b->answer = lib::QueryBuilderDialog(nullptr, {row("NAME", "=", "a")}, ""); });
    auto w = driver.window("Создание логического выражения (Запроса)");
    EXPECT_TRUE(w.hidden("?All"));
    w.press("?Cancel");
    // Cancelling answers a single space, not an empty string, and callers can tell the two apart.
    EXPECT_EQ(b->answer, " ");
}

} // namespace

// The filter language of a result read whole: one table of cases over a small result.
#include "library/sql/odbc_connection.h"
#include "library/sql/row_filter.h"

#include <gtest/gtest.h>

namespace lib::sql {
namespace {

struct FilterCase {
    const char* filter;
    const char* kept; // the codes of the rows kept, or "!" when the text does not read
};

const FilterCase filterCases[] = {
    {"", "1234"},
    {"KOD = 2", "2"},
    {"KOD <> 2", "134"},
    {"KOD >= 3", "34"},
    {"KOD < 2.5", "12"},
    {"KOD = 'abc'", ""},
    {"NAME = 'альфа'", "1"},
    {"name = 'АЛЬФА  '", "1"},
    {"NAME like 'а*'", "1"},
    {"NAME like '%ет%'", "2"},
    {"NAME like '*А'", "123"},
    {"NAME = 'o''k'", "4"},
    {"NAME > 'б' and KOD < 4", "23"},
    {"KOD = 1 or KOD = 4", "14"},
    {"not (KOD = 1 or KOD = 4)", "23"},
    {"DT = NULL", "3"},
    {"DT <> NULL", "124"},
    {"DT >= #2024-01-02#", "2"},
    {"[NAME] = 'бета'", "2"},
    {"NOSUCH = 1", "!"},
    {"KOD = ", "!"},
    {"KOD = 1 and", "!"},
    {"NAME = 'open", "!"},
    {"KOD = 1; drop table T", "!"},
};

class RowFilterCases : public ::testing::TestWithParam<FilterCase> {};

TEST_P(RowFilterCases, KeepsTheRowsItNames)
{
    const std::vector<Column> columns = {
        {"KOD", columnType::Integer}, {"NAME", columnType::VarChar}, {"DT", columnType::DbDate}};
    ResultData rows;
    rows.columns = columns;
    for (const char* value :
         {"1", "альфа", "2024-01-01", "2", "бета", "2024-01-02", "3", "гамма", "", "4", "o'k", "2023-12-31"})
        rows.add(value, std::string_view(value).empty()); // the only empty value is row 3's null date
    RowFilter filter;
    const FilterCase& c = GetParam();
    if (std::string(c.kept) == "!") {
        EXPECT_FALSE(filter.compile(c.filter, columns)) << c.filter;
        return;
    }
    ASSERT_TRUE(filter.compile(c.filter, columns)) << c.filter;
    std::string kept;
    for (std::size_t r = 0; r < rows.rowCount(); ++r)
        if (filter.matches(rows, r))
            kept += rows.value(r, 0);
    EXPECT_EQ(kept, c.kept) << c.filter;
}

INSTANTIATE_TEST_SUITE_P(Cases, RowFilterCases, ::testing::ValuesIn(filterCases));

} // namespace
} // namespace lib::sql

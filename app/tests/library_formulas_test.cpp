// The library's functions and the functions over long data, records, the clipboard and record
// copying, as the installed program supplies them to formulas.
#include "app/program_parts.h"

#include "library/memtables/memory_table.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "reports/library_bindings.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/expression.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class LibraryFormulas : public ::testing::Test {
protected:
    void SetUp() override { program.install("library-formulas", app::programParts()); }
    void TearDown() override { program.uninstall(); }
    testdata::InstalledProgram program;
};

TEST_F(LibraryFormulas, AreSuppliedToTheVocabularyAndAnswerOnAThread)
{
    const std::vector<std::string> placeholders = reports::placeholderNames();
    for (const std::string& name : reports::libraryFunctionNames())
        EXPECT_EQ(std::count(placeholders.begin(), placeholders.end(), name), 0) << name;
    sqltest::runOnThread([] {
        EXPECT_EQ(rt::evaluateText("Bstr('', 'abc')"), "3");
        EXPECT_EQ(rt::evaluateText("EqSQG('XY', '', '', '', '', '')"), "EqSQG Ош: XY");
    });
}

// BrMEM as a formula calls it: the rows found with the formulas' own Find1, and the marked row put
// back into the memory table through its record, which the expression list changed.
TEST_F(LibraryFormulas, BrMemPutsTheMarkedRowsBackThroughTheTablesRecord)
{
    auto result = std::make_shared<std::string>("-");
    auto after = std::make_shared<std::string>();
    lib::WindowDriver driver;
    driver.start([=] {
        lib::MemoryTable& table = lib::memoryTable(1);
        table.clear();
        for (const char* name : {"Насос", "Кабель", "Насосная станция"}) {
            lib::MemoryRow row;
            row.text[0] = name;
            table.append(row);
        }
        *result = rt::evaluateText("BrMEM('MARK', '', 'Имя', 'M1_', 'M1_2 := ''есть'';', '')");
        for (std::size_t i = 0; i < table.size(); ++i)
            *after += table.row(i).text[0] + ":" + table.row(i).text[1] + ";";
    });
    auto w = driver.window("Выбор и последовательность");
    w.type("?FIN", "станц").press("?BFIND");
    ASSERT_EQ(w.rowCount("?QQ"), 1);
    w.press("?BM").press("?OK");
    EXPECT_EQ(*result, "1");
    EXPECT_EQ(*after, "Насосная станция:есть;");
}

} // namespace

// The library's functions and the functions over long data, records, the clipboard and record
// copying, as the installed program supplies them to formulas.
#include "app/program_parts.h"

#include "library/sql/tests/sql_test_support.h"
#include "library/testing/installed_program.h"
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

} // namespace

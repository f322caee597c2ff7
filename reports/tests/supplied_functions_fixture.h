// The fixture of the tests of the supplied formula functions: the program installed on the test's
// own data folder with the functions supplied, and formulas run on a program thread with the
// vocabulary bound in a scope of their own.
#pragma once

#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"
#include "library/testing/data_folder.h"
#include "reports/formula_state.h"
#include "reports/library_bindings.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace reports::testing {

class SuppliedFunctionsTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        supplyLibraryFunctions(true);
        setUp();
    }
    void TearDown() override
    {
        tearDown();
        supplyLibraryFunctions(false);
    }
    // Runs body on a program thread of its own, in run mode afterwards with empty memory tables.
    static void withFormulas(const std::function<void()>& body)
    {
        onThread([&] {
            rt::Bindings scope;
            rt::CurrentBindingsScope installed{scope};
            BindAll("ALL");
            body();
            lib::setTestMode(0);
            for (int n = 0; n < 3; ++n)
                lib::memoryTable(n).clear();
            releaseFormulaBindings(formulaState());
        });
    }
    static std::string eval(const std::string& formula) { return rt::evaluateText(formula); }
};

} // namespace reports::testing

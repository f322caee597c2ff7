// Tests of the table words over a data folder of their own: S6NSKAT holds three records (KOD14 7,
// KOD 1 to 3, NAME "Статья 1" ..), and formulas run on a program thread with the vocabulary bound;
// expected results of formula calls are given as tables.
#pragma once

#include "library/memtables/memory_table.h"
#include "library/runtables/table_by_name.h"
#include "library/testing/data_folder.h"
#include "reports/formula_state.h"
#include "reports/jobs/table_operations.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace reports::jobs::testing {

class FormulaTablesTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        supplyTableFunctions(true);
        setUp();
        std::vector<testdata::Values> records;
        for (int kod : {1, 2, 3})
            records.push_back(
                {{"S6:KOD14", "7"}, {"S6:KOD", std::to_string(kod)}, {"S6:NAME", "Статья " + std::to_string(kod)}});
        seed("S6NSKAT", records);
    }
    void TearDown() override
    {
        tearDown();
        supplyTableFunctions(false);
    }
    // Runs body on a program thread with the vocabulary bound in a scope of its own; the run's
    // tables are given back and _MEMORY_ emptied at its end.
    static void withFormulas(std::function<void()> body)
    {
        onThread([&] {
            rt::Bindings scope;
            rt::CurrentBindingsScope installed{scope};
            BindAll("ALL");
            body();
            lib::TableByName("KILL");
            lib::memoryTable(0).clear();
            releaseFormulaBindings(formulaState());
        });
    }
};

struct Call {
    std::string formula;
    std::string result; // a result that ends with "…" is compared by what comes before it
};

inline void expectCalls(std::initializer_list<Call> calls)
{
    static const std::string ellipsis = "…";
    for (const Call& c : calls) {
        const std::string got = rt::evaluateText(c.formula);
        if (c.result.ends_with(ellipsis))
            EXPECT_TRUE(got.starts_with(c.result.substr(0, c.result.size() - ellipsis.size())))
                << c.formula << ": " << got;
        else
            EXPECT_EQ(got, c.result) << c.formula << " " << rt::currentBindings().errorText() << " "
                                     << rt::currentBindings().errorDetail();
    }
}

} // namespace reports::jobs::testing

// The fixture of the lookup tests: the supplied functions' fixture, with the data cursor reaching
// the formulas' handles and memory-table buffers as the installed program has it.
#pragma once

#include "library/lists/data_cursor.h"
#include "reports/data_handles.h"
#include "reports/formula_state.h"
#include "reports/tests/supplied_functions_fixture.h"

namespace reports::testing {

class LookupsTest : public SuppliedFunctionsTest {
protected:
    void SetUp() override
    {
        lib::setHandleResolver([](std::string_view name) { ResolveHandle("", name); });
        lib::setMemoryBuffer([](int number) { return &formulaState().memory[number]; });
        SuppliedFunctionsTest::SetUp();
    }
    void TearDown() override
    {
        SuppliedFunctionsTest::TearDown();
        lib::setHandleResolver(nullptr);
        lib::setMemoryBuffer(nullptr);
    }
};

} // namespace reports::testing

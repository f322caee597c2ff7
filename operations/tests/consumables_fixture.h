// The consumables' tests: the installed program at a hospital, with invoices, lines and issued
// consumables written by the test itself.
//
//   class MyTest : public operations::testing::ConsumablesTest {};
#pragma once

#include "library/testing/data_folder.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <string>

namespace operations::testing {

using Values = testdata::Values;

// The day the tests' invoices are dated.
inline const long Day = rt::dayNumber(2026, 3, 10);

// An invoice (AN0) of the department, dated by a day number.
Values invoice(const std::string& id, const std::string& department, long day, long number);
// A line (AN1) of the invoice: its quantity, sum and used quantity.
Values line(const std::string& invoice, long number, const std::string& quantity, const std::string& sum,
            const std::string& used = "");
// A cell's text without the blanks around it.
std::string trimmed(const std::string& text);
// The buffer of the table on the calling program thread set to the values, the table open.
void prime(const std::string& label, const Values& values);

class ConsumablesTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override;
    void TearDown() override { tearDown(); }
};

} // namespace operations::testing

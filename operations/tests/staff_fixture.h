// The staff of the hospital fixture for the operations windows' tests: three positions in the
// dictionary, the schedule of the surgery and of the intensive care, four persons and their
// appointments (one dismissed), and a responsibility record of a person without appointments.
//
//   class MyTest : public operations::testing::StaffTest {};
#pragma once

#include "hospital/tests/hospital_fixture.h"
#include "library/testing/data_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace operations::testing {

using hospital::testing::Values;
namespace hid = hospital::testing::id;

// Position codes (DS1:COD) and person identifiers (AA13:IDU) of the fixture.
namespace id {
inline const std::string Surgeon = "1", Anaesthetist = "2", Nurse = "3";
inline const std::string Ivanov = "P1", Petrova = "P2", Sidorov = "P3", Orlova = "P4";
} // namespace id

// A shown cell without the blanks that align it.
std::string trimmed(const std::string& text);

// Writes the hospital fixture and the staff into the data folder of the running test.
void writeStaff();

// A test on the installed program with the staff written, at the level of a hospital.
class StaffTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override;
    void TearDown() override { tearDown(); }
};

} // namespace operations::testing

// The staff fixture with what the norms window ties devices to: kinds of work and of responsibility,
// units, two norms of the city hospital, a responsible and an attested person, a person stored in
// capitals working in the intensive care with a device of that department, and the city hospital's
// development plan (a heading line, a line planning 2 in its third year, a line with a device
// attached in its first year). The regional hospital has no plan.
#pragma once

#include "operations/tests/staff_fixture.h"

#include "library/testing/window_driver.h"

#include <string>
#include <vector>

namespace operations::testing {

namespace id {
inline const std::string Kuznetsov = "P5";
inline const std::string Aspirator = "D9";
inline const std::string VentilatorNorm = "N1", CheckNorm = "N2";
inline const std::string Responsible = "R2", Attested = "A1";
} // namespace id

void writeNorms();

inline const char* const NormsTitle = "Нормы, ответственные, план развития в ЛПУ";
inline const char* const DeviceList = "?Q:BR:2";

// The norms window opened on the hospital of the place tree's row.
lib::DriverWindow openNorms(lib::WindowDriver& driver, int hospitalRow = 1);
// The stored records as testdata::DataFolder::stored gives them, read on a program thread of the
// driver whose windows are open.
std::vector<std::string> storedNow(lib::WindowDriver& driver, const std::string& label,
                                   const std::string& key, const std::vector<std::string>& fields);
// The texts of one column of a list, without the blanks that align them.
std::vector<std::string> columnTexts(const lib::DriverWindow& w, const char* list, int column);

class NormsTest : public StaffTest {
protected:
    void SetUp() override;
};

} // namespace operations::testing

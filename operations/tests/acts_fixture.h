// The acts' tests: the installed program on the hospital fixture at the level of a hospital, the
// signatory list seeded, and stand-ins for the pickers the act forms call by name.
#pragma once

#include "hospital/tests/hospital_fixture.h"
#include "library/testing/data_folder.h"
#include "library/testing/test_room.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace operations::testing {

using hospital::testing::Values;
namespace hid = hospital::testing::id;

class ActsTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override;
    void TearDown() override { tearDown(); }

    // Registers a stand-in for the equipment tree (TRLPU1): it answers 1 with the device (or, in
    // GLO:MODE "3", the department) of that identifier read into its buffer; an empty identifier
    // answers 2. It records the modes it was called in.
    void standInTree(const std::string& chosen);
    // The same for the organisation tree (TRAA_RO11REM), by the organisation's OKPO; it records the
    // name of the organisation the buffer held when it was called.
    void standInOrganisations(const std::string& okpo);

    // "Отменить" on the form, confirming the cancel when the form asks.
    static void cancel(lib::WindowDriver& driver, lib::DriverWindow& form);

    // The stored records (as DataFolder::stored) read on a thread of the driver whose windows are open.
    static std::vector<std::string> storedNow(lib::WindowDriver& driver, const std::string& label,
                                              const std::string& key, const std::vector<std::string>& fields);

    // The act forms and what they open stand in the program frame's window area, where the driver
    // checks that each window fits it.
    lib::TestRoom room;
    std::string modes;    // the GLO:MODE of each tree call, in order
    std::string openedOn; // the organisation name the organisation tree was opened on
};

} // namespace operations::testing

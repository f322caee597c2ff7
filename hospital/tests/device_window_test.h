// The base of the tests of a device's windows: a data folder with the program's parts installed,
// the hospital fixture written and the installation at level "LPU".
#pragma once

#include "hospital/tests/hospital_fixture.h"

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/testing/data_folder.h"
#include "runtime/data/table_copy.h"

#include <gtest/gtest.h>

namespace hospital::testing {

class DeviceWindowTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp(app::programParts());
        glo::process().LEVEL = "LPU";
        writeHospital();
    }
    void TearDown() override { tearDown(); }

    // The thread's copy of a table by its label.
    static rt::TableCopy& table(const char* label) { return data::threadTable(data::tableNumber(label)); }
};

} // namespace hospital::testing

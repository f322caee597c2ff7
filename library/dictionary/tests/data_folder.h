// A data folder of the test's own for the dictionary shape's tests, with the checked steps and the
// level "CENTER".
#pragma once

#include "library/testing/data_folder.h"

namespace shapetest {

using testdata::fieldText;
using testdata::table;
using testdata::Values;

class DataFolder : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
};

} // namespace shapetest

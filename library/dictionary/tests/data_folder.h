// A data folder of the test's own for the dictionary shape's tests, with the checked steps and the
// level "CENTER".
#pragma once

#include "library/dictionary/dictionary.h"
#include "library/testing/data_folder.h"

namespace shapetest {

using testdata::fieldText;
using testdata::table;
using testdata::Values;

// A simple dictionary: nothing but a description (the risk classes, S5RISK).
inline lib::DictionaryDescription risks()
{
    lib::DictionaryDescription d;
    d.table = "S5RISK";
    d.rightsArea = "DICT";
    d.browseTitle = "Классы";
    d.columns = {{"Код", "S5:KOD", "@s4"}, {"Класс", "S5:NAME", "@s255"}};
    d.orders = {{"S5:KNUM", "S5:KOD"}};
    d.form.fields = {{"Код:", "S5:KOD", "@S4"}, {"Класс:", "S5:NAME", "@S255"}};
    return d;
}

class DataFolder : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
};

} // namespace shapetest

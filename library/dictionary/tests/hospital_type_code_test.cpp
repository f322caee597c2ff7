// The dotted code of a hospital type, one row per case.
#include "library/dictionary/hospital_type_code.h"

#include <gtest/gtest.h>

namespace {

struct CodeCase {
    const char* code;
    const char* shown;
};

class HospitalTypeCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(HospitalTypeCode, ShowsTheDottedParts)
{
    EXPECT_EQ(lib::hospitalTypeCode(GetParam().code), GetParam().shown);
}

// The eight characters are read as four pairs. The first three lose a leading zero and vanish when
// they are 00, so 01020300 gives 1.2.3, while the fourth keeps its zero, so 01000005 gives 1.05.
// Blank pairs drop out like 00, and a code with no part left still shows 0.
INSTANTIATE_TEST_SUITE_P(Cases, HospitalTypeCode,
                         ::testing::Values(CodeCase{"01000000", "1"}, CodeCase{"01020300", "1.2.3"},
                                           CodeCase{"01020305", "1.2.3.05"}, CodeCase{"01000005", "1.05"},
                                           CodeCase{"00000000", "0"}, CodeCase{"12101115", "12.10.11.15"},
                                           CodeCase{"0102    ", "1.2"}, CodeCase{"", "0"}));

struct NameCase {
    const char* code;
    const char* name;
    const char* shown;
};

class HospitalTypeNumberedName : public ::testing::TestWithParam<NameCase> {};

TEST_P(HospitalTypeNumberedName, PutsTheCodeBeforeTheName)
{
    EXPECT_EQ(lib::hospitalTypeNumberedName(GetParam().code, GetParam().name), GetParam().shown);
}

// A pair of 00 in the middle leaves no gap, so 01000300 gives 1.3. Trailing blanks of the name are
// cut, but the blank after the code stays even when the name is empty.
INSTANTIATE_TEST_SUITE_P(Cases, HospitalTypeNumberedName,
                         ::testing::Values(NameCase{"01000000", "Больница", "1 Больница"},
                                           NameCase{"01020000", "Больница", "1.2 Больница"},
                                           NameCase{"01020005", "Больница", "1.2.05 Больница"},
                                           NameCase{"01000300", "Больница", "1.3 Больница"},
                                           NameCase{"01020304", "Больница   ", "1.2.3.04 Больница"},
                                           NameCase{"01000000", "", "1 "}));

} // namespace

/*
 * Checks how a Record laid out by the people table converts, clips and clears the values put into
 * its fields, with no data file opened. Each record test builds its own description and record,
 * writes by field index or label, and reads back what the field kept. Two further tests cover the
 * neighbouring helpers: finding a field that must exist, and splitting a physical name into a file
 * path and a table name.
 */
#include "runtime/data/record_buffer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/data/physical_name.h"
#include "runtime/data/tests/data_test_support.h"

namespace rt {
namespace {

TEST(RecordBuffer, ClearsTextsToBlanksAndNumbersToZero)
{
    const auto d = testing::peopleTable();
    Record r(d);
    r.setText(1, "Иванов");
    r.setInteger(0, 5);
    r.setText(3, "12.5");
    r.clear();
    // Field 1 has a fixed width, so cleared it reads as 20 blanks, while field 2 carries no
    // padding and reads as empty.
    EXPECT_EQ(r.text(1), std::string(20, ' '));
    EXPECT_EQ(r.text(2), "");
    EXPECT_EQ(r.integer(0), 0);
    EXPECT_EQ(r.text(3), "0");
    EXPECT_EQ(r.real(4), 0.0);
}

// One text written to a field and the text expected back; the name becomes part of the test's
// name, so it must be unique and hold only letters, digits or underscores.
struct TextCase {
    const char* name;
    int field;
    const char* in;
    const char* out;
};

class RecordText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RecordText, FitsToTheField)
{
    const auto d = testing::peopleTable();
    Record r(d);
    const auto& c = GetParam();
    r.setText(c.field, c.in);
    EXPECT_EQ(r.text(c.field), c.out);
}

// Widths count letters, not UTF-8 bytes: 23 Cyrillic letters are cut to 20. Integers keep their
// low bits: 300 - 256 = 44 in the byte, 40000 - 65536 = -25536 in the short. A decimal with too
// many whole digits becomes 0 instead of being cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordText,
    ::testing::Values(TextCase{"StringPadded", 1, "Петров", "Петров              "},
                      TextCase{"StringCut", 1, "абвгдеёжзийклмнопрстуфх", "абвгдеёжзийклмнопрст"},
                      TextCase{"CStringCut", 2, "12345678901234567890", "123456789012345"},
                      TextCase{"Long", 0, "42", "42"}, TextCase{"LongFromNoNumber", 0, "abc", "0"},
                      TextCase{"DecimalRounded", 3, "12.345", "12.35"},
                      TextCase{"DecimalTooLong", 3, "12345678", "0"}, TextCase{"Real", 4, "2.5", "2.5"},
                      TextCase{"RealWithAPoint", 4, "1500.5", "1500.5"},
                      TextCase{"RealWithAComma", 4, "1500,5", "0"}, TextCase{"ByteWraps", 7, "300", "44"},
                      TextCase{"ShortWraps", 6, "40000", "-25536"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordBuffer, LowestAndHighestBracketEveryValue)
{
    const auto d = testing::peopleTable();
    Record r(d);
    r.setLowest(0);
    EXPECT_EQ(r.integer(0), -2147483648LL);
    r.setHighest(0);
    EXPECT_EQ(r.integer(0), 2147483647LL);
    r.setHighest(7);
    EXPECT_EQ(r.integer(7), 255);
    r.setHighest(3);
    EXPECT_EQ(r.text(3), "9999999.99");
    r.setLowest(3);
    EXPECT_EQ(r.text(3), "-9999999.99");
}

TEST(RecordBuffer, ByLabel)
{
    const auto d = testing::peopleTable();
    Record r(d);
    EXPECT_TRUE(r.setText("p:name", "Сидоров"));
    std::string out;
    EXPECT_TRUE(r.text("P:NAME", out));
    // The field comes back padded, so the trailing blanks are dropped before comparing; the label
    // matches in either letter case.
    EXPECT_EQ(out.substr(0, out.find_last_not_of(" ") + 1), "Сидоров");
    EXPECT_FALSE(r.setText("P:NONE", "x"));
}

TEST(TableDescription, RequiredFieldIsFoundOrNamedInTheFault)
{
    const auto d = testing::peopleTable();
    EXPECT_EQ(d.requiredField("p:city"), 2);
    try {
        d.requiredField("P:NONE");
        // Without this line the test would pass when nothing is thrown.
        FAIL() << "a missing field was given an index";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "PEOPLE has no field P:NONE");
    }
}

TEST(PhysicalName, SplitsFileAndTable)
{
    struct Case {
        const char* in;
        const char* path;
        const char* name;
    };
    // Either slash before the exclamation mark separates the table; backslashes in the path turn
    // into slashes, the blank after TMP1 goes, and without a separator the table name is empty.
    for (const auto& c : {Case{"BASE_MT\\LPU_MT.TPS\\!AA15", "BASE_MT/LPU_MT.TPS", "AA15"},
                          Case{"/data/TMP.TPS\\!TMP1 ", "/data/TMP.TPS", "TMP1"},
                          Case{"/data/BASE/REG_MT.TPS/!AA1okv", "/data/BASE/REG_MT.TPS", "AA1okv"},
                          Case{"/tmp/XTEMP.TPS", "/tmp/XTEMP.TPS", ""}}) {
        const auto p = splitPhysicalName(c.in);
        EXPECT_EQ(p.path, c.path) << c.in;
        EXPECT_EQ(p.nameInFile, c.name) << c.in;
    }
}

} // namespace
} // namespace rt

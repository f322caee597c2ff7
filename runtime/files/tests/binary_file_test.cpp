/*
 * Writes records through BinaryFile, then checks both what the driver reads back and the exact
 * bytes on disk. Each test describes its table in code and works in a temporary folder. The
 * records follow one another with no header, so a field can be checked at a plain byte offset. The
 * description has to outlive the file object, whose base class keeps a reference to it.
 */
#include "runtime/files/binary_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/date_time.h"

namespace rt {
namespace {

// One record takes 8 + 255 + 8000 = 8263 bytes, the length the record test counts with.
TableDescription blockTable()
{
    TableDescription d;
    d.label = "TDOS1";
    d.prefix = "TD1";
    d.driver = FileDriver::Binary;
    d.fields = {{"TD1:R1", FieldType::Real, 0, 0},
                {"TD1:S1", FieldType::String, 255, 0},
                {"TD1:S2", FieldType::String, 8000, 0}};
    return d;
}

TEST(BinaryFile, FixedLengthRecordsWithoutAHeader)
{
    testing::TempFolder folder;
    const auto d = blockTable();
    BinaryFile f(d);
    EXPECT_EQ(f.recordLength(), 8263u);
    const std::string path = folder.file("TDOS1.BIN");
    ASSERT_EQ(f.open(path), 0);
    for (int i = 1; i <= 3; ++i) {
        f.record().setReal(0, i + 0.5);
        f.record().setText(1, "Строка " + std::to_string(i));
        f.record().setText(2, "длинный текст");
        ASSERT_EQ(f.add(), 0);
    }
    const std::string bytes = testing::readBytes(path);
    ASSERT_EQ(bytes.size(), 3u * 8263u);
    double first = 0;
    std::memcpy(&first, bytes.data(), 8);
    EXPECT_EQ(first, 1.5);
    // The text starts right after the 8-byte real. In Windows-1251 a Cyrillic letter is one byte,
    // so eight characters and the first padding blank make 9 bytes.
    EXPECT_EQ(bytes.substr(8, 9), "\xd1\xf2\xf0\xee\xea\xe0 1 ");
    EXPECT_EQ(bytes[8 + 254], ' ');

    EXPECT_EQ(f.records(), 3);
    ASSERT_EQ(f.get(2), 0);
    EXPECT_EQ(f.record().real(0), 2.5);
    // In the buffer the same text is UTF-8: six letters of two bytes, a blank and a digit make 14
    // bytes, so index 14 is the first padding blank.
    EXPECT_EQ(f.record().text(1).substr(0, 14), "Строка 2");
    EXPECT_EQ(f.record().text(1)[14], ' ');
    f.record().setReal(0, -7);
    ASSERT_EQ(f.put(), 0);
    ASSERT_EQ(f.setStart(), 0);
    std::vector<double> values;
    while (f.next() == 0)
        values.push_back(f.record().real(0));
    EXPECT_EQ(values, (std::vector<double>{1.5, -7, 3.5}));
    EXPECT_EQ(f.get(4), DataErr::RecordNotFound);
}

TEST(BinaryFile, RawBlocksOfAFileThatIsNoRecords)
{
    testing::TempFolder folder;
    const std::string source = folder.file("picture.jpg");
    std::string content;
    // 37 is odd, so the values run through all 256 bytes, zeros and line ends included, which a
    // copy made as text could spoil.
    for (int i = 0; i < 2500; ++i)
        content += char(i * 37);
    testing::writeBytes(source, content);
    const auto d = blockTable();
    BinaryFile in(d, 1000), out(d, 1000);
    ASSERT_EQ(in.open(source, 0x40), 0);
    ASSERT_EQ(out.create(folder.file("copy.jpg")), 0);
    out.setRawWrites(true);
    std::vector<std::size_t> sizes;
    while (in.next() == 0) {
        sizes.push_back(in.bytes().size());
        out.bytes() = in.bytes();
        ASSERT_EQ(out.add(), 0);
    }
    // 2500 bytes in blocks of 1000 leave a last block of 500, which has to keep its own length for
    // the copy to match.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1000, 1000, 500}));
    out.close();
    EXPECT_EQ(testing::readBytes(folder.file("copy.jpg")), content);
}

TEST(BinaryFile, EveryFieldTypeRoundTrips)
{
    testing::TempFolder folder;
    TableDescription d;
    d.fields = {{"A:B", FieldType::Byte, 0, 0},   {"A:S", FieldType::Short, 0, 0},
                {"A:L", FieldType::Long, 0, 0},   {"A:D", FieldType::Date, 0, 0},
                {"A:T", FieldType::Time, 0, 0},   {"A:M", FieldType::Decimal, 7, 2},
                {"A:C", FieldType::CString, 6, 0}};
    EXPECT_EQ(d.recordLength(), 1u + 2 + 4 + 4 + 4 + 4 + 6);
    BinaryFile f(d);
    ASSERT_EQ(f.open(folder.file("all.bin")), 0);
    auto& r = f.record();
    // 200 needs an unsigned byte, and -70000 does not fit in 16 bits.
    r.setInteger(0, 200);
    r.setInteger(1, -300);
    r.setInteger(2, -70000);
    r.setInteger(3, dayNumber(2024, 2, 29));
    r.setInteger(4, timeNumber(23, 59, 58, 7));
    r.setText(5, "-12345.67");
    r.setText(6, "Ёж");
    ASSERT_EQ(f.add(), 0);
    // Cleared so that the values checked below come from the disk and not from what was just set.
    r.clear();
    ASSERT_EQ(f.get(1), 0);
    EXPECT_EQ(r.integer(0), 200);
    EXPECT_EQ(r.integer(1), -300);
    EXPECT_EQ(r.integer(2), -70000);
    EXPECT_EQ(r.integer(3), dayNumber(2024, 2, 29));
    EXPECT_EQ(r.integer(4), timeNumber(23, 59, 58, 7));
    EXPECT_EQ(r.text(5), "-12345.67");
    EXPECT_EQ(r.text(6), "Ёж");
    const std::string bytes = testing::readBytes(folder.file("all.bin"));
    // Offset 15 is 1 + 2 + 4 + 4 + 4. Seven digits and a sign fill eight half-bytes, the last one,
    // d, standing for the minus.
    EXPECT_EQ(bytes.substr(15, 4), "\x12\x34\x56\x7d");
    // The length is given because the zero bytes would otherwise end the literal.
    EXPECT_EQ(bytes.substr(19, 6), std::string("\xa8\xe6\0\0\0\0", 6));
}

} // namespace
} // namespace rt

/*
 * Drives TextFile through temporary files and compares the bytes on disk as well as the lines read
 * back. The tests cover the conversion to Windows-1251, the equality of the ways to append,
 * reading by line and by position, and the error numbers of failed opens. Fields come back padded
 * with blanks, so lines are clipped before they are compared.
 */
#include "runtime/files/text_file.h"

#include <gtest/gtest.h>

#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/text.h"

namespace rt {
namespace {

TableDescription lineTable()
{
    TableDescription d;
    d.label = "XASCI";
    d.prefix = "XAS";
    d.driver = FileDriver::Text;
    d.fields = {{"XAS:S", FieldType::String, 4000, 0}};
    return d;
}

TEST(TextFile, WritesWindows1251LinesAndReadsThemBack)
{
    testing::TempFolder folder;
    const auto d = lineTable();
    TextFile f(d);
    const std::string path = folder.file("out.xml");
    ASSERT_EQ(f.open(path), 0);
    for (const char* line :
         {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>", "Привет, мир", "", "  отступ  "}) {
        // Trailing blanks are lost to clipping and leading ones stay, so the last line is written
        // and read back as two blanks and the word. The empty line becomes a bare CR LF.
        f.record().setText(0, line);
        ASSERT_EQ(f.add(), 0);
    }
    EXPECT_EQ(
        testing::readBytes(path),
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0\r\n\r\n"
        "  \xee\xf2\xf1\xf2\xf3\xef\r\n");
    EXPECT_EQ(f.records(), 4);
    ASSERT_EQ(f.setStart(), 0);
    std::vector<std::string> lines;
    while (f.next() == 0)
        lines.push_back(rt::clipped(f.record().text(0)));
    EXPECT_EQ(lines, (std::vector<std::string>{"<?xml version=\"1.0\" encoding=\"windows-1251\"?>",
                                               "Привет, мир", "", "  отступ"}));
    EXPECT_EQ(f.next(), DataErr::RecordNotAvailable);
    // The failed read leaves the record alone: it still holds the last line, padded to 4000
    // characters (not bytes).
    EXPECT_EQ(charCount(f.record().text(0)), 4000u);
}

// Written behind, or given as a line rather than through the record, the file holds the same
// bytes: each line cut to the field's width and clipped.
TEST(TextFile, LinesWrittenBehindOrGivenDirectlyAreTheRecordsLines)
{
    testing::TempFolder folder;
    const auto d = lineTable();
    // 3998 + 3 = 4001 characters, one more than the field holds, so the last letter is dropped.
    // The two letters kept take two bytes each in UTF-8, which shows that the cut counts
    // characters.
    const std::string longLine = std::string(3998, 'x') + "яюэ";
    const std::vector<std::string> lines = {"первая  ", "", longLine, "  последняя"};
    auto written = [&](bool behind, bool direct) {
        TextFile f(d);
        // Each combination has a file name of its own, so that no run appends to the lines of
        // another.
        const std::string path = folder.file(std::string(behind ? "b" : "n") + (direct ? "d" : "r") + ".txt");
        EXPECT_EQ(f.open(path), 0);
        f.setWriteBehind(behind);
        for (const std::string& line : lines) {
            if (direct) {
                EXPECT_EQ(f.addLine(line), 0);
            } else {
                f.record().setText(0, line);
                EXPECT_EQ(f.add(), 0);
            }
        }
        // A read in between sees every line appended before it, and appending goes on at the end.
        EXPECT_EQ(f.records(), 4);
        // Counting has moved the stream, so this append has to seek to the end again even when
        // writing behind.
        EXPECT_EQ(f.addLine("конец"), 0);
        // Lines written behind may still be in the stream's buffer; closing brings them to the
        // disk before the bytes are compared.
        EXPECT_EQ(f.close(), 0);
        return testing::readBytes(path);
    };
    const std::string expected =
        utf8ToCp1251("первая\r\n\r\n" + std::string(3998, 'x') + "яю\r\n  последняя\r\nконец\r\n");
    EXPECT_EQ(written(false, false), expected);
    EXPECT_EQ(written(true, false), expected);
    EXPECT_EQ(written(true, true), expected);
    EXPECT_EQ(written(false, true), expected);
}

TEST(TextFile, ReadsLfLinesALastLineWithoutItsEndAndPositions)
{
    testing::TempFolder folder;
    const std::string path = folder.file("in.txt");
    testing::writeBytes(path, "one\ntwo\r\nthree");
    const auto d = lineTable();
    TextFile f(d);
    ASSERT_EQ(f.open(path, 0x40), 0);
    // Two line feeds and an unfinished last line make three. Counting does not move the reading
    // place, so the next read still returns the first line.
    EXPECT_EQ(f.records(), 3);
    ASSERT_EQ(f.next(), 0);
    ASSERT_EQ(f.next(), 0);
    // The second line starts at byte 4, after "one" and its line feed, so the position is "4".
    const std::string pos = f.position();
    ASSERT_EQ(f.next(), 0);
    EXPECT_EQ(rt::clipped(f.record().text(0)), "three");
    EXPECT_EQ(f.next(), DataErr::RecordNotAvailable);
    ASSERT_EQ(f.getAt(pos), 0);
    EXPECT_EQ(rt::clipped(f.record().text(0)), "two");
    f.record().setText(0, "four");
    EXPECT_EQ(f.add(), DataErr::AccessDenied);
    EXPECT_EQ(testing::readBytes(path), "one\ntwo\r\nthree");
}

TEST(TextFile, OpenErrors)
{
    testing::TempFolder folder;
    auto d = lineTable();
    TextFile f(d);
    EXPECT_EQ(f.open(folder.file("no/such/file.txt")), DataErr::PathNotFound);
    // The file object refers to this description and does not copy it, so a change here reaches
    // objects already built from it too.
    d.createWhenMissing = false;
    TextFile g(d);
    EXPECT_EQ(g.open(folder.file("missing.txt")), DataErr::FileNotFound);
    // A folder exists but cannot be opened as a file, so the error is no access and not a missing
    // file.
    EXPECT_EQ(g.open(folder.path().string()), DataErr::AccessDenied);
    EXPECT_EQ(g.next(), DataErr::FileNotOpen);
    d.createWhenMissing = true;
    TextFile h(d);
    ASSERT_EQ(h.open(folder.file("new.txt")), 0);
    EXPECT_EQ(h.records(), 0);
    EXPECT_EQ(h.next(), DataErr::RecordNotAvailable);
}

} // namespace
} // namespace rt

/*
 * Checks the texts a job is stored in: the memo of its lines, the settings block, the header and
 * footer lists, the clipboard text and the key. The tests mostly write a value, compare the exact
 * text and read it back, so the expected strings here fix the stored layout. Positions and limits
 * are counted in characters, not bytes, which is why the values are largely Cyrillic letters of
 * two bytes each in UTF-8. The tests share no state, only small helpers that build their input.
 */
#include "reports/jobs/job_file.h"

#include "runtime/values/text.h"

#include <gtest/gtest.h>

namespace reports::jobs {
namespace {

// Appends the whole piece each time, so a Cyrillic letter gives n characters in 2n bytes, which
// the fill constructor of std::string cannot do. With n = 0 the result is empty.
std::string repeat(std::string_view piece, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

JobLine column(std::string prog, std::string typ = "")
{
    JobLine line;
    line.PROG = std::move(prog);
    line.TYP = std::move(typ);
    return line;
}

// The four pilcrows are the end mark of the list. An empty text, which lacks even that, reads as
// an empty list too.
TEST(JobLinesCodec, NoLinesIsFourPilcrowsAndReadsBackEmpty)
{
    EXPECT_EQ(encodeJobLines({}), "¶¶¶¶");
    EXPECT_TRUE(decodeJobLines("¶¶¶¶").empty());
    EXPECT_TRUE(decodeJobLines("").empty());
}

TEST(JobLinesCodec, EveryFieldRoundTripsAtItsPlace)
{
    JobLine line{.NNO = "D",
                 .TR = "T",
                 .SR = "R",
                 .LFCOL = "-1",
                 .PROG = "AA15:NAME",
                 .DESCR = "Название",
                 .YDSC = "1",
                 .FRM = "@S20",
                 .TYP = "STRING",
                 .SUMSTR = "1",
                 .BORD = "B",
                 .JAST = "C",
                 .COFFSET = "12",
                 .CWIDTH = "345",
                 ._XLS = "1 2",
                 .HTML = "'<td>' TD(1) '</td>'"};
    const std::string memo = encodeJobLines({line});
    // The first and third parts run on without padding, the fourth has fixed widths: FRM is filled
    // to 20 characters, TYP to 10, and _XLS to 90 (3 + 87), so HTML starts at a known place. Of
    // the five pilcrows at the end, one closes the line and four end the list.
    EXPECT_EQ(memo, "DTR-1¶AA15:NAME¶Название·1¶@S20                STRING    1BC12345"
                    "1 2" +
                        std::string(87, ' ') + "'<td>' TD(1) '</td>'¶¶¶¶¶");
    const std::vector<JobLine> back = decodeJobLines(memo);
    ASSERT_EQ(back.size(), 1u);
    // Writing the lines read must give the same memo, which covers the fields not compared by name
    // below.
    EXPECT_EQ(encodeJobLines(back), memo);
    EXPECT_EQ(back[0].LFCOL, "-1");
    EXPECT_EQ(back[0].HTML, line.HTML);
    EXPECT_EQ(back[0]._XLS, "1 2");
}

struct MemoCase {
    const char* name;
    std::vector<JobLine> lines;
    std::string memo;     // the memo written, when checked
    std::size_t readBack; // lines read back
};

class JobLinesCases : public ::testing::TestWithParam<MemoCase> {};

TEST_P(JobLinesCases, WritesAndReadsBack)
{
    const MemoCase& c = GetParam();
    const std::string memo = encodeJobLines(c.lines);
    if (!c.memo.empty()) {
        EXPECT_EQ(memo, c.memo);
    }
    EXPECT_LE(rt::charCount(memo), MemoChars);
    const std::vector<JobLine> back = decodeJobLines(memo);
    // Has to stop the test on a wrong count: the loop indexes c.lines by the lines read, and
    // readBack never exceeds the number of lines in a case.
    ASSERT_EQ(back.size(), c.readBack);
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].PROG, c.lines[i].PROG) << i;
        EXPECT_EQ(back[i].TYP, c.lines[i].TYP) << i;
    }
}

std::vector<JobLine> numbered(std::size_t n, std::size_t progChars)
{
    std::vector<JobLine> lines;
    for (std::size_t i = 0; i < n; ++i)
        lines.push_back(column(std::to_string(i) + repeat("я", progChars)));
    return lines;
}

// A blank DESCR with a blank YDSC still writes the dot and one space, while a blank fourth part is
// left empty. A line counts as the end only when PROG and TYP are both blank: END without PROG is
// kept, but B after a wholly blank line is not read. Reading stops at 255 lines, so 256 written
// give 255.
INSTANTIATE_TEST_SUITE_P(
    Memo, JobLinesCases,
    ::testing::Values(MemoCase{"BlankDescrWritesDotBlank", {column("A")}, "¶A¶· ¶¶¶¶¶¶", 1},
                      MemoCase{"EndLineWithBlankProgIsKept",
                               {column("SELECT(AA15)", "SELECT"), column("", "END")},
                               "¶SELECT(AA15)¶· ¶" + std::string(20, ' ') + "SELECT¶¶¶· ¶" +
                                   std::string(20, ' ') + "END¶¶¶¶¶",
                               2},
                      MemoCase{"BlankProgAndTypEndsTheList", {column("A"), column(""), column("B")}, "", 1},
                      MemoCase{"The256thLineIsNotRead", numbered(256, 1), "", 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JobLinesCodec, ACutMemoReadsToItsEnd)
{
    const std::string memo = encodeJobLines(numbered(100, 1000));
    EXPECT_EQ(rt::charCount(memo), MemoChars);
    // The end mark is cut off as well, so reading has to stop at the end of the text.
    EXPECT_FALSE(memo.ends_with("¶¶¶¶"));
    // 10 lines of 1,007 characters and 53 of 1,008 are whole; the cut goes through the PROG of
    // the 64th, which is read up to the cut.
    const std::vector<JobLine> back = decodeJobLines(memo);
    ASSERT_EQ(back.size(), 64u);
    EXPECT_EQ(back[62].PROG, "62" + repeat("я", 1000));
    // The 63 whole lines take 10 * 1,007 + 53 * 1,008 = 63,494 characters. Of the 506 left before
    // the cut, one is the pilcrow after the empty first part and two are the digits, which leaves
    // 503 letters.
    EXPECT_EQ(back[63].PROG, "63" + repeat("я", 503));
}

// DESCR and YDSC share the third part and are split at the dot. Without one the whole part is
// DESCR.
TEST(JobLinesCodec, ThirdPartWithoutDotIsDescrOnly)
{
    const std::vector<JobLine> back = decodeJobLines("¶P¶Заголовок¶¶¶¶¶¶");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].DESCR, "Заголовок");
    EXPECT_EQ(back[0].YDSC, "");
}

TEST(CellFormats, PartsAtTheirPositionsAndZeroStoredBlank)
{
    JobLine line;
    CellFormat f = cellFormat(line, 2);
    f.setPart(1, 1, "1");
    f.setPart(2, 3, "5");
    f.setPart(8, 9, "00");
    f.setPart(11, 12, "14");
    setCellFormat(line, 2, f);
    // Each format takes 30 characters, so the second starts after 30 blanks. Part positions count
    // from 1 and include both ends: "1" is at 1, "5" at 2, and "14" at 11 and 12. The "00" at 8
    // and 9 is stored as blanks, so it reads back empty.
    EXPECT_EQ(line._XLS, std::string(30, ' ') + "15        14");
    EXPECT_EQ(cellFormat(line, 2).part(11, 12), "14");
    EXPECT_EQ(cellFormat(line, 2).part(8, 9), "");
    EXPECT_EQ(cellFormat(line, 1).part(1, 30), "");
}

// The offset counts from 0, and offset and width are both in characters.
struct SettingCase {
    std::string GrFuncBlock::*field;
    std::size_t offset, width;
};

TEST(SettingsBlock, EachFieldIsWrittenAndReadAtItsOffset)
{
    // From DEFMARK on, each field starts where the one before it ends, for example 47 + 10 = 57
    // for PAG. Changing a width therefore moves every later field and misreads stored records.
    const SettingCase cases[] = {{&GrFuncBlock::NOREPORT, 0, 1},      {&GrFuncBlock::NOSTOP, 1, 1},
                                 {&GrFuncBlock::HTMLONLY, 3, 1},      {&GrFuncBlock::NOWIN, 4, 1},
                                 {&GrFuncBlock::DEFMARK, 47, 10},     {&GrFuncBlock::PAG, 57, 10},
                                 {&GrFuncBlock::HEIGH, 67, 4},        {&GrFuncBlock::THCOL, 71, 16},
                                 {&GrFuncBlock::STITLE, 87, 100},     {&GrFuncBlock::SBODY, 187, 200},
                                 {&GrFuncBlock::SBODY1, 387, 200},    {&GrFuncBlock::STABLE, 587, 200},
                                 {&GrFuncBlock::S_TR, 787, 100},      {&GrFuncBlock::STITLE1, 887, 200},
                                 {&GrFuncBlock::YESXLS, 1087, 1},     {&GrFuncBlock::NAME_XLS, 1088, 20},
                                 {&GrFuncBlock::SHEET_XLS, 1108, 40}, {&GrFuncBlock::EXCELONLY, 1148, 1}};
    for (const SettingCase& c : cases) {
        GrFuncBlock block;
        const std::string value = repeat("Ж", c.width);
        block.*c.field = value;
        const std::string text = writeSettings(block);
        ASSERT_EQ(rt::charCount(text), JobTextChars);
        EXPECT_EQ(rt::charSlice(text, c.offset, c.width), value) << c.offset;
        // Only this field is filled, so the text without its trailing blanks must end exactly
        // where the field does.
        EXPECT_EQ(rt::charCount(std::string(rt::clip(text))), c.offset + c.width) << c.offset;
        EXPECT_EQ(readSettings(text).*c.field, value) << c.offset;
        // A value longer than its field stays inside it.
        block.*c.field = value + "Z";
        EXPECT_EQ(readSettings(writeSettings(block)).*c.field, value) << c.offset;
    }
}

TEST(SettingsBlock, HtmlDefaultsWithoutTheMarker)
{
    // PAG starts at character 57, so the blanks before it leave DEFMARK empty and the record
    // counts as one without the marker.
    GrFuncBlock block = readSettings(std::string(57, ' ') + "Книжная");
    // The default of SBODY1 is blank. Starting with a text shows that the defaults replace old
    // values and do not merely fill gaps.
    block.SBODY1 = "старое";
    HtmlDefaults(block);
    EXPECT_EQ(block.DEFMARK, "ШЩЮ01");
    EXPECT_EQ(block.PAG, "1");
    EXPECT_EQ(block.THCOL, "#E6F2FF");
    EXPECT_EQ(block.STITLE, "glo('TITLEHTML')");
    EXPECT_EQ(block.SBODY, "bgcolor=#FFFFFF");
    EXPECT_EQ(block.SBODY1, "");
    EXPECT_EQ(block.STABLE, "bgcolor=#FFFFFF border cellspacing=0 cellpadding=0 width=100%");
    EXPECT_EQ(block.S_TR, "valign=top");
    EXPECT_EQ(block.STITLE1, R"(<META HTTP-EQUIV="CONTENT-TYPE" CONTENT="text/html; charset=windows-1251">)");
}

TEST(SettingsBlock, HtmlDefaultsWithTheMarkerKeepTheRecordsOwn)
{
    GrFuncBlock block;
    block.DEFMARK = "ШЩЮ01";
    block.PAG = "Альбомная";
    block.SBODY = "bgcolor=#000000";
    block.S_TR = "valign=bottom";
    HtmlDefaults(block);
    // The defaults are applied before writing and again after reading, so a second pass must not
    // disturb a block that has the marker: PAG is "2" at the end, and SBODY and S_TR keep their
    // values.
    GrFuncBlock back = readSettings(writeSettings(block));
    HtmlDefaults(back);
    EXPECT_EQ(back.PAG, "2");
    EXPECT_EQ(back.SBODY, "bgcolor=#000000");
    EXPECT_EQ(back.S_TR, "valign=bottom");
    EXPECT_EQ(back.THCOL, "#E6F2FF"); // a blank colour gets its default all the same
    EXPECT_EQ(back.STITLE, "");
}

TEST(HeadList, EntriesRoundTripAndABlankEntryEndsTheList)
{
    const std::vector<HeadEntry> entries{
        {"C", "<b>", "</b>", "Отчёт"}, {"", "", "", ""}, {"L", "", "", "после"}};
    const std::string text = writeHeadList(entries);
    // An entry is LCR in 1 character, HBEG in 40, HEND in 10, then the unpadded HFBODY and a
    // pilcrow. The blank entry shrinks to its pilcrow. The entry after it is still written, but
    // reading stops before it.
    EXPECT_EQ(text, "C<b>" + std::string(37, ' ') + "</b>" + std::string(6, ' ') + "Отчёт¶¶L" +
                        std::string(50, ' ') + "после¶");
    const std::vector<HeadEntry> back = readHeadList(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].LCR, "C");
    EXPECT_EQ(back[0].HBEG, "<b>");
    EXPECT_EQ(back[0].HEND, "</b>");
    EXPECT_EQ(back[0].HFBODY, "Отчёт");
}

// Found by the job files' fuzz target: a part of a stored header text that is blank in its 181
// characters and holds text only beyond them read as an all-blank entry, which the next writing
// made the end of the list (the entries after it lost).
TEST(HeadList, AnEntryBlankInItsWidthEndsTheListAsWhenWritten)
{
    // The second entry has 230 blanks, more than the 181 characters an entry holds (1 + 40 + 10 +
    // 130), so its text lies wholly outside the width.
    const std::string text = "C<b>" + std::string(37, ' ') + "</b>" + std::string(6, ' ') + "Заголовок¶" +
                             std::string(230, ' ') + "\x01G¶L" + std::string(50, ' ') + "после¶";
    const std::vector<HeadEntry> back = readHeadList(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].HFBODY, "Заголовок");
    EXPECT_EQ(readHeadList(writeHeadList(back)).size(), 1u);
}

TEST(HeadList, ThirtyFullEntriesAreCutAt4000)
{
    // A full entry takes 1 + 40 + 10 + 130 characters and its pilcrow, 182 in all, so this list
    // cannot fit in JobTextChars.
    std::vector<HeadEntry> entries(31, HeadEntry{"R", repeat("б", 40), repeat("е", 10), repeat("т", 130)});
    const std::string text = writeHeadList(entries);
    EXPECT_EQ(rt::charCount(text), JobTextChars);
    // 4,000 / 182 = 21 whole entries, the 22nd cut inside its text.
    const std::vector<HeadEntry> back = readHeadList(text);
    ASSERT_EQ(back.size(), 22u);
    // The whole entries use 21 * 182 = 3,822 characters. Of the 178 left, 51 go to LCR, HBEG and
    // HEND, so 127 of the 130 letters remain.
    EXPECT_EQ(back[21].HFBODY, repeat("т", 4000 - 21 * 182 - 51));
}

// GRFUNC, GRHEAD and GRFOOT are each padded to 4,000 characters and FIELDS follows as it is, so
// the split needs no separators. The padding stays on the parts that come back.
TEST(JobClipboard, SplitBackAtItsFourPlaces)
{
    const JobTexts job{"1" + repeat("ф", 10), "Ш", "", "¶P¶· ¶¶¶¶¶¶"};
    const std::string text = clipboardText(job);
    EXPECT_EQ(rt::charCount(text), 12000 + rt::charCount(job.FIELDS));
    const std::optional<JobTexts> back = fromClipboardText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GRFUNC, rt::fixedString(job.GRFUNC, 4000));
    EXPECT_EQ(back->GRHEAD, rt::fixedString(job.GRHEAD, 4000));
    EXPECT_EQ(back->GRFOOT, std::string(4000, ' '));
    EXPECT_EQ(back->FIELDS, job.FIELDS);
    // Exactly 12,000 characters leave nothing for FIELDS and are refused. One character more is
    // enough, even a blank.
    EXPECT_FALSE(fromClipboardText(std::string(12000, ' ')));
    EXPECT_TRUE(fromClipboardText(std::string(12001, ' ')));
}

TEST(JobKey, GroupSubgroupAndNumberWithFullStops)
{
    EXPECT_EQ(jobKeyText(0, 4, 1), "0.4.1");
    EXPECT_EQ(jobKeyText(12, 0, 305), "12.0.305");
}

} // namespace
} // namespace reports::jobs

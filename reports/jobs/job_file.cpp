/*
 * Converts a report job between its stored texts and the structures the program edits, in both
 * directions. Tables of slots describe the fixed-width layouts, and one table drives both packing
 * and unpacking, so the two stay in step. Parts of varying length end in a pilcrow and are
 * appended under a character limit. ReadJobLines and WriteJobLines join these codecs for a whole
 * job record.
 */
#include "reports/jobs/job_file.h"

#include "library/stores/library_tables.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <array>

namespace reports::jobs {

namespace {

// A slot has no position of its own: it follows from the widths before it, so reordering or
// resizing one shifts everything after it in jobs already saved.
struct Slot {
    std::string JobLine::*field;
    std::size_t width;
};
constexpr std::array<Slot, 4> Group1{
    {{&JobLine::NNO, 1}, {&JobLine::TR, 1}, {&JobLine::SR, 1}, {&JobLine::LFCOL, 2}}};
// The widths add up to Gr2Chars, 2,128. _XLS starts after 38 characters (20+10+1+1+1+2+3), and its
// 90 hold three cell formats of 30.
constexpr std::array<Slot, 9> Group2{{{&JobLine::FRM, 20},
                                      {&JobLine::TYP, 10},
                                      {&JobLine::SUMSTR, 1},
                                      {&JobLine::BORD, 1},
                                      {&JobLine::JAST, 1},
                                      {&JobLine::COFFSET, 2},
                                      {&JobLine::CWIDTH, 3},
                                      {&JobLine::_XLS, 90},
                                      {&JobLine::HTML, 2000}}};

struct SettingSlot {
    std::string GrFuncBlock::*field;
    std::size_t offset, width;
};
// Offsets must rise without overlap: reading and writing subtract the end of the previous slot
// from the next offset as unsigned numbers, and a slot out of order would wrap to a huge count.
// Offsets 2 and 5 to 46 belong to no slot. The last slot ends at 1,149, which is SettingsChars.
constexpr std::array<SettingSlot, 18> Settings{{{&GrFuncBlock::NOREPORT, 0, 1},
                                                {&GrFuncBlock::NOSTOP, 1, 1},
                                                {&GrFuncBlock::HTMLONLY, 3, 1},
                                                {&GrFuncBlock::NOWIN, 4, 1},
                                                {&GrFuncBlock::DEFMARK, 47, 10},
                                                {&GrFuncBlock::PAG, 57, 10},
                                                {&GrFuncBlock::HEIGH, 67, 4},
                                                {&GrFuncBlock::THCOL, 71, 16},
                                                {&GrFuncBlock::STITLE, 87, 100},
                                                {&GrFuncBlock::SBODY, 187, 200},
                                                {&GrFuncBlock::SBODY1, 387, 200},
                                                {&GrFuncBlock::STABLE, 587, 200},
                                                {&GrFuncBlock::S_TR, 787, 100},
                                                {&GrFuncBlock::STITLE1, 887, 200},
                                                {&GrFuncBlock::YESXLS, 1087, 1},
                                                {&GrFuncBlock::NAME_XLS, 1088, 20},
                                                {&GrFuncBlock::SHEET_XLS, 1108, 40},
                                                {&GrFuncBlock::EXCELONLY, 1148, 1}}};

// Takes the first count characters off the front of text: a text read part after part is walked
// once, not from its start for every part.
std::string takeChars(std::string_view& text, std::size_t count)
{
    const std::size_t length = rt::firstCharsLength(text, count);
    std::string taken(text.substr(0, length));
    text.remove_prefix(length);
    return taken;
}

struct HeadSlot {
    std::string HeadEntry::*field;
    std::size_t width;
};
constexpr std::array<HeadSlot, 4> HeadFields{
    {{&HeadEntry::LCR, 1}, {&HeadEntry::HBEG, 40}, {&HeadEntry::HEND, 10}, {&HeadEntry::HFBODY, 130}}};

// A stored value as the program holds it: at most width characters, without trailing blanks.
std::string held(std::string_view text, std::size_t width)
{
    return std::string(rt::clip(text.substr(0, rt::firstCharsLength(text, width))));
}

// Pads or cuts each value to its slot's width, so an empty field still holds its place: NNO "1"
// and SR "A" with TR and LFCOL empty give "1 A" and two more blanks.
template <class Record, std::size_t N, class SlotT>
std::string packGroup(const Record& record, const std::array<SlotT, N>& slots)
{
    std::string out;
    for (const SlotT& slot : slots)
        out += rt::fixedString(record.*slot.field, slot.width);
    return out;
}

// Fills the fields from a text read by position; a short text counts as blank-padded.
template <class Record, std::size_t N, class SlotT>
void unpackGroup(Record& record, std::string_view text, const std::array<SlotT, N>& slots)
{
    std::size_t pos = 0; // bytes
    for (const SlotT& slot : slots) {
        // pos advances by the bytes taken, since widths count characters and a Cyrillic letter
        // takes two bytes in UTF-8. Once the text runs out, rest is empty and the remaining fields
        // are emptied, not left as they were.
        const std::string_view rest = text.substr(std::min(pos, text.size()));
        const std::size_t length = rt::firstCharsLength(rest, slot.width);
        record.*slot.field = std::string(rt::clip(rest.substr(0, length)));
        pos += length;
    }
}

// Appends to a text kept at no more than limit characters; count is the text's characters.
void appendLimited(std::string& text, std::size_t& count, std::string_view piece, std::size_t limit)
{
    if (count >= limit)
        return;
    // The running count spares recounting the whole text at each append. With a limit of 4,000 and
    // 3,990 characters held, a piece of 25 gives its first 10, and later pieces are dropped.
    const std::size_t room = limit - count;
    const std::size_t length = rt::firstCharsLength(piece, room);
    text.append(piece.substr(0, length));
    count += rt::charCount(piece.substr(0, length));
}

} // namespace

namespace detail {

std::string_view nextPart(std::string_view memo, std::size_t& pos)
{
    // Past the end each call gives an empty part, so a memo or head list without an end mark still
    // stops at its reader's blank test.
    if (pos >= memo.size())
        return {};
    const std::size_t end = memo.find(Pilcrow, pos);
    const std::string_view part =
        memo.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? memo.size() : end + Pilcrow.size();
    return part;
}

bool blankText(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

void setLinePart3(JobLine& line, std::string_view part)
{
    const std::size_t dot = part.find(MiddleDot);
    if (dot == std::string_view::npos) {
        line.DESCR = held(part, DescrChars);
        // forEachJobLine reuses one JobLine for the whole memo; without this the YDSC of the
        // previous line would carry over.
        line.YDSC.clear();
        return;
    }
    line.DESCR = held(part.substr(0, dot), DescrChars);
    line.YDSC = held(part.substr(dot + MiddleDot.size()), 1);
}

} // namespace detail

std::string lineGroup1(const JobLine& line)
{
    return packGroup(line, Group1);
}

std::string lineGroup2(const JobLine& line)
{
    return packGroup(line, Group2);
}

void setLineGroup1(JobLine& line, std::string_view text)
{
    unpackGroup(line, text, Group1);
}

void setLineGroup2(JobLine& line, std::string_view text)
{
    unpackGroup(line, text, Group2);
}

std::string encodeJobLines(const std::vector<JobLine>& lines)
{
    std::string memo;
    std::size_t count = 0;
    auto append = [&](std::string_view piece) { appendLimited(memo, count, piece, MemoChars); };
    for (const JobLine& line : lines) {
        // The parts must keep the order in which forEachJobLine reads them: group 1, PROG,
        // description with YDSC, group 2. Trimming a packed group loses nothing, because
        // unpackGroup takes missing characters as blanks.
        std::string part = std::string(rt::clip(lineGroup1(line)));
        part += Pilcrow;
        append(part);
        part = held(line.PROG, ProgChars);
        part += Pilcrow;
        append(part);
        part = held(line.DESCR, DescrChars);
        part += MiddleDot;
        part += rt::fixedString(line.YDSC, 1);
        part += Pilcrow;
        append(part);
        part = std::string(rt::clip(lineGroup2(line)));
        part += Pilcrow;
        append(part);
    }
    // Four empty parts read back as a line with blank PROG and TYP, which ends the reading. If the
    // memo is already full this mark is cut off, and the end of the text serves instead.
    std::string end;
    for (int i = 0; i < 4; ++i)
        end += Pilcrow;
    append(end);
    return memo;
}

std::vector<JobLine> decodeJobLines(std::string_view memo)
{
    std::vector<JobLine> lines;
    forEachJobLine(memo, [&](const JobLine& line) {
        lines.push_back(line);
        // The walk hands over PROG as stored, untrimmed and uncut, so the copy is brought to its
        // held form here.
        lines.back().PROG = held(line.PROG, ProgChars);
    });
    return lines;
}

std::string CellFormat::part(int from, int to) const
{
    return std::string(rt::clip(rt::charSlice(rt::fixedString(text, 30), from - 1, to - from + 1)));
}

void CellFormat::setPart(int from, int to, std::string_view value)
{
    const std::size_t width = std::size_t(to - from + 1);
    std::string stored(value);
    // A value of nothing but zeros and blanks is cleared: "0" and "00" become blank, while "0.0"
    // is kept because of its point.
    if (!stored.empty() && stored.find_first_not_of("0 ") == std::string::npos)
        stored.clear();
    const std::string whole = rt::fixedString(text, 30);
    // Keeps what stands before from and after to and replaces exactly width characters between, so
    // the other fields don't shift. With from 3, to 4 and value "5", position 3 becomes "5" and
    // position 4 a blank.
    text = rt::charSlice(whole, 0, from - 1) + rt::fixedString(stored, width) + rt::charSlice(whole, to, 30);
}

CellFormat cellFormat(const JobLine& line, int which)
{
    // For which 2 the slice starts at 30 and covers characters 31 to 60. Padding _XLS to 90 first
    // makes a column without a stored format give 30 blanks.
    return {
        rt::fixedString(rt::charSlice(rt::fixedString(line._XLS, 90), std::size_t(which - 1) * 30, 30), 30)};
}

void setCellFormat(JobLine& line, int which, const CellFormat& format)
{
    // Rebuilt at full width so that the other two formats keep their places.
    const std::string whole = rt::fixedString(line._XLS, 90);
    const std::size_t at = std::size_t(which - 1) * 30;
    line._XLS = held(rt::charSlice(whole, 0, at) + rt::fixedString(format.text, 30) +
                         rt::charSlice(whole, at + 30, 90),
                     90);
}

GrFuncBlock readSettings(std::string_view grfunc)
{
    GrFuncBlock block;
    std::size_t at = 0; // characters taken so far; the slots stand in order, apart
    for (const SettingSlot& slot : Settings) {
        // Skips the gap before the slot: NOSTOP ends at 2 and HTMLONLY starts at 3, so one
        // character is passed over.
        takeChars(grfunc, slot.offset - at);
        block.*slot.field = std::string(rt::clip(takeChars(grfunc, slot.width)));
        at = slot.offset + slot.width;
    }
    return block;
}

std::string writeSettings(const GrFuncBlock& block)
{
    std::string out;
    std::size_t at = 0;
    for (const SettingSlot& slot : Settings) {
        // Gaps are written as blanks, 42 of them between NOWIN and DEFMARK, so text stored there
        // doesn't survive a read followed by a write.
        out.append(slot.offset - at, ' ');
        out += rt::fixedString(block.*slot.field, slot.width);
        at = slot.offset + slot.width;
    }
    return rt::fixedString(out, JobTextChars);
}

void HtmlDefaults(GrFuncBlock& block)
{
    // The marker records that the defaults were filled in. Once it is saved with the block, later
    // reads leave emptied fields empty, except THCOL, which is refilled below.
    if (block.DEFMARK != DefaultsMarker) {
        block.DEFMARK = DefaultsMarker;
        block.PAG = "1";
        block.HEIGH.clear();
        block.THCOL = DefaultHeaderColour;
        block.STITLE = "glo('TITLEHTML')";
        block.SBODY = "bgcolor=#FFFFFF";
        block.SBODY1.clear();
        block.STABLE = "bgcolor=#FFFFFF border cellspacing=0 cellpadding=0 width=100%";
        block.S_TR = "valign=top";
        block.STITLE1 = R"(<META HTTP-EQUIV="CONTENT-TYPE" CONTENT="text/html; charset=windows-1251">)";
    }
    if (block.THCOL.empty())
        block.THCOL = DefaultHeaderColour;
    // Older records stored the first letter of the orientation's caption.
    if (block.PAG.starts_with("А"))
        block.PAG = "2";
    else if (block.PAG.starts_with("К"))
        block.PAG = "1";
}

std::vector<HeadEntry> readHeadList(std::string_view text)
{
    std::vector<HeadEntry> entries;
    std::size_t pos = 0;
    while (entries.size() < MaxHeadEntries) {
        const std::string_view part = detail::nextPart(text, pos);
        // An entry is its first 181 characters: one blank in them ends the list, whatever follows.
        if (detail::blankText(part.substr(0, rt::firstCharsLength(part, HeadEntryChars))))
            break;
        HeadEntry entry;
        unpackGroup(entry, part, HeadFields);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string writeHeadList(const std::vector<HeadEntry>& entries)
{
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < entries.size() && i < MaxHeadEntries; ++i) {
        std::string part(rt::clip(packGroup(entries[i], HeadFields)));
        part += Pilcrow;
        // A full entry with its separator is 182 characters, so 21 of them take 3,822 and the 22nd
        // is cut by the limit, well before the 30 entries the loop allows.
        appendLimited(out, count, part, JobTextChars);
    }
    return out;
}

std::string clipboardText(const JobTexts& job)
{
    // Padding the first three texts puts the memo at character 12,001 whatever their real lengths,
    // so fromClipboardText can split by position without separators.
    return rt::fixedString(job.GRFUNC, JobTextChars) + rt::fixedString(job.GRHEAD, JobTextChars) +
           rt::fixedString(job.GRFOOT, JobTextChars) + job.FIELDS;
}

std::optional<JobTexts> fromClipboardText(std::string_view text)
{
    const std::size_t head = rt::firstCharsLength(text, 3 * JobTextChars);
    if (head == text.size())
        return std::nullopt; // fewer than 12,001 characters
    std::string_view texts = text.substr(0, head);
    JobTexts job;
    // Each call cuts its text off the front of texts, so the three must stay in stored order.
    // Padding blanks remain in the results.
    job.GRFUNC = takeChars(texts, JobTextChars);
    job.GRHEAD = takeChars(texts, JobTextChars);
    job.GRFOOT = takeChars(texts, JobTextChars);
    job.FIELDS = rt::firstChars(text.substr(head), MemoChars);
    return job;
}

std::string jobKeyText(std::int64_t group, std::int64_t subgroup, std::int64_t number)
{
    return std::to_string(group) + "." + std::to_string(subgroup) + "." + std::to_string(number);
}

void ReadJobLines(JobEdit& job)
{
    ReadJobLines(lib::libraryThreadTable(lib::ZSQL), job);
}

void WriteJobLines(const JobEdit& job)
{
    WriteJobLines(lib::libraryThreadTable(lib::ZSQL), job);
}

void ReadJobLines(rt::TableCopy& table, JobEdit& job)
{
    job.headers = readHeadList(lib::fieldText(table, "ZSQ:GRHEAD"));
    job.footers = readHeadList(lib::fieldText(table, "ZSQ:GRFOOT"));
    job.settings = readSettings(lib::fieldText(table, "ZSQ:GRFUNC"));
    // Has to follow readSettings, whose result replaces the whole block. The defaults change only
    // the working copy until WriteJobLines stores it.
    HtmlDefaults(job.settings);
    job.lines = decodeJobLines(lib::fieldText(table, "ZSQ:FIELDS"));
}

void WriteJobLines(rt::TableCopy& table, const JobEdit& job)
{
    lib::setField(table, "ZSQ:GRHEAD", writeHeadList(job.headers));
    lib::setField(table, "ZSQ:GRFOOT", writeHeadList(job.footers));
    lib::setField(table, "ZSQ:GRFUNC", writeSettings(job.settings));
    lib::setField(table, "ZSQ:FIELDS", encodeJobLines(job.lines));
}

void GetHeadList(std::vector<HeadEntry>& list, std::string_view text)
{
    list = readHeadList(text);
}

void PutHeadList(const std::vector<HeadEntry>& list, std::string& text)
{
    text = writeHeadList(list);
}

std::string JobText(std::vector<HeadEntry>& list, std::string_view operation)
{
    rt::TableCopy& table = lib::libraryThreadTable(lib::ZSQL);
    const std::string_view op = rt::clip(operation);
    if (op == "2")
        return jobKeyText(lib::fieldNumber(table, "ZSQ:GR"), lib::fieldNumber(table, "ZSQ:PGR"),
                          lib::fieldNumber(table, "ZSQ:NUM"));
    // A single digit reads a field and the doubled digit writes the same one; the length of op
    // tells them apart below. An unknown operation leaves both list and record alone.
    const char* field = op == "4" || op == "44"   ? "ZSQ:GRHEAD"
                        : op == "5" || op == "55" ? "ZSQ:GRFOOT"
                                                  : nullptr;
    if (!field)
        return {};
    if (op.size() == 1) {
        GetHeadList(list, lib::fieldText(table, field));
    } else {
        std::string text;
        PutHeadList(list, text);
        lib::setField(table, field, text);
    }
    return {};
}

} // namespace reports::jobs

// The stored encodings of a report job in the job file's job record (ZSQL): the job lines packed
// into the memo ZSQ:FIELDS, the settings block at the head of ZSQ:GRFUNC, the header and footer
// entries of ZSQ:GRHEAD and ZSQ:GRFOOT, the clipboard text of a job and the job key text.
// Offsets, widths, separators and the order of parts are stored formats: they do not change.
// Inside the program the separators are the UTF-8 characters ¶, · and ‡; widths count characters.
#pragma once

#include "library/registry/shipped_jobs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class TableCopy;
}

namespace reports::jobs {

inline constexpr std::string_view Pilcrow = "¶";
inline constexpr std::string_view MiddleDot = "·";
inline constexpr std::size_t MaxJobLines = 255;
inline constexpr std::size_t MemoChars = 64000;
inline constexpr std::size_t JobTextChars = 4000; // GRFUNC, GRHEAD and GRFOOT
inline constexpr std::size_t SettingsChars = 1149;
inline constexpr std::size_t MaxHeadEntries = 30;
inline constexpr std::size_t HeadEntryChars = 181;
inline constexpr std::string_view DefaultsMarker = "ШЩЮ01";

// The stored fields of one job line (library/registry/shipped_jobs.h, where the jobs shipped with
// the program are written in them). GR1 is NNO..LFCOL, GR2 is FRM..HTML.
using lib::JobLine;

inline constexpr std::size_t ProgChars = 8000;
inline constexpr std::size_t DescrChars = 200;
inline constexpr std::size_t Gr1Chars = 5;
inline constexpr std::size_t Gr2Chars = 2128;

// The two groups of a line as single texts, and back.
std::string lineGroup1(const JobLine& line);
std::string lineGroup2(const JobLine& line);
void setLineGroup1(JobLine& line, std::string_view text);
void setLineGroup2(JobLine& line, std::string_view text);

// The memo of the lines: each line as four parts followed by "¶", then "¶¶¶¶"; every append keeps
// only the first 64,000 characters.
std::string encodeJobLines(const std::vector<JobLine>& lines);
// Reads lines until one whose PROG and TYP are both blank, the end of the text, or 255 lines.
std::vector<JobLine> decodeJobLines(std::string_view memo);

// One line's parts as the executor reads them (its own record with the same stored fields): calls
// each(line) for every line the reader above would give, without a list of its own.
template <class Each> void forEachJobLine(std::string_view memo, Each&& each);

// The 30-character Excel cell format of a column (S1 data rows, S2 subtotal rows, S3 total rows).
struct CellFormat {
    std::string text; // 30 characters, positions 1..30
    // The field at positions from..to (1-based), clipped.
    std::string part(int from, int to) const;
    // Writes a field at positions from..to; a numeric value of 0 is stored blank.
    void setPart(int from, int to, std::string_view value);
};
CellFormat cellFormat(const JobLine& line, int which /* 1..3 */);
void setCellFormat(JobLine& line, int which, const CellFormat& format);

// The settings block at the head of ZSQ:GRFUNC; fields held as the job line's are.
using lib::GrFuncBlock;
GrFuncBlock readSettings(std::string_view grfunc);
// The block at its offsets, the rest blank up to 4,000 characters.
std::string writeSettings(const GrFuncBlock& block);
// Brings the HTML part of the block up to date (the defaults once, the colour, the old PAG).
void HtmlDefaults(GrFuncBlock& block);
inline constexpr std::string_view DefaultHeaderColour = "#E6F2FF";

// One header or footer entry: LCR 1, HBEG 40, HEND 10, HFBODY 130.
using lib::HeadEntry;
// Up to 30 entries; a blank entry ends the list.
std::vector<HeadEntry> readHeadList(std::string_view text);
// Each entry right-trimmed and followed by "¶"; the text cut at 4,000 characters.
std::string writeHeadList(const std::vector<HeadEntry>& entries);

// The texts of a job record that the codecs above read and write.
struct JobTexts {
    std::string GRFUNC, GRHEAD, GRFOOT, FIELDS;
};
// GRFUNC, GRHEAD and GRFOOT in their full 4,000 characters, then the memo.
std::string clipboardText(const JobTexts& job);
// Split back at characters 1, 4,001, 8,001 and 12,001; nothing for a text under 12,001 characters.
std::optional<JobTexts> fromClipboardText(std::string_view text);

// "GR.PGR.NUM".
std::string jobKeyText(std::int64_t group, std::int64_t subgroup, std::int64_t number);

// ---- The editor's working copy of a job and the current job record of the thread.

struct JobEdit {
    GrFuncBlock settings;
    std::vector<HeadEntry> headers, footers;
    std::vector<JobLine> lines;
};
// From the current ZSQL record of the calling thread: header and footer lists, settings with
// HtmlDefaults applied, and the lines.
void ReadJobLines(JobEdit& job);
// Into the current ZSQL record (not written to the file: the caller writes the record).
void WriteJobLines(const JobEdit& job);
// Into the record of that copy of the job table.
void WriteJobLines(rt::TableCopy& table, const JobEdit& job);
// The same reading from the record of that copy of the job table.
void ReadJobLines(rt::TableCopy& table, JobEdit& job);

// The header and footer lists of the current ZSQL record of the calling thread: "2" gives the job
// key text, "4" and "5" read ZSQ:GRHEAD and ZSQ:GRFOOT into the list, "44" and "55" write the
// list back into them; '' for every operation.
std::string JobText(std::vector<HeadEntry>& list, std::string_view operation);
void GetHeadList(std::vector<HeadEntry>& list, std::string_view text);
void PutHeadList(const std::vector<HeadEntry>& list, std::string& text);

// ---- Template body.

namespace detail {
// The next part of the memo from pos up to the next "¶" (the rest of the text when none).
std::string_view nextPart(std::string_view memo, std::size_t& pos);
bool blankText(std::string_view text);
void setLinePart3(JobLine& line, std::string_view part);
} // namespace detail

template <class Each> void forEachJobLine(std::string_view memo, Each&& each)
{
    std::size_t pos = 0;
    JobLine line;
    for (std::size_t n = 0; n < MaxJobLines; ++n) {
        setLineGroup1(line, detail::nextPart(memo, pos));
        const std::string_view prog = detail::nextPart(memo, pos);
        detail::setLinePart3(line, detail::nextPart(memo, pos));
        setLineGroup2(line, detail::nextPart(memo, pos));
        if (detail::blankText(prog) && detail::blankText(line.TYP))
            return;
        line.PROG.assign(prog);
        each(line);
    }
}

} // namespace reports::jobs

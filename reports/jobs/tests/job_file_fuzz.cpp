// libFuzzer target of a job's stored record and of a job batch. The input is split at NUL bytes into
// the record's texts ZSQ:GRFUNC, ZSQ:GRHEAD, ZSQ:GRFOOT and ZSQ:FIELDS, and a batch list; a missing
// part is empty. Besides crashes, hangs and leaks, these are findings:
// - what a record decodes to (settings block, headers, footers, lines) does not encode into a record
//   that decodes to the same, or that record does not encode back to itself;
// - the executor's reading of the lines differs from the editor's;
// - the record does not pass through the job table's record buffer, or through the clipboard text,
//   unchanged;
// - the batch list's elements, joined again, do not split into the same elements, or a job key read
//   from an element and written again does not read as the same key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "library/stores/library_tables.h"
#include "reports/executor/run_jobs.h"
#include "reports/jobs/job_file.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

namespace {

using namespace reports::jobs;

auto fields(const lib::JobLine& l)
{
    return std::tie(l.NNO, l.TR, l.SR, l.LFCOL, l.PROG, l.DESCR, l.YDSC, l.FRM, l.TYP, l.SUMSTR, l.BORD,
                    l.JAST, l.COFFSET, l.CWIDTH, l._XLS, l.HTML);
}
auto fields(const lib::GrFuncBlock& b)
{
    return std::tie(b.NOREPORT, b.NOSTOP, b.HTMLONLY, b.NOWIN, b.DEFMARK, b.PAG, b.HEIGH, b.THCOL, b.STITLE,
                    b.SBODY, b.SBODY1, b.STABLE, b.S_TR, b.STITLE1, b.YESXLS, b.NAME_XLS, b.SHEET_XLS,
                    b.EXCELONLY);
}
auto fields(const lib::HeadEntry& e)
{
    return std::tie(e.LCR, e.HBEG, e.HEND, e.HFBODY);
}

template <class T> bool same(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fields(a[i]) != fields(b[i]))
            return false;
    return true;
}

bool same(const JobEdit& a, const JobEdit& b)
{
    return fields(a.settings) == fields(b.settings) && same(a.headers, b.headers) &&
           same(a.footers, b.footers) && same(a.lines, b.lines);
}

// A check that fails names its line and ends the run: the input is kept as a finding.
void failed(int line)
{
    std::fprintf(stderr, "job_file_fuzz.cpp:%d: the check failed\n", line);
    std::abort();
}
#define check(holds) ((holds) ? void() : failed(__LINE__))

JobEdit decode(const JobTexts& texts)
{
    JobEdit job;
    job.settings = readSettings(texts.GRFUNC);
    job.headers = readHeadList(texts.GRHEAD);
    job.footers = readHeadList(texts.GRFOOT);
    job.lines = decodeJobLines(texts.FIELDS);
    return job;
}

JobTexts encode(const JobEdit& job)
{
    return {writeSettings(job.settings), writeHeadList(job.headers), writeHeadList(job.footers),
            encodeJobLines(job.lines)};
}

bool sameTexts(const JobTexts& a, const JobTexts& b)
{
    return a.GRFUNC == b.GRFUNC && a.GRHEAD == b.GRHEAD && a.GRFOOT == b.GRFOOT && a.FIELDS == b.FIELDS;
}

// The job table's record buffer, without a file: what ReadJobLines and WriteJobLines work on.
rt::TableCopy& jobRecord()
{
    static rt::DataSession session;
    static rt::TableCopy table(lib::libraryTable(lib::ZSQL), session);
    return table;
}

void checkRecord(const JobTexts& texts)
{
    const JobEdit decoded = decode(texts);
    // The executor reads the same lines as the editor.
    std::vector<lib::JobLine> executorLines;
    forEachJobLine(texts.FIELDS, [&](const lib::JobLine& line) { executorLines.push_back(line); });
    check(executorLines.size() == decoded.lines.size());
    for (std::size_t i = 0; i < executorLines.size(); ++i) {
        // The executor holds PROG as stored; the editor's line without trailing blanks and cut.
        lib::JobLine a = executorLines[i];
        a.PROG = rt::clip(rt::firstChars(a.PROG, ProgChars));
        check(fields(a) == fields(decoded.lines[i]));
    }

    // What decodes encodes into a record that decodes to the same and encodes back to itself.
    const JobTexts stored = encode(decoded);
    check(same(decode(stored), decoded));
    check(sameTexts(encode(decode(stored)), stored));

    // Through the job table's record and back, the defaults applied as the editor reads.
    JobEdit edited = decoded;
    HtmlDefaults(edited.settings);
    WriteJobLines(jobRecord(), edited);
    JobEdit read;
    ReadJobLines(jobRecord(), read);
    check(same(read, edited));

    // Through the clipboard and back (which pads the texts to their full width).
    const std::optional<JobTexts> pasted = fromClipboardText(clipboardText(stored));
    check(pasted && same(decode(*pasted), decoded));
}

std::string keyText(const reports::executor::JobKey& k)
{
    return std::to_string(k.group) + "," + std::to_string(k.subgroup) + "," + std::to_string(k.number) + "," +
           k.kind;
}

void checkBatch(std::string_view list)
{
    using namespace reports::executor;
    const std::vector<std::string> elements = batchElements(std::string(list));
    std::string joined;
    for (const std::string& e : elements)
        joined += e + ";";
    check(batchElements(joined) == elements);
    for (const std::string& e : elements) {
        const JobKey key = parseJobKey(e);
        const JobKey again = parseJobKey(keyText(key));
        check(again.group == key.group && again.subgroup == key.subgroup && again.number == key.number &&
              again.kind == key.kind);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[5];
    for (std::string_view& part : parts) {
        const std::size_t nul = input.find('\0');
        part = input.substr(0, nul);
        input = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    }
    checkRecord({std::string(parts[0]), std::string(parts[1]), std::string(parts[2]), std::string(parts[3])});
    checkBatch(parts[4]);
    return 0;
}

// A report job over 100,000 AA15 records (YARVEN_REPORT_RECORDS sets another count) with two group
// levels, a "T" total column and four columns, run to an HTML page and to a text file, against a
// hand-written loop that runs one SQLite query of the same rows in the same order on the same index
// (its key's terms in the query, as the partial index asks), each row read whole as the job's
// record buffer takes it (every column as its type: numbers as numbers), and writes the same lines
// through the same text-file driver. Both are timed by the CPU time of the OS thread that runs them
// (the job runs on a program thread of the same OS thread), by turns in one loop. Prints the two
// ratios at the end (goal 5 each) and the process's peak memory; YARVEN_BENCH_PLAN prints the plain
// query's plan.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/cpu_clock.h"
#include "bench/offscreen_run.h"
#include "bench/ratio_reporter.h"
#include "bench/sizes.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/application_tables.h"
#include "data/directory/table_file_names.h"
#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/runtables/table_by_name.h"
#include "library/stores/library_tables.h"
#include "library/testing/installed_program.h"
#include "reports/executor/job_run.h"
#include "reports/executor/run_output.h"
#include "reports/jobs/job_file.h"
#include "reports/jobs/table_operations.h"
#include "reports/vocabulary.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/files/text_file.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace {

namespace fs = std::filesystem;
using reports::jobs::JobLine;

int Records = 100000;
constexpr int Departments = 10; // group level 1: AA15:IDO
constexpr int Names = 50;       // group level 2: AA15:NAMEMT within a department

const rt::TableDescription& table(const char* label)
{
    for (const rt::TableDescription& d : data::applicationTables())
        if (d.label == label)
            return d;
    std::abort();
}

std::string department(int i)
{
    return "O" + std::to_string(i % Departments);
}
std::string name(int i)
{
    return "Аппарат " + std::to_string((i / Departments) % Names);
}
std::string inventory(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "%07d", i);
    return text;
}

// The hospital file with its devices.
void writeDevices(const std::string& path)
{
    rt::DataSession session;
    const rt::TableDescription& d = table("AA15");
    std::vector<rt::TableInFile> tables{{&d, {}}};
    rt::createTables(session, path, tables);
    rt::TableCopy devices(d, session);
    devices.open(path);
    std::vector<rt::TableCopy*> writing{&devices};
    rt::DataTransaction tr(session, writing, 5);
    rt::Record& r = devices.record();
    for (int i = 0; i < Records; ++i) {
        r.clear();
        r.setText("AA15:IDMT", "M" + std::to_string(i));
        r.setText("AA15:IDO", department(i));
        r.setText("AA15:NAMEMT", name(i));
        r.setText("AA15:INVN", inventory(i));
        r.setInteger(d.fieldIndex("AA15:KOL"), i % 7);
        devices.add();
    }
    tr.commit();
}

JobLine jobLine(std::string typ, std::string prog, std::string tr = {})
{
    JobLine l;
    l.TYP = std::move(typ);
    l.PROG = std::move(prog);
    l.TR = l.SR = std::move(tr);
    return l;
}

// The job 0.4.1: SELECT over AA15 in the key IDO, NAMEMT, INVN (two group levels), four columns,
// the last one summed.
void writeJob(const std::string& file)
{
    rt::TableCopy& jobs = lib::libraryThreadTable(lib::ZSQL);
    jobs.create(file, "FMS");
    jobs.record().clear();
    lib::setFieldNumber(jobs, "ZSQ:GR", 0);
    lib::setFieldNumber(jobs, "ZSQ:PGR", 4);
    lib::setFieldNumber(jobs, "ZSQ:NUM", 1);
    lib::setField(jobs, "ZSQ:NAME", "Оборудование");
    reports::jobs::JobEdit job;
    job.lines = {jobLine("SELECT", "SELECT(AA15<KIDON>)······· +AA15:IDO·· +AA15:NAMEMT·· +AA15:INVN"),
                 jobLine("STRING", "AA15:IDO"),
                 jobLine("STRING", "AA15:NAMEMT"),
                 jobLine("STRING", "AA15:INVN"),
                 jobLine("SHORT", "AA15:KOL", "T"),
                 jobLine("END", "")};
    reports::jobs::WriteJobLines(job);
    jobs.add();
    jobs.close();
}

struct Setup {
    testdata::InstalledProgram program;
    std::string jobFile;
    Setup()
    {
        program.install("report-bench");
        data::SETPATH(program.folder, "BASE");
        glo::process().PATHTEMP = program.folder;
        reports::registerVocabulary();
        reports::jobs::supplyTableFunctions(true);
        reports::executor::supplyRunFunctions(true);
        lib::setBindEveryTable([] { reports::BindAllTables("1"); });
        writeDevices(program.folder + "LPU_MT.TPS");
        jobFile = program.folder + "app.j";
        rt::start([this] { writeJob(jobFile); });
        rt::processUntilIdle();
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// The rows (HTML) or lines (text) of each kind of output written last, to show that the job and
// the baseline wrote the same amount.
std::map<std::string, long> rowsWritten;

long rowsOf(const std::string& file, bool html)
{
    std::ifstream in(file, std::ios::binary);
    long rows = 0;
    for (std::string l; std::getline(in, l);)
        rows += html ? l.starts_with("<tr") : 1;
    return rows;
}

// One run of the job on a program thread, timed there; the output file is removed afterwards.
double runJob(bool html)
{
    double seconds = 0;
    rt::start([&] {
        rt::TableCopy& jobs = lib::libraryThreadTable(lib::ZSQL);
        jobs.open(setup().jobFile, "FMS");
        lib::setFieldNumber(jobs, "ZSQ:GR", 0);
        lib::setFieldNumber(jobs, "ZSQ:PGR", 4);
        lib::setFieldNumber(jobs, "ZSQ:NUM", 1);
        jobs.get(0);
        lib::jobState().clear();
        lib::jobState().YESHTML = html ? 1 : 0;
        reports::executor::runOutput().viewer = "true"; // a program that opens nothing
        const double start = bench::threadCpuSeconds();
        reports::executor::RunJobWithoutWindow(jobs);
        seconds = bench::cpuSince(start);
        const std::string result = lib::keepNamed("RESULT", "");
        rowsWritten[html ? "job HTML" : "job text"] = rowsOf(result, html);
        fs::remove(result);
        jobs.close();
    });
    rt::processUntilIdle();
    return seconds;
}

const char* const BaselineQuery =
    "SELECT IDO, NAMEMT, INVN, KOL, * FROM AA15 WHERE (\"IDO\" <> '' OR \"NAMEMT\" <> '' OR \"INVN\" <> '') "
    "ORDER BY IDO COLLATE RU_NOCASE, NAMEMT COLLATE RU_NOCASE, INVN COLLATE RU_NOCASE";

std::string escaped(std::string_view text)
{
    std::string e;
    for (const char c : text) {
        switch (c) {
        case '&':
            e += "&amp;";
            break;
        case '<':
            e += "&lt;";
            break;
        case '>':
            e += "&gt;";
            break;
        case '"':
            e += "&quot;";
            break;
        default:
            e += c;
        }
    }
    return e;
}

// One output row: HTML cells each on a line of their own, or the cells joined by TAB.
void writeRow(rt::TextFile& out, bool html, const std::string (&cells)[4])
{
    std::string row;
    if (html) {
        row = "<tr valign=top>\r\n";
        for (const std::string& cell : cells)
            row += "  <td>" + escaped(cell) + "</td>\r\n";
        row += "</tr>";
    } else {
        row = cells[0] + "\t" + cells[1] + "\t" + cells[2] + "\t" + cells[3];
    }
    out.record().setText(0, row);
    out.add();
}

std::string text(sqlite3_stmt* st, int column)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return std::string(rt::clip(t ? t : ""));
}

// The rows of the query with a subtotal row after each group of the two levels and the total at
// the end, as the job writes them.
void writeBaseline(sqlite3_stmt* st, rt::TextFile& out, bool html)
{
    std::string group[2];
    long sums[3] = {0, 0, 0};
    bool first = true;
    const auto subtotals = [&](int from) {
        for (int level = 2; level >= from; --level) {
            writeRow(out, html, {"", "", "", std::to_string(sums[level])});
            sums[level] = 0;
        }
    };
    bench::TypedRow record; // the whole row, each column as its type
    while (sqlite3_step(st) == SQLITE_ROW) {
        record.read(st, 4);
        const std::string cells[4] = {text(st, 0), text(st, 1), text(st, 2), text(st, 3)};
        if (!first && cells[0] != group[0])
            subtotals(1);
        else if (!first && cells[1] != group[1])
            subtotals(2);
        first = false;
        group[0] = cells[0];
        group[1] = cells[1];
        const long kol = sqlite3_column_int64(st, 3);
        for (long& sum : sums)
            sum += kol;
        writeRow(out, html, cells);
    }
    subtotals(1);
    writeRow(out, html, {"", "", "", std::to_string(sums[0])});
}

// The hand-written loop: one query in the key's order, the same lines written.
double runBaseline(bool html)
{
    const double start = bench::threadCpuSeconds();
    sqlite3* db = bench::openPlain(setup().program.folder + "LPU_MT.TPS");
    sqlite3_stmt* st = nullptr;
    if (qEnvironmentVariableIsSet("YARVEN_BENCH_PLAN")) {
        sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + std::string(BaselineQuery)).c_str(), -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            std::fprintf(stderr, "  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
    }
    sqlite3_prepare_v2(db, BaselineQuery, -1, &st, nullptr);
    rt::TableDescription line;
    line.label = line.prefix = "OUT";
    line.driver = rt::FileDriver::Text;
    line.fields = {{"OUT:S", rt::FieldType::String, 4000, 0}};
    rt::TextFile out(line);
    const std::string path = setup().program.folder + (html ? "baseline.htm" : "baseline.txt");
    out.create(path);
    out.open(path);
    out.setWriteBehind(true); // as the job writes its own output
    writeBaseline(st, out, html);
    sqlite3_finalize(st);
    sqlite3_close(db);
    out.close();
    const double seconds = bench::cpuSince(start);
    rowsWritten[html ? "baseline HTML" : "baseline text"] = rowsOf(path, html);
    fs::remove(path);
    return seconds;
}

// The job's runs and the hand-written loop's by turns, by kind of output.
std::map<std::string, bench::SideBySide> series;

void BM_ReportHtml(benchmark::State& state)
{
    bench::timeByTurns(
        state, series["html"], [] { return runJob(true); }, [] { return runBaseline(true); });
}
void BM_ReportText(benchmark::State& state)
{
    bench::timeByTurns(
        state, series["text"], [] { return runJob(false); }, [] { return runBaseline(false); });
}

BENCHMARK(BM_ReportHtml)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportText)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Records = bench::sizeFromEnvironment("YARVEN_REPORT_RECORDS", Records);
    return bench::runInApplication(
        argc, argv, [] { setup(); },
        [](const bench::RatioReporter&) {
            std::printf("\n");
            const std::string records = bench::grouped(Records) + " records";
            bench::printMedianRatio("BM_ReportHtml", "report job to HTML, " + records, series["html"], 5);
            bench::printMedianRatio("BM_ReportText", "report job to text, " + records, series["text"], 5);
            for (const auto& [what, rows] : rowsWritten)
                std::printf("%-20s %ld rows\n", what.c_str(), rows);
            std::printf("peak memory: %ld KiB\n", bench::peakKilobytes());
            rt::closeDownAll();
        });
}

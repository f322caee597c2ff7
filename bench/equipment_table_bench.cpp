// A hospital's devices against the regional equipment table, counted as the table's window and the
// request analysis count them: a hospital of 40 departments, each with a table row of 150 kinds at
// three capacity levels, 8,000 devices (every tenth a component, every twenty-fifth written off) and
// 500 links of devices to kinds of other codes; 200 of the devices are requests.
//
// The table's window: every kind row of every department ("present/prescribed" of the rows whose
// prescribed quantity is not 0), counted through region::TableCount as the tree counts them while
// it expands. The request analysis: the figures of the 200 requests through region::RequestCount.
// Each against one plain SQLite query that computes the same counts with GROUP BY, the two by turns
// in one loop (goal: ratio 5 of the medians), each timed by the CPU time of the OS thread that
// runs both.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/cpu_clock.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/ratio_reporter.h"
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/directory/open_tables.h"
#include "data/directory/table_file_names.h"
#include "data/tables/AA15.h"
#include "data/tables/AAA15.h"
#include "library/globals/globals.h"
#include "library/standard_count/standard_count.h"
#include "region/table_count.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace {

constexpr int Departments = 40;
constexpr int Kinds = 150;
// One device in forty becomes a request in fill, so 8,000 devices give the 200 requests that
// BM_RequestAnalysisCounts checks for. Change this number and that check has to change with it.
constexpr int Devices = 8000;
constexpr int Links = 500;
constexpr int Region = 77;
constexpr int HospitalType = 5;
constexpr const char* Hospital = "H1";
constexpr const char* Unit = "U1";

using bench::add;
using bench::numbered;
using bench::since;
using bench::table;

std::string department(int d)
{
    return numbered("D", d, 2);
}
// The department's code is part of the row's ID, so the same kind code v gives a different ID in
// each department. Links in AA15V and quantities in F131 can therefore point to one department's
// row by ID alone.
std::string kindRow(int d, int v)
{
    return department(d) + numbered("K", v, 3);
}
std::string level(int d, int l)
{
    return department(d) + numbered("L", l, 1);
}
// The capacity of department d: "5", "25" or "60" by turns, so that each of the three levels serves.
std::string capacity(int d)
{
    // Department 1 gets "25", department 2 "60", department 3 "5", and so on round.
    const char* capacities[] = {"5", "25", "60"};
    return capacities[d % 3];
}

// Writes the data in two transactions, one for each session: the AA tables first, then the F
// tables. The plain side later reaches the same two sets as a main database and an attached one.
void fill()
{
    rt::start([] {
        data::OpenTables tables({"AA1", "AA10", "AA11", "AA15", "AA15V", "F12", "F121", "F13", "F131"});
        rt::TableCopy &hospitals = table("AA1"), &units = table("AA10"), &departments = table("AA11");
        rt::TableCopy &devices = table("AA15"), &links = table("AA15V");
        {
            rt::DataTransaction tx(devices.session(), {&hospitals, &units, &departments, &devices, &links},
                                   5);
            add(hospitals,
                {{"AA1:ID", Hospital}, {"AA1:NAME", "Больница"}, {"AA1:GAI", std::to_string(Region)}});
            add(units,
                {{"AA10:ID", Hospital}, {"AA10:IDF", Unit}, {"AA10:TLPU", std::to_string(HospitalType)}});
            // AA11:PP rises with d. The program walks the departments by the key AA11:KPP and the
            // plain query sorts by PP, so both sides give the departments in the same order.
            for (int d = 1; d <= Departments; ++d)
                add(departments, {{"AA11:IDF", Unit},
                                  {"AA11:IDO", department(d)},
                                  {"AA11:CODOID", std::to_string(d)},
                                  {"AA11:MO", capacity(d)},
                                  {"AA11:PP", std::to_string(d)}});
            for (int i = 1; i <= Devices; ++i) {
                const int d = i % Departments + 1;
                // V runs from 1 to 180 while the kinds stop at 150, so devices with V from 151 to
                // 180 match no kind row. The requests have i % 40 == 7 and so all stand in
                // department 8; none of them is a component, since their i ends in 7.
                add(devices, {{"AA15:IDLPU", Hospital},
                              {"AA15:IDO", department(d)},
                              {"AA15:IDMT", numbered("M", i)},
                              {"AA15:IDMTC", i % 10 == 0 ? numbered("M", i - 1) : ""},
                              {"AA15:NAMEMT", numbered("Прибор ", i)},
                              {"AA15:V", std::to_string(i % 180 + 1)},
                              {"AA15:KOL", std::to_string(i % 3 == 0 ? 2 : 1)},
                              {"AA15:PR1", i % 40 == 7 ? (i % 80 == 7 ? "2" : "3") : ""},
                              {"AA15:DSBAL", i % 25 == 1 ? "80000" : "0"}});
            }
            for (int l = 1; l <= Links; ++l) {
                // Steps of 16 reach 500 different devices: l = 1 gives device 17, l = 500 wraps to
                // device 1. Device 17 stands in department 18 with V 18 and is linked there to
                // kind 2. The linked code never equals the device's own V, because the two differ
                // by a multiple of 15 plus or minus 1, so no device counts twice for one kind row.
                const int i = l * 16 % Devices + 1;
                add(links, {{"AA15V:IDO", department(i % Departments + 1)},
                            {"AA15V:IDMT", numbered("M", i)},
                            {"AA15V:ID", kindRow(i % Departments + 1, l % Kinds + 1)}});
            }
            tx.commit();
        }
        rt::TableCopy &rows = table("F12"), &levels = table("F121"), &kinds = table("F13"),
                      &quantities = table("F131");
        rt::DataTransaction tx(rows.session(), {&rows, &levels, &kinds, &quantities}, 5);
        // The leading blanks keep the bounds in order as text, since a blank sorts before ">".
        // Capacity 5 falls under the first bound, 25 under the second and 60 under the open last
        // one.
        const char* bounds[] = {"  10", "  30", ">"};
        for (int d = 1; d <= Departments; ++d) {
            add(rows, {{"F12:R", std::to_string(Region)},
                       {"F12:T", std::to_string(HospitalType)},
                       {"F12:D", std::to_string(d)},
                       {"F12:ID", department(d)}});
            for (int l = 1; l <= 3; ++l)
                add(levels,
                    {{"F121:ID", department(d)}, {"F121:MAX", bounds[l - 1]}, {"F121:IDM", level(d, l)}});
            for (int v = 1; v <= Kinds; ++v) {
                add(kinds, {{"F13:R", std::to_string(Region)},
                            {"F13:T", std::to_string(HospitalType)},
                            {"F13:D", std::to_string(d)},
                            {"F13:V", std::to_string(v)},
                            {"F13:NAME", numbered("Вид ", v)},
                            {"F13:ID", kindRow(d, v)}});
                // The quantity is (v + l) % 4, and a remainder of 0 writes no row. Kind 1 gets 2
                // at level 1, 3 at level 2 and nothing at level 3, so both sides also have to
                // leave out kinds without a quantity.
                for (int l = 1; l <= 3; ++l)
                    if ((v + l) % 4 != 0)
                        add(quantities, {{"F131:IDV", kindRow(d, v)},
                                         {"F131:ID", level(d, l)},
                                         {"F131:KOL", std::to_string((v + l) % 4)}});
            }
        }
        tx.commit();
    });
    // The work above runs on a program thread; waiting here until it is idle means the data are
    // written when fill returns.
    rt::processUntilIdle();
}

// ---- The program's side.

std::vector<std::string> tableRows, requestRows;
// The counting functions leave their times here, because a function run by rt::start returns
// nothing to its caller.
double tableSeconds = 0, requestSeconds = 0;

// Plain::text clips its values with rt::clip too, so the strings of the two sides can be compared
// as they are.
std::string clipped(rt::TableCopy& t, const char* field)
{
    std::string v;
    t.record().text(field, v);
    return std::string(rt::clip(v));
}

// Every kind row of every department as the table's tree reads them: the departments in their
// order, each department's table row, its kind rows in key order, the rows with a quantity shown.
void countTable()
{
    // The tables are opened before the clock starts, so opening them is not part of the measured
    // time. The count object below is made after it, anew in each run, and its set-up is measured.
    data::OpenTables tables({"AA11", "AA15", "AA15V", "F12", "F121", "F13", "F131"});
    const double t0 = bench::threadCpuSeconds();
    region::TableCount count(AA15::table);
    tableRows.clear();
    rt::TableCopy &departments = table("AA11"), &rows = table("F12"), &kinds = table("F13");
    const rt::TableDescription &dd = departments.description(), &rd = rows.description(),
                               &kd = kinds.description();
    // Clearing the record leaves the key's later fields empty, so the walk starts ahead of the
    // unit's first department. It ends when next fails or when the first row of another unit comes
    // up.
    departments.record().clear();
    departments.record().setText("AA11:IDF", Unit);
    departments.setAtBuffer(dd.keyIndex("AA11:KPP"));
    while (departments.next() == 0 && clipped(departments, "AA11:IDF") == Unit) {
        const std::string ido = clipped(departments, "AA11:IDO"), mo = clipped(departments, "AA11:MO");
        const std::int64_t d = departments.record().integer(dd.fieldIndex("AA11:CODOID"));
        rows.record().clear();
        rows.record().setInteger(rd.fieldIndex("F12:R"), Region);
        rows.record().setInteger(rd.fieldIndex("F12:T"), HospitalType);
        rows.record().setInteger(rd.fieldIndex("F12:D"), d);
        // A department without a row in F12 goes on with an empty row ID instead of ending the
        // walk.
        const std::string row =
            rows.get(rd.keyIndex("F12:KTYP")) == 0 ? clipped(rows, "F12:ID") : std::string();
        kinds.record().clear();
        kinds.record().setInteger(kd.fieldIndex("F13:R"), Region);
        kinds.record().setInteger(kd.fieldIndex("F13:T"), HospitalType);
        kinds.record().setInteger(kd.fieldIndex("F13:D"), d);
        kinds.setAtBuffer(kd.keyIndex("F13:KTYP"));
        // F13:V stays cleared in the start position, so the first step gives the department's
        // lowest key. Testing D alone is enough to end the walk because fill writes a single
        // region and a single hospital type.
        while (kinds.next() == 0 && kinds.record().integer(kd.fieldIndex("F13:D")) == d) {
            const std::string id = clipped(kinds, "F13:ID");
            // V and the next step of the walk are read from the F13 copy after this call, so the
            // walk depends on count leaving that copy's record and position as they were.
            const std::int64_t prescribed = count.prescribed(row, mo, id);
            if (prescribed == 0)
                continue;
            const std::int64_t v = kinds.record().integer(kd.fieldIndex("F13:V"));
            // Plain::countTable builds its strings in the same form and order; the benchmark
            // compares the two lists whole, so a change of format here has to be made there too.
            tableRows.push_back(ido + " " + id + " " +
                                region::countText(count.present(ido, v, id), prescribed));
        }
    }
    tableSeconds = bench::cpuSince(t0);
}

// The figures of every request of the hospital, in the order of the requests' key.
void countRequests()
{
    data::OpenTables tables({"AA10", "AA11", "AA15", "AAA15", "AA15V", "F12", "F121", "F13", "F131"});
    const double t0 = bench::threadCpuSeconds();
    region::RequestCount count(AAA15::table);
    requestRows.clear();
    rt::TableCopy& devices = table("AA15");
    const rt::TableDescription& d = devices.description();
    devices.record().clear();
    devices.record().setText("AA15:IDLPU", Hospital);
    devices.setAtBuffer(d.keyIndex("AA15:KVN"));
    // The key starts with the hospital, not the status, so the walk reads all the hospital's
    // devices and passes over those that are no requests.
    while (devices.next() == 0 && clipped(devices, "AA15:IDLPU") == Hospital) {
        const std::string status = clipped(devices, "AA15:PR1");
        if (status != "2" && status != "3")
            continue;
        const std::string id = clipped(devices, "AA15:IDMT");
        const region::RequestCounts c =
            count.count(Hospital, Region, devices.record().integer(d.fieldIndex("AA15:V")), id);
        requestRows.push_back(id + " " + std::to_string(c.prescribed) + " " + std::to_string(c.present) +
                              " " + std::to_string(c.standIns));
    }
    requestSeconds = bench::cpuSince(t0);
}

// The reference matters: the work sets the variable while processUntilIdle runs, and the value is
// read only afterwards. Passed by value, seconds would be the time of the run before.
double onProgramThread(void (*work)(), const double& seconds)
{
    rt::start(work);
    rt::processUntilIdle();
    return seconds;
}

// ---- The plain side: one grouped query per window.

struct Plain {
    sqlite3* db = nullptr;
    sqlite3_stmt *levels = nullptr, *kinds = nullptr, *requests = nullptr;
    std::vector<std::string> tableRows, requestRows;

    Plain(const std::string& lpu, const std::string& reg)
    {
        db = bench::openPlain(lpu);
        sqlite3_exec(db, ("ATTACH '" + reg + "' AS reg").c_str(), nullptr, nullptr, nullptr);
        // A statement that fails to prepare is reported and stays null. Stepping a null statement
        // gives no row, so the plain list comes out empty and the benchmark stops with its error
        // instead of printing a ratio.
        auto prepare = [this](const std::string& sql) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
            return st;
        };
        // Two sums, each grouped before it is joined, so that neither multiplies the other. "own"
        // adds the quantities by department and kind code, without components and written-off
        // devices. "lnk" adds the linked devices by the link's department and kind row, leaving
        // out only the written-off ones.
        const std::string held =
            "WITH own AS (SELECT IDO, V, SUM(KOL) AS n FROM AA15 WHERE IDMTC = '' AND DSBAL = 0 GROUP BY "
            "IDO, V), "
            "lnk AS (SELECT l.IDO, l.ID, SUM(d.KOL) AS n FROM AA15V l JOIN AA15 d ON d.IDMT = l.IDMT "
            "WHERE d.DSBAL = 0 GROUP BY l.IDO, l.ID) ";
        // The order by MAX hands each row's bounds to chooseCapacityLevel from the lowest to the
        // open one.
        levels = prepare("SELECT ID, MAX, IDM FROM reg.F121 ORDER BY ID, MAX COLLATE RU_NOCASE");
        // Gives one row for each quantity in F131, so up to three for a kind; countTable keeps the
        // one of the chosen level. Kind 18 in department 18 has 23 devices of its own (17, 377, up
        // to 7,937) and no linked ones. Its capacity 5 chooses level 1, where (18 + 1) % 4 = 3 are
        // prescribed.
        kinds =
            prepare(held + "SELECT a.IDO, a.MO, r.ID, k.ID, q.ID, q.KOL, COALESCE(o.n, 0) + COALESCE(x.n, 0) "
                           "FROM AA11 a JOIN reg.F12 r ON r.R = ?1 AND r.T = ?2 AND r.D = a.CODOID "
                           "JOIN reg.F13 k ON k.R = r.R AND k.T = r.T AND k.D = r.D "
                           "JOIN reg.F131 q ON q.IDV = k.ID "
                           "LEFT JOIN own o ON o.IDO = a.IDO AND o.V = k.V "
                           "LEFT JOIN lnk x ON x.IDO = a.IDO AND x.ID = k.ID "
                           "WHERE a.IDF = ?3 ORDER BY a.PP, k.VV COLLATE RU_NOCASE, k.V");
        // The left join keeps a request whose code no department has: device 167 has V 168 and
        // comes as one row with an empty department. Column 9 is the request's own quantity under
        // the same conditions by which "own" included it, so subtracting it removes just what was
        // added. Sorting by device and then by dk.PP keeps each device's rows, and each
        // department's within them, together, as the loop in countRequests needs.
        requests = prepare(
            held + "SELECT q.IDMT, dk.IDO, dk.MO, dk.rid, dk.kid, f.ID, f.KOL, COALESCE(o.n, 0), "
                   "COALESCE(x.n, 0), "
                   "CASE WHEN q.IDO = dk.IDO AND q.IDMTC = '' AND q.DSBAL = 0 THEN q.KOL ELSE 0 END "
                   "FROM AA15 q LEFT JOIN (SELECT a.IDO, a.MO, a.PP, r.ID AS rid, k.ID AS kid, k.V AS kv "
                   "FROM AA11 a JOIN reg.F12 r ON r.R = ?1 AND r.T = ?2 AND r.D = a.CODOID "
                   "JOIN reg.F13 k ON k.R = r.R AND k.T = r.T AND k.D = r.D WHERE a.IDF = ?3) dk "
                   "ON dk.kv = q.V "
                   "LEFT JOIN reg.F131 f ON f.IDV = dk.kid "
                   "LEFT JOIN own o ON o.IDO = dk.IDO AND o.V = dk.kv "
                   "LEFT JOIN lnk x ON x.IDO = dk.IDO AND x.ID = dk.kid "
                   "WHERE q.IDLPU = ?4 AND q.PR1 IN ('2', '3') "
                   "ORDER BY q.NAME COLLATE RU_NOCASE, q.NAMEMT COLLATE RU_NOCASE, q.rowid, dk.PP");
    }
    ~Plain()
    {
        // The statements go first, since sqlite3_close refuses to close a connection that still
        // has unfinalized ones.
        for (sqlite3_stmt* st : {levels, kinds, requests})
            sqlite3_finalize(st);
        sqlite3_close(db);
    }

    static std::string text(sqlite3_stmt* st, int column)
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return t ? std::string(rt::clip(t)) : std::string();
    }

    // The chosen level of each department row for a capacity.
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> rowLevels;

    // Bounds and level IDs go into two lists with matching positions, so the index found among the
    // bounds also picks the ID. Both counts call this inside the measured time.
    void readLevels()
    {
        rowLevels.clear();
        while (sqlite3_step(levels) == SQLITE_ROW) {
            auto& l = rowLevels[text(levels, 0)];
            l.first.push_back(reinterpret_cast<const char*>(sqlite3_column_text(levels, 1)));
            l.second.push_back(text(levels, 2));
        }
        sqlite3_reset(levels);
    }
    std::string chosen(const std::string& row, const std::string& capacity)
    {
        const auto& l = rowLevels[row];
        const int i = lib::chooseCapacityLevel(l.first, std::string_view(capacity));
        // When no level fits the capacity, the result is empty and equals no level ID, so no
        // quantity row is taken.
        return i >= 0 ? l.second[std::size_t(i)] : std::string();
    }
    // SQLITE_STATIC makes SQLite keep the pointer without a copy, which holds here because Unit is
    // a literal that lives as long as the program.
    void bind(sqlite3_stmt* st)
    {
        sqlite3_bind_int(st, 1, Region);
        sqlite3_bind_int(st, 2, HospitalType);
        sqlite3_bind_text(st, 3, Unit, -1, SQLITE_STATIC);
    }

    void countTable()
    {
        tableRows.clear();
        readLevels();
        bind(kinds);
        while (sqlite3_step(kinds) == SQLITE_ROW) {
            if (text(kinds, 4) != chosen(text(kinds, 2), text(kinds, 1)) ||
                sqlite3_column_int64(kinds, 5) == 0)
                continue;
            tableRows.push_back(
                text(kinds, 0) + " " + text(kinds, 3) + " " +
                region::countText(sqlite3_column_int64(kinds, 6), sqlite3_column_int64(kinds, 5)));
        }
        // SQLite refuses new values for a statement that has been stepped and not reset, so
        // without this the bind of the next iteration would fail.
        sqlite3_reset(kinds);
    }

    void countRequests()
    {
        requestRows.clear();
        readLevels();
        bind(requests);
        sqlite3_bind_text(requests, 4, Hospital, -1, SQLITE_STATIC);
        std::string device, seen;
        std::int64_t prescribed = 0, present = 0, standIns = 0;
        // The device is still empty at the first change, so nothing is written before the first
        // request has been read.
        auto flush = [&] {
            if (!device.empty())
                requestRows.push_back(device + " " + std::to_string(prescribed) + " " +
                                      std::to_string(present) + " " + std::to_string(standIns));
        };
        while (sqlite3_step(requests) == SQLITE_ROW) {
            const std::string id = text(requests, 0), ido = text(requests, 1);
            if (id != device) {
                flush();
                device = id;
                // Clearing seen makes the first department of the new device count even when it is
                // the one the device before ended with.
                seen.clear();
                prescribed = present = standIns = 0;
            }
            if (ido.empty()) // no department's table holds the kind
                continue;
            if (ido != seen) { // the department's own and linked devices once, whatever its levels
                seen = ido;
                present += sqlite3_column_int64(requests, 7) - sqlite3_column_int64(requests, 9);
                standIns += sqlite3_column_int64(requests, 8);
            }
            if (text(requests, 5) == chosen(text(requests, 3), text(requests, 2)))
                prescribed += sqlite3_column_int64(requests, 6);
        }
        // No change of device follows the last request, so its line has to be written here.
        flush();
        sqlite3_reset(requests);
    }
};

// The benchmarks use this without a check, so it has to be set before they run; main hands it to
// runBesidePlain for that.
std::unique_ptr<Plain> plain;

// The samples outlive the benchmark function, because main prints the ratio from them after the
// runs.
bench::SideBySide& tableTimes()
{
    static bench::SideBySide times;
    return times;
}
bench::SideBySide& requestTimes()
{
    static bench::SideBySide times;
    return times;
}

void BM_TableWindowCounts(benchmark::State& state)
{
    bench::SideBySide& times = tableTimes();
    // Google Benchmark may call the function again for a repetition; samples from an earlier call
    // would mix into the medians.
    times = {};
    for (auto _ : state) {
        const double seconds = onProgramThread(countTable, tableSeconds);
        const double t0 = bench::threadCpuSeconds();
        plain->countTable();
        times.baseline.push_back(bench::cpuSince(t0));
        times.list.push_back(seconds);
        state.SetIterationTime(seconds);
        // Two empty lists would be equal, so the first test keeps a run that counted nothing from
        // passing.
        if (tableRows.empty() || tableRows != plain->tableRows) {
            state.SkipWithError("the program's counts and the plain ones differ");
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
    }
}

void BM_RequestAnalysisCounts(benchmark::State& state)
{
    bench::SideBySide& times = requestTimes();
    times = {};
    for (auto _ : state) {
        const double seconds = onProgramThread(countRequests, requestSeconds);
        const double t0 = bench::threadCpuSeconds();
        plain->countRequests();
        times.baseline.push_back(bench::cpuSince(t0));
        times.list.push_back(seconds);
        state.SetIterationTime(seconds);
        // A request without a kind row still gives a line of zeros on both sides, so the number of
        // lines is that of the requests, 8,000 / 40.
        if (requestRows.size() != 200 || requestRows != plain->requestRows) {
            state.SkipWithError("the program's figures and the plain ones differ");
            break;
        }
    }
}

// With manual time the reported figure is the program's own count, as given to SetIterationTime;
// the plain query and the comparison stay out of it.
BENCHMARK(BM_TableWindowCounts)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequestAnalysisCounts)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBesidePlain(
        argc, argv, "yarven-equipment-table-bench", "REGION", fill, plain, "AA15", "F13", [] {
            bench::printMedianRatio("BM_TableWindowCounts",
                                    "every kind row of 40 departments (150 kinds, 8,000 devices)",
                                    tableTimes(), 5.0);
            bench::printMedianRatio("BM_RequestAnalysisCounts", "the figures of 200 requests", requestTimes(),
                                    5.0);
        });
}

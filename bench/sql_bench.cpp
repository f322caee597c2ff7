// SQL access over a SQLite database of 100,000 rows through the SQLite ODBC driver: opening a
// recordset on all rows against a raw ODBC loop that reads every column as text (goal: ratio 2 or
// less), then over the opened result a page move, a find, a sort by a text column and a filter,
// each against the same work by hand over the rows a plain program keeps after the same select
// (every column's text one after another in one text, as the recordset keeps them, the number also
// as a number). Each pair runs by turns in one loop, timed by the CPU time of this thread (the
// driver runs in this process). Prints the ratios, then each step's time as information.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/cpu_clock.h"
#include "bench/plain_odbc.h"
#include "bench/ratio_reporter.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/sql/odbc_connection.h"
#include "library/sql/recordset.h"
#include "runtime/values/collation.h"

namespace {

constexpr int Rows = 100000;
constexpr int Page = 20;
// The goals of the steps over the opened result against the same work by hand.
constexpr double PageGoal = 5, FindGoal = 3, SortGoal = 3, FilterGoal = 3;

const std::string& databasePath()
{
    static const std::string path = [] {
        const std::string p = bench::runFolder("sql_bench") + "/rows.db";
        sqlite3* db = nullptr;
        sqlite3_open(p.c_str(), &db);
        sqlite3_exec(db,
                     "create table T(ID integer primary key, NAME varchar(40), KOD integer, DT date,"
                     " SUMMA numeric(12,2))",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "insert into T values (?, ?, ?, ?, ?)", -1, &insert, nullptr);
        static const char* const words[] = {"Аппарат",       "насос", "монитор",
                                            "Дефибриллятор", "шприц", "томограф"};
        for (int i = 1; i <= Rows; ++i) {
            const unsigned h = unsigned(i) * 2654435761u;
            const std::string name = std::string(words[h % 6]) + " " + std::to_string(h % 100000);
            char date[16];
            std::snprintf(date, sizeof date, "20%02u-%02u-%02u", 10 + h % 15, 1 + h % 12, 1 + h % 28);
            sqlite3_bind_int(insert, 1, i);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, int(h % 1000));
            sqlite3_bind_text(insert, 4, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 5, double(h % 1000000) / 100);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return p;
    }();
    return path;
}

std::string connectionString()
{
    return "Driver=SQLite3;Database=" + databasePath() + ";";
}

std::shared_ptr<lib::sql::OdbcConnection> connection()
{
    static std::shared_ptr<lib::sql::OdbcConnection> c = [] {
        auto made = std::make_shared<lib::sql::OdbcConnection>();
        made->connect(connectionString(), 10);
        return made;
    }();
    return c;
}

// The program's side: false where its connection failed, the benchmark then ended with the reason.
bool programConnected(benchmark::State& state)
{
    if (connection()->connected())
        return true;
    const auto& errors = connection()->errors();
    state.SkipWithError(
        ("the program's connection: " + (errors.empty() ? std::string("failed") : errors.front())).c_str());
    return false;
}

// The plain side's ODBC connection of its own to the same database.
struct RawConnection {
    bench::PlainOdbcEnvironment environment;
    bench::PlainOdbc odbc{environment, connectionString()};

    // Executes the select and fetches every row, every column read as text and given to
    // keep(column, text); the rows read, or -1 where a call failed (odbc.error says why).
    template <class Keep> long read(Keep&& keep)
    {
        return odbc.read(
            "select * from T", [](int) {}, keep);
    }
    // Where a call failed, the benchmark ended with its reason; whether none did.
    bool succeeded(benchmark::State& state) const
    {
        if (odbc.error.empty())
            return true;
        state.SkipWithError(("the plain side: " + odbc.error).c_str());
        return false;
    }
};

// The rows as a plain program keeps them after the same select, the way the recordset keeps its
// result: every column's text one after another in one text, row after row, with where each ends;
// KOD also as a number.
struct PlainRows {
    static constexpr std::size_t Columns = 5;
    std::string text;
    std::vector<std::size_t> ends;
    std::vector<long> kod;
    std::string error; // why the rows could not be read

    PlainRows()
    {
        RawConnection raw;
        if (raw.read([this](int column, std::string_view value) {
                text += value;
                ends.push_back(text.size());
                if (column == 2) {
                    long number = 0;
                    std::from_chars(value.data(), value.data() + value.size(), number);
                    kod.push_back(number);
                }
            }) != Rows)
            error = raw.odbc.error.empty() ? "not every row was read" : raw.odbc.error;
    }
    std::size_t rows() const { return ends.size() / Columns; }
    std::string_view value(std::size_t row, std::size_t column) const
    {
        const std::size_t i = row * Columns + column;
        const std::size_t from = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(from, ends[i] - from);
    }
};

const PlainRows& plainRows()
{
    static const PlainRows rows;
    return rows;
}

// Both sides over the opened result: false where either could not read it, the benchmark then ended
// with the reason.
bool bothOpened(benchmark::State& state)
{
    if (!programConnected(state))
        return false;
    if (!plainRows().error.empty()) {
        state.SkipWithError(("the plain side: " + plainRows().error).c_str());
        return false;
    }
    return true;
}

lib::sql::Recordset& opened()
{
    static lib::sql::Recordset rs = [] {
        lib::sql::Recordset r;
        r.open(connection(), "select * from T");
        return r;
    }();
    return rs;
}

std::map<std::string, bench::SideBySide> series;

// Opening: the recordset on every row against the plain loop: execute, fetch, every column read as
// text. The same recordset opens again at every step, as a requery does.
void BM_OpenBesideRaw(benchmark::State& state)
{
    RawConnection raw;
    if (!raw.succeeded(state) || !programConnected(state))
        return;
    lib::sql::Recordset rs;
    bench::timeByTurns(
        state, series["open"],
        [&] {
            return bench::cpuSecondsOf(
                1, [&] { return rs.open(connection(), "select * from T") && rs.recordCount() == Rows; });
        },
        [&] {
            long total = 0;
            const double seconds = bench::cpuSecondsOf(1, [&] {
                const long rows =
                    raw.read([&total](int, std::string_view text) { total += long(text.size()); });
                benchmark::DoNotOptimize(total);
                return rows == Rows;
            });
            if (seconds < 0 && !raw.succeeded(state))
                return -1.0;
            return seconds;
        });
}
BENCHMARK(BM_OpenBesideRaw)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A turn of page moves: this many pages, each at another position.
constexpr int PageMoves = 1000;

// A page: position at a row, read the page's rows and columns; against the same page's values read
// from the plain rows.
void BM_PageMoveBesidePlain(benchmark::State& state)
{
    if (!bothOpened(state))
        return;
    lib::sql::Recordset& rs = opened();
    const PlainRows& plain = plainRows();
    long at = 1, plainAt = 1;
    const auto nextAt = [](long& position) { return position = (position * 7919 + 1) % (Rows - Page) + 1; };
    bench::timeByTurns(
        state, series["page"],
        [&] {
            return bench::cpuSecondsOf(PageMoves, [&] {
                rs.setAbsolutePosition(nextAt(at));
                long size = 0;
                int rows = 0;
                for (; rows < Page && !rs.eof(); ++rows, rs.moveNext())
                    for (int c = 0; c < rs.fieldCount(); ++c)
                        size += long(rs.value(c).size());
                benchmark::DoNotOptimize(size);
                return rows == Page;
            });
        },
        [&] {
            return bench::cpuSecondsOf(PageMoves, [&] {
                const long first = nextAt(plainAt) - 1;
                long size = 0;
                int rows = 0;
                for (; rows < Page && first + rows < long(plain.rows()); ++rows)
                    for (std::size_t c = 0; c < PlainRows::Columns; ++c)
                        size += long(plain.value(std::size_t(first + rows), c).size());
                benchmark::DoNotOptimize(size);
                return rows == Page;
            });
        });
}
BENCHMARK(BM_PageMoveBesidePlain)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

const char* const Missing = "нет такого";

// A find of a name that is not there (every row is read), against a loop over the plain rows comparing
// the name as the find does (without case).
void BM_FindBesidePlain(benchmark::State& state)
{
    if (!bothOpened(state))
        return;
    lib::sql::Recordset& rs = opened();
    const PlainRows& plain = plainRows();
    const std::string criterion = "NAME = '" + std::string(Missing) + "'";
    bench::timeByTurns(
        state, series["find"],
        [&] {
            return bench::cpuSecondsOf(1, [&] {
                rs.moveFirst();
                return rs.find(criterion, 0, true) && rs.eof();
            });
        },
        [&] {
            return bench::cpuSecondsOf(1, [&] {
                std::size_t row = 0;
                while (row < plain.rows() &&
                       rt::compareText(plain.value(row, 1), Missing, rt::Case::Insensitive) != 0)
                    ++row;
                benchmark::DoNotOptimize(row);
                return row == plain.rows();
            });
        });
}
BENCHMARK(BM_FindBesidePlain)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// A sort by the name, ascending and descending by turns, against a stable sort of the plain rows'
// numbers by their names without case, as the recordset orders its view.
void BM_SortTextBesidePlain(benchmark::State& state)
{
    if (!bothOpened(state))
        return;
    lib::sql::Recordset& rs = opened();
    const PlainRows& plain = plainRows();
    bool descending = false, plainDescending = false;
    std::vector<int> view;
    bench::timeByTurns(
        state, series["sort"],
        [&] {
            return bench::cpuSecondsOf(1, [&] {
                const bool sorted = rs.setSort(descending ? "NAME desc" : "NAME asc");
                descending = !descending;
                return sorted && rs.recordCount() == Rows;
            });
        },
        [&] {
            return bench::cpuSecondsOf(1, [&] {
                view.resize(plain.rows());
                for (std::size_t i = 0; i < view.size(); ++i)
                    view[i] = int(i);
                const bool down = plainDescending;
                std::stable_sort(view.begin(), view.end(), [&](int a, int b) {
                    const int order = rt::compareText(plain.value(std::size_t(a), 1),
                                                      plain.value(std::size_t(b), 1), rt::Case::Insensitive);
                    return down ? order > 0 : order < 0;
                });
                plainDescending = !plainDescending;
                return view.size() == std::size_t(Rows);
            });
        });
    rs.setSort("");
}
BENCHMARK(BM_SortTextBesidePlain)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A filter on a name pattern and a number, against a loop over the plain rows that tests the
// upper-cased name for the word and the number read as one.
void BM_FilterBesidePlain(benchmark::State& state)
{
    if (!bothOpened(state))
        return;
    lib::sql::Recordset& rs = opened();
    const PlainRows& plain = plainRows();
    long expected = -1;
    bench::timeByTurns(
        state, series["filter"],
        [&] {
            return bench::cpuSecondsOf(1, [&] {
                return rs.setFilter("NAME like '*насос*' and KOD < 500") &&
                       (expected < 0 || rs.recordCount() == expected);
            });
        },
        [&] {
            return bench::cpuSecondsOf(1, [&] {
                const std::string word = rt::upperText("насос");
                long kept = 0;
                for (std::size_t row = 0; row < plain.rows(); ++row)
                    if (rt::upperText(plain.value(row, 1)).find(word) != std::string::npos &&
                        plain.kod[row] < 500)
                        ++kept;
                const bool same = expected < 0 || kept == expected;
                expected = kept;
                return same;
            });
        });
    rs.setFilter("");
}
BENCHMARK(BM_FilterBesidePlain)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The median program step of the series in milliseconds, as information beside its ratio.
void printTime(const char* what, const bench::SideBySide& times)
{
    if (!times.list.empty())
        std::printf("%-60s %s ms\n", what, bench::fixed(bench::median(times.list) * 1000, 2).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [](const bench::RatioReporter&) {
        bench::printMedianRatio("BM_OpenBesideRaw", "100,000 rows opened as a recordset / a raw ODBC loop",
                                series["open"], 2.0);
        bench::printMedianRatio("BM_PageMoveBesidePlain",
                                "1,000 pages of 20 rows at other positions / the plain rows", series["page"],
                                PageGoal);
        bench::printMedianRatio("BM_FindBesidePlain", "a find over 100,000 rows / a loop over the plain rows",
                                series["find"], FindGoal);
        bench::printMedianRatio("BM_SortTextBesidePlain",
                                "a sort of 100,000 rows by a text column / a stable sort", series["sort"],
                                SortGoal);
        bench::printMedianRatio("BM_FilterBesidePlain",
                                "a filter over 100,000 rows / a loop over the plain rows", series["filter"],
                                FilterGoal);
        std::printf("\n");
        printTime("the recordset's opening", series["open"]);
        printTime("1,000 pages of 20 rows at other positions", series["page"]);
        printTime("a find over 100,000 rows", series["find"]);
        printTime("a sort of 100,000 rows by a text column", series["sort"]);
        printTime("a filter over 100,000 rows", series["filter"]);
        std::filesystem::remove_all(std::filesystem::path(databasePath()).parent_path());
    });
}

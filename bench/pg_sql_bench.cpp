// The SQL list of the formulas (BrSQL) over 100,000 rows from a PostgreSQL server of the benchmark's
// own (the tests' throwaway cluster, through the PostgreSQL Unicode ODBC driver), as a user opens and
// pages it: the window opened on a program thread of its own (its connection made and its select read
// whole on the worker thread that server calls run on, as in the program), then paged down 50 times
// and up 50 times, each step run until the list is shown and no server call is left; against a plain
// program that connects through ODBC, runs the same select, reads every column of every row as text
// into rows of its own and puts the same pages into a toolkit list shaped as the window's, each
// painted. The two sides run by turns in one loop, the side going first changing every time, each
// timed by the wall clock (the list's reading runs on the worker thread, and the server's work in
// another process falls on both). Goal: ratio 3 or less.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/plain_odbc.h"
#include "bench/ratio_reporter.h"
#include "bench/toolkit_list.h"

#include <QApplication>
#include <QEventLoop>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "library/browse/list_control.h"
#include "library/sql/odbc_connection.h"
#include "library/sql/sql_list.h"
#include "library/sql/tests/pg_server.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/sql/worker_call.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

namespace {

constexpr long Rows = 100000;
const char* const Select = "select ID, NAME, KOD, DT, SUMMA from T order by ID";

sqltest::PgServer* server()
{
    static sqltest::PgServer* s = [] {
        sqltest::configureOdbc();
        sqltest::PgServer* made = sqltest::PgServer::get();
        if (made)
            made->sql("create table T(ID integer primary key, NAME varchar(40), KOD integer, DT date,"
                      " SUMMA numeric(12,2));"
                      "insert into T select i, (array['Аппарат','насос','монитор','Дефибриллятор','шприц',"
                      "'томограф'])[1 + i % 6] || ' ' || (i * 7919 % 100000), i % 1000,"
                      " date '2010-01-01' + i % 5000, (i * 7919 % 1000000) / 100.0"
                      " from generate_series(1, 100000) i;");
        return made;
    }();
    return s;
}

const char* const Title = "Строки сервера";
const char* const Columns = "ID,Код~NAME,Название~KOD,Число~DT,Дата~SUMMA,Сумма";
constexpr int PageSteps = 50; // page downs, then as many page ups

// Runs the program threads until none waits on a server call still to end.
void settle()
{
    for (;;) {
        rt::processUntilIdle();
        if (lib::sql::callsInFlight() == 0)
            return;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// ---- The list's side.

// The SQL list's window, opened by BrSQL on a program thread of its own.
struct SqlListWindow {
    int thread = 0;

    rt::Window* window() const { return rt::findWindow(Title); }
    int list() const { return window() ? window()->controlNumber("?List") : 0; }
    int shownRows() const { return window() ? window()->rowCount(list()) : 0; }
    // The ID of the first row shown (the list's first column is the mark's).
    std::string firstId() const { return window() ? window()->cell(list(), 1, 2) : std::string(); }
    void open()
    {
        thread = rt::start([] {
            lib::sql::BrSQL("", Title, server()->connectionString(), "", Select, Columns, "", "", "", "", "");
        });
        settle();
    }
    void step(int event)
    {
        rt::post({event, list(), 0, 0}, thread);
        settle();
    }
    void close()
    {
        if (thread && rt::findThread(thread)) {
            rt::post(rt::event::CloseWindow, thread);
            settle();
        }
        thread = 0;
    }
};

// The window opened, paged down and up: the wall seconds, or -1 where a page was not full or the
// pages did not reach the rows they should; closed after, untimed.
double listSide(int page)
{
    SqlListWindow w;
    const auto t0 = std::chrono::steady_clock::now();
    w.open();
    bool full = w.shownRows() == page;
    for (int i = 0; i < PageSteps && full; ++i) {
        w.step(lib::listEvent::PageDown);
        full = w.shownRows() == page;
    }
    full = full && w.firstId() == std::to_string(PageSteps * page + 1);
    for (int i = 0; i < PageSteps && full; ++i) {
        w.step(lib::listEvent::PageUp);
        full = w.shownRows() == page;
    }
    const double seconds = bench::since(t0);
    full = full && w.firstId() == "1";
    w.close();
    return full ? seconds : -1;
}

// ---- The plain side: execute, fetch, every column read as text into rows kept, the same pages put
// into a toolkit list and painted.

struct Raw {
    bench::PlainOdbcEnvironment environment;
    std::string error; // why the last run failed

    // A connection of its own, the select's rows read into `rows` (the mark's column, the texts by
    // column); the rows read, or -1 where a call failed (error says which and why).
    long read(std::vector<QStringList>& rows)
    {
        bench::PlainOdbc odbc(environment, server()->connectionString());
        rows.clear();
        const long read = odbc.read(
            Select,
            [&rows](int columns) {
                QStringList& texts = rows.emplace_back();
                texts.reserve(columns + 1);
                texts << QString(); // the mark column, as the list shows an unmarked row
            },
            [&rows](int, std::string_view text) {
                rows.back() << QString::fromUtf8(text.data(), qsizetype(text.size()));
            });
        error = odbc.error;
        return read;
    }

    std::vector<QStringList> rows, page;
    bench::ToolkitList toolkit;

    // The page from the row `first` (0-based) put into the toolkit list and painted.
    void show(long first, int pageRows)
    {
        page.assign(rows.begin() + first, rows.begin() + first + pageRows);
        toolkit.replace(page);
        rt::processUntilIdle();
    }
    // The rows read and the same pages shown as the window's: the wall seconds, or -1 where the rows
    // were not all read (error says why).
    double run(int pageRows)
    {
        const auto t0 = std::chrono::steady_clock::now();
        if (const long read = this->read(rows); read != Rows) {
            if (error.empty())
                error = bench::whole(read) + " rows read of " + bench::whole(Rows);
            return -1;
        }
        long first = 0;
        show(first, pageRows);
        for (int i = 0; i < PageSteps; ++i)
            show(first += pageRows, pageRows);
        for (int i = 0; i < PageSteps; ++i)
            show(first -= pageRows, pageRows);
        return bench::since(t0);
    }
};

// Why the program cannot connect to the server: the driver manager's or the driver's own messages
// (a driver that cannot be loaded among them) on a connection made as the SQL list makes its own;
// empty where it connects.
std::string connectionFailure()
{
    lib::sql::OdbcConnection connection;
    if (connection.connect(server()->connectionString(), 10))
        return {};
    std::string why;
    for (const std::string& error : connection.errors())
        why += (why.empty() ? "" : "; ") + error;
    return why.empty() ? "the connection failed without a message" : why;
}

bench::SideBySide& sides()
{
    static bench::SideBySide s;
    return s;
}

void BM_PgListOpenAndPageBesidePlainOdbc(benchmark::State& state)
{
    if (!server()) {
        state.SkipWithError(("no server: " + sqltest::PgServer::reason()).c_str());
        return;
    }
    if (const std::string why = connectionFailure(); !why.empty()) {
        state.SkipWithError(("no connection to the server: " + why).c_str());
        return;
    }
    // The window's page size and its list's shape, from one opening.
    SqlListWindow shape;
    shape.open();
    const int page = shape.shownRows();
    Raw raw;
    raw.toolkit.likeListOf(Title, shape.list(), 6);
    shape.close();
    if (page <= 0) {
        state.SkipWithError("the SQL list showed no page");
        return;
    }
    bench::timeByTurns(
        state, sides(), [&] { return listSide(page); },
        [&] {
            const double seconds = raw.run(page);
            if (seconds < 0)
                state.SkipWithError(("the plain side: " + raw.error).c_str());
            return seconds;
        });
    raw.toolkit.tree.reset();
}
BENCHMARK(BM_PgListOpenAndPageBesidePlainOdbc)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* what = "the SQL list of 100,000 server rows opened, 50 pages down, 50 up (wall)";
    // Where no server can start the benchmark does not run, unless this run must have the server:
    // then its run fails, saying why.
    if (!server() && !testrun::required(sqltest::PgServer::RequiredVariable)) {
        std::printf("%-60s no figure: no server: %s\n", what, sqltest::PgServer::reason().c_str());
        return 0;
    }
    return bench::runBenchmarks(argc, argv, [&](const bench::RatioReporter&) {
        bench::printMedianRatio("BM_PgListOpenAndPageBesidePlainOdbc", what, sides(), 3.0);
        rt::closeDownAll();
    });
}

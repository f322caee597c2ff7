// ViewBrowse over a dictionary of 100,000, 1,000,000 and 5,000,000 records against a plain SQLite
// keyset query for the same rows, put into a toolkit list of its own: the first page and the last page
// (each from the other end, moved to untimed on both sides), a page down, a page up and a located page
// after each of them, each step timed inside the browse's own program
// thread; and opening the window at a record of 1,000,000 and of 5,000,000 records. Prints each ratio at the
// end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/list_host.h"
#include "bench/offscreen_run.h"
#include "bench/ratio_reporter.h"
#include "bench/toolkit_list.h"
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTreeWidget>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "library/browse/view_browse.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/windows/window.h"

namespace {

constexpr int Records = 1000000;
constexpr int SmallRecords = 100000;
constexpr int Page = 20;

enum Step { Top = 1, Bottom, PageDown, PageUp, Locate, Middle };

const rt::TableDescription& table()
{
    static const rt::TableDescription d = bench::ownTable(
        "DICT", {{"D:KOD", rt::FieldType::String, 10, 0}, {"D:NAME", rt::FieldType::String, 60, 0}}, "D:KKOD",
        {0}, true);
    return d;
}

// The session's work folder, removed at the end.
std::string folder()
{
    return bench::programFolder("yarven-browse-bench");
}

// With YARVEN_BROWSE_BENCH_KEEP set the dictionary stays in a fixed folder for the next run (filling
// it takes longer than the measurements); the folder's name carries the layout's version.
bool keepFile()
{
    return !qEnvironmentVariableIsEmpty("YARVEN_BROWSE_BENCH_KEEP");
}

std::string path(const std::string& name = "DICT.TPS")
{
    if (!keepFile())
        return folder() + "/" + name;
    const auto kept = std::filesystem::temp_directory_path() / "yarven-browse-bench-kept-v1";
    std::filesystem::create_directories(kept);
    return (kept / name).string();
}

// The large dictionary for opening at a record: built once in the user's cache folder and kept
// there for later runs (building it takes minutes); the name carries the layout's version.
constexpr int LargeRecords = 5000000;

std::string largePath()
{
    static const std::string p = [] {
        QString base = qEnvironmentVariable("XDG_CACHE_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + "/.cache";
        const auto kept = std::filesystem::path(base.toStdString()) / "yarven-bench" / "browse-5m-v1";
        std::filesystem::create_directories(kept);
        return (kept / "DICT.TPS").string();
    }();
    return p;
}

const std::string& fileOf(int records)
{
    static const std::string normal = path(), small = path("DICT-100000.TPS"), large = largePath();
    return records == LargeRecords ? large : records == SmallRecords ? small : normal;
}

std::string codeOf(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "D%07d", i);
    return b;
}

// The next code of the located sequence: scattered over the table away from its two ends, computed in
// 64 bits (the product passes INT_MAX above about 271,000).
int nextLocated(int previous, int records)
{
    return int(std::int64_t(previous) * 7919 % (records - 1000) + 500);
}

void ensureFilled(int records = Records)
{
    const std::string& file = fileOf(records);
    if (std::filesystem::exists(file))
        return;
    // Filled under another name and renamed when complete: a run stopped halfway leaves no file
    // that a later run would take for a full one.
    const std::string filling = file + ".filling";
    std::filesystem::remove(filling);
    {
        rt::setDataWorkFolder(folder());
        rt::DataSession s;
        rt::TableCopy t(table(), s);
        t.create(filling);
        rt::DataTransaction tx(s, {&t}, 5);
        for (int i = 1; i <= records; ++i) {
            t.record().setText(0, codeOf(i));
            t.record().setText(1, "Наименование записи справочника " + std::to_string(i));
            t.add();
        }
        tx.commit();
    }
    std::filesystem::rename(filling, file);
}

// ---- The browse side: one program thread that keeps the window open and runs the steps it is sent.

struct BrowseHost : bench::ListHost {
    std::string first;
    int records = Records; // the dictionary's size the thread has open
    int next = Records / 2;
    int current = 1; // the list's current row after its last step
};

BrowseHost& host()
{
    static BrowseHost h;
    return h;
}

using bench::since;

void browseThread()
{
    rt::DataSession session;
    rt::TableCopy t(table(), session);
    const int records = host().records;
    t.open(fileOf(records));
    rt::Window w("Справочник");
    lib::BrowseDescription d;
    d.list = w.addList({"Код", "Наименование"});
    d.columns = {{0, "@s10"}, {1, "@s60"}};
    d.orders = {{0, 0}};
    d.pageRows = Page;
    lib::ViewBrowse b(w, t, d);
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow)
            w.post(rt::event::AfterResize);
        if (ev.number != bench::StepCommand) {
            b.TakeEvent(ev);
            continue;
        }
        BrowseHost& h = host();
        const auto t0 = std::chrono::steady_clock::now();
        switch (ev.param) {
        case Top:
            b.TakeEvent({lib::listEvent::ScrollTop, d.list, 0, 0});
            break;
        case Bottom:
            b.TakeEvent({lib::listEvent::ScrollBottom, d.list, 0, 0});
            break;
        case PageDown:
            b.TakeEvent({lib::listEvent::PageDown, d.list, 0, 0});
            break;
        case PageUp:
            b.TakeEvent({lib::listEvent::PageUp, d.list, 0, 0});
            break;
        case Locate:
        case Middle:
            h.next = nextLocated(h.next, records);
            b.LOC = codeOf(ev.param == Middle ? records / 2 : h.next).substr(0, 6);
            b.LocateAndClear();
            break;
        default:
            break;
        }
        h.seconds = since(t0);
        h.rows = int(b.rows().size());
        h.first = b.rows().empty() ? std::string() : b.rows().front().cells.front();
        h.current = w.choice(d.list);
    }
}

// ---- The plain SQLite side: the same rows by keyset queries on the same index, each page put into a
// toolkit list of its own.

struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt *top = nullptr, *bottom = nullptr, *after = nullptr, *before = nullptr, *at = nullptr;
    explicit Raw(int records)
    {
        ensureFilled(records);
        db = bench::openPlain(fileOf(records));
        const std::string cols = "SELECT rowid, __rev, KOD, NAME FROM DICT ";
        const std::string key = "KOD COLLATE RU_NOCASE";
        sqlite3_prepare_v2(db, (cols + "ORDER BY " + key + " LIMIT 20").c_str(), -1, &top, nullptr);
        sqlite3_prepare_v2(db, (cols + "ORDER BY " + key + " DESC LIMIT 20").c_str(), -1, &bottom, nullptr);
        sqlite3_prepare_v2(db, (cols + "WHERE " + key + " > ?1 ORDER BY " + key + " LIMIT 20").c_str(), -1,
                           &after, nullptr);
        sqlite3_prepare_v2(db, (cols + "WHERE " + key + " < ?1 ORDER BY " + key + " DESC LIMIT 20").c_str(),
                           -1, &before, nullptr);
        sqlite3_prepare_v2(db, (cols + "WHERE " + key + " >= ?1 ORDER BY " + key + " LIMIT 20").c_str(), -1,
                           &at, nullptr);
    }
    ~Raw()
    {
        for (auto* st : {top, bottom, after, before, at})
            sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // Runs the statement (at most `limit` rows) and returns the key of its last row ('' on a short
    // page). Each row's texts are copied into storage kept from page to page, as the list keeps its
    // rows'.
    const std::string& page(sqlite3_stmt* st, const std::string& key = {}, int limit = Page)
    {
        if (!key.empty())
            sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
        int n = 0;
        while (n < limit && sqlite3_step(st) == SQLITE_ROW) {
            Row& r = rows[std::size_t(n++ % Page)];
            r.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            r.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1));
        }
        sqlite3_reset(st);
        last = n == limit ? rows[limit - 1].key : std::string();
        return last;
    }
    struct Row {
        std::string key, name;
    };
    Row rows[Page];
    std::string last;
};

// The baseline's step of the same kind, on its own cursor: the page down and up go on from where
// its last step ended, the locate takes the same sequence of codes as the list.
struct RawSteps {
    explicit RawSteps(int records) : raw(records), records(records) {}
    Raw raw;
    int records;
    std::string downKey, upKey;
    int next = Records / 2;

    void start(Step step)
    {
        if (step == PageDown)
            downKey = raw.page(raw.top);
        if (step == PageUp)
            upKey = raw.page(raw.bottom);
        next = records / 2;
    }
    // The toolkit list the step puts its page into, as the browse fills its own, shaped as the
    // browse's list the first time.
    bench::ToolkitList toolkit;
    std::vector<QStringList> texts = std::vector<QStringList>(Page);
    // The step's seconds, its page put into the toolkit list; negative for a short page.
    double run(Step step)
    {
        if (!toolkit.shaped())
            toolkit.likeListOf("Справочник", 1, 2);
        const auto t0 = std::chrono::steady_clock::now();
        bool full = true;
        switch (step) {
        case Top:
            full = !raw.page(raw.top).empty();
            break;
        case Bottom:
            full = !raw.page(raw.bottom).empty();
            break;
        case PageDown:
            downKey = raw.page(raw.after, downKey);
            full = !downKey.empty();
            break;
        case PageUp:
            upKey = raw.page(raw.before, upKey);
            full = !upKey.empty();
            break;
        case Locate: {
            // The list keeps the located record on the row that was current: it reads the page from
            // the record on and the rows above that row before it.
            next = nextLocated(next, records);
            full = !raw.page(raw.at, codeOf(next).substr(0, 6)).empty();
            const int above = host().current - 1;
            if (full && above > 0)
                full = !raw.page(raw.before, std::string(raw.rows[0].key), above).empty();
            break;
        }
        default:
            break;
        }
        if (full) {
            for (int i = 0; i < Page; ++i)
                texts[std::size_t(i)] =
                    QStringList{bench::toolkitText(raw.rows[i].key), bench::toolkitText(raw.rows[i].name)};
            // At the end the list makes its last row current, elsewhere its first.
            toolkit.replace(texts, step == Bottom ? Page - 1 : 0);
        }
        const double seconds = since(t0);
        return full ? seconds : -1;
    }
};

// The plain side over the dictionary of the size, opened at its first use.
std::map<int, std::unique_ptr<RawSteps>>& rawStepsBySize()
{
    static std::map<int, std::unique_ptr<RawSteps>> r;
    return r;
}

RawSteps& rawSteps(int records)
{
    auto& steps = rawStepsBySize()[records];
    if (!steps)
        steps = std::make_unique<RawSteps>(records);
    return *steps;
}

// Each step's list and baseline times, by the dictionary's size and step (the locate's by the step
// before it: Locate * 10 + that step): records * 100 + the step.
std::map<std::int64_t, bench::SideBySide>& sideBySide()
{
    static std::map<std::int64_t, bench::SideBySide> m;
    return m;
}

// Ends the browse's thread when it has another size of dictionary open than the one given, so that
// the next step starts it on that one.
void browseOver(int records)
{
    BrowseHost& h = host();
    if (h.thread && rt::findThread(h.thread) && h.records != records) {
        rt::post(rt::event::CloseDown, h.thread);
        rt::processUntilIdle();
        h.thread = 0;
    }
    h.records = records;
}

// The list's step and the baseline's alternately in one loop, over the dictionary of `records`.
void runStep(benchmark::State& state, int records, Step step, Step before = Step(0))
{
    ensureFilled(records);
    browseOver(records);
    RawSteps& raw = rawSteps(records);
    raw.start(step);
    host().next = records / 2;
    const std::int64_t series = std::int64_t(records) * 100 + (step == Locate ? Locate * 10 + before : step);
    // A step to one end comes from the other on both sides, the move there untimed: a step to the end
    // the list already shows reads nothing.
    const Step back = step == Top ? Bottom : step == Bottom ? Top : Step(0);
    const auto run = bench::startHost(host(), browseThread, before);
    bench::timeFromOtherEnd<Step>(
        state, host(), Page, step, back, [&](Step s) { run(s); }, [&](Step s) { return raw.run(s); },
        sideBySide()[series]);
}

// Argument 0: the dictionary's size.
void BM_BrowseTop(benchmark::State& s)
{
    runStep(s, int(s.range(0)), Top);
}
void BM_BrowseBottom(benchmark::State& s)
{
    runStep(s, int(s.range(0)), Bottom);
}
void BM_BrowsePageDown(benchmark::State& s)
{
    runStep(s, int(s.range(0)), PageDown, Top);
}
void BM_BrowsePageUp(benchmark::State& s)
{
    runStep(s, int(s.range(0)), PageUp, Bottom);
}
// The locate after each kind of step (argument 0: the step run once before; 1: the dictionary's
// size): the list's current row, which the located record keeps, is what each leaves.
void BM_BrowseLocate(benchmark::State& s)
{
    runStep(s, int(s.range(1)), Locate, Step(s.range(0)));
}

// Opening a new browse window at a record (select mode: the caller's key value): argument 0 the
// record, argument 1 the table's size.
void BM_BrowseOpenAtRecord(benchmark::State& state)
{
    const int records = int(state.range(1));
    ensureFilled(records);
    for (auto _ : state) {
        double seconds = 0;
        int rows = 0;
        rt::start([&] {
            const auto t0 = std::chrono::steady_clock::now();
            rt::DataSession session;
            rt::TableCopy t(table(), session);
            t.open(fileOf(records));
            rt::Window w("Выбор");
            lib::BrowseDescription d;
            d.list = w.addList({"Код", "Наименование"});
            d.selectButton = w.addButton("Выбрать");
            d.columns = {{0, "@s10"}, {1, "@s60"}};
            d.orders = {{0, 0}};
            t.record().setText(0, codeOf(int(state.range(0))));
            lib::ViewBrowse b(w, t, d);
            rt::Event ev;
            while (w.next(ev)) {
                if (ev.number == rt::event::OpenWindow)
                    w.post(rt::event::AfterResize);
                b.TakeEvent(ev);
                if (ev.number == rt::event::AfterResize) {
                    seconds = since(t0);
                    rows = int(b.rows().size());
                    w.close();
                }
            }
        });
        rt::processUntilIdle();
        state.SetIterationTime(seconds);
        if (rows == 0)
            state.SkipWithError("nothing shown");
    }
}

// The sizes each step runs at (the browse's thread is started again when the size changes).
void sizes(benchmark::internal::Benchmark* b)
{
    for (const int records : {SmallRecords, Records, LargeRecords})
        b->Arg(records);
}
void stepsAndSizes(benchmark::internal::Benchmark* b)
{
    for (const int records : {SmallRecords, Records, LargeRecords})
        for (int before = Top; before <= PageUp; ++before)
            b->Args({before, records});
}

BENCHMARK(BM_BrowseTop)->Apply(sizes)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseBottom)->Apply(sizes)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowsePageDown)->Apply(sizes)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowsePageUp)->Apply(sizes)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseLocate)
    ->Apply(stepsAndSizes)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseOpenAtRecord)
    ->Args({1, Records})
    ->Args({Records / 2 + 17, Records})
    ->Args({Records, Records})
    ->Args({1, LargeRecords})
    ->Args({LargeRecords / 2 + 17, LargeRecords})
    ->Args({LargeRecords, LargeRecords})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runInWorkFolder(argc, argv, folder(), [](const bench::RatioReporter& reporter) {
        if (host().thread && rt::findThread(host().thread)) {
            rt::post(rt::event::CloseDown, host().thread);
            rt::processUntilIdle();
        }
        rt::closeDownAll();
        rawStepsBySize().clear(); // their toolkit lists go before the toolkit does
        const std::map<int, std::string> benchmarks{{Top, "BM_BrowseTop"},
                                                    {Bottom, "BM_BrowseBottom"},
                                                    {PageDown, "BM_BrowsePageDown"},
                                                    {PageUp, "BM_BrowsePageUp"}};
        const std::map<int, std::string> steps{{Top, "first page (top of the key)"},
                                               {Bottom, "last page (bottom of the key)"},
                                               {PageDown, "page down"},
                                               {PageUp, "page up"}};
        for (const int records : {SmallRecords, Records, LargeRecords}) {
            const std::int64_t base = std::int64_t(records) * 100;
            const std::string of = ", " + std::to_string(records) + " rows";
            for (const auto& [step, what] : steps)
                bench::printMedianRatio(benchmarks.at(step) + "/" + std::to_string(records), what + of,
                                        sideBySide()[base + step], 2.0);
            for (int before = Top; before <= PageUp; ++before)
                bench::printMedianRatio("BM_BrowseLocate/" + std::to_string(before) + "/" +
                                            std::to_string(records),
                                        "locate by typed text, after " + steps.at(before) + of,
                                        sideBySide()[base + Locate * 10 + before], 2.0);
        }
        for (const int records : {Records, LargeRecords})
            for (const auto& [at, where] :
                 std::map<int, std::string>{{1, "the first record"},
                                            {records / 2 + 17, "a record in the middle"},
                                            {records, "the last record"}}) {
                const std::string benchmark =
                    "BM_BrowseOpenAtRecord/" + std::to_string(at) + "/" + std::to_string(records);
                bench::printMillisecondsGoal(benchmark,
                                             "open at " + where + " of " + bench::whole(records) + " rows",
                                             reporter.seconds(benchmark) * 1000.0, 100);
            }
    });
}

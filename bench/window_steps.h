// A list window of the installed program opened by name on a program thread of its own, and the
// steps a user takes in it, each timed from the event posted to the window's thread until the work
// it set off is done (every pass it posts), the painting after it untimed.
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "bench/cpu_clock.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/plain_window.h"
#include "bench/ratio_reporter.h"
#include "bench/toolkit_list.h"
#include "data/directory/table_directory.h"
#include "library/browse/list_control.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

namespace bench {

// The moment the toolkit shows a top-level window of the title, and the window, its painting held
// back from then on (until painted() lets it go), as a step's is.
struct ShownAt : QObject {
    explicit ShownAt(const std::string& title) : title(QString::fromStdString(title)) {}
    QString title;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
    QPointer<QWidget> window;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && w->windowTitle() == title) {
                at = std::chrono::steady_clock::now();
                window = w;
                w->setUpdatesEnabled(false);
            }
        }
        return false;
    }
    // The window's painting let go.
    void painted()
    {
        if (window)
            window->setUpdatesEnabled(true);
    }
};

// The wall clock and the CPU time of this OS thread (the program threads and the toolkit run on it)
// from its making.
struct StepClock {
    std::chrono::steady_clock::time_point wall0 = std::chrono::steady_clock::now();
    double cpu0 = threadCpuSeconds();
    double wall() const { return since(wall0); }
    double cpu() const { return cpuSince(cpu0); }
};

struct WindowSteps {
    std::string procedure; // "BRR1REG"
    std::string title;     // "Госреестр МИ"
    std::string list;      // the list's control name: "?List"
    int thread = 0;

    rt::Window* window() const { return rt::findWindow(title); }
    int control(const std::string& name) const
    {
        rt::Window* w = window();
        return w ? w->controlNumber(name) : 0;
    }
    int shownRows() const
    {
        rt::Window* w = window();
        return w ? w->rowCount(w->controlNumber(list)) : 0;
    }
    // Opens the window; the seconds until it waits.
    double open()
    {
        typed = 0;
        const auto t0 = std::chrono::steady_clock::now();
        thread = rt::start([p = procedure] { lib::callProcedure(p); });
        rt::processUntilIdle();
        return since(t0);
    }
    // Opens the window; the seconds from the toolkit showing it (its controls built) until its
    // opening is done: its thread's first wait, every pass it posted and what the toolkit does for
    // them (the window's layouts, its list's opening, positioning and first page), unpainted. The
    // toolkit paints it after, untimed, as after a step.
    double openList()
    {
        ShownAt shown(title);
        qApp->installEventFilter(&shown);
        thread = rt::start([p = procedure] { lib::callProcedure(p); });
        qApp->removeEventFilter(&shown);
        rt::processUntilIdle();
        const auto end = std::chrono::steady_clock::now();
        shown.painted();
        rt::processUntilIdle();
        return std::chrono::duration<double>(end - shown.at).count();
    }
    void close()
    {
        typed = 0;
        if (thread && rt::findThread(thread)) {
            rt::post(rt::event::CloseWindow, thread);
            rt::processUntilIdle();
        }
        thread = 0;
    }
    // Steps timed by the CPU time of the OS thread that runs every program thread (cpu_clock.h),
    // for a benchmark whose plain side is timed so too; otherwise by the wall clock.
    bool cpuTime = false;
    // Posts the event to the window's thread; the seconds until the work is done: the pass that
    // handles it, every pass that one posts and what the toolkit does for them (layouts, deferred
    // deletes). The toolkit paints what changed after it, untimed, as the plain side's list is
    // painted after its timed step.
    double step(const rt::Event& ev)
    {
        QWidget* frame = window() ? window()->frame() : nullptr;
        if (frame)
            frame->setUpdatesEnabled(false);
        rt::post(ev, thread);
        const StepClock clock;
        rt::processUntilIdle();
        const double seconds = cpuTime ? clock.cpu() : clock.wall();
        if (frame)
            frame->setUpdatesEnabled(true);
        rt::processUntilIdle();
        return seconds;
    }
    double listStep(int number) { return step({number, control(list), 0, 0}); }
    // The tab page shown by the toolkit first (its layout is the toolkit's, not the list's), then the
    // window's change of order timed.
    double chooseTab(const std::string& sheet, int tab)
    {
        window()->select(control(sheet), tab);
        QCoreApplication::sendPostedEvents();
        rt::processUntilIdle();
        return step({rt::event::NewSelection, control(sheet), 0, 0});
    }
    // Types the text into the list (untimed) and times the pass that locates it. The list keeps
    // what was typed: the text of the last locate is erased first (untimed), as a user erases it.
    double locate(const std::string& text)
    {
        for (; typed > 0; --typed)
            step({rt::event::AlertKey, control(list), rt::key::Backspace, 0});
        for (char32_t c : QString::fromStdString(text).toUcs4()) {
            step({rt::event::AlertKey, control(list), 0, int(c)});
            ++typed;
        }
        return step({rt::event::Timer, 0, 0, 0});
    }
    int typed = 0; // characters the last locate typed
};

// A plain side's step timed by the CPU time of this OS thread, as a window's steps with cpuTime;
// negative when the step failed (its own seconds were negative).
inline double cpuTimed(const std::function<double()>& plainStep)
{
    const double start = threadCpuSeconds();
    return plainStep() < 0 ? -1 : cpuSince(start);
}

// The texts of the page the window's list shows, row by row; nothing where the list is no tree.
inline std::vector<QStringList> shownPage(const WindowSteps& win)
{
    std::vector<QStringList> page;
    rt::Window* w = win.window();
    const int list = win.control(win.list);
    const auto* shown = w ? qobject_cast<const QTreeWidget*>(w->control(list)) : nullptr;
    if (!shown)
        return page;
    for (int r = 1; r <= w->rowCount(list); ++r) {
        QStringList texts;
        for (int c = 1; c <= shown->columnCount(); ++c)
            texts << QString::fromStdString(w->cell(list, r, c));
        page.push_back(texts);
    }
    return page;
}

// The toolkit list of the plain side shaped as the window's list: the plain side of a step puts the
// page it has formatted into it.
inline void shapeLike(ToolkitList& toolkit, const WindowSteps& win)
{
    rt::Window* w = win.window();
    if (const auto* shown = w ? qobject_cast<const QTreeWidget*>(w->control(win.control(win.list))) : nullptr)
        toolkit.like(*shown);
}

// Where the plain side's page differs from the window's, each differing row of both on stderr; whether
// none differs.
inline bool samePage(const char* which, const std::vector<QStringList>& window,
                     const std::vector<QStringList>& plain)
{
    bool same = window.size() == plain.size();
    for (std::size_t r = 0; r < std::max(window.size(), plain.size()); ++r) {
        const QStringList none;
        const QStringList& w = r < window.size() ? window[r] : none;
        const QStringList& p = r < plain.size() ? plain[r] : none;
        if (w == p)
            continue;
        same = false;
        std::fprintf(stderr, "%s page, row %zu: the window shows [%s], the plain side [%s]\n", which, r + 1,
                     w.join('|').toUtf8().constData(), p.join('|').toUtf8().constData());
    }
    return same;
}

// A window benchmark's state beside its steps: the window, the rows a page shows (read once it has
// opened; the plain side reads as many) and the timed series by step name, each a step of the window
// and one of its plain baseline by turns.
struct WindowBench {
    WindowSteps win;
    int page = 20;
    std::map<std::string, SideBySide> series{};
    ToolkitList toolkitList{};
    // The page the plain side's last step formatted from the values it read, row by row in the order
    // the list shows them, each row's texts by column (set where the plain side is made).
    const std::vector<QStringList>* plainPage = nullptr;
    // The plain side's step to its first page and, where the benchmark has one, to its last: each
    // formats its page as the window shows it after opening and at the end, checked once against
    // the window's texts before the benchmarks run.
    std::function<double()> plainFirstPage{}, plainLastPage{};
    PlainWidget shape{};  // the window's shape, for the plain side of the whole opening
    QString shownTitle{}; // its frame's title and size
    QSize shownSize{};

    // The rows a page of the window shows, from one opening (the toolkit list shaped as its list),
    // and whether the plain side formats the texts the window shows on its first and last pages
    // (each differing row said on stderr).
    bool measurePage()
    {
        win.open();
        page = win.shownRows();
        shapeLike(toolkitList, win);
        const std::vector<QStringList> first = shownPage(win);
        if (rt::Window* w = win.window()) {
            shape = PlainShape(w->control(win.control(win.list))).read(w->widget());
            shownTitle = w->frame()->windowTitle();
            shownSize = w->frame()->size();
        }
        win.listStep(lib::listEvent::ScrollBottom);
        const std::vector<QStringList> last = shownPage(win);
        win.close();
        std::printf("a page shows %d rows\n", page);
        bool same = true;
        if (plainPage && plainFirstPage)
            same = plainFirstPage() >= 0 && samePage("the first", first, *plainPage);
        if (plainPage && plainLastPage)
            same = plainLastPage() >= 0 && samePage("the last", last, *plainPage) && same;
        return same;
    }
    // The plain side's step (its seconds, negative for a failure) with the page it formatted then
    // put into the toolkit list, as the window's step fills its own list, its row `current` (from 0)
    // made current; timed by the clock the window's steps are timed by, and painted untimed after,
    // as the window's list is.
    double withToolkitList(const std::function<double()>& baseline, int current = 0)
    {
        const double plain = baseline();
        if (plain < 0 || !toolkitList.shaped())
            return plain;
        if (!plainPage || plainPage->empty())
            return -1;
        const StepClock clock;
        toolkitList.unpainted([&] { toolkitList.replace(*plainPage, current); });
        const double put = win.cpuTime ? clock.cpu() : clock.wall();
        rt::processUntilIdle();
        return plain + put;
    }
    // The step and its baseline by turns, kept under the name; the rows the window shows after its
    // step must make a full page. The window's step fills its list, so the baseline puts its page
    // into a toolkit list (withToolkitList) unless `plainFillsList` is false.
    void sideBySide(benchmark::State& state, const std::string& name, const std::function<double()>& step,
                    const std::function<double()>& baseline, bool plainFillsList = true)
    {
        ListHost h;
        timeBesideBaseline(
            state, h,
            [&] {
                h.seconds = step();
                h.rows = std::min(win.shownRows(), page);
            },
            page, [&] { return plainFillsList ? withToolkitList(baseline) : baseline(); }, series[name]);
    }
    // The window opened afresh each time, its opening timed to its end under "open" (see openList);
    // the same openings again under "open beside a toolkit list", against the plain side with a
    // toolkit list of its page filled after it until the toolkit is done with it (ToolkitList::fill).
    void opening(benchmark::State& state, const std::function<double()>& baseline)
    {
        win.close();
        std::vector<double> filled;
        sideBySide(
            state, "open",
            [this] {
                win.close();
                return win.openList();
            },
            [&] {
                const double plain = baseline();
                filled.push_back(plain < 0 || !plainPage ? -1 : toolkitList.fill(*plainPage));
                return plain;
            },
            false);
        win.close();
        SideBySide& beside = series["open beside a toolkit list"];
        beside = {};
        const SideBySide& open = series["open"];
        for (std::size_t i = 0; i < open.baseline.size() && i < filled.size() && filled[i] >= 0; ++i) {
            beside.list.push_back(open.list[i]);
            beside.baseline.push_back(open.baseline[i] + filled[i]);
        }
        beside.timed = open.timed;
    }
    // The window opened whole, from the procedure's call to its thread's first wait with what the
    // toolkit does before it is idle (the window built, laid out, its list's first page read, shown
    // and painted), under "open" in CPU time (the iteration's time) and "open, wall clock"; against a
    // plain toolkit program that builds the same window from its shape (PlainShape), fills its list
    // with the page `firstPage` reads and formats (plainPage: the same query, each row's texts by
    // column) and shows it, as long.
    void openingWhole(benchmark::State& state, const std::function<double()>& firstPage)
    {
        win.close();
        SideBySide& wall = series["open, wall clock"];
        wall = {};
        wall.timed = true;
        timeByTurns(
            state, series["open"],
            [&] {
                StepClock c;
                win.open();
                const double cpu = c.cpu();
                wall.list.push_back(c.wall());
                const int shown = win.shownRows();
                win.close();
                if (shown < page) {
                    state.SkipWithError("the page is not full");
                    return -1.0;
                }
                return cpu;
            },
            [&] {
                StepClock c;
                if (firstPage() < 0 || !plainPage) {
                    state.SkipWithError("the plain side read no page");
                    return -1.0;
                }
                PlainBuilt built = showPlain(shape, shownTitle, shownSize, *plainPage);
                rt::processUntilIdle();
                const double cpu = c.cpu();
                wall.baseline.push_back(c.wall());
                const std::size_t rows = built.list ? std::size_t(built.list->topLevelItemCount()) : 0;
                built.window.reset();
                rt::processUntilIdle();
                if (rows != std::size_t(page)) {
                    state.SkipWithError("the plain page is not full");
                    return -1.0;
                }
                return cpu;
            });
    }
    // The list stepped by `first` and `second` by turns beside the plain side's steps, kept under the
    // name. Each side takes its own turns, so that its n-th step is the counterpart of the window's
    // n-th, whichever side goes first: plainStep is given `second`, true where its step is the
    // counterpart of the window's `second`, and answers its seconds with its list filled.
    void byTurns(benchmark::State& state, const std::string& name, int first, int second,
                 const std::function<double(bool second)>& plainStep)
    {
        bool windowAtFirst = true, plainAtFirst = true;
        sideBySide(
            state, name,
            [&] {
                const double s = win.listStep(windowAtFirst ? first : second);
                windowAtFirst = !windowAtFirst;
                return s;
            },
            [&] {
                const bool atSecond = !plainAtFirst;
                plainAtFirst = !plainAtFirst;
                return plainStep(atSecond);
            },
            false);
    }
    // The window opened, its list at the end and at the start by turns (byTurns) under "end and
    // home"; then closed. The plain side's page goes into its toolkit list as the window shows it
    // after the same step: at the end the last page with its last row current, at the start the
    // first page with its first row current.
    void endAndHome(benchmark::State& state, const std::function<double(bool atEnd)>& baseline)
    {
        win.open();
        byTurns(state, "end and home", lib::listEvent::ScrollBottom, lib::listEvent::ScrollTop,
                [&](bool atHome) {
                    return withToolkitList([&] { return baseline(!atHome); }, atHome ? 0 : page - 1);
                });
        win.close();
    }
    // The window opened (and `prepare` run where given), its list a page down, then a page down and
    // up by turns (byTurns) under the name; then closed.
    void pageDownAndUp(benchmark::State& state, const std::string& name,
                       const std::function<double(bool up)>& baseline,
                       const std::function<void()>& prepare = {})
    {
        win.open();
        if (prepare)
            prepare();
        win.listStep(lib::listEvent::PageDown);
        byTurns(state, name, lib::listEvent::PageDown, lib::listEvent::PageUp,
                [&](bool up) { return withToolkitList([&] { return baseline(up); }); });
        win.close();
    }
    // A printed figure: the series by name, its goal and the benchmark that measures it.
    struct Figure {
        std::string series;
        double goal;
        std::string benchmark;
    };
    // Each figure's ratio of medians against its goal, after the prefix.
    void print(const std::string& prefix, const std::vector<Figure>& figures)
    {
        for (const Figure& f : figures)
            printMedianRatio(f.benchmark, prefix + f.series, series[f.series], f.goal);
    }
};

// A plain side whose rows name a device kind: its connection to the file of the table `label`, the
// base's kinds (BB4) attached as "base", and `kind`, the statement of a kind's `columns` by its
// number (?1). Made with both tables open.
struct KindsPlain : PlainConnection {
    sqlite3_stmt* kind = nullptr;

    KindsPlain(const char* label, const std::string& columns) : PlainConnection(table(label).path())
    {
        attach(table("BB4").path(), "base");
        kind = prepare("SELECT " + columns + " FROM base.BB4 WHERE V = ?1");
    }
    ~KindsPlain() { sqlite3_finalize(kind); }
};

// A window benchmark's plain side (Plain, made from nothing): made on a program thread of its own
// with the tables it reads open, let go before the program threads close down.
template <class Plain> struct PlainSide {
    std::unique_ptr<Plain> side;

    Plain* operator->() const { return side.get(); }
    void make(const std::vector<const char*>& tables)
    {
        withTables(tables, [this] { side = std::make_unique<Plain>(); });
    }
    void drop() { side.reset(); }
};

// A window benchmark's run in the installed program on a work folder of its own ("BASE" and "DICT"
// there, at the level "CENTER"): prepare() writes the tables and makes the plain side, the window's
// page is measured and the benchmarks run; then the window closes, drop() lets the plain side go, the
// program threads close down and report() prints the figures; 1 where a benchmark failed.
inline int runWindowBench(int argc, char** argv, const std::string& name, WindowBench& b,
                          const std::function<void()>& prepare, const std::function<void()>& drop,
                          const std::function<void()>& report)
{
    return runAtLevel(argc, argv, name, "CENTER", [&](const std::string&) {
        prepare();
        if (!b.measurePage()) {
            std::fprintf(stderr, "the plain side does not format the texts the window shows\n");
            b.win.close();
            b.toolkitList.tree.reset();
            drop();
            rt::closeDownAll();
            return 1;
        }
        return runSpecified([&](const RatioReporter&) {
            b.win.close();
            b.toolkitList.tree.reset();
            drop();
            rt::closeDownAll();
            report();
        });
    });
}

} // namespace bench

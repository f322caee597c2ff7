// The marking list of a BROWSE line over an application table of 1,000,000 records, read by its
// key, as a running job shows it: opening at the end (each from the first page, moved to untimed
// on both sides), a page down, a page up and a locator entry, each against a plain SQLite keyset query on the
// same index for the same rows, put into a toolkit list of its own. The job runs on a program thread of its
// own with the program installed; a step is the list's handling of its event, from the scheduler's pass that
// resumes the job's thread to the thread's next wait (the repaint that follows is not counted). Prints each
// ratio at the end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/filled_table.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/page_steps.h"
#include "bench/ratio_reporter.h"
#include "bench/toolkit_list.h"
#include <sqlite3.h>

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/program_parts.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/job_state.h"
#include "library/setup/installation.h"
#include "library/stores/library_tables.h"
#include "reports/executor/job_run.h"
#include "reports/jobs/job_file.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

namespace {

constexpr int Records = 1000000;
constexpr int Page = 20;
constexpr const char* Title = "Статьи";
constexpr int ListControl = 1; // the marking list's list

using bench::Bottom;
using bench::Locate;
using bench::PageDown;
using bench::PageUp;
using Step = bench::PageStep;

std::string& jobFile()
{
    static std::string f;
    return f;
}

// The job: a BROWSE line over STAT in its key ST:KKOD (mode 4, 20 rows) with two columns.
void writeJob()
{
    rt::start([] {
        rt::TableCopy& t = lib::libraryThreadTable(lib::ZSQL);
        t.create(jobFile(), "FMS");
        t.record().clear();
        lib::setFieldNumber(t, "ZSQ:GR", 0);
        lib::setFieldNumber(t, "ZSQ:PGR", 4);
        lib::setFieldNumber(t, "ZSQ:NUM", 1);
        lib::setField(t, "ZSQ:NAME", "Отметка");
        std::string settings = " 4  20";
        settings.resize(88, ' ');
        auto line = [](std::string typ, std::string prog, std::string descr, std::string frm = {}) {
            reports::jobs::JobLine l;
            l.TYP = std::move(typ);
            l.PROG = std::move(prog);
            l.DESCR = std::move(descr);
            l.FRM = std::move(frm);
            return l;
        };
        reports::jobs::WriteJobLines(reports::jobs::JobEdit{
            {},
            {},
            {},
            {line("SELECT", "BROWSE(STAT<" + settings + ">)··‡ST:NAME····· +ST:STAT",
                  "'" + std::string(Title) + "'"),
             line("STRING", "ST:STAT", "'Код'", "@S20"), line("STRING", "ST:NAME", "'Наименование'", "@S60"),
             line("END", "", "")}});
        t.add();
        t.close();
    });
    rt::processUntilIdle();
}

// ---- The list side: the job on a program thread of its own, its list kept open from step to step.

void openList(bench::ListHost& h)
{
    h.thread = rt::start([] {
        rt::TableCopy& t = lib::libraryThreadTable(lib::ZSQL);
        t.open(jobFile(), "FMS");
        lib::setFieldNumber(t, "ZSQ:GR", 0);
        lib::setFieldNumber(t, "ZSQ:PGR", 4);
        lib::setFieldNumber(t, "ZSQ:NUM", 1);
        if (t.get(0) == 0) {
            lib::jobState().clear();
            reports::executor::RunJobWithoutWindow(t);
        }
        t.close();
    });
    rt::processUntilIdle();
    h.rows = bench::shownRows(Title, ListControl);
}

void post(bench::ListHost& h, int number, int key = 0)
{
    rt::post(rt::Event{number, ListControl, key, 0}, h.thread);
}

// One event on the list: the scheduler's pass that resumes the job's thread is the step.
void listStep(bench::ListHost& h, Step step)
{
    if (step == Locate) {
        // "C0" typed before the step (from the top, which empties the locator), "5" in it: the list
        // goes to C05.....
        post(h, rt::event::ScrollTop);
        rt::processUntilIdle();
        for (int c : {'C', '0'}) {
            post(h, rt::event::AlertKey, c);
            rt::processUntilIdle();
        }
        post(h, rt::event::AlertKey, '5');
    } else {
        post(h, bench::scrollEvent(step));
    }
    bench::timePostedPass(h, Title, ListControl);
}

// ---- The plain SQLite side: the same rows by keyset queries on the key's index, each page put into a
// toolkit list of its own.

struct Raw : bench::KeysetPages<std::string> {
    sqlite3_stmt *top = nullptr, *bottom = nullptr, *after = nullptr, *before = nullptr, *from = nullptr;
    explicit Raw(int pageRows) : KeysetPages(bench::statTable(Records).path, pageRows)
    {
        const std::string cols = "SELECT rowid, __rev, STAT, NAME, LVL, NS FROM \"" +
                                 bench::statTable(Records).name + "\" WHERE STAT <> '' ";
        const std::string asc = " ORDER BY STAT COLLATE RU_NOCASE LIMIT " + std::to_string(page);
        const std::string desc = " ORDER BY STAT COLLATE RU_NOCASE DESC LIMIT " + std::to_string(page);
        top = prepare(cols + asc);
        bottom = prepare(cols + desc);
        after = prepare(cols + "AND STAT COLLATE RU_NOCASE > ?1" + asc);
        before = prepare(cols + "AND STAT COLLATE RU_NOCASE < ?1" + desc);
        from = prepare(cols + "AND STAT COLLATE RU_NOCASE >= ?1" + asc);
    }
};

// The baseline's steps, page down and up going on from where its last step ended.
struct RawSteps : bench::KeysetSteps<Raw, std::string> {
    // The step's seconds, its page put into the toolkit list, a page read backwards shown in the
    // key's order, the last row made current at the end as the list makes it; negative for a short
    // page.
    double run(Step step)
    {
        const int current = step == Bottom ? raw->page - 1 : 0;
        return show(
            Title, ListControl, step == Bottom || step == PageUp,
            [&] {
                if (step == bench::Top)
                    return !raw->run(raw->top).empty();
                if (step == Bottom)
                    return !raw->run(raw->bottom).empty();
                if (step == Locate)
                    return !raw->run(raw->from, "C05").empty();
                return turnPage(step);
            },
            current);
    }
};

// The steps: the list's by turns with the baseline's.
bench::ListPageBench<RawSteps>& pages()
{
    static bench::ListPageBench<RawSteps> b{[] { bench::statTable(Records); }, openList, listStep};
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    pages().add("BM_MarkingOpenAtEnd", bench::Top, Bottom, 200);
    pages().add("BM_MarkingPageDown", bench::Top, PageDown, 2000);
    pages().add("BM_MarkingPageUp", Bottom, PageUp, 2000);
    pages().add("BM_MarkingLocate", bench::Top, Locate, 200);
    return pages().run(
        argc, argv, "yarven-marking-bench", "YARVEN_MARKING_BENCH_KEEP", "yarven-marking-bench-kept-v1",
        [](const std::string& work) {
            jobFile() = work + "marking.j";
            writeJob();
        },
        [](const bench::RatioReporter&) {
            pages().printRatios({{Bottom, "opening at the end"},
                                 {PageDown, "page down"},
                                 {PageUp, "page up"},
                                 {Locate, "locator entry"}});
            bench::printMillisecondsGoal("BM_MarkingOpenAtEnd", "opening at the end of 1,000,000 records",
                                         bench::median(pages().sideBySide[Bottom].list) * 1000.0, 100);
        });
}

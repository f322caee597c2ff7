// The start of a benchmark that runs the program's own windows and data: the offscreen platform, the
// application, the benchmark library's options, and the program installed on a work folder of its
// own, which is removed at the end. The body does the benchmark's work with the program installed and
// answers the program's exit code (runSpecified's); the program threads it leaves are closed down
// after it.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program_parts.h"
#include "bench/bench_support.h"
#include "bench/ratio_reporter.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/stores/library_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"

namespace bench {

// The prefix and the number with as many digits ("D00042").
inline std::string numbered(const char* prefix, int i, int digits = 5)
{
    char b[48];
    std::snprintf(b, sizeof b, "%s%0*d", prefix, digits, i);
    return b;
}

// The thread's copy of a table by its label.
inline rt::TableCopy& table(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

// Adds a record of the values given by field label.
inline void add(rt::TableCopy& t, const std::vector<std::pair<const char*, std::string>>& values)
{
    t.record().clear();
    for (const auto& [field, value] : values)
        t.record().setText(field, value);
    t.add();
}

// The device kinds 1 to count ("Вид " and the number in `digits` digits) added to BB4.
inline void addKinds(rt::TableCopy& kinds, int count, int digits = 5)
{
    for (int k = 1; k <= count; ++k)
        add(kinds, {{"BB4:V", std::to_string(k)}, {"BB4:NAME", numbered("Вид ", k, digits)}});
}

// Runs body on a program thread of its own to its end.
inline void onProgramThread(std::function<void()> body)
{
    rt::start(std::move(body));
    rt::processUntilIdle();
}

// Opens (mode 1, fields not bound) or closes (mode 0, in the reverse order) the tables by label.
inline void openTables(const std::vector<const char*>& labels, int mode)
{
    if (mode)
        for (const char* l : labels)
            data::TableDirectory("", l, mode, 0);
    else
        for (auto l = labels.rbegin(); l != labels.rend(); ++l)
            data::TableDirectory("", *l, 0, 0);
}

// Runs body on a program thread of its own with the tables open (fields not bound), closed after it.
inline void withTables(const std::vector<const char*>& labels, const std::function<void()>& body)
{
    onProgramThread([&] {
        openTables(labels, 1);
        body();
        openTables(labels, 0);
    });
}

// The paths of the tables' files, read on a program thread of its own with the tables open.
inline std::vector<std::string> tablePaths(const std::vector<const char*>& labels)
{
    std::vector<std::string> paths;
    withTables(labels, [&] {
        for (const char* l : labels)
            paths.push_back(table(l).path());
    });
    return paths;
}

inline int runInstalled(int argc, char** argv, const std::string& name,
                        const std::function<int(const std::string& work)>& body)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::string work = runFolder(name) + "/";
    // A fresh program: no table names or open files left from the directory's defaults.
    data::MainProgramEnd();
    data::clearTableFileNames();
    lib::clearLibraryTableFileNames();
    rt::setDataWorkFolder(work);
    int code = 0;
    {
        lib::Installation installation(app::programParts());
        code = body(work);
        rt::closeDownAll();
    }
    std::filesystem::remove_all(work);
    return code;
}

// runInstalled with the base and the dictionaries (BASE and DICT) in the work folder and the program
// at `level` ("CENTER", "REGION", "LPU").
inline int runAtLevel(int argc, char** argv, const std::string& name, const char* level,
                      const std::function<int(const std::string& work)>& body)
{
    return runInstalled(argc, argv, name, [&](const std::string& work) {
        data::SETPATH(work, "BASE");
        data::SETPATH(work, "DICT");
        glo::process().LEVEL = level;
        return body(work);
    });
}

// runAtLevel around the benchmarks: prepare() writes the tables and makes the plain side, the
// benchmarks named on the command line run, drop() lets go what they leave (windows, the plain side),
// the program threads close down and report(reporter) prints the figures; 1 where a benchmark failed.
inline int runBenchmarksAtLevel(int argc, char** argv, const std::string& name, const char* level,
                                const std::function<void()>& prepare, const std::function<void()>& drop,
                                const std::function<void(const RatioReporter&)>& report)
{
    return runAtLevel(argc, argv, name, level, [&](const std::string&) {
        prepare();
        return runSpecified([&](const RatioReporter& reporter) {
            drop();
            rt::closeDownAll();
            report(reporter);
        });
    });
}

// runBenchmarksAtLevel beside a plain side over two tables' files: fill() writes the tables, `plain`
// is made over the files of `first` and `second` (by label) before the benchmarks and let go after
// them, before the program threads close down; report() prints the figures.
template <class Plain>
int runBesidePlain(int argc, char** argv, const std::string& name, const char* level, void (*fill)(),
                   std::unique_ptr<Plain>& plain, const char* first, const char* second,
                   const std::function<void()>& report)
{
    return runBenchmarksAtLevel(
        argc, argv, name, level,
        [&] {
            fill();
            const std::vector<std::string> paths = tablePaths({first, second});
            plain = std::make_unique<Plain>(paths[0], paths[1]);
        },
        [&] { plain.reset(); }, [&](const RatioReporter&) { report(); });
}

} // namespace bench

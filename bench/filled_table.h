// The application table STAT of the list benchmarks, filled with a given number of records in the
// installed program (codes "C0000001" on), and the helpers its benchmarks share.
#pragma once

#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"

namespace bench {

inline std::string codeOf(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "C%07d", i);
    return b;
}

// With the environment variable keep set the data folder stays in a fixed folder named kept for
// the next run (filling it takes longer than the measurements); the name carries the layout's
// version. Otherwise the run's own work folder.
inline std::string dataFolder(const std::string& workFolder, const char* keep, const char* kept)
{
    if (qEnvironmentVariableIsEmpty(keep))
        return workFolder;
    const auto folder = std::filesystem::temp_directory_path() / kept;
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

// The table's file and its name inside the file, for the plain side.
struct TableFile {
    std::string path, name;
};

// Fills STAT when it holds fewer records than asked (a run stopped halfway starts again).
inline TableFile fillStatTable(int records)
{
    auto file = std::make_shared<TableFile>();
    rt::start([file, records] {
        data::TableDirectory("", "STAT", 1, 0);
        rt::TableCopy& t = data::threadTable(data::tableNumber("STAT"));
        if (const rt::DataResult<std::int64_t> n = t.count(-1); !n || *n < records) {
            rt::DataTransaction tx(t.session(), {&t}, 5);
            t.empty();
            for (int i = 1; i <= records; ++i) {
                t.record().clear();
                t.record().setText("ST:STAT", codeOf(i));
                t.record().setText("ST:NAME", "Статья отчетности номер " + std::to_string(i));
                t.add();
            }
            tx.commit();
        }
        file->path = t.path();
        file->name = t.nameInFile();
        data::TableDirectory("", "STAT", 0, 0);
    });
    rt::processUntilIdle();
    return *file;
}

// STAT filled to `records` at the first call, the same file after (a program fills one size).
inline const TableFile& statTable(int records)
{
    static const TableFile f = fillStatTable(records);
    return f;
}

} // namespace bench

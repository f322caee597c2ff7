// The start of a benchmark program over the toolkit's windows: the offscreen platform where no other
// is set, the application, what the benchmarks need readied (the data files' work folder), then
// their run through runBenchmarks.
#pragma once

#include <QApplication>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "bench/ratio_reporter.h"
#include "runtime/data/data_session.h"

namespace bench {

// prepare() readies what the benchmarks need (the work folder, the tables) once the application
// stands; report(reporter) prints the figures after the run, the application still standing.
inline int runInApplication(int& argc, char** argv, const std::function<void()>& prepare,
                            const std::function<void(const RatioReporter&)>& report)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepare();
    return runBenchmarks(argc, argv, report);
}

// runInApplication with the data files in the work folder `work`, removed after the report.
inline int runInWorkFolder(int& argc, char** argv, const std::string& work,
                           const std::function<void(const RatioReporter&)>& report)
{
    return runInApplication(
        argc, argv, [&] { rt::setDataWorkFolder(work); },
        [&](const RatioReporter& reporter) {
            report(reporter);
            std::error_code ec;
            std::filesystem::remove_all(work, ec);
        });
}

} // namespace bench

// Helpers of the table directory's tests: a temporary data folder per test and running a piece of
// test code on a program thread.
#pragma once

#include "data/application_tables.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/threads/program_thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace data::testing {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "yarven-directory-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with its closing separator, as folder settings hold it.
    std::string folder() const { return path_ + "/"; }

private:
    std::string path_;
};

// Runs body on a new program thread until every thread is idle; fails the test when the thread
// ended by an exception.
inline void runOnThread(std::function<void()> body)
{
    std::string failure;
    rt::setThreadErrorHandler([&](int, const std::string& text) { failure = text; });
    rt::start([body = std::move(body)] { body(); });
    rt::processUntilIdle();
    rt::setThreadErrorHandler({});
    EXPECT_EQ(failure, "");
}

// Fresh folders for every kind of table, and no name for the others.
inline void nameAllTables(const std::string& folder)
{
    // ZUSER and ZGUSER, and the session they use, must not outlive an earlier test's folder.
    MainProgramEnd();
    clearTableFileNames();
    rt::setDataWorkFolder(folder);
    SETPATH(folder, "DICT");
    SETPATH(folder, "BASE");
    SETPATH(folder, "TEMP");
}

} // namespace data::testing

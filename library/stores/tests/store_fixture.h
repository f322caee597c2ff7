// A temporary program folder with the library's tables plugged in; bodies run on program threads.
#pragma once

#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "library/checked/checked_open.h"
#include "library/checked/checked_steps.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/window_driver.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace lib::testing {

// SetUp installs the process-wide hooks and TearDown takes them out, so no test sees another's
// tables or file names. A failed ASSERT inside a body leaves only that body, and finished still
// turns true.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "yarven-stores-XXXXXX").string();
        // mkdtemp writes the unique name over the six X characters, so it needs a buffer it may
        // change. The slash is added because tests append file names directly.
        folder = std::string(mkdtemp(pattern.data())) + "/";
        data::MainProgramEnd();
        data::clearTableFileNames();
        clearLibraryTableFileNames();
        rt::setDataWorkFolder(folder);
        installCheckedOpen();
        data::setCheckedSteps(&CheckedPut, &CheckedDelete);
        installLibraryTables();
        // Both bases are app in the test's folder; the stores add their own endings, such as app.L
        // for LOC.
        setStoreBases(folder + "app", folder + "app");
        setProgramEndAction([this](const std::string& text) { endText = text; });
    }
    void TearDown() override
    {
        // The installed action holds this fixture's address and must go before the fixture does.
        setProgramEndAction({});
        setStoreBases({}, {});
        clearLibraryTableFileNames();
        data::setCheckedSteps(nullptr, nullptr);
        data::setCheckedOpen(nullptr);
        // Ends the data layer's work before the folder with its files is deleted.
        data::MainProgramEnd();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Runs body on a program thread until it waits or ends.
    void run(std::function<void()> body)
    {
        finished = false;
        // The thread can still be waiting in a window after run() returns, so the body is moved
        // into it. finished therefore stays false until the body comes to its end.
        driver.start([this, body = std::move(body)] {
            body();
            finished = true;
        });
    }
    // Names the three job tables in the job file.
    void nameJobFile(const std::string& file)
    {
        libraryTableFileName(ZSQG) = file + "\\!FMG";
        libraryTableFileName(ZSQGP) = file + "\\!FMP";
        libraryTableFileName(ZSQL) = file + "\\!FMS";
    }

    WindowDriver driver;
    std::string folder;
    std::string endText;
    bool finished = false;
};

} // namespace lib::testing

// The login's tests and the frame's: a data folder and settings stores of the test's own, the
// library's tables, the checked steps, and the command-line parameter and the program's stop
// answered by the test.
#pragma once

#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/links/integrity.h"
#include "library/checked/checked_open.h"
#include "library/checked/checked_steps.h"
#include "library/globals/globals.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "shell/login/login.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace logintest {

class LoginFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "yarven-login-XXXXXX").string();
        folder = std::string(mkdtemp(pattern.data())) + "/";
        glo::MainProgramStart();
        glo::installThreadRoutines();
        data::MainProgramEnd();
        data::clearTableFileNames();
        lib::clearLibraryTableFileNames();
        rt::setDataWorkFolder(folder);
        lib::installCheckedOpen();
        lib::installLibraryTables();
        data::setCheckedSteps(&lib::CheckedPut, &lib::CheckedDelete);
        lib::setStoreBases(folder + "app", folder + "app");
        data::SETPATH(folder, "DICT");
        shell::setCommandLineParameter([this] { return parameter; });
        shell::setLoginStop([this](const std::string& text) { stopText = text; });
    }
    void TearDown() override
    {
        shell::setCommandLineParameter({});
        shell::setLoginStop({});
        lib::setStoreBases({}, {});
        lib::clearLibraryTableFileNames();
        data::setCheckedSteps(nullptr, nullptr);
        data::setCheckedOpen(nullptr);
        data::MainProgramEnd();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::string folder;
    std::string parameter;
    std::string stopText;
    lib::WindowDriver driver;
};

} // namespace logintest

// The login's tests and the frame's: the program installed on a data folder and settings stores of
// the test's own, and the command-line parameter and the program's stop answered by the test.
#pragma once

#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "library/globals/globals.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "shell/login/login.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace logintest {

class LoginFolder : public ::testing::Test, protected testdata::InstalledProgram {
protected:
    void SetUp() override
    {
        install("login");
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
        uninstall();
        lib::clearLibraryTableFileNames();
    }

    std::string parameter;
    std::string stopText;
    lib::WindowDriver driver;
};

} // namespace logintest

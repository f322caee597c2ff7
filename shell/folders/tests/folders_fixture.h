// The fixture of the folder steps' tests: a program folder with its system store, the library
// started on a program thread, the close-down and the program's end caught.
#pragma once

#include "data/application_tables.h"
#include "data/directory/table_file_names.h"
#include "library/startup/start_app.h"
#include "library/startup/work_functions.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "shell/folders/data_folders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace shell {

class DataFoldersTest : public ::testing::Test, protected testdata::InstalledProgram {
protected:
    // The parts of the upper layers installed with the library (a test of the whole program's windows
    // hands the program's parts in).
    virtual std::vector<lib::InstallationPart> installedParts() const { return {}; }

    void SetUp() override
    {
        install("folders", installedParts());
        root = folder;
        program = root + "prog/";
        makeProgramFolder(program);
        lib::setStoreBases({}, {});
        lib::setProgramLocation(program, "yarven");
        lib::setProgramStop([](const std::string&) {});
        setCloseDown([this] { ++closeDowns; });
        lib::setProgramEndAction([this](const std::string& text) { endText = text; });
    }
    void TearDown() override
    {
        setCloseDown({});
        lib::setProgramEndAction({});
        lib::setProgramStop({});
        lib::setProgramLocation({}, {});
        lib::setStoreBases({}, {});
        uninstall();
    }
    // A program folder as the installation leaves it: the program's system store and nothing else.
    static void makeProgramFolder(const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        rt::DataSession session;
        rt::TableCopy props(lib::libraryTable(lib::PROPS), session);
        EXPECT_EQ(props.create(folder + "yarven.S", "PROP"), 0);
        props.close();
    }
    // A data file holding VERSIA with these records (none: an empty VERSIA).
    static void dataFile(const std::string& path, std::initializer_list<const char*> versions)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        rt::DataSession session;
        rt::TableCopy versia(*data::tableByLabel("VERSIA"), session);
        ASSERT_EQ(versia.create(path, "VERSIA"), 0);
        for (const char* v : versions) {
            versia.record().clear();
            versia.record().setText(0, v);
            ASSERT_EQ(versia.add(), 0);
        }
        versia.close();
    }
    // The data file name ("LPU_MT.TPS") in folder is whole: every table it declares is there with
    // its layout, empty, but for VERSIA in the files that carry the version, which holds "1.91" once.
    static void expectWhole(const std::string& folder, const std::string& name)
    {
        SCOPED_TRACE(folder + name);
        ASSERT_TRUE(std::filesystem::exists(folder + name));
        rt::DataSession session;
        const auto tables = data::declaredTables(name);
        EXPECT_GT(tables.size(), name == "USER_MT.TPS" ? 1u : 10u); // the users file: users and groups
        for (const rt::TableInFile& t : tables) {
            rt::TableCopy table(*t.description, session);
            ASSERT_EQ(table.openExisting(folder + name, t.nameInFile, rt::OpenMode::ReadOnly), 0)
                << t.nameInFile;
            const rt::DataResult<std::int64_t> records = table.count();
            ASSERT_TRUE(records.has_value()) << t.nameInFile;
            if (t.nameInFile != "VERSIA") {
                EXPECT_EQ(*records, 0) << t.nameInFile;
                continue;
            }
            ASSERT_EQ(*records, 1);
            table.setStart();
            ASSERT_EQ(table.next(), 0);
            EXPECT_EQ(std::string(rt::clip(table.record().text(0))), "1.91");
        }
    }
    static std::string sqliteVersion(const std::string& path)
    {
        const std::string command = "sqlite3 '" + path + "' 'SELECT NAME FROM VERSIA' 2>&1";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p))
                out += buffer;
            pclose(p);
        }
        return out;
    }
    // Starts the library and runs the folders step on a program thread.
    void startUp(bool expected = true)
    {
        finished = false;
        driver.start([this, expected] {
            ASSERT_TRUE(lib::InitSystemFiles());
            outcome = setDataFolders();
            EXPECT_EQ(outcome, expected);
            finished = true;
        });
    }
    void run(std::function<void()> body)
    {
        finished = false;
        driver.start([this, body = std::move(body)] {
            body();
            finished = true;
        });
    }

    std::string root, program, endText;
    int closeDowns = 0;
    bool finished = false, outcome = false;
    lib::WindowDriver driver;
};

} // namespace shell

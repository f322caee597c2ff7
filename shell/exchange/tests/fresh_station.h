// Stations as the program's own first start leaves them: a fresh program folder, the level answered
// at "Первый запуск", a user added and logged in, and nothing else ever opened (no act window, so no
// INV_MT.TPS; LPU_MT.TPS and REG_MT.TPS hold only their version). The exchange's tests start from
// them, the way a new user meets the unload and the load.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/application_tables.h"
#include "library/globals/globals.h"
#include "library/startup/start_app.h"
#include "library/startup/work_functions.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "shell/folders/data_folders.h"
#include "shell/login/login.h"
#include "shell/service.h"

namespace exchangetest {

// The levels of the first start's question, by their place in it.
enum class FirstLevel { Hospital = 1, Region = 2 };

class FreshStation : public ::testing::Test, protected testdata::InstalledProgram {
protected:
    void SetUp() override
    {
        install("fresh");
        lib::setStoreBases({}, {});
        lib::setProgramStop([this](const std::string& text) { stopText = text; });
        shell::setCommandLineParameter([] { return std::string(); });
        shell::setCloseDown([this] { stopText += "close-down"; });
    }
    void TearDown() override
    {
        shell::setCloseDown({});
        shell::setCommandLineParameter({});
        lib::setProgramStop({});
        lib::setProgramLocation({}, {});
        lib::setStoreBases({}, {});
        uninstall();
        lib::clearLibraryTableFileNames();
    }

    // Starts the program for the first time from the program folder <folder><name>/ and answers the
    // level, then adds the user "Иванов" and logs in. The data folder the start made, with its
    // separator.
    std::string firstStart(const std::string& name, FirstLevel level)
    {
        const std::string program = folder + name + "/";
        std::filesystem::create_directories(program);
        {
            rt::DataSession session;
            rt::TableCopy props(lib::libraryTable(lib::PROPS), session);
            EXPECT_EQ(props.create(program + "yarven.S", "PROP"), 0);
        }
        lib::setProgramLocation(program, "yarven");
        bool done = false, started = false;
        driver.start([&] {
            started = shell::startUp();
            done = true;
        });
        driver.window("Первый запуск").choose("?OPTION", int(level)).press("Ok");
        driver.window("Выбор пользователя").press("Добавить");
        driver.window("Добавление записи").type("?ZUS:USERID", "Иванов").press("OK");
        driver.window("Выбор пользователя").press("Выбрать");
        EXPECT_TRUE(driver.runUntil([&] { return done; }, 60000));
        EXPECT_TRUE(started) << stopText;
        EXPECT_EQ(stopText, "");
        return lib::withSeparator(std::string(rt::clip(glo::process().PATHBASE)));
    }

    // The labels of the tables that the data file (by its name) declares, the version table
    // included where the file carries one.
    static std::vector<std::string> declaredLabels(const std::string& file)
    {
        std::vector<std::string> labels;
        for (int n = 1; n <= data::kApplicationTableCount; ++n) {
            const auto header = data::tableHeader(n);
            if (header && header->file == file && header->aliasOf.empty())
                labels.emplace_back(header->label);
        }
        if (file != "INV_MT.TPS")
            labels.push_back("VERSIA");
        return labels;
    }
    // The declared tables that the data file at path does not hold (all of them when it is missing).
    static std::vector<std::string> missingTables(const std::string& path, const std::string& file)
    {
        std::vector<std::string> missing;
        for (const std::string& label : declaredLabels(file)) {
            rt::DataSession session;
            rt::TableCopy t(*data::tableByLabel(label), session);
            if (t.openExisting(path, {}, rt::OpenMode::ReadOnly) != 0)
                missing.push_back(label);
        }
        return missing;
    }

    std::string stopText;
    lib::WindowDriver driver;
};

} // namespace exchangetest

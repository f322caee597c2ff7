// A working data file taken away while the program runs (a restore by hand, a share that dropped for a
// moment), between two opens of a window over its tables: the program's start has made the data
// folder, a window opens and saves a record, the file goes, and the same window opened again says
// which file is missing and makes nothing in its place; the file, back, holds what it held.
#include "app/program_parts.h"

#include "data/application_tables.h"
#include "data/directory/table_file_names.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/warning_content.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/program_end.h"
#include "shell/folders/tests/folders_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class WorkingFileTakenAway : public shell::DataFoldersTest {
protected:
    std::vector<lib::InstallationPart> installedParts() const override { return app::programParts(); }
    void SetUp() override
    {
        DataFoldersTest::SetUp();
        startUp(true); // the start makes the data folder's files, as at a first start
        ASSERT_TRUE(finished);
        glo::process().LEVEL = "CENTER";
        glo::currentGroup().DICT = "1";
    }
    void TearDown() override
    {
        glo::process().LEVEL.clear();
        glo::currentGroup() = {};
        rt::setExitStatus(0);
        DataFoldersTest::TearDown();
    }

    void open(const std::string& procedure)
    {
        run([procedure] {
            glo::thread().REQUEST = glo::request::View;
            lib::callProcedure(procedure);
        });
    }

    // The texts of one field of a table's records, read from the file at path.
    static std::vector<std::string> stored(const std::string& path, const std::string& label,
                                           const std::string& field)
    {
        std::vector<std::string> out;
        rt::DataSession session;
        rt::TableCopy t(*data::tableByLabel(label), session);
        EXPECT_EQ(t.openExisting(path, {}, rt::OpenMode::ReadOnly), 0) << path;
        t.setStart();
        while (t.next() == 0) {
            std::string v;
            t.record().text(field, v);
            out.emplace_back(rt::clip(v));
        }
        return out;
    }
};

TEST_F(WorkingFileTakenAway, TheNextOpenNamesTheMissingFileAndMakesNothing)
{
    const struct {
        const char* name;
        const char* procedure;
        const char* title;
        const char* file;
        const char* table; // the window's table in that file
        std::vector<std::pair<std::string, std::string>> typed;
        const char* shownField;
        const char* shown; // what the record typed shows in that field
    } cases[] = {
        {"the dictionaries file under the risk classes",
         "BRS5RISK",
         "Степень риска",
         "BASE_MT.TPS",
         "S5RISK",
         {{"?S5:KOD", "7"}, {"?S5:NAME", "Проба"}},
         "S5:NAME",
         "Проба"},
        {"the hospital file under the staff list",
         "BRAA13X",
         "Медицинский персонал",
         "LPU_MT.TPS",
         "AA13",
         {{"?AA13:FIO", "Новиков"}, {"?AA13:IM", "Олег"}},
         "AA13:FIO",
         "Новиков"},
    };
    const std::string data = program + "BASE_MT/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = data + c.file, away = file + ".AWAY";
        endText.clear();

        open(c.procedure);
        auto w = driver.window(c.title);
        w.press("?Insert");
        auto form = driver.window("Добавление записи");
        for (const auto& [control, text] : c.typed)
            form.type(control, text);
        form.press("?OK");
        ASSERT_FALSE(driver.hasWindow("Добавление записи"));
        w.press("?Close");
        ASSERT_TRUE(finished);
        const std::vector<std::string> saved{c.shown};
        ASSERT_EQ(stored(file, c.table, c.shownField), saved);

        fs::rename(file, away);
        open(c.procedure);
        const std::string physical = data::tableFileName(data::tableNumber(c.table));
        ASSERT_TRUE(driver.hasWindow("Ошибка при доступе к файлу"))
            << testing::PrintToString(driver.windowTitles());
        auto warning = driver.window("Ошибка при доступе к файлу");
        EXPECT_EQ(warning.text(lib::WarningLine1), "Файл(" + physical + " не может быть открыт.)");
        EXPECT_EQ(warning.text(lib::WarningLine1 + 1), physical + " Файл не найден (2)");
        EXPECT_EQ(warning.text(lib::WarningNumberControl), "30");
        warning.press(lib::WarningButton6);
        EXPECT_EQ(endText, "Ошибка при создании файла!");
        EXPECT_FALSE(finished);
        EXPECT_FALSE(driver.hasWindow(c.title));
        EXPECT_FALSE(driver.hasWindow("Добавление записи"));
        EXPECT_FALSE(fs::exists(file)) << "a new file was made in the missing one's place";

        fs::rename(away, file);
        EXPECT_EQ(stored(file, c.table, c.shownField), saved);
    }
}

} // namespace

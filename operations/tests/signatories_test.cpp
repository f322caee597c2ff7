// The signatory list "Фамилии и должности": numbering of new entries, a position typed on two lines,
// the level rule, and the list as a picker.
#include "operations/tests/acts_fixture.h"

#include "data/directory/table_directory.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace operations::signatory_list {
namespace {

using testing::Values;
namespace hid = testing::hid;

constexpr const char* Title = "Фамилии и должности";

// Builds one row for seed; the number is given as text like the other fields.
Values signatory(const char* pp, const char* fio, const char* dol)
{
    return {{"AOD:PP", pp}, {"AOD:FIO", fio}, {"AOD:DOL", dol}};
}

class SignatoriesTest : public testing::ActsTest {
protected:
    // With out given, it receives the answer and the name left in the AOD buffer, joined by a bar,
    // once the procedure has returned. It is shared because open returns while the window is still
    // up. The bar makes the text non-empty in any case, so waiting for content is enough.
    static void open(lib::WindowDriver& driver, long request = 0, std::shared_ptr<std::string> out = nullptr)
    {
        driver.start([request, out] {
            glo::thread().REQUEST = request;
            lib::callProcedure("BRAOD");
            if (out)
                *out = std::to_string(glo::thread().RESPONSE) + "|" + lib::bufferText("AOD", "AOD:FIO");
        });
    }
    static std::vector<std::string> stored()
    {
        // The class name is needed: the method here has the same name and would hide the inherited
        // one. Rows come in the order of KPP.
        return DataFolder::stored("AOD", "AOD:KPP", {"AOD:PP", "AOD:FIO", "AOD:DOL"});
    }
};

TEST_F(SignatoriesTest, ANewSignatoryTakesTheHighestNumberPlusOne)
{
    // With 1 and 3 taken the next number is 4: the gap at 2 is not filled.
    const struct {
        const char* name;
        std::vector<Values> seeded;
        const char* number;
    } cases[] = {
        {"the first", {}, "1"},
        {"over a gap",
         {signatory("1", "Иванов И.И.", "Врач"), signatory("3", "Петров П.П.", "Инженер")},
         "4"},
    };
    glo::process().LEVEL = "CENTER";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seed("AOD", c.seeded);
        lib::WindowDriver driver;
        open(driver);
        auto w = driver.window(Title);
        w.press("?Insert");
        auto form = driver.window("Добавление записи");
        EXPECT_EQ(form.value("?AOD:PP"), c.number);
        // The line break typed in the position is stored as a single space, so two lines come back
        // as "Главный врач".
        form.type("?AOD:FIO", "Сидоров С.С.").setAccessibleValue("?AOD:DOL", "Главный\r\nврач").press("?OK");
        w.press("?Close");
        const std::vector<std::string> rows = stored();
        // Fatal, because the last row is read next and an empty list has none.
        ASSERT_EQ(rows.size(), c.seeded.size() + 1);
        EXPECT_EQ(rows.back(), std::string(c.number) + "|Сидоров С.С.|Главный врач");
        // Empties the table so that the next case starts from its own rows alone.
        onThread([] {
            rt::TableCopy& t = testdata::table("AOD");
            data::TableDirectory("", "AOD", 1, 0);
            // Each round goes back to the start, as the record just read is erased; the loop ends
            // when no record is left.
            while (t.setStart(-1) == 0 && t.next() == 0)
                t.erase();
            data::TableDirectory("", "AOD", 0, 0);
        });
    }
}

TEST_F(SignatoriesTest, TheCentreAndAHospitalAddAndDeleteTheirOwnEntries)
{
    const struct {
        const char* level;
        bool edits;
    } cases[] = {{"CENTER", true}, {"LPU", true}, {"CENTER1", false}, {"REGION1", false}};
    // Seeded once for all levels, so every case has to leave exactly this one entry behind.
    seed("AOD", {signatory("1", "Иванов И.И.", "Врач")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        glo::process().LEVEL = c.level;
        lib::WindowDriver driver;
        open(driver);
        auto w = driver.window(Title);
        EXPECT_EQ(w.hidden("?Insert"), !c.edits);
        EXPECT_EQ(w.hidden("?Delete"), !c.edits);
        EXPECT_EQ(w.text("?Change"), c.edits ? "Изменить" : "Просмотр");
        // The key is tried besides the button, since hiding the button alone would not stop an
        // insertion from the keyboard.
        w.key("?List", rt::key::Insert);
        EXPECT_EQ(driver.hasWindow("Добавление записи"), c.edits);
        if (c.edits) {
            driver.window("Добавление записи").type("?AOD:FIO", "Петров П.П.").press("?OK");
            ASSERT_EQ(w.rowCount("?List"), 2);
            driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                                 "Подтвердите удаление");
            // The new entry has number 2 and so stands in row 2; deleting it restores the single
            // row.
            w.choose("?List", 2).press("?Delete");
            // Makes sure that the confirmation was really asked.
            driver.verifyScriptDone();
            w.choose("?List", 1);
        }
        w.press("?Change");
        auto form = driver.window("Редактирование записи");
        // The OK button is there at all four levels, also where the list's button reads
        // "Просмотр", and the new position is saved.
        EXPECT_FALSE(form.hidden("?OK"));
        form.type("?AOD:DOL", std::string("Врач ") + c.level).press("?OK");
        w.press("?Close");
        // Each case overwrites the position of the one before, "Врач CENTER" then "Врач LPU", so a
        // change that was not saved would show the previous level.
        EXPECT_EQ(stored(), std::vector<std::string>{std::string("1|Иванов И.И.|Врач ") + c.level});
    }
}

TEST_F(SignatoriesTest, ThePickerAnswersWithTheChosenSignatory)
{
    seed("AOD", {signatory("1", "Иванов И.И.", "Врач"), signatory("2", "Петров П.П.", "Инженер")});
    {
        auto out = std::make_shared<std::string>();
        lib::WindowDriver driver;
        open(driver, glo::request::Select, out);
        driver.window(Title).choose("?List", 2).press("?Select");
        // The window closes before the procedure has written its answer, so the test waits for the
        // text.
        ASSERT_TRUE(driver.runUntil([&] { return !out->empty(); }));
        // The answer is 1 for a choice, with the chosen record left in the buffer for the caller.
        EXPECT_EQ(*out, "1|Петров П.П.");
    }
    {
        auto out = std::make_shared<std::string>();
        lib::WindowDriver driver;
        open(driver, glo::request::Select, out);
        driver.window(Title).press("?Close");
        ASSERT_TRUE(driver.runUntil([&] { return !out->empty(); }));
        // Closing without a choice answers 2; the name after the bar is left out of the
        // comparison.
        EXPECT_EQ(out->substr(0, 2), "2|");
    }
}

} // namespace
} // namespace operations::signatory_list

// The forms' level rule through the call by name: away from the centre a dictionary's form called
// with "INS" or "DEL" ends unseen and writes nothing, and "CHA" only shows the record.
#include "app/program_parts.h"

#include "library/testing/data_folder.h"
#include "shell/callbyname/call_by_name.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One case of the rule: the text put into LEVEL and whether the form may write at that level, from
// which both tests derive their expected values.
struct LevelByName {
    const char* level;
    bool edits;
};

class FormsByNameAtLevel : public ::testing::TestWithParam<LevelByName>, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp(app::programParts());
        seed("S5RISK", {{{"S5:KOD", "1"}, {"S5:NAME", "Низкая"}}});
        glo::process().LEVEL = GetParam().level;
    }
    void TearDown() override { tearDown(); }

    // What ExeProc answered and the GLO:RESPONSE it left.
    struct Answer {
        // Neither starting value is an expected one, so a call that never came back fails the
        // comparisons instead of passing for an empty result with response 0.
        std::string result = "-";
        long response = -1;
    };

    // Calls the risk classes' form by name with the action, the buffer holding class 1 (cleared for
    // an insert).
    static std::function<void()> call(std::shared_ptr<Answer> answer, std::string action)
    {
        // The answer is captured as a shared pointer, so the action and the test body hold the
        // same object however long the driver keeps the action.
        return [answer, action] {
            data::TableDirectory("", "S5RISK", 1, 0);
            rt::TableCopy& t = testdata::table("S5RISK");
            t.record().clear();
            if (action != "INS") {
                t.record().setText("S5:KOD", "1");
                // A failed ASSERT leaves only this lambda: ExeProc is then not called, and the
                // answer keeps "-" and -1.
                ASSERT_EQ(t.get(t.description().keyIndex("S5:KNUM")), 0);
            }
            answer->result = shell::ExeProc(action, "UPS5RISK");
            answer->response = glo::thread().RESPONSE;
            data::TableDirectory("", "S5RISK", 0, 0);
        };
    }
};

TEST_P(FormsByNameAtLevel, InsertAndDeleteWriteOnlyAtTheCentre)
{
    const bool edits = GetParam().edits;
    {
        auto answer = std::make_shared<Answer>();
        lib::WindowDriver driver;
        driver.start(call(answer, "INS"));
        if (edits)
            driver.window("Добавление записи").type("?S5:KOD", "2").type("?S5:NAME", "Средняя").press("?OK");
        EXPECT_TRUE(driver.windowTitles().empty());
        EXPECT_EQ(answer->result, edits ? "OK" : "");
        EXPECT_EQ(answer->response, edits ? 1 : 0);
    }
    {
        auto answer = std::make_shared<Answer>();
        lib::WindowDriver driver;
        // The reply is scripted before the start, because the question comes up while the call
        // runs. Away from the centre none is scripted and none may be shown.
        if (edits)
            driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                                 "Подтвердите удаление");
        driver.start(call(answer, "DEL"));
        driver.verifyScriptDone();
        EXPECT_TRUE(driver.windowTitles().empty());
        EXPECT_TRUE(driver.messagesShown().size() == (edits ? 1u : 0u));
        EXPECT_EQ(answer->result, edits ? "OK" : "");
        EXPECT_EQ(answer->response, edits ? 1 : 0);
    }
    // At the centre class 2 was added and class 1 deleted, leaving "2|Средняя"; elsewhere the
    // seeded row stands untouched.
    EXPECT_EQ(stored("S5RISK", "S5:KNUM", {"S5:KOD", "S5:NAME"}),
              edits ? std::vector<std::string>{"2|Средняя"} : std::vector<std::string>{"1|Низкая"});
}

TEST_P(FormsByNameAtLevel, AChangeOnlyShowsAwayFromTheCentre)
{
    const bool edits = GetParam().edits;
    auto answer = std::make_shared<Answer>();
    lib::WindowDriver driver;
    driver.start(call(answer, "CHA"));
    auto form = driver.window(edits ? "Редактирование записи" : "Просмотр");
    EXPECT_EQ(form.hidden("?OK"), !edits);
    // The name is typed at every level, so the stored row at the end shows whether the text was
    // kept out of the table.
    form.type("?S5:NAME", "Малая");
    if (edits)
        form.press("?OK");
    else
        form.press("?Cancel");
    EXPECT_EQ(answer->result, edits ? "OK" : "");
    EXPECT_EQ(stored("S5RISK", "S5:KNUM", {"S5:KOD", "S5:NAME"}),
              std::vector<std::string>{edits ? "1|Малая" : "1|Низкая"});
}

// CENTER1 differs from CENTER by one trailing character, so a rule matching only the beginning of
// the level would fail here. The level also names the test, so each must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Levels, FormsByNameAtLevel,
                         ::testing::Values(LevelByName{"CENTER", true}, LevelByName{"CENTER1", false},
                                           LevelByName{"REGION", false}, LevelByName{"LPU", false}),
                         [](const auto& info) { return std::string(info.param.level); });

} // namespace

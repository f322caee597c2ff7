// The sources of financing and the procurement programmes through their windows: numbering, the
// exchange of the programmes' order, the deletion marks, the calendar buttons and the level rules.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/registry/procedure_registry.h"
#include "runtime/values/date_time.h"

using namespace dicttest;
using lib::WindowDriver;

namespace financing_test {

constexpr const char* Programmes = "Программы закупки (федеральная)";
constexpr const char* Sources = "Источники финансирования";

Values programme(int code, int order, const std::string& name)
{
    return {{"F2:COD", std::to_string(code)}, {"F2:PP", std::to_string(order)}, {"F2:NAME", name}};
}

class Financing : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("FIN2", {programme(1, 1, "Здоровье"), programme(2, 3, "Онкология"), programme(3, 7, "Диабет")});
        seed("FIN", {{{"F1:COD", "4"}, {"F1:NAME", "Бюджет"}}, {{"F1:COD", "9"}, {"F1:NAME", "ОМС"}}});
    }
    void TearDown() override { tearDown(); }
    static std::vector<std::string> programmes()
    {
        return stored("FIN2", "F2:KPP", {"F2:PP", "F2:COD", "F2:NAME"});
    }
    static void open(WindowDriver& driver, const char* name)
    {
        driver.start([name] { lib::callProcedure(name); });
    }
};

struct MoveCase {
    const char* name;
    int row;
    const char* button;
    std::vector<std::string> after;
    int current;
};

const std::vector<std::string> unchanged = {"1|1|Здоровье", "3|2|Онкология", "7|3|Диабет"};

class ProgrammeMoves : public Financing, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ProgrammeMoves, ExchangeWithTheNeighbour)
{
    WindowDriver driver;
    open(driver, "BRFIN2");
    auto browse = driver.window(Programmes);
    browse.choose("?List", GetParam().row).press(GetParam().button);
    EXPECT_EQ(browse.choice("?List"), GetParam().current);
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{Programmes});
    browse.press("?Close");
    EXPECT_EQ(programmes(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgrammeMoves,
    ::testing::Values(MoveCase{"Down", 2, "?Down", {"1|1|Здоровье", "3|3|Диабет", "7|2|Онкология"}, 3},
                      MoveCase{"UpOnTheLowest", 1, "?Up", unchanged, 1},
                      MoveCase{"DownOnTheHighest", 3, "?Down", unchanged, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Financing, NewRecordsAreNumberedAboveTheHighest)
{
    WindowDriver driver;
    open(driver, "BRFIN2");
    auto browse = driver.window(Programmes);
    browse.press("?Insert");
    auto insert = driver.window("Добавление записи");
    EXPECT_EQ(insert.value("?F2:COD"), "4");
    EXPECT_EQ(insert.value("?F2:PP"), "8");
    insert.type("?F2:NAME", "Зрение").press("?OK");
    browse.press("?Close");
    EXPECT_EQ(programmes().back(), "8|4|Зрение");

    open(driver, "BRFIN");
    auto sources = driver.window(Sources);
    sources.press("?Insert");
    auto source = driver.window("Добавление записи");
    EXPECT_EQ(source.value("?F1:COD"), "10");
    source.type("?F1:NAME", "Гранты").press("?OK");
    sources.press("?Close");
    EXPECT_EQ(stored("FIN", "F1:KCOD", {"F1:COD", "F1:NAME"}).back(), "10|Гранты");
}

// A fresh installation stores no programme: "Добавить" opens the form for the first one.
class NoProgramme : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
};

TEST_F(NoProgramme, TheFirstProgrammeIsAdded)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("BRFIN2"); });
    auto browse = driver.window(Programmes);
    EXPECT_EQ(browse.rowCount("?List"), 0);
    browse.press("?Insert");
    auto insert = driver.window("Добавление записи");
    EXPECT_EQ(insert.text("?F2:COD"), "   1");
    EXPECT_EQ(insert.text("?F2:PP"), "1");
    insert.type("?F2:NAME", "Здоровье").press("?OK");
    EXPECT_EQ(browse.rowCount("?List"), 1);
    EXPECT_EQ(browse.cell("?List", 1, 1), "Здоровье");
    browse.press("?Close");
    EXPECT_EQ(stored("FIN2", "F2:KPP", {"F2:PP", "F2:COD", "F2:NAME"}),
              std::vector<std::string>{"1|1|Здоровье"});
}

TEST_F(Financing, NoToTheMarkThenTheFormsQuestionDeletesTheProgramme)
{
    WindowDriver driver;
    open(driver, "BRFIN2");
    auto browse = driver.window(Programmes);
    browse.choose("?List", 2).press("?Delete");
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите пометить как удаленное?");
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    question.press("?CANCEL");
    browse.press("?Close");
    EXPECT_EQ(programmes(), (std::vector<std::string>{"1|1|Здоровье", "7|3|Диабет"}));
}

TEST_F(Financing, SourcesAreMarkedDeleted)
{
    WindowDriver driver;
    open(driver, "BRFIN");
    auto browse = driver.window(Sources);
    browse.choose("?List", 1).press("?Delete");
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите удалить?");
    question.press("?OK");
    EXPECT_EQ(browse.rowCount("?List"), 1);
    browse.press("?Close");
    EXPECT_EQ(stored("FIN", "F1:KCOD", {"F1:COD", "F1:DEL"}), (std::vector<std::string>{"4|1", "9|"}));
}

TEST_F(Financing, TheCalendarButtonStoresTheChosenDate)
{
    WindowDriver driver;
    driver.fixClock(rt::dayNumber(2025, 3, 5), rt::timeNumber(10, 0, 0));
    open(driver, "BRFIN2");
    auto browse = driver.window(Programmes);
    browse.choose("?List", 1).press("?Change");
    auto form = driver.window("Редактирование записи");
    // Both calendar buttons show the dots of the other calendar buttons.
    EXPECT_EQ(form.text("?DNCalendar"), "...");
    EXPECT_EQ(form.text("?DKCalendar"), "...");
    form.press("?DKCalendar");
    // March 2025 begins on a Saturday: the 14th stands in cell 20.
    driver.window("Календарь").press("?DAY20").press("?OK");
    const std::string chosen = std::to_string(rt::dayNumber(2025, 3, 14));
    EXPECT_EQ(form.value("?F2:DK"), chosen);
    form.press("?OK");
    browse.press("?Close");
    EXPECT_EQ(stored("FIN2", "F2:KPP", {"F2:DK"}).front(), chosen);
}

// At "REGION" neither insert, delete, show-deleted, up nor down; both forms view without OK. At
// "CENTER" a user without the right views a programme with OK still shown.
TEST_F(Financing, LevelAndRightsRules)
{
    glo::process().LEVEL = "REGION";
    {
        WindowDriver driver;
        open(driver, "BRFIN2");
        auto browse = driver.window(Programmes);
        for (const char* hidden : {"?Insert", "?Delete", "?ShowDeleted", "?Reorder"})
            EXPECT_TRUE(browse.hidden(hidden)) << hidden;
        browse.press("?Change");
        auto view = driver.window("Просмотр");
        EXPECT_TRUE(view.hidden("?OK"));
        view.press("?Cancel");
        browse.press("?Close");
        open(driver, "BRFIN");
        auto sources = driver.window(Sources);
        EXPECT_TRUE(sources.hidden("?ShowDeleted"));
        sources.press("?Change");
        auto sourceView = driver.window("Просмотр");
        EXPECT_TRUE(sourceView.hidden("?OK"));
        sourceView.press("?Cancel");
        sources.press("?Close");
    }
    glo::process().LEVEL = "CENTER";
    glo::currentGroup().DICT.clear();
    WindowDriver driver;
    open(driver, "BRFIN2");
    auto browse = driver.window(Programmes);
    browse.press("?Change");
    // The view rule goes by the level alone: the change stays a view of the record, OK still shown.
    auto view = driver.window("Редактирование записи");
    EXPECT_FALSE(view.hidden("?OK"));
    view.press("?Cancel");
    browse.press("?Close");
}

} // namespace financing_test

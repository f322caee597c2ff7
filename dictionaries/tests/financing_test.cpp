// The sources of financing and the procurement programmes through their windows: numbering, the
// exchange of the programmes' order, the deletion marks, the calendar buttons and the level rules.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/testing/test_room.h"
#include "runtime/values/date_time.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollArea>

#include <map>
#include <set>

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
    // The first programme's form, on 5 March 2025.
    static lib::DriverWindow openFirstProgramme(WindowDriver& driver)
    {
        driver.fixClock(rt::dayNumber(2025, 3, 5), rt::timeNumber(10, 0, 0));
        open(driver, "BRFIN2");
        driver.window(Programmes).choose("?List", 1).press("?Change");
        return driver.window("Редактирование записи");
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
    auto form = openFirstProgramme(driver);
    // Both calendar buttons show the dots of the other calendar buttons.
    EXPECT_EQ(form.text("?DNCalendar"), "...");
    EXPECT_EQ(form.text("?DKCalendar"), "...");
    form.press("?DKCalendar");
    // March 2025 begins on a Saturday: the 14th stands in cell 20.
    driver.window("Календарь").press("?DAY20").press("?OK");
    const std::string chosen = std::to_string(rt::dayNumber(2025, 3, 14));
    EXPECT_EQ(form.value("?F2:DK"), chosen);
    form.press("?OK");
    driver.window(Programmes).press("?Close");
    EXPECT_EQ(stored("FIN2", "F2:KPP", {"F2:DK"}).front(), chosen);
}

// The calendar of a date field's "..." as a user sees it in the frame: seven columns of days under the
// weekday headings, a week to a row, the month and the year shown whole, and all of it within the
// window area without scrolling.
TEST_F(Financing, TheCalendarIsAGridOfWeeks)
{
    lib::TestRoom room;
    WindowDriver driver;
    auto form = openFirstProgramme(driver);
    form.press("?DKCalendar");
    auto cal = driver.window("Календарь");
    QWidget* frame = cal.window().frame();
    // Where a control stands in the window, as the user sees it.
    auto at = [frame](QWidget* w) { return QRect(w->mapTo(frame, QPoint(0, 0)), w->size()); };
    std::map<int, QRect> days; // by the day a button shows
    std::set<int> columns, rows;
    for (int cell = 1; cell <= 42; ++cell) {
        const std::string name = "?DAY" + std::to_string(cell);
        if (cal.hidden(name))
            continue;
        const QRect r = at(cal.widget(name));
        days[std::stoi(cal.text(name))] = r;
        columns.insert(r.center().x());
        rows.insert(r.center().y());
    }
    ASSERT_EQ(days.size(), 31u); // March 2025
    EXPECT_EQ(columns.size(), 7u);
    EXPECT_LE(rows.size(), 6u);
    for (int day = 1; day + 7 <= 31; ++day) {
        EXPECT_EQ(days[day + 7].center().x(), days[day].center().x()) << day;
        EXPECT_GT(days[day + 7].top(), days[day].bottom()) << day;
    }
    // 1 March 2025 was a Saturday: the last column, under "Сб"; the 2nd, a Sunday, under "Вс".
    const char* const headings[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    for (int i = 0; i < 7; ++i) {
        const std::string head = "?HEAD" + std::to_string(i + 1);
        EXPECT_EQ(cal.text(head), headings[i]);
        const QRect h = at(cal.widget(head));
        const QRect day = days[2 + i];
        EXPECT_LT(h.bottom(), days[1].top()) << head;
        EXPECT_GE(h.center().x(), day.left()) << head;
        EXPECT_LE(h.center().x(), day.right()) << head;
    }
    EXPECT_EQ(days[1].center().x(), *columns.rbegin());
    EXPECT_EQ(days[2].center().x(), *columns.begin());
    // The month and the year, whole in their fields.
    for (const auto& [spin, shown] :
         {std::pair<const char*, const char*>{"?MONTH", "3"}, {"?YEAR", "2025"}}) {
        EXPECT_EQ(cal.text(spin), shown);
        auto* box = qobject_cast<QAbstractSpinBox*>(cal.widget(spin));
        ASSERT_NE(box, nullptr);
        const QLineEdit* edit = box->findChild<QLineEdit*>();
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(QString::fromUtf8(shown))) << spin;
        EXPECT_LE(box->width(), box->sizeHint().width()) << spin;
        EXPECT_TRUE(frame->rect().contains(at(box))) << spin;
    }
    // A calendar's size, inside the area with nothing to scroll.
    EXPECT_TRUE(cal.fits()) << cal.placement();
    EXPECT_EQ(frame->findChild<QScrollArea*>(), nullptr) << cal.placement();
    EXPECT_LE(frame->width(), room.area()->viewport()->width() / 2) << cal.placement();
    cal.press("?CANCEL");
    form.press("?Cancel");
    driver.window(Programmes).press("?Close");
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

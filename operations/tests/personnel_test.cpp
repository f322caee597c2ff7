// The personnel window BRAA13X and the person form on the staff fixture: a new person's provisional
// code and identifier, the hidden group of further data, the category-year calendar, and deleting
// a person with an appointment (refused) or with only a responsibility record (taken along).
#include "operations/tests/staff_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace operations {
namespace {

namespace id = testing::id;

constexpr const char* PersonnelTitle = "Медицинский персонал";
constexpr const char* DeleteQuestion = "Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?";

class PersonnelTest : public testing::StaffTest {
protected:
    // The clock is not fixed here. A test whose result depends on the date or time has to fix it
    // before calling this.
    static void open(lib::WindowDriver& driver)
    {
        driver.start([] {
            glo::thread().REQUEST = glo::request::View;
            lib::callProcedure("BRAA13X");
        });
    }

    // The surnames in the order of the key, which is also the order the tests count on for the
    // rows of the list.
    static std::vector<std::string> persons() { return stored("AA13", "AA13:KFIO", {"AA13:FIO"}); }
};

TEST_F(PersonnelTest, ANewPersonGetsAProvisionalCodeAndAnIdentifier)
{
    lib::WindowDriver driver;
    driver.fixClock(rt::dayNumber(2024, 3, 5), rt::timeNumber(10, 0, 0));
    open(driver);
    auto w = driver.window(PersonnelTitle);
    ASSERT_EQ(w.rowCount("?List"), 4);
    EXPECT_EQ(w.cell("?List", 1, 1), "Иванов");
    w.press("?Insert");
    auto form = driver.window("Добавление записи");
    // The provisional code is "ИДН" followed by the number of the current time, so it can be
    // foretold only with a fixed clock.
    EXPECT_EQ(form.value("?AA13:IDV"), "ИДН" + std::to_string(rt::timeNumber(10, 0, 0)));
    form.type("?AA13:FIO", "Новиков").type("?AA13:IM", "Олег").press("?OK");
    EXPECT_EQ(w.rowCount("?List"), 5);
    w.press("?Close");
    const std::vector<std::string> added = stored("AA13", "AA13:KFIO", {"AA13:FIO", "AA13:IDV", "AA13:IDU"});
    ASSERT_EQ(added.size(), 5u);
    const std::string prefix = "Новиков|ИДН" + std::to_string(rt::timeNumber(10, 0, 0)) + "|";
    // The new surname sorts second among the five, hence index 1. The identifier cannot be
    // foretold, so the known beginning is compared and the rest is cut off for its own check.
    ASSERT_EQ(added[1].substr(0, prefix.size()), prefix);
    const std::string idu = added[1].substr(prefix.size());
    EXPECT_EQ(idu.size(), 32u);
    // npos means that no other character was found: the identifier consists of 32 digits and
    // capital letters A to F.
    EXPECT_EQ(idu.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST_F(PersonnelTest, FurtherDataStayHiddenUntilTheDotButton)
{
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(PersonnelTitle);
    w.choose("?List", 1).press("?Change");
    auto form = driver.window("Редактирование записи");
    EXPECT_TRUE(form.hidden("?GROUP1"));
    form.press("?BCONF");
    EXPECT_FALSE(form.hidden("?GROUP1"));
    form.type("?AA13:INN", "7701000001");
    // The same button shows and hides the group. Hiding it must not lose what was typed, which the
    // stored value confirms after OK.
    form.press("?BCONF");
    EXPECT_TRUE(form.hidden("?GROUP1"));
    form.press("?OK");
    w.press("?Close");
    EXPECT_EQ(stored("AA13", "AA13:KFIO", {"AA13:INN"}).front(), "7701000001");
}

TEST_F(PersonnelTest, TheCategoryYearCalendarOpensInTheStoredYear)
{
    // The calendar takes the year from the field and the month and day from today. 2024 is a leap
    // year and 2005 is not, so 29 February has to fall back to the 28th.
    const struct {
        const char* name;
        int todayMonth, todayDay;
        const char* stored;
        int y, m, d; // the day the calendar opens on
    } cases[] = {
        {"empty: today", 3, 5, "", 2024, 3, 5},
        {"2005: today's day in 2005", 3, 5, "2005", 2005, 3, 5},
        {"29 February in a common year", 2, 29, "2005", 2005, 2, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver for each case, because the clock is fixed before the window opens and each
        // case has its own day.
        lib::WindowDriver driver;
        driver.fixClock(rt::dayNumber(2024, c.todayMonth, c.todayDay), rt::timeNumber(9, 0, 0));
        open(driver);
        auto w = driver.window(PersonnelTitle);
        w.choose("?List", 1).press("?Change");
        auto form = driver.window("Редактирование записи");
        // The group with further data is shown first; then the year is typed, so that the calendar
        // button finds it in the field.
        form.press("?BCONF").type("?AA13:GODK", c.stored).press("?BD:3");
        auto calendar = driver.window("Календарь");
        EXPECT_EQ(calendar.text("?DATE"),
                  rt::formatValue(std::to_string(rt::dayNumber(c.y, c.m, c.d)), "@d8.b"));
        calendar.press("?OK");
        // The calendar returns a full date, but the field takes its year alone, even if it was
        // empty before.
        EXPECT_EQ(form.value("?AA13:GODK"), std::to_string(c.y));
        form.press("?Cancel");
        // The question about dropping the changes is answered if it appears. The form is left
        // unsaved, so the next case starts from the same person.
        if (driver.hasWindow("Отмена редактирования"))
            driver.window("Отмена редактирования").press("Да");
        w.press("?Close");
    }
}

TEST_F(PersonnelTest, APersonWithAnAppointmentIsNotDeleted)
{
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(PersonnelTitle);
    driver.expectMessage(DeleteQuestion, "OK");
    w.choose("?List", 1).press("?Delete"); // Ivanov holds a surgeon's post
    // Even after the question is confirmed, the appointment stops the delete. This window reports
    // it, and the list still has four rows.
    driver.window("Разрушение связей при удалении записи").press("Ok");
    EXPECT_EQ(w.rowCount("?List"), 4);
    // Sidorov has only a responsibility record: it goes with him.
    driver.expectMessage(DeleteQuestion, "OK");
    // Row 4 is still the last person because the refused delete has removed nothing.
    w.choose("?List", 4).press("?Delete");
    EXPECT_EQ(w.rowCount("?List"), 3);
    w.press("?Close");
    EXPECT_EQ(persons(), (std::vector<std::string>{"Иванов", "Орлова", "Петрова"}));
    // The table of responsibility records is empty, so the deleted person's record has gone too
    // and left no orphan.
    EXPECT_TRUE(stored("AA133", "AA133:KIDU", {"AA133:IDU"}).empty());
}

} // namespace
} // namespace operations

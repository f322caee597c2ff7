// The schedule of one department UPBRAA12 and its row form on the staff fixture: the department's
// positions beside the dictionary, a new row from the dictionary's selection with 1 post and 1
// shift, fractions of a post, a position twice refused, a position with appointments kept from
// deletion, a changed position taking its appointments along, and "Закрыть" answering 1.
#include "operations/tests/staff_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace operations {
namespace {

using testdata::table;
namespace id = testing::id;
namespace hid = testing::hid;

constexpr const char* ScheduleTitle = "Штатное расписание";

// The procedure under test takes its department and building from the table buffers and its
// request from the thread's globals, so open prepares all three the way a caller would. The tests
// then work on the window and look at the stored rows afterwards.
class ScheduleTest : public testing::StaffTest {
protected:
    // The schedule of the department, as the schedule tree opens it; what it answered.
    static std::shared_ptr<long> open(lib::WindowDriver& driver, const std::string& department)
    {
        // Stays -1 until the procedure returns, which tells a window still open from one that
        // answered.
        auto response = std::make_shared<long>(-1);
        // Captured by value, because open returns while the procedure is still running with its
        // window; the shared pointer also keeps the answer alive for tests that ignore it.
        driver.start([department, response] {
            for (const char* label : {"AA10", "AA11"})
                data::TableDirectory("", label, 1, 0);
            rt::TableCopy& departments = table("AA11");
            departments.record().clear();
            departments.record().setText(std::string("AA11:IDO"), department);
            // Reads the whole department by its key, so the buffer holds the full record. For the
            // building only the identifier is set, and the window is still expected to show its
            // name.
            departments.get(departments.description().keyIndex("AA11:KIDO"));
            table("AA10").record().clear();
            table("AA10").record().setText(std::string("AA10:IDF"), hid::MainBuilding);
            glo::thread().REQUEST = glo::request::Change;
            lib::callProcedure("UPBRAA12");
            *response = glo::thread().RESPONSE;
            // Released in the reverse order, and only after the procedure has finished with both
            // tables.
            for (const char* label : {"AA11", "AA10"})
                data::TableDirectory("", label, 0, 0);
        });
        return response;
    }

    // Gives the first column in the order shown, so the tests check the order of the positions as
    // well as their presence.
    static std::vector<std::string> names(lib::DriverWindow& w)
    {
        std::vector<std::string> out;
        for (int row = 1; row <= w.rowCount("?Q:BR"); ++row)
            out.push_back(w.cell("?Q:BR", row, 1));
        return out;
    }

    // Returns the rows of all departments in key order, each as department, position code, posts
    // and shifts: "|3|3|2" after the surgery is position 3 with 3 posts and 2 shifts.
    static std::vector<std::string> schedule()
    {
        return stored("AA12", "AA12:KIDOC", {"AA12:IDO", "AA12:CODV", "AA12:KOLD", "AA12:KOLS"});
    }
};

TEST_F(ScheduleTest, ShowsTheDepartmentsPositionsBesideTheDictionary)
{
    lib::WindowDriver driver;
    open(driver, hid::Surgery);
    auto w = driver.window(ScheduleTitle);
    EXPECT_EQ(w.text("?AA10:NAME"), "Главный корпус");
    EXPECT_EQ(w.text("?AA11:NAME"), "Хирургия");
    // The schedule follows the position code, surgeon 1 before nurse 3, while the dictionary
    // beside it is sorted by name and puts the surgeon last.
    EXPECT_EQ(names(w), (std::vector<std::string>{"Хирург", "Медицинская сестра"}));
    EXPECT_EQ(testing::trimmed(w.cell("?Q:BR", 1, 2)), "2.00");
    EXPECT_EQ(testing::trimmed(w.cell("?Q:BR", 2, 3)), "2");
    // The dictionary by name.
    ASSERT_EQ(w.rowCount("?Q:BR:2"), 3);
    EXPECT_EQ(w.cell("?Q:BR:2", 1, 1), "Анестезиолог");
    EXPECT_EQ(w.cell("?Q:BR:2", 3, 1), "Хирург");
    w.press("?CLOSE");
}

TEST_F(ScheduleTest, ANewRowTakesTheSelectedPositionOnePostAndOneShift)
{
    lib::WindowDriver driver;
    const auto response = open(driver, hid::Surgery);
    auto w = driver.window(ScheduleTitle);
    w.choose("?Q:BR:2", 1).press("?BINS");
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?DS1:NAME"), "Анестезиолог");
    // Nothing is typed before OK, so the stored 1 post and 1 shift are the form's own defaults.
    form.press("?OK");
    // The anaesthetist has code 2 and therefore lands between codes 1 and 3, not at the end.
    EXPECT_EQ(names(w), (std::vector<std::string>{"Хирург", "Анестезиолог", "Медицинская сестра"}));
    w.press("?CLOSE");
    EXPECT_FALSE(driver.hasWindow(ScheduleTitle));
    EXPECT_EQ(*response, 1);
    // The last row belongs to the intensive care; it is compared too, to show that the insertion
    // left the other department alone.
    EXPECT_EQ(schedule(), (std::vector<std::string>{hid::Surgery + "|1|2|1", hid::Surgery + "|2|1|1",
                                                    hid::Surgery + "|3|3|2", hid::Intensive + "|2|1|3"}));
}

TEST_F(ScheduleTest, PostsMayBeFractionsAndZeroShowsBlank)
{
    // The cases run on one row in turn, each overwriting the value of the one before. Zero is
    // stored as "0" although its cell is blank.
    const struct {
        const char* typed;
        const char* stored;
        const char* shown;
    } cases[] = {{"0.5", "0.5", "0.50"}, {"1.25", "1.25", "1.25"}, {"0", "0", ""}};
    for (const auto& c : cases) {
        lib::WindowDriver driver;
        open(driver, hid::Intensive);
        auto w = driver.window(ScheduleTitle);
        w.choose("?Q:BR", 1).press("?BCHAN");
        driver.window("Редактирование записи").type("?AA12:KOLD", c.typed).press("?OK");
        EXPECT_EQ(testing::trimmed(w.cell("?Q:BR", 1, 2)), c.shown) << c.typed;
        w.press("?CLOSE");
        // Key order puts the intensive care after the surgery, so its single row is the last.
        EXPECT_EQ(stored("AA12", "AA12:KIDOC", {"AA12:IDO", "AA12:KOLD"}).back(),
                  hid::Intensive + "|" + c.stored)
            << c.typed;
    }
}

TEST_F(ScheduleTest, APositionTwiceInOneDepartmentIsRefused)
{
    lib::WindowDriver driver;
    open(driver, hid::Surgery);
    auto w = driver.window(ScheduleTitle);
    w.choose("?Q:BR:2", 3).press("?BINS"); // the surgeon, in the schedule already
    auto form = driver.window("Добавление записи");
    form.press("?OK");
    driver.window("Ошибка при добавлении записи").press("Ok");
    // The refusal closes only the error window; the form stays open with its entries and has to be
    // cancelled before the list can be counted.
    EXPECT_TRUE(form.isOpen());
    form.press("?Cancel");
    EXPECT_EQ(w.rowCount("?Q:BR"), 2);
    w.press("?CLOSE");
}

TEST_F(ScheduleTest, APositionWithAppointmentsIsNotDeleted)
{
    lib::WindowDriver driver;
    open(driver, hid::Surgery);
    auto w = driver.window(ScheduleTitle);
    // The answer must be queued before the button is pressed, since the question comes up during
    // the press.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK");
    w.choose("?Q:BR", 1).press("?BDEL");
    driver.window("Разрушение связей при удалении записи").press("Ok");
    // The test accepts the deletion form either way, closed by the refusal or still open, and
    // closes it if needed.
    if (driver.hasWindow("Удаление записи"))
        driver.window("Удаление записи").press("?Cancel");
    EXPECT_EQ(w.rowCount("?Q:BR"), 2);
    // The nurse has no appointments: she goes.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK");
    // Still row 2, because the refused deletion left the surgeon in row 1.
    w.choose("?Q:BR", 2).press("?BDEL");
    EXPECT_EQ(names(w), std::vector<std::string>{"Хирург"});
    w.press("?CLOSE");
}

TEST_F(ScheduleTest, AChangedPositionKeepsItsAppointments)
{
    lib::WindowDriver driver;
    open(driver, hid::Surgery);
    auto w = driver.window(ScheduleTitle);
    w.choose("?Q:BR", 1).press("?BCHAN");
    auto form = driver.window("Редактирование записи");
    form.press("?BUTTON3");
    // The rows of this picker are not those of the dictionary beside the schedule: there the
    // anaesthetist is in row 1, here in row 2 after the surgeon.
    driver.window("Должности медицинского персонала").choose("?List", 2).press("?Select"); // the anaesthetist
    EXPECT_EQ(form.value("?DS1:NAME"), "Анестезиолог");
    form.press("?OK");
    EXPECT_EQ(names(w), (std::vector<std::string>{"Анестезиолог", "Медицинская сестра"}));
    w.press("?CLOSE");
    // All three appointments move from code 1 to code 2 with the schedule's row. If one kept the
    // old code, it would point to a position the department no longer has.
    EXPECT_EQ(stored("AA131", "AA131:KIDO", {"AA131:IDO", "AA131:CODV", "AA131:IDU"}),
              (std::vector<std::string>{hid::Surgery + "|2|" + id::Ivanov, hid::Surgery + "|2|" + id::Petrova,
                                        hid::Surgery + "|2|" + id::Orlova}));
}

TEST_F(ScheduleTest, AChangeOntoAPositionThePersonHoldsIsRefused)
{
    // Gives Ivanov a second appointment in the surgery, as a nurse, beside the one as a surgeon
    // that the fixture has.
    seed("AA131", {{{"AA131:ID", hid::CityHospital},
                    {"AA131:IDF", hid::MainBuilding},
                    {"AA131:IDO", hid::Surgery},
                    {"AA131:CODV", id::Nurse},
                    {"AA131:IDU", id::Ivanov},
                    {"AA131:STAVKA", "1"}}});
    lib::WindowDriver driver;
    open(driver, hid::Surgery);
    auto w = driver.window(ScheduleTitle);
    w.choose("?Q:BR", 2).press("?BCHAN"); // the nurse becomes a surgeon: Ivanov is one already
    auto form = driver.window("Редактирование записи");
    form.press("?BUTTON3");
    driver.window("Должности медицинского персонала").choose("?List", 1).press("?Select");
    form.press("?OK");
    driver.window("Ошибка при обновлении записи").press("Ok");
    if (form.isOpen())
        form.press("?Cancel");
    w.press("?CLOSE");
    // Both tables are checked, the schedule's nurse row and then Ivanov's nurse appointment,
    // because a change that stopped halfway would leave one of them with the new code.
    EXPECT_EQ(schedule()[1], hid::Surgery + "|3|3|2");
    EXPECT_EQ(stored("AA131", "AA131:KIDO", {"AA131:IDO", "AA131:CODV", "AA131:IDU"}).back(),
              hid::Surgery + "|3|" + id::Ivanov);
}

} // namespace
} // namespace operations

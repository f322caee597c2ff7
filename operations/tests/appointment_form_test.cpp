// The appointment form UPAA131 on the staff fixture: a new appointment to a schedule row with the
// person picked from the personnel list, a second appointment of one person to one position
// refused, and the dismissal calendar against the hiring date.
#include "operations/tests/staff_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace operations {
namespace {

using testdata::table;
namespace id = testing::id;
namespace hid = testing::hid;

// The tests run UPAA131 on a window driver's thread: `insert` and `change` first read a record
// into the table's buffer, then call the form with the matching request, so the form starts from
// that buffer. The stored result is read back separately, after the form has closed.
class AppointmentFormTest : public testing::StaffTest {
protected:
    // A new appointment to the department's schedule row of the position.
    static void insert(lib::WindowDriver& driver, const std::string& department, const std::string& position)
    {
        // The values are captured by copy because the form is still open, and this lambda still
        // running, after `insert` has returned.
        driver.start([department, position] {
            data::TableDirectory("", "AA12", 1, 0);
            rt::TableCopy& rows = table("AA12");
            rows.record().clear();
            rows.record().setText(std::string("AA12:IDO"), department);
            rows.record().setText(std::string("AA12:CODV"), position);
            // The row must be in the buffer before the call: it is how the form learns the
            // department and the position. A failed ASSERT leaves only this lambda, so the form is
            // then not opened and the test stops at its window.
            ASSERT_EQ(rows.get(rows.description().keyIndex("AA12:KIDOC")), 0);
            glo::thread().REQUEST = glo::request::Insert;
            lib::callProcedure("UPAA131");
            data::TableDirectory("", "AA12", 0, 0);
        });
    }

    // The person's appointment to the surgeon's post, changed.
    static void change(lib::WindowDriver& driver, const std::string& person)
    {
        driver.start([person] {
            data::TableDirectory("", "AA131", 1, 0);
            rt::TableCopy& appointments = table("AA131");
            appointments.record().clear();
            appointments.record().setText(std::string("AA131:IDO"), hid::Surgery);
            appointments.record().setText(std::string("AA131:CODV"), id::Surgeon);
            appointments.record().setText(std::string("AA131:IDU"), person);
            // Department, position and person together pick the one appointment to be changed, so
            // all three are set before the read.
            ASSERT_EQ(appointments.get(appointments.description().keyIndex("AA131:KIDO")), 0);
            glo::thread().REQUEST = glo::request::Change;
            lib::callProcedure("UPAA131");
            data::TableDirectory("", "AA131", 0, 0);
        });
    }

    // The person's surgeon appointment hired on the day (0: no date), not dismissed.
    static void setHiring(const std::string& person, long day)
    {
        onThread([person, day] {
            data::TableDirectory("", "AA131", 1, 0);
            rt::TableCopy& t = table("AA131");
            t.record().clear();
            t.record().setText(std::string("AA131:IDO"), hid::Surgery);
            t.record().setText(std::string("AA131:CODV"), id::Surgeon);
            t.record().setText(std::string("AA131:IDU"), person);
            ASSERT_EQ(t.get(t.description().keyIndex("AA131:KIDO")), 0);
            t.record().setText(std::string("AA131:DPR"), std::to_string(day));
            // The previous case may have stored a dismissal ("the day of hiring" leaves today
            // there), so it is reset to 0 along with the new hiring date.
            t.record().setText(std::string("AA131:DUV"), "0");
            ASSERT_EQ(t.put(), 0);
            data::TableDirectory("", "AA131", 0, 0);
        });
    }
};

TEST_F(AppointmentFormTest, ANewAppointmentTakesTheRowAndThePickedPerson)
{
    lib::WindowDriver driver;
    insert(driver, hid::Surgery, id::Surgeon);
    auto form = driver.window("Добавление записи");
    // The rate is already 1 before a person is picked, and it is stored as 1 below without being
    // typed.
    EXPECT_EQ(testing::trimmed(form.value("?AA131:STAVKA")), "1");
    form.press("?BVR");
    driver.window("Медицинский персонал").choose("?List", 1).press("?Select"); // Ivanov, a surgeon already
    EXPECT_EQ(form.value("?AA13:FIO"), "Иванов");
    form.press("?OK");
    // The duplicate is found only at OK, not when the person is picked. The form must survive the
    // refusal, since the test goes on to pick another person in it.
    driver.window("Ошибка при добавлении записи").press("Ok");
    ASSERT_TRUE(form.isOpen());
    form.press("?BVR");
    driver.window("Медицинский персонал").choose("?List", 4).press("?Select"); // Sidorov
    EXPECT_EQ(form.value("?AA13:FIO"), "Сидоров");
    form.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    // Hospital, building, department and position all reach the record although only the person
    // was chosen in the form.
    EXPECT_EQ(stored("AA131", "AA131:KIDU",
                     {"AA131:IDU", "AA131:ID", "AA131:IDF", "AA131:IDO", "AA131:CODV",
                      "AA131:STAVKA"})[2], // between the fixture's persons P2 and P4
              id::Sidorov + "|" + hid::CityHospital + "|" + hid::MainBuilding + "|" + hid::Surgery + "|" +
                  id::Surgeon + "|1");
}

TEST_F(AppointmentFormTest, TheDismissalCalendarIsCheckedAgainstTheHiringDate)
{
    const long today = rt::dayNumber(2024, 3, 5);
    // The hiring day itself is an allowed dismissal day, so the comparison is strict. A hiring
    // date of 0 needs its own check: as a number it lies before any dismissal day and would
    // otherwise be accepted. In both refusals the stored dismissal stays 0.
    const struct {
        const char* name;
        long hired;
        const char* message; // empty: accepted
        long stored;
    } cases[] = {
        {"before hiring", today + 10, "Дата увольнения не может быть меньше даты приема!", 0},
        {"the day of hiring", today, "", today},
        {"no hiring date", 0, "Нет даты приема!", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setHiring(id::Ivanov, c.hired);
        lib::WindowDriver driver;
        // The clock is fixed before the form opens, because the calendar is confirmed below
        // without choosing a day and the result is compared with this one.
        driver.fixClock(today, rt::timeNumber(9, 0, 0));
        change(driver, id::Ivanov);
        auto form = driver.window("Редактирование записи");
        // The expected message has to be announced before the press that raises it.
        if (*c.message)
            driver.expectMessage(c.message, "OK");
        form.press("?BDUV");
        driver.window("Календарь").press("?OK");
        // After a refused date the form can still be saved, as the dismissal date was left at 0.
        form.press("?OK");
        EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
        EXPECT_EQ(stored("AA131", "AA131:KIDU", {"AA131:IDU", "AA131:DUV"}).front(),
                  id::Ivanov + "|" + std::to_string(c.stored));
    }
}

} // namespace
} // namespace operations

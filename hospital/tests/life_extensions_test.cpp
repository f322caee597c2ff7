// The service-life extensions BRAA15S and their form on the hospital fixture: the total and the
// order of the list, the defaults and unit of a new extension, a second extension on one date
// refused, and the region, where extensions are edited but neither added nor deleted.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/device_window_test.h"

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital::extension_windows {
namespace {

using hospital::testing::Values;
using hospital::testing::id::Ventilator;

const char* const Title = "Продление срока службы";
constexpr int WarningButtonOk = 6;

// Dates are stored as day numbers, so seeds and expected values use the decimal text of that
// number and not a written date. What the user types or sees in a cell stays in the form
// "10.03.2026".
std::string day(int d)
{
    return std::to_string(rt::dayNumber(2026, 3, d));
}

// One AA15S row as column and text pairs. IDMT ties it to the ventilator that start() puts in the
// AA15 buffer, and KOLGOD is the amount the list adds up. CENA and OSTCENA are left unset, which
// is why stored() later reads them as "0/0".
Values extension(int d, const std::string& amount)
{
    return {
        {"AA15S:IDMT", Ventilator}, {"AA15S:DT", day(d)}, {"AA15S:KOLGOD", amount}, {"AA15S:NDOC", "Акт"}};
}

class LifeExtensionsTest : public hospital::testing::DeviceWindowTest {
protected:
    // Opens the list on a program thread with the ventilator in the AA15 buffer.
    static void start(lib::WindowDriver& driver)
    {
        // The list takes its device from the AA15 buffer of the calling thread, so the lookup and
        // the call share one lambda. BRAA15S returns when its window closes; the closing
        // TableDirectory call therefore runs after the test has pressed "?Close".
        driver.start([] {
            data::TableDirectory("", "AA15", 1, 0);
            rt::TableCopy& aa15 = table("AA15");
            // The buffer is cleared so that the lookup starts from the device id alone.
            aa15.record().clear();
            aa15.record().setText("AA15:IDMT", Ventilator);
            // A failed ASSERT returns from the lambda only: the list is then not called, and the
            // test stops later, on the missing window.
            ASSERT_EQ(aa15.get(aa15.description().keyIndex("AA15:KIDMT")), 0);
            hospital::BRAA15S();
            data::TableDirectory("", "AA15", 0, 0);
        });
    }

    // The stored extensions of the ventilator as "date amount costs/residual".
    static std::vector<std::string> stored(lib::WindowDriver& driver)
    {
        // The lambda holds its own share of the vector, so the rows do not depend on this
        // function's frame. They are read straight after start(), which works because the walk
        // opens no window to wait for.
        auto out = std::make_shared<std::vector<std::string>>();
        driver.start([out] {
            data::TableDirectory("", "AA15S", 1, 0);
            rt::TableCopy& t = table("AA15S");
            t.setStart(t.description().keyIndex("AA15S:KIDMT"));
            // The walk takes each row in the order of the key and does not compare the device. It
            // equals the ventilator's extensions because these tests seed no other device's.
            while (t.next() == 0) {
                std::string dt, kol, cena, ost;
                t.record().text("AA15S:DT", dt);
                t.record().text("AA15S:KOLGOD", kol);
                t.record().text("AA15S:CENA", cena);
                t.record().text("AA15S:OSTCENA", ost);
                out->push_back(dt + " " + kol + " " + cena + "/" + ost);
            }
            data::TableDirectory("", "AA15S", 0, 0);
        });
        return *out;
    }
};

TEST_F(LifeExtensionsTest, TotalOfTheExtensionsNewestFirst)
{
    // Seeded oldest first, so the order 10 March, 1 March must come from the list itself. The
    // total is 100 + 250 = 350.
    seed("AA15S", {extension(1, "100"), extension(10, "250")});
    lib::WindowDriver driver;
    start(driver);
    auto list = driver.window(Title);
    EXPECT_EQ(list.text("?SUM1"), "350");
    ASSERT_EQ(list.rowCount("?List"), 2);
    EXPECT_EQ(list.cell("?List", 1, 1), "10.03.2026");
    // Amounts are compared with their leading spaces, so a change of the column's picture fails
    // here too.
    EXPECT_EQ(list.cell("?List", 1, 2), "  250");
    EXPECT_EQ(list.cell("?List", 2, 2), "  100");
    list.press("?Close");
    EXPECT_FALSE(driver.hasWindow(Title));
}

TEST_F(LifeExtensionsTest, EmptyListTotalsZero)
{
    lib::WindowDriver driver;
    start(driver);
    auto list = driver.window(Title);
    // With no rows the total reads "0" and is not blank.
    EXPECT_EQ(list.text("?SUM1"), "0");
    EXPECT_EQ(list.rowCount("?List"), 0);
    list.press("?Close");
}

TEST_F(LifeExtensionsTest, NewExtensionTodayInUnitsAndOnePerDate)
{
    seed("AA15S", {extension(10, "250")});
    lib::WindowDriver driver;
    // The clock is fixed before the list opens because a new extension takes today's date. The
    // 20th differs from the seeded 10th, so the default does not collide with the stored row.
    driver.fixClock(rt::dayNumber(2026, 3, 20), rt::timeNumber(10, 0, 0));
    start(driver);
    auto list = driver.window(Title);
    list.press("?Insert");
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?AA15S:DT"), day(20));
    EXPECT_EQ(form.text("?ED"), "ед.*");
    // The 10th has an extension already: refused, the form stays.
    form.type("?AA15S:DT", "10.03.2026").type("?AA15S:KOLGOD", "100").press("?OK");
    // The refusal is a window of its own and has to be answered before the form can be used again.
    driver.window("Ошибка при добавлении записи").press(WarningButtonOk);
    EXPECT_TRUE(form.isOpen());
    // Only the date is typed again. The amount 100 entered before the refusal must still be in the
    // form, which gives 250 + 100 = 350.
    form.type("?AA15S:DT", "20.03.2026").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    EXPECT_EQ(list.text("?SUM1"), "350");
    list.press("?Close");
    EXPECT_EQ(stored(driver), (std::vector<std::string>{day(20) + " 100 0/0", day(10) + " 250 0/0"}));
}

TEST_F(LifeExtensionsTest, AtTheRegionExtensionsAreEditedButNotAddedOrDeleted)
{
    // The level is process-wide state and is set before the list opens.
    glo::process().LEVEL = "REGION";
    seed("AA15S", {extension(10, "250")});
    lib::WindowDriver driver;
    start(driver);
    auto list = driver.window(Title);
    EXPECT_TRUE(list.hidden("?Insert"));
    EXPECT_TRUE(list.hidden("?Delete"));
    // Hidden buttons do not show that the keys are off as well, so Insert and Delete are also sent
    // to the list directly.
    list.key("?List", rt::key::Insert).key("?List", rt::key::Delete);
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    list.press("?Change");
    auto form = driver.window("Редактирование записи");
    EXPECT_FALSE(form.hidden("?OK"));
    form.type("?AA15S:KOLGOD", "300").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    EXPECT_EQ(list.text("?SUM1"), "300");
    list.press("?Close");
    // One row left means that the Delete key removed nothing and that the edit changed the row in
    // place; the total went from 250 to 300.
    EXPECT_EQ(stored(driver).size(), 1u);
}

} // namespace
} // namespace hospital::extension_windows

// The permitted staff list SELAA13 on the hospital fixture: the device's persons by surname, name
// and patronymic, a pick in select mode, and no pick outside it.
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
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital::staff_list {
namespace {

using hospital::testing::Values;
using hospital::testing::id::Defibrillator;
using hospital::testing::id::Ventilator;

const char* const Title = "Медицинский персонал использующий это МИ";

// The id also fills AA13:IDV, so the four persons differ in both columns.
Values person(const char* idu, const char* fio, const char* im, const char* otech)
{
    return {{"AA13:IDU", idu}, {"AA13:FIO", fio}, {"AA13:IM", im}, {"AA13:OTECH", otech}, {"AA13:IDV", idu}};
}

// An AA132 row permits one person to use one device. The list is expected to show the persons
// reached through these rows, not the whole of AA13.
Values link(const std::string& device, const char* idu)
{
    return {{"AA132:IDMT", device}, {"AA132:IDU", idu}};
}

class PermittedStaffTest : public hospital::testing::DeviceWindowTest {
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        // The seeds are out of order on purpose: the two named Иванов are told apart by first
        // name, so P3 (Андрей) must come before P2 (Олег). Агеев would sort first of all, but he
        // is linked to the defibrillator alone, so he appears only if the filter by device fails.
        seed("AA13", {person("P1", "Сидоров", "Пётр", "Ильич"), person("P2", "Иванов", "Олег", "Петрович"),
                      person("P3", "Иванов", "Андрей", "Юрьевич"), person("P4", "Агеев", "Борис", "")});
        seed("AA132", {link(Ventilator, "P1"), link(Ventilator, "P2"), link(Ventilator, "P3"),
                       link(Defibrillator, "P4")});
    }

    // Opens the list with the ventilator in the AA15 buffer; the response and the chosen surname.
    static void start(lib::WindowDriver& driver, long request, std::shared_ptr<std::string> chosen)
    {
        // The result is shared because the lambda fills it after the list has closed, while the
        // test still holds its own copy of the pointer.
        driver.start([request, chosen] {
            data::TableDirectory("", "AA15", 1, 0);
            data::TableDirectory("", "AA13", 1, 0);
            // Only the device id is set and no AA15 row is read, so the id in the buffer is all
            // the list gets to know its device by.
            data::threadTable(data::tableNumber("AA15")).record().setText("AA15:IDMT", Ventilator);
            // REQUEST and RESPONSE belong to the thread. The request is therefore set here, just
            // before the call, and the response is read on the same thread just after it.
            glo::thread().REQUEST = request;
            hospital::SELAA13();
            std::string fio;
            data::threadTable(data::tableNumber("AA13")).record().text("AA13:FIO", fio);
            *chosen = std::to_string(glo::thread().RESPONSE) + " " + std::string(rt::clip(fio));
            data::TableDirectory("", "AA13", 0, 0);
            data::TableDirectory("", "AA15", 0, 0);
        });
    }
};

TEST_F(PermittedStaffTest, PicksAPersonOfTheDeviceBySurnameNameAndPatronymic)
{
    lib::WindowDriver driver;
    auto chosen = std::make_shared<std::string>();
    start(driver, glo::request::Select, chosen);
    auto list = driver.window(Title);
    const std::vector<std::vector<std::string>> rows = list.rows("?List");
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> names;
    // The first three columns are surname, name and patronymic; joined, they check the order and
    // the columns in one comparison.
    for (const auto& row : rows)
        names.push_back(row[0] + " " + row[1] + " " + row[2]);
    EXPECT_EQ(names, (std::vector<std::string>{"Иванов Андрей Юрьевич", "Иванов Олег Петрович",
                                               "Сидоров Пётр Ильич"}));
    EXPECT_TRUE(list.hidden("?Insert"));
    EXPECT_TRUE(list.hidden("?Change"));
    EXPECT_TRUE(list.hidden("?Delete"));
    EXPECT_EQ(list.text("?Close"), "Отменить");
    // Row 2 of the sorted list is Иванов Олег. Closing the list lets the lambda run on and write
    // the answer compared below.
    list.choose("?List", 2).press("?Select");
    EXPECT_FALSE(driver.hasWindow(Title));
    EXPECT_EQ(*chosen, "1 Иванов");
}

TEST_F(PermittedStaffTest, OutsideSelectModeNothingIsPicked)
{
    lib::WindowDriver driver;
    auto chosen = std::make_shared<std::string>();
    start(driver, 0, chosen);
    auto list = driver.window(Title);
    EXPECT_TRUE(list.hidden("?Select"));
    // A double click is the other way to pick a row; here it must leave the list open.
    list.doubleClick("?List", 1);
    EXPECT_TRUE(list.isOpen());
    list.press("?Close");
    EXPECT_FALSE(driver.hasWindow(Title));
    // Only the response is compared, 2 for no pick. The surname after it is whatever the AA13
    // buffer holds then.
    EXPECT_EQ(chosen->substr(0, 2), "2 ");
}

} // namespace
} // namespace hospital::staff_list

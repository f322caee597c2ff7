// The services per shift UPAA16 on the hospital fixture: a new record carries the caller's service
// with one service per shift, a second record of the device and service is refused, and a delete
// asks nothing.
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

namespace hospital::service_form {
namespace {

using hospital::testing::id::Ventilator;

constexpr int WarningButtonOk = 6;

class DeviceServicesTest : public hospital::testing::DeviceWindowTest {
protected:
    // Calls the form on a program thread with the ventilator in the AA15 buffer and the service
    // `service` in the SMU3 buffer; for a change or delete its record stands in the AA16 buffer.
    static void start(lib::WindowDriver& driver, long request, const std::string& service)
    {
        driver.start([request, service] {
            for (const char* t : {"AA15", "AA16", "SMU3"})
                data::TableDirectory("", t, 1, 0);
            table("AA15").record().setText("AA15:IDMT", Ventilator);
            table("SMU3").record().setText("SMU3:ID", service);
            rt::TableCopy& aa16 = table("AA16");
            aa16.record().clear();
            aa16.record().setText("AA16:IDMT", Ventilator);
            aa16.record().setText("AA16:ID", service);
            if (request != glo::request::Insert) {
                ASSERT_EQ(aa16.get(aa16.description().keyIndex("AA16:KIDMTKOD")), 0);
            }
            glo::thread().REQUEST = request;
            hospital::UPAA16();
            for (const char* t : {"SMU3", "AA16", "AA15"})
                data::TableDirectory("", t, 0, 0);
        });
    }

    // The stored records as "device service count".
    static std::vector<std::string> stored(lib::WindowDriver& driver)
    {
        auto out = std::make_shared<std::vector<std::string>>();
        driver.start([out] {
            data::TableDirectory("", "AA16", 1, 0);
            rt::TableCopy& t = table("AA16");
            t.setStart(t.description().keyIndex("AA16:KIDMTKOD"));
            while (t.next() == 0) {
                std::string line;
                for (const char* f : {"AA16:IDMT", "AA16:ID", "AA16:KOLU"}) {
                    std::string v;
                    t.record().text(f, v);
                    line += (line.empty() ? "" : " ") + std::string(rt::clip(v));
                }
                out->push_back(line);
            }
            data::TableDirectory("", "AA16", 0, 0);
        });
        return *out;
    }
};

TEST_F(DeviceServicesTest, NewRecordCarriesTheServiceOncePerDevice)
{
    lib::WindowDriver driver;
    start(driver, glo::request::Insert, "A01.01");
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?AA16:KOLU"), "1");
    form.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    EXPECT_EQ(stored(driver), (std::vector<std::string>{Ventilator + " A01.01 1"}));
    // The same service again: refused, the form stays open.
    start(driver, glo::request::Insert, "A01.01");
    auto second = driver.window("Добавление записи");
    second.type("?AA16:KOLU", "4").press("?OK");
    driver.window("Ошибка при добавлении записи").press(WarningButtonOk);
    EXPECT_TRUE(second.isOpen());
    second.press("?Cancel");
    EXPECT_EQ(stored(driver), (std::vector<std::string>{Ventilator + " A01.01 1"}));
}

TEST_F(DeviceServicesTest, DeleteAsksNothing)
{
    seed("AA16", {{{"AA16:IDMT", Ventilator}, {"AA16:ID", "A01.01"}, {"AA16:KOLU", "3"}}});
    lib::WindowDriver driver;
    start(driver, glo::request::Delete, "A01.01");
    EXPECT_TRUE(driver.messagesShown().empty());
    EXPECT_TRUE(driver.windowTitles().empty());
    EXPECT_TRUE(stored(driver).empty());
}

} // namespace
} // namespace hospital::service_form

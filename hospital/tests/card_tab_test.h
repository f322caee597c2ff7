// The base of the tests of the device card's list tabs: the stored device "D9" of the surgery, the
// card opened on it as the tree opens it and switched to a tab, and stand-ins for the child forms
// that note each call with the request and a field of a buffer the form starts from.
#pragma once

#include "hospital/hospital_procedures.h"
#include "hospital/tests/device_window_test.h"

#include "data/directory/table_directory.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital::testing {

struct FormCall {
    std::string procedure;
    long request;
    std::string value; // the noted field of the buffer as the form was called
};

class CardTabTest : public DeviceWindowTest {
protected:
    static inline const std::int32_t Today = rt::dayNumber(2026, 3, 10);
    static inline std::vector<FormCall> calls;

    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        calls.clear();
        seedDevice("D9", "900");
        driver = std::make_unique<lib::WindowDriver>();
        driver->fixClock(Today, 0);
    }

    void TearDown() override
    {
        driver.reset();
        DeviceWindowTest::TearDown();
    }

    static void seedDevice(const std::string& idmt, const std::string& inventoryNumber)
    {
        seed("AA15", {{{"AA15:IDLPU", id::CityHospital},
                       {"AA15:IDO", id::Surgery},
                       {"AA15:IDMT", idmt},
                       {"AA15:NAMEMT", "Аппарат"},
                       {"AA15:INVN", inventoryNumber},
                       {"AA15:SERNUM", "X" + idmt},
                       {"AA15:KOL", "1"}}});
    }

    // Registers a stand-in for the form that notes its calls with the field of table's buffer.
    static void standIn(const char* procedure, const char* table, const char* field)
    {
        lib::registerProcedure(procedure, [procedure, table, field] {
            rt::Record& r = DeviceWindowTest::table(table).record();
            calls.push_back({procedure, glo::thread().REQUEST,
                             std::string(rt::clip(r.text(r.description().fieldIndex(field))))});
            glo::thread().RESPONSE = 2;
        });
    }

    // Opens the stored device as the tree does and switches to the tab of that caption.
    lib::DriverWindow open(long request, const std::string& title, const std::string& tab,
                           const std::string& device = "D9")
    {
        driver->start([request, device] {
            data::TableDirectory("", "AA15", 1, 0);
            rt::TableCopy& aa15 = DeviceWindowTest::table("AA15");
            aa15.record().clear();
            aa15.record().setText("AA15:IDMT", device);
            aa15.watch();
            ASSERT_EQ(aa15.get(aa15.description().keyIndex("AA15:KIDMT")), 0);
            glo::thread().REQUEST = request;
            hospital::UPAA15();
            data::TableDirectory("", "AA15", 0, 0);
        });
        auto card = driver->window(title);
        card.choose("?SHEET1", tab);
        return card;
    }

    // At exactly "REGION" and for a view the card on the tab hides the buttons and still lists the
    // rows.
    void expectReadOnly(const std::string& tab, const std::vector<const char*>& buttons, const char* list,
                        int rows, const std::string& device = "D9")
    {
        struct Case {
            const char* level;
            long request;
            const char* title;
        };
        for (const Case& c : {Case{"REGION", glo::request::Change, "Редактирование записи"},
                              Case{"LPU", glo::request::View, "Только просмотр"}}) {
            SCOPED_TRACE(c.level);
            glo::process().LEVEL = c.level;
            auto card = open(c.request, c.title, tab, device);
            for (const char* b : buttons)
                EXPECT_TRUE(card.hidden(b)) << b;
            EXPECT_EQ(card.rowCount(list), rows);
            card.press("?Cancel");
        }
    }

    std::unique_ptr<lib::WindowDriver> driver;
};

} // namespace hospital::testing

// The base of the window tests of the hospital's forms: the hospital fixture at level "LPU", a
// window driver whose clock stands on 10 March 2026, forms called on its threads and the stored
// records read there while the forms stay open.
#pragma once

#include "hospital/tests/device_window_test.h"

#include "data/directory/table_directory.h"
#include "library/globals/globals.h"
#include "library/testing/window_driver.h"
#include "runtime/values/date_time.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hospital::testing {

class DrivenFormTest : public DeviceWindowTest {
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        driverOwned = std::make_unique<lib::WindowDriver>();
        d = driverOwned.get();
        d->fixClock(rt::dayNumber(2026, 3, 10), 0);
    }

    void TearDown() override
    {
        driverOwned.reset();
        DeviceWindowTest::TearDown();
    }

    // Calls the form with the request, the tables open and the buffers as prime leaves them.
    void call(std::vector<const char*> tables, std::function<void()> prime, void (*form)(), long request)
    {
        d->start([tables, prime, form, request] {
            for (const char* t : tables)
                data::TableDirectory("", t, 1, 0);
            prime();
            glo::thread().REQUEST = request;
            form();
            for (auto t = tables.rbegin(); t != tables.rend(); ++t)
                data::TableDirectory("", *t, 0, 0);
        });
    }

    // The stored records read on a thread of the driver, so that its windows stay open.
    std::vector<std::string> now(const std::string& label, const std::string& key,
                                 const std::vector<std::string>& fields)
    {
        auto out = std::make_shared<std::vector<std::string>>();
        d->start([=] { *out = storedHere(label, key, fields); });
        return *out;
    }

    std::unique_ptr<lib::WindowDriver> driverOwned;
    lib::WindowDriver* d = nullptr;
};

} // namespace hospital::testing

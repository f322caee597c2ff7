// What the window tests of the SQL lists share: running the program thread until it waits on
// nothing. The driver's own idle test counts a thread that waits on a server call as idle.
#pragma once

#include "library/sql/worker_call.h"
#include "library/testing/window_driver.h"

#include <gtest/gtest.h>

namespace sqltest {

// A woken thread may start its next call at once (connect, then execute): settled is when a run until
// idle ends with no call in flight.
inline void settle(lib::WindowDriver& driver)
{
    do
        ASSERT_TRUE(driver.runUntil([] { return lib::sql::callsInFlight() == 0; }, 60000))
            << "a server call did not end";
    while (lib::sql::callsInFlight() != 0);
}

} // namespace sqltest

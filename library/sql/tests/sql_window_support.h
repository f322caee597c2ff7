// What the window tests of the SQL lists share: running the program thread until it waits on
// nothing. The driver's own idle test counts a thread that waits on a server call as idle.
#pragma once

#include "library/sql/worker_call.h"
#include "library/testing/window_driver.h"

namespace sqltest {

inline void settle(lib::WindowDriver& driver)
{
    driver.run();
    driver.runUntil([] { return lib::sql::callsInFlight() == 0; });
    driver.run();
}

} // namespace sqltest

/*
 * The thread running the tests counts as the GUI thread; a newly started one does not.
 */
#include "runtime/values/gui_thread.h"

#include <gtest/gtest.h>

#include <thread>

TEST(GuiThread, IsTheProcessMainThreadOnly)
{
    EXPECT_TRUE(rt::onGuiThread());
    // Starts as true so that the final check proves the worker wrote its answer.
    bool onWorker = true;
    std::thread worker([&] { onWorker = rt::onGuiThread(); });
    worker.join();
    EXPECT_FALSE(onWorker);
}

// Running test code on a program thread (tables and data handles need one).
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "runtime/threads/program_thread.h"

namespace reports::testing {

inline void runOnProgramThread(std::function<void()> body)
{
    std::string failure;
    rt::setThreadErrorHandler([&](int, const std::string& text) { failure = text; });
    rt::start([body = std::move(body)] { body(); });
    rt::processUntilIdle();
    rt::setThreadErrorHandler({});
    EXPECT_EQ(failure, "");
}

} // namespace reports::testing

#include "runtime/data/data_errors.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/values/runtime_texts.h"

namespace rt {

namespace {

DataWaitFunction& waitFunction()
{
    static DataWaitFunction wait;
    return wait;
}

std::atomic<int> lockTimeoutMs{5000};

} // namespace

std::string dataErrorText(int code)
{
    if (code == 0)
        return {};
    return errorText(code);
}

void setDataWaitFunction(DataWaitFunction wait)
{
    waitFunction() = std::move(wait);
}

void dataWait(int ms)
{
    if (const auto& wait = waitFunction())
        wait(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void setDataLockTimeout(int ms)
{
    lockTimeoutMs = ms;
}
int dataLockTimeout()
{
    return lockTimeoutMs;
}

} // namespace rt

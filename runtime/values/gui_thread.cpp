#include "runtime/values/gui_thread.h"

#include <thread>

namespace rt {
namespace {

// Set while the process's static objects are made, which happens on its main thread.
const std::thread::id mainThread = std::this_thread::get_id();

} // namespace

bool onGuiThread()
{
    return std::this_thread::get_id() == mainThread;
}

} // namespace rt

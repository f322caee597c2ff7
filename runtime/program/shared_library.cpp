/*
 * Opens a library with dlopen and finds its functions with dlsym, keeping the text of a failure.
 */
#include "runtime/program/shared_library.h"

#include <dlfcn.h>

namespace rt {

SharedLibrary::SharedLibrary(const std::string& fileName)
{
    handle_ = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = ::dlerror();
        error_ = why != nullptr ? why : fileName + ": cannot be loaded";
    }
}

void* SharedLibrary::address(const char* name)
{
    // error_ still holds the reason the load failed.
    if (handle_ == nullptr)
        return nullptr;
    ::dlerror();
    // The dlerror() call above clears any older message, so one read below belongs to this lookup.
    void* found = ::dlsym(handle_, name);
    if (found == nullptr) {
        const char* why = ::dlerror();
        error_ = why != nullptr ? why : std::string(name) + ": not found";
    }
    return found;
}

} // namespace rt

// A system library loaded when it is first needed instead of at the program's start. Libraries that
// only some commands use (the spelling dictionary, the ODBC driver manager, the password hashing)
// would otherwise be loaded and relocated before the first window opens.
// The library stays loaded for the rest of the process: the functions taken from it may be kept.
#pragma once

#include <string>

namespace rt {

class SharedLibrary {
public:
    // Loads the library by its file name as the dynamic linker finds it ("libm.so.6").
    explicit SharedLibrary(const std::string& fileName);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // Why the library or the last function asked for could not be found; empty when all went well.
    const std::string& error() const { return error_; }

    // The function of that name, or nullptr (with error() saying why).
    template <typename Function> Function function(const char* name)
    {
        return reinterpret_cast<Function>(address(name));
    }

private:
    void* address(const char* name);

    void* handle_ = nullptr;
    std::string error_;
};

} // namespace rt

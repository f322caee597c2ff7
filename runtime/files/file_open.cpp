#include "runtime/files/file_open.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "runtime/data/data_errors.h"

namespace fs = std::filesystem;

namespace rt::files {

int openFile(const std::string& path, bool writable, bool create, bool truncate, std::FILE*& file)
{
    file = nullptr;
    std::error_code ec;
    const fs::path p(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        return DataErr::PathNotFound;
    if (fs::exists(p, ec) && !fs::is_regular_file(p, ec))
        return DataErr::AccessDenied;
    const bool exists = fs::exists(p, ec);
    if (!exists && !create)
        return DataErr::FileNotFound;
    const char* mode = truncate || !exists ? "w+b" : (writable ? "r+b" : "rb");
    file = std::fopen(path.c_str(), mode);
    if (!file)
        return errno == ENOENT ? DataErr::FileNotFound : DataErr::AccessDenied;
    return 0;
}

} // namespace rt::files

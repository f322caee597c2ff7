/*
 * Divides a stored table name into a path with forward slashes and a name inside the file.
 */
#include "runtime/data/physical_name.h"

namespace rt {

PhysicalName splitPhysicalName(std::string_view physical)
{
    while (!physical.empty() && physical.front() == ' ')
        physical.remove_prefix(1);
    while (!physical.empty() && physical.back() == ' ')
        physical.remove_suffix(1);
    PhysicalName out;
    std::string_view file = physical;
    // The backslash form is tried first: "D:\A.TPS\!T" gives path "D:/A.TPS" and name "T"; without
    // a mark nameInFile stays empty.
    for (std::string_view mark : {"\\!", "/!"}) {
        const auto at = physical.rfind(mark);
        if (at != std::string_view::npos) {
            file = physical.substr(0, at);
            out.nameInFile = std::string(physical.substr(at + 2));
            break;
        }
    }
    out.path.reserve(file.size());
    for (char c : file)
        out.path += c == '\\' ? '/' : c;
    return out;
}

} // namespace rt

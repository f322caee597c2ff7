#include "hospital/worker_name.h"

#include "runtime/values/text.h"

namespace hospital {

namespace {

// The first character of a text, whole when it takes more than one byte.
std::string_view initial(std::string_view text)
{
    return text.substr(0, rt::firstCharsLength(text, 1));
}

} // namespace

std::string workerName(std::string_view surname, std::string_view name, std::string_view patronymic)
{
    std::string out(rt::clip(surname));
    if (rt::blank(name))
        return out;
    out += ' ';
    out += initial(name);
    if (!rt::blank(patronymic)) {
        out += '.';
        out += initial(patronymic);
        out += '.';
    }
    return out;
}

} // namespace hospital

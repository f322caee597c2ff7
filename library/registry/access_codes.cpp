/*
 * Holds one function for the whole process that asks for an access code and forwards each request
 * to it; while it is empty, the request is logged and answered NotSet.
 */
#include "library/registry/access_codes.h"

#include "library/registry/procedure_registry.h"

#include <utility>

namespace lib {
namespace {

AccessCodeAsker& asker()
{
    // Being local, the static is built on first use, so it exists however early the setter is
    // called.
    static AccessCodeAsker function;
    return function;
}

} // namespace

void setAccessCodeAsker(AccessCodeAsker function)
{
    asker() = std::move(function);
}

AccessAnswer askAccessCode(std::string_view setting, const std::string& title)
{
    if (!asker()) {
        logRunMessage("Access code " + std::string(setting) + ": no dialog is installed");
        return AccessAnswer::NotSet;
    }
    return asker()(setting, title);
}

} // namespace lib

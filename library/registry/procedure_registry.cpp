#include "library/registry/procedure_registry.h"

#include <map>

#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace lib {
namespace {

std::map<std::string, NamedProcedure, std::less<>>& registry()
{
    static std::map<std::string, NamedProcedure, std::less<>> table;
    return table;
}

std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Procedure names are Latin letters, digits and "_": upper-casing the ASCII letters suffices.
std::string key(std::string_view name)
{
    const std::size_t first = name.find_first_not_of(' ');
    std::string k(first == std::string_view::npos ? std::string_view{} : rt::clip(name.substr(first)));
    for (char& c : k) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return k;
}

void logMissing(std::string_view name)
{
    logRunMessage("Процедура не построена: " + std::string(name));
}

} // namespace

void registerProcedure(std::string_view name, NamedProcedure procedure)
{
    registry()[key(name)] = std::move(procedure);
}

void clearProcedures()
{
    registry().clear();
}

const NamedProcedure* findProcedure(std::string_view name)
{
    auto it = registry().find(key(name));
    return it == registry().end() ? nullptr : &it->second;
}

int startProcedure(std::string_view name)
{
    const NamedProcedure* procedure = findProcedure(name);
    if (procedure == nullptr) {
        logMissing(name);
        return 0;
    }
    return rt::start(*procedure); // a copy: the thread must not depend on the table's entry
}

bool callProcedure(std::string_view name)
{
    const NamedProcedure* procedure = findProcedure(name);
    if (procedure == nullptr) {
        logMissing(name);
        return false;
    }
    NamedProcedure run = *procedure; // the procedure may register others while it runs
    run();
    return true;
}

void logRunMessage(std::string line)
{
    logLines().push_back(std::move(line));
}

std::vector<std::string> runLog()
{
    return logLines();
}

void clearRunLog()
{
    logLines().clear();
}

} // namespace lib

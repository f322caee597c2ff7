#include "library/registry/procedure_registry.h"

#include <cstdint>
#include <map>
#include <optional>

#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace lib {
namespace {

// A registration and its place in the order of registrations: a later one replaces an earlier.
struct Entry {
    NamedProcedure procedure;
    std::uint64_t order = 0;
};

struct Waiting {
    std::uint64_t order = 0;
    std::function<void()> registers;
};

struct Registry {
    std::map<std::string, Entry, std::less<>> table;
    std::vector<Waiting> waiting;
    std::uint64_t next = 0;
    // The place of the waiting registration that is running.
    std::optional<std::uint64_t> running;
};

Registry& registry()
{
    static Registry r;
    return r;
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
    Registry& r = registry();
    const std::uint64_t order = r.running ? *r.running : r.next++;
    auto [it, added] = r.table.try_emplace(key(name));
    if (added || it->second.order <= order)
        it->second = {std::move(procedure), order};
}

void clearProcedures()
{
    Registry& r = registry();
    r.table.clear();
    r.waiting.clear();
}

void registerLater(std::function<void()> registers)
{
    Registry& r = registry();
    r.waiting.push_back({r.next++, std::move(registers)});
}

void registerWaiting()
{
    Registry& r = registry();
    while (!r.waiting.empty()) {
        std::vector<Waiting> waiting = std::move(r.waiting);
        r.waiting.clear();
        for (Waiting& w : waiting) {
            r.running = w.order;
            w.registers();
        }
        r.running.reset();
    }
}

const NamedProcedure* findProcedure(std::string_view name)
{
    Registry& r = registry();
    const std::string k = key(name);
    auto it = r.table.find(k);
    // A waiting registration may add this name, or replace a registration made before it.
    if (!r.waiting.empty() && (it == r.table.end() || it->second.order < r.waiting.back().order)) {
        registerWaiting();
        it = r.table.find(k);
    }
    return it == r.table.end() ? nullptr : &it->second.procedure;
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

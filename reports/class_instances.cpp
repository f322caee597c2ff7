/*
 * Keeps named objects alive between formula calls and makes them from factories registered by
 * kind. The kinds are shared by all threads under kindsMutex, while the instances sit in a
 * registry in the formula state and are used without a lock. Names and kinds are upper-cased both
 * when stored and when sought, so case does not matter. A kind must be registered before an
 * instance of it can be created. The pointers handed out stay owned by the registry and end with
 * the instance's disposal.
 */
#include "reports/class_instances.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "reports/formula_state.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace reports {

struct ClassRegistry {
    // In creation order, so that disposal at the thread's end runs newest first.
    std::vector<std::pair<std::string, std::unique_ptr<ClassInstance>>> instances;

    // A vector does not promise the order in which it destroys its elements, hence the loop: A, B,
    // C go as C, B, A. Each one has left the list before its destructor runs.
    ~ClassRegistry()
    {
        while (!instances.empty()) {
            auto last = std::move(instances.back());
            instances.pop_back();
        }
    }
};

void ClassRegistryDeleter::operator()(ClassRegistry* registry) const
{
    delete registry;
}

namespace {

std::mutex kindsMutex;
// Built on first use, so a kind can be registered during static initialisation. It takes no lock
// itself; callers hold kindsMutex.
std::map<std::string, ClassFactory, std::less<>>& kinds()
{
    static std::map<std::string, ClassFactory, std::less<>> all;
    return all;
}

// Shared by the threads: numbers start at 1 and are not reused after a disposal.
std::atomic<std::int64_t> lastNumber{0};

ClassRegistry& registry()
{
    auto& state = formulaState();
    if (!state.classes)
        state.classes.reset(new ClassRegistry);
    return *state.classes;
}

std::string upper(std::string_view text)
{
    return rt::upperText(text);
}

} // namespace

void registerClassKind(std::string_view kind, ClassFactory factory)
{
    std::lock_guard lock(kindsMutex);
    // An empty factory withdraws the kind; instances already made from it remain.
    if (!factory) {
        kinds().erase(upper(kind));
        return;
    }
    kinds()[upper(kind)] = std::move(factory);
}

bool classKindKnown(std::string_view kind)
{
    std::lock_guard lock(kindsMutex);
    return kinds().count(upper(kind)) != 0;
}

// Returns a copy, so the factory runs after the lock is released and may itself use the kind
// functions without a deadlock.
ClassFactory classKindFactory(std::string_view kind)
{
    std::lock_guard lock(kindsMutex);
    auto it = kinds().find(upper(kind));
    return it == kinds().end() ? ClassFactory() : it->second;
}

std::string className(std::string_view name)
{
    // Names that differ only after their 40th character mean the same instance.
    return rt::firstChars(upper(name), 40);
}

ClassInstance* findClassInstance(std::string_view name)
{
    const std::string key = className(name);
    for (auto& [n, instance] : registry().instances)
        if (n == key)
            return instance.get();
    return nullptr;
}

ClassInstance* createClassInstance(std::string_view name, std::string_view kind)
{
    // Null means that the name is taken, the kind is unknown or the factory made nothing; no
    // number is used up then.
    if (findClassInstance(name))
        return nullptr;
    const ClassFactory factory = classKindFactory(kind);
    if (!factory)
        return nullptr;
    auto instance = factory();
    if (!instance)
        return nullptr;
    instance->kind = upper(kind);
    instance->number = ++lastNumber;
    // Taken before the move; the object itself stays in place when the vector grows.
    auto* made = instance.get();
    registry().instances.emplace_back(className(name), std::move(instance));
    return made;
}

bool disposeClassInstance(std::string_view name)
{
    const std::string key = className(name);
    auto& all = registry().instances;
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->first == key) {
            auto gone = std::move(it->second); // destroyed after it left the registry
            // Erasing invalidates the iterator, so the loop must end here.
            all.erase(it);
            return true;
        }
    return false;
}

int classInstanceCount(std::string_view kind)
{
    // Upper-cased to match the stored kind; the count covers this registry's instances, not other
    // threads'.
    const std::string k = upper(kind);
    int count = 0;
    for (auto& [n, instance] : registry().instances)
        if (instance->kind == k)
            ++count;
    return count;
}

} // namespace reports

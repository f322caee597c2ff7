// The class instances that formulas keep across calls (AnyCLS): every program thread has its own
// registry of named instances. A class is a kind name ("LOOP", "XML") and a factory that the module
// building the class registers at program start; the registry itself knows no class.
//
//   registerClassKind("LOOP", [] { return std::make_unique<LoopInstance>(); });
//   ClassInstance* loop = createClassInstance("walk", "LOOP"); // nullptr: name taken, kind unknown
//   loop->operate("NEXT", "");
//   disposeClassInstance("walk");
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace reports {

class ClassInstance {
public:
    virtual ~ClassInstance() = default;
    // One operation of the class with its parameter (the word and the text after it).
    virtual std::string operate(std::string_view op, std::string_view parameter) = 0;

    std::string kind;        // the class, upper-cased
    std::int64_t number = 0; // identifies the instance within the process
};

using ClassFactory = std::function<std::unique_ptr<ClassInstance>()>;

// Process-wide: the classes that AnyCLS can make. A kind registered again replaces the factory; an
// empty factory takes the kind out of the classes.
void registerClassKind(std::string_view kind, ClassFactory factory);
bool classKindKnown(std::string_view kind);
// The factory of a kind, empty when none is registered (to put it back after a stand-in).
ClassFactory classKindFactory(std::string_view kind);

// Instance names are compared upper-cased and cut to 40 characters.
std::string className(std::string_view name);

// The running thread's instance of that name, or nullptr.
ClassInstance* findClassInstance(std::string_view name);
// Makes an instance of the kind under the name in the running thread's registry; nullptr when the
// name is taken or the kind unknown.
ClassInstance* createClassInstance(std::string_view name, std::string_view kind);
// Disposes of the running thread's instance; false when there is none of that name.
bool disposeClassInstance(std::string_view name);
// How many instances of the kind the running thread holds.
int classInstanceCount(std::string_view kind);

// The registry a formula state holds; its instances are disposed of with the state.
struct ClassRegistry;
struct ClassRegistryDeleter {
    void operator()(ClassRegistry* registry) const;
};
using ClassRegistryPtr = std::unique_ptr<ClassRegistry, ClassRegistryDeleter>;

} // namespace reports

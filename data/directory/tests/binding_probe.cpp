/*
 * Gives a test its own binding scope for the probe's life and asks it about names.
 */
#include "data/directory/tests/binding_probe.h"

#include "runtime/expressions/bindings.h"

namespace data::testing {

struct BindingProbe::State {
    // Declared before installed, which refers to it and so is destroyed first.
    rt::Bindings scope;
    rt::CurrentBindingsScope installed{scope};
};

BindingProbe::BindingProbe() : d(std::make_unique<State>()) {}
BindingProbe::~BindingProbe() = default;

bool BindingProbe::isBound(std::string_view name) const
{
    return d->scope.isBound(name);
}

bool BindingProbe::assign(std::string_view name, std::string_view text)
{
    return d->scope.assign(name, text);
}

} // namespace data::testing

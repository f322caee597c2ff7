/*
 * Passes evaluation, the error code and name lookups on to the evaluator's current bindings, and
 * lets a test replace those bindings for a while.
 */
#include "reports/tests/eval_probe.h"

#include "reports/formula_state.h"
#include "runtime/expressions/expression.h"

namespace reports::testing {

std::string evalText(std::string_view text)
{
    return rt::evaluateText(text);
}

int evalError()
{
    return rt::currentBindings().errorCode();
}

bool isBound(std::string_view name)
{
    return rt::currentBindings().isBound(name);
}

struct FreshScope::Impl {
    rt::Bindings scope;
    // Declared after scope because it refers to it: members are destroyed in reverse, so the scope
    // is uninstalled before it dies.
    rt::CurrentBindingsScope installed{scope};
};

FreshScope::FreshScope() : impl_(new Impl) {}

FreshScope::~FreshScope()
{
    // Must come before the delete, while the scope holding these bindings still exists.
    releaseFormulaBindings(formulaState());
    delete impl_;
}

} // namespace reports::testing

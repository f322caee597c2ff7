// A fresh binding scope installed for the probe's lifetime, to see what the directory binds. Kept
// apart from the tests' sources so that they need not include the evaluator's headers.
#pragma once

#include <memory>
#include <string_view>

namespace data::testing {

class BindingProbe {
public:
    BindingProbe();
    ~BindingProbe();
    bool isBound(std::string_view name) const;
    bool assign(std::string_view name, std::string_view text);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace data::testing

// Evaluation seen from test sources that run on program threads and so cannot include the
// evaluator's headers next to the thread runtime's.
#pragma once

#include <string>
#include <string_view>

namespace reports::testing {

std::string evalText(std::string_view text);
int evalError();
bool isBound(std::string_view name);

// A binding scope of its own, installed as current while it lives.
class FreshScope {
public:
    FreshScope();
    ~FreshScope();
    FreshScope(const FreshScope&) = delete;
    FreshScope& operator=(const FreshScope&) = delete;

private:
    struct Impl;
    Impl* impl_;
};

} // namespace reports::testing

// Helpers of the formula tests: a fresh thread (its own binding scope and formula state) and
// evaluation by text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "reports/formula_state.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/expression.h"

namespace reports::testing {

// Runs body on a new OS thread: a scope and a formula state of its own, gone afterwards.
inline void onFreshThread(const std::function<void()>& body)
{
    std::thread t(body);
    t.join();
}

// As onFreshThread, with the vocabulary bound for runs.
inline void withVocabulary(const std::function<void()>& body)
{
    onFreshThread([&] {
        BindAll("ALL");
        body();
    });
}

inline std::string eval(std::string_view text)
{
    return rt::evaluateText(text);
}

inline int errorCode()
{
    return rt::currentBindings().errorCode();
}

} // namespace reports::testing

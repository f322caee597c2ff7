// The expressions that CALC and Filtr compiled lately on the thread: a condition evaluated for every
// record is compiled once.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/expressions/expression.h"

namespace reports {

struct ExpressionCache {
    static constexpr std::size_t Capacity = 64;
    std::unordered_map<std::string, rt::Expression> compiled;

    // A copy, so that an evaluation keeps its expression even when a nested one refills the cache.
    rt::Expression get(std::string_view text)
    {
        auto it = compiled.find(std::string(text));
        if (it != compiled.end())
            return it->second;
        if (compiled.size() >= Capacity)
            compiled.clear();
        return compiled.emplace(std::string(text), rt::Expression::compile(text)).first->second;
    }
};

} // namespace reports

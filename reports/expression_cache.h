// The expressions that CALC and Filtr compiled lately on the thread: a condition evaluated for every
// record is compiled once, and its names are resolved once while the thread's bindings stay the same.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/expressions/expression.h"

namespace reports {

struct ExpressionCache {
    static constexpr std::size_t Capacity = 64;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::shared_ptr<const rt::Expression>, TextHash, std::equal_to<>>
        compiled;

    // Shared with the cache, so that an evaluation keeps its expression even when a nested one
    // refills the cache, and the names it resolved serve the next evaluation of the same text.
    std::shared_ptr<const rt::Expression> get(std::string_view text)
    {
        if (auto it = compiled.find(text); it != compiled.end())
            return it->second;
        if (compiled.size() >= Capacity)
            compiled.clear();
        auto made = std::make_shared<const rt::Expression>(rt::Expression::compile(text));
        compiled.emplace(std::string(text), made);
        return made;
    }
};

} // namespace reports

// libFuzzer target of the formula functions: the input is split at its first NUL byte; the first
// part runs as a formula program through PRG, both parts go through CompileFind in every dialect,
// and the compiled formula condition is evaluated. Nothing may crash, hang or leak, and no search
// text may call a function other than Find1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/expression.h"

namespace {

int sideEffects = 0;

struct World {
    World()
    {
        reports::BindAll("ALL");
        // A function with an effect, reachable only by a formula that calls it by name.
        rt::Bindings& scope = rt::currentBindings();
        scope.bindProcedure("EFFECT", 1, [](std::span<const std::string>) {
            ++sideEffects;
            return std::string("1");
        });
        // Process-wide effects that would disturb the fuzzer itself: the current folder and the
        // number associations, which grow with every new name.
        scope.bindProcedure("SPATH", 1, [](std::span<const std::string>) { return std::string(); });
        scope.bindProcedure("TAS", 3, [](std::span<const std::string>) { return std::string(); });
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view first = input.substr(0, nul);
    const std::string_view second =
        nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    reports::PRG(first);
    for (const char* mode : {"", "1", "SE1", "1SP1", "X"}) {
        const std::string condition = reports::CompileFind(first, second.empty() ? "B_1" : second, mode);
        if (std::string_view(mode).empty() && second.empty()) {
            const int before = sideEffects;
            rt::evaluateText(condition);
            if (sideEffects != before)
                std::abort(); // a search text reached a function
        }
    }
    reports::CALC(second, "1");
    reports::formulaState().run.named.clear();
    reports::formulaState().tempTotals.clear();
    for (std::string& b : reports::formulaState().B)
        b.clear();
    return 0;
}

// libFuzzer target: any text is compiled and evaluated against a scope with variables, a record,
// a group and procedures bound. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/expressions/expression.h"

namespace {

class FuzzRecord : public rt::BoundRecord {
public:
    int fieldCount() const override { return 3; }
    std::string_view fieldLabel(int f) const override
    {
        static const char* labels[] = {"AA15:NAMEMT", "AA15:PRICE", "AA15:DAT"};
        return labels[f];
    }
    void getField(int f, rt::Value& out) const override
    {
        if (f == 0)
            out.setText(name);
        else
            out.setInteger(f == 1 ? price : 80000);
    }
    bool setField(int f, std::string_view text) override
    {
        if (f != 0)
            return false;
        name.assign(text.substr(0, 60));
        return true;
    }
    std::string name = "Аппарат ЭКГ   ";
    std::int64_t price = 1500;
};

struct World {
    World()
    {
        b1 = "1";
        b2 = "abc  ";
        scope.bindVariable("B_1", b1);
        scope.bindVariable("B_2", b2);
        scope.bindVariable("\xD0\xA1PO", b2); // "СPO" with a Cyrillic С
        scope.bindRecord(record, "AA15");
        scope.bindProcedure("GrCount", 1, [](std::span<const std::string> p) { return p[0]; });
        scope.bindProcedure("LF", 0, [](std::span<const std::string>) { return std::string("\r\n"); });
        scope.bindProcedure("ARGS", 11, [](std::span<const std::string> p) {
            std::string r;
            for (const auto& s : p)
                r += s.substr(0, 100);
            return r;
        });
        // A procedure that evaluates a text itself, as the formula functions CALC and Filtr do.
        scope.bindProcedure("CALC", 1, [this](std::span<const std::string> p) {
            if (++nesting > 3) {
                --nesting;
                return std::string();
            }
            std::string r = rt::evaluateText(p[0], scope);
            --nesting;
            return r;
        });
    }
    std::string b1, b2;
    FuzzRecord record;
    rt::Bindings scope;
    int nesting = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const rt::Expression e = rt::Expression::compile(text);
    rt::Value v;
    e.evaluate(world.scope, v);
    // A second evaluation takes the cached resolution.
    e.test(world.scope);
    world.scope.assign("B_1", rt::valueText(v).substr(0, 100));
    return 0;
}

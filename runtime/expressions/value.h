// Values of the expression language: a text, an integer or a decimal number. Dates are day numbers
// and travel as integers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/values/decimal.h"

namespace rt {

struct Value {
    enum class Kind : std::uint8_t { Text, Integer, Decimal };

    Kind kind = Kind::Text;
    std::int64_t integer = 0;
    Decimal decimal;
    std::string text; // meaningful for Kind::Text only; keeps its capacity for reuse

    Value() = default;
    static Value ofText(std::string_view t)
    {
        Value v;
        v.setText(t);
        return v;
    }
    static Value ofInteger(std::int64_t i)
    {
        Value v;
        v.setInteger(i);
        return v;
    }

    void setText(std::string_view t)
    {
        kind = Kind::Text;
        text.assign(t.data(), t.size());
    }
    void setInteger(std::int64_t i)
    {
        kind = Kind::Integer;
        integer = i;
    }
    // Stored as an integer when it has no fraction and fits 64 bits, so that integer arithmetic
    // stays on the fast path.
    void setDecimal(const Decimal& d);
    bool isNumber() const { return kind != Kind::Text; }
};

// Canonical text of a value: a text as it is, a number without trailing zeros or point ("0" for 0).
std::string valueText(const Value& v);
void appendValueText(std::string& out, const Value& v);
// The text of a value without copying when it is a text; `scratch` holds a number's text.
std::string_view valueView(const Value& v, std::string& scratch);

// The whole number a text reads as, when it is a short one (at most 18 digits, no point, blanks
// around it): numberOf's reading of such a text; false for any other text.
bool readsAsWholeNumber(std::string_view text, std::int64_t& out);
// Adds n (0 to 9) to a whole number written as its shortest digits (no sign, no leading zero, at
// most 18 of them), where they stand: text then holds the sum as a number's text is written.
// False, text unchanged, for any other text or n.
bool addToDigits(std::string& text, std::int64_t n);

// Whether the value counts as a number in comparisons: a number, or a text that reads as one.
bool readsAsNumber(const Value& v);
// The value as a number (Kind::Integer or Kind::Decimal): a text that is no number gives 0.
Value numberOf(const Value& v);
// Truth of a value: false for a blank text and for anything that reads as the number 0.
bool isTrue(const Value& v);

} // namespace rt

// A group of variables bound for the evaluator as one record: each field is a name with a getter
// and a setter over a member of the thread's formula state.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/expressions/bindings.h"
#include "runtime/expressions/value.h"

namespace reports {

class FieldGroup : public rt::BoundRecord {
public:
    using Getter = std::function<void(rt::Value&)>;
    using Setter = std::function<bool(std::string_view)>;

    // lowest and highest: the texts that the lowest and highest values of the field's type give.
    void add(std::string label, Getter get, Setter set, std::string lowest = {}, std::string highest = {});
    void addText(std::string label, std::string& text);                      // any length
    void addFixed(std::string label, std::string& text, std::size_t width);  // STRING(width)
    void addCString(std::string label, std::string& text, std::size_t size); // CSTRING(size)
    template <class Int> void addInteger(std::string label, Int& value)
    {
        add(
            std::move(label), [&value](rt::Value& out) { out.setInteger(std::int64_t(value)); },
            [&value](std::string_view text) {
                value = Int(wholeNumber(text)); // wraps to the field's width, as the runtime stores it
                return true;
            },
            std::to_string(std::numeric_limits<Int>::min() + 0),
            std::to_string(std::numeric_limits<Int>::max() + 0));
    }

    // A text read as a number and cut toward zero (0 when it is no number).
    static std::int64_t wholeNumber(std::string_view text);

    int fieldCount() const override { return int(fields_.size()); }
    std::string_view fieldLabel(int field) const override { return fields_[std::size_t(field)].label; }
    void getField(int field, rt::Value& out) const override;
    bool setField(int field, std::string_view text) override;
    const std::string* textField(int field) const override { return fields_[std::size_t(field)].anyText; }
    // The text of any length that setField assigns, to be written in place; null for other fields.
    std::string* textInPlace(int field) { return fields_[std::size_t(field)].anyText; }
    // Position of a field by its label (upper-cased), -1 when none.
    int find(std::string_view label) const;
    std::string text(int field) const;
    const std::string& lowest(int field) const { return fields_[std::size_t(field)].lowest; }
    const std::string& highest(int field) const { return fields_[std::size_t(field)].highest; }
    bool isText(int field) const { return fields_[std::size_t(field)].text; }

private:
    struct Field {
        std::string label;
        Getter get;
        Setter set;
        std::string lowest;
        std::string highest;
        bool text = false;
        // A text of any length, read and written in place rather than through get and set (a
        // counter's field is read and written on every row of a scan).
        std::string* anyText = nullptr;
    };
    std::vector<Field> fields_;
};

} // namespace reports

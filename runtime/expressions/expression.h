// Expressions: compiled once from their text, evaluated many times against the current values of
// the names bound in a scope. The language is described in runtime/expressions/README.md.
//
//     rt::Bindings& scope = rt::currentBindings();
//     scope.bindRecord(aa15Buffer, "AA15");
//     rt::Expression filter = rt::Expression::compile("clip(AA15:NAMEMT) & ' ' & clip(AA15:MODEL) = 'X'");
//     for (...each record...) if (filter.test(scope)) ...;
//     if (scope.errorCode() != 0) ... // scope.errorText()
//
// Every evaluation first clears the scope's error state; a failing one (syntax, a name that is not
// bound, a wrong number of arguments, ...) sets it and gives an empty text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/expressions/bindings.h"
#include "runtime/expressions/value.h"

namespace rt {

namespace expr {
struct Program;
struct Resolution;
} // namespace expr

class Expression {
public:
    // Limits that keep one evaluation bounded whatever the text.
    static constexpr std::size_t MaxSourceLength = 65536; // bytes of an expression text
    static constexpr int MaxDepth = 200;                  // nesting of operators, calls, parentheses
    static constexpr std::size_t MaxTextLength = 1 << 20; // bytes of any value during evaluation

    Expression(); // an empty expression: evaluating it fails as a syntax error
    ~Expression();
    Expression(const Expression& other);
    Expression& operator=(const Expression& other);
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    static Expression compile(std::string_view text);

    // Whether the text compiled; names are only checked when evaluated against a scope.
    bool compiled() const;
    int compileError() const; // 0 or ExprErr::BadExpression
    const std::string& compileErrorDetail() const;
    const std::string& source() const;
    // The names the text uses, upper-cased, each with whether it is called; none when the text did
    // not compile. They stay valid as long as the expression.
    std::vector<std::pair<std::string_view, bool>> names() const;

    // Evaluates into `out`; false on failure, with the error left in `scope`.
    bool evaluate(Bindings& scope, Value& out) const;
    // The value as text; empty on failure.
    std::string evaluate(Bindings& scope) const;
    std::string evaluate() const { return evaluate(currentBindings()); }
    // The truth of the value (see isTrue); false on failure.
    bool test(Bindings& scope) const;

    // A counter "name + n" or "name - n" with a whole n, whose name holds a whole number and whose
    // sum fits 64 bits: clears the scope's error state and gives true with the sum, the value that
    // evaluate gives, without the temporaries or the text. False, nothing done, for any other
    // expression or value (evaluate then takes it). Nothing is evaluated while it runs.
    bool evaluateCounter(Bindings& scope, std::int64_t& sum) const;
    // A counter "name + n" whose name reads a text kept as such (a text variable, or a text field
    // kept in a string): that text, with n in increment; null for any other expression, or a name
    // that does not resolve. It holds while the scope's bindings stay as they are (its generation).
    const std::string* countedText(Bindings& scope, std::int64_t& increment) const;

private:
    // The names of a counter resolved against the scope (kept while its bindings stay the same);
    // null for an expression that is no counter.
    const expr::Resolution* counterResolution(Bindings& scope) const;

    std::shared_ptr<const expr::Program> program_;
    // Names resolved against the scope last evaluated with, reused while its bindings stay the same.
    // An Expression is not meant to be evaluated on two OS threads at once.
    mutable std::shared_ptr<const expr::Resolution> resolution_;
};

// Compiles and evaluates a text once: the value as text, empty on failure (error in `scope`).
std::string evaluateText(std::string_view text, Bindings& scope = currentBindings());

} // namespace rt

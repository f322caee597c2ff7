// Inside the evaluator: the compiled form of an expression, its names resolved against a scope,
// and the built-in functions.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/expressions/bindings.h"
#include "runtime/expressions/value.h"

namespace rt::expr {

enum class Op : std::uint8_t {
    Literal, // ref: index into literals
    Name,    // ref: index into names
    Call,    // ref: index into names; children: the arguments
    Neg,
    Not,
    Pow,
    Mul,
    Div,
    Mod,
    Add,
    Sub,
    Concat, // n-ary
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And, // n-ary
    Or,  // n-ary
    Xor,
};

struct Node {
    Op op = Op::Literal;
    std::int32_t first = 0; // children are kids[first .. first + count)
    std::int32_t count = 0;
    std::int32_t ref = 0;
};

struct NameUse {
    std::string key;     // upper-cased
    std::string written; // as the text writes it, for error details
    bool call = false;
    int arguments = 0;
};

struct Program {
    std::string source;
    int error = 0; // ExprErr::BadExpression when the text did not compile
    std::string errorDetail;
    std::vector<Node> nodes;
    std::vector<std::int32_t> kids;
    std::vector<Value> literals;
    std::vector<NameUse> names;
    std::int32_t root = -1;
    std::size_t slots = 0; // temporaries one evaluation needs
    // "name + n" or "name - n" with a whole number n (a counter's "B_1+1"): the name's index in
    // names and the number added, so that evaluating it adds to the name's whole number directly.
    std::int32_t incremented = -1;
    std::int64_t increment = 0;
};

std::shared_ptr<const Program> compileProgram(std::string_view text);

// A name use resolved: a binding, or a built-in function.
struct Resolved {
    std::shared_ptr<const Binding> binding;
    int builtin = -1;
};

struct Resolution {
    std::uint64_t generation = 0;
    int error = 0;
    std::string errorDetail;
    std::vector<Resolved> names;
};

std::shared_ptr<const Resolution> resolve(const Program& program, const Bindings& scope);

// Built-in functions. Each takes its evaluated arguments and gives 0 or an error number.
using BuiltinFunction = int (*)(std::span<Value> args, Value& out);
struct Builtin {
    std::string_view name; // upper case
    int minArguments;
    int maxArguments;
    BuiltinFunction function; // nullptr for CHOOSE, which the evaluator runs itself (lazily)
};
int findBuiltin(std::string_view upperName); // -1 when there is none
const Builtin& builtin(int id);
std::span<const Builtin> builtins();

// Shared with the built-ins.
int compareValues(const Value& a, const Value& b);
// Fails with BadExpression when a produced text is longer than the evaluator allows.
int checkLength(const Value& v);

} // namespace rt::expr

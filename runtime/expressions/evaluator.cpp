// Evaluation of a compiled expression against a binding scope.
#include <cmath>
#include <unordered_map>
#include <vector>

#include "runtime/expressions/expression.h"
#include "runtime/expressions/program.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"

namespace rt {

namespace expr {

namespace {

// A number operand: integers stay on the 64-bit path until they overflow.
struct Num {
    bool isDecimal = false;
    std::int64_t i = 0;
    Decimal d;
    Decimal asDecimal() const { return isDecimal ? d : Decimal::fromInt(i); }
    bool isZero() const { return isDecimal ? d.isZero() : i == 0; }
};

// Text goes through numberOf first, whose result is taken as a decimal unless it is an integer.
Num toNum(const Value& v)
{
    Num n;
    switch (v.kind) {
    case Value::Kind::Integer:
        n.i = v.integer;
        return n;
    case Value::Kind::Decimal:
        n.isDecimal = true;
        n.d = v.decimal;
        return n;
    case Value::Kind::Text:
        break;
    }
    const Value m = numberOf(v);
    if (m.kind == Value::Kind::Integer) {
        n.i = m.integer;
    } else {
        n.isDecimal = true;
        n.d = m.decimal;
    }
    return n;
}

// Two integers are compared directly, without a subtraction that could overflow; if either side is
// a decimal, both are widened to Decimal.
int compareNums(const Num& a, const Num& b)
{
    if (!a.isDecimal && !b.isDecimal)
        return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    return compare(a.asDecimal(), b.asDecimal());
}

int setChecked(const std::optional<Decimal>& d, Value& out)
{
    if (!d)
        return ExprErr::BadExpression; // the whole part needs more than 31 digits
    out.setDecimal(*d);
    return 0;
}

// Integral power by squaring; nullopt on overflow.
std::optional<Decimal> power(Decimal base, std::uint64_t e)
{
    std::optional<Decimal> result = Decimal::fromInt(1);
    while (e > 0) {
        // For e = 5, binary 101, the low bit takes base into the result, the zero bit takes
        // nothing, and the last bit multiplies by base^4, which gives base^5. With e = 0 the loop
        // is skipped and the result is 1, for a zero base too.
        if (e & 1) {
            result = Decimal::multiply(*result, base);
            if (!result)
                return std::nullopt;
        }
        e >>= 1;
        // After the last bit no further square is taken, because it could overflow although the
        // result itself fits.
        if (e > 0) {
            auto sq = Decimal::multiply(base, base);
            if (!sq)
                return std::nullopt;
            base = *sq;
        }
    }
    return result;
}

// Returns 0 or an error code. Addition, subtraction and multiplication try 64-bit integers first
// and move to Decimal when an operand is a decimal or the result does not fit, so INT64_MAX + 1
// does not wrap around. out may be the same object as left, since both operands are copied into a
// and b before it is written.
int arithmetic(Op op, const Value& left, const Value& right, Value& out)
{
    const Num a = toNum(left);
    const Num b = toNum(right);
    const bool ints = !a.isDecimal && !b.isDecimal;
    std::int64_t r;
    switch (op) {
    case Op::Add:
        if (ints && !__builtin_add_overflow(a.i, b.i, &r)) {
            out.setInteger(r);
            return 0;
        }
        return setChecked(Decimal::add(a.asDecimal(), b.asDecimal()), out);
    case Op::Sub:
        if (ints && !__builtin_sub_overflow(a.i, b.i, &r)) {
            out.setInteger(r);
            return 0;
        }
        return setChecked(Decimal::subtract(a.asDecimal(), b.asDecimal()), out);
    case Op::Mul:
        if (ints && !__builtin_mul_overflow(a.i, b.i, &r)) {
            out.setInteger(r);
            return 0;
        }
        return setChecked(Decimal::multiply(a.asDecimal(), b.asDecimal()), out);
    case Op::Div:
        if (b.isZero())
            return ExprErr::BadExpression;
        // Integers stay integers only when the division leaves no remainder: 6 / 3 is 2, while 7 /
        // 2 goes on to the decimal division. -1 is kept out because INT64_MIN / -1, and the % in
        // this very test, would overflow.
        if (ints && b.i != -1 && a.i % b.i == 0) {
            out.setInteger(a.i / b.i);
            return 0;
        }
        return setChecked(Decimal::divide(a.asDecimal(), b.asDecimal(), 15), out);
    case Op::Mod: {
        if (b.isZero())
            return ExprErr::BadExpression;
        if (ints) {
            // Any integer leaves remainder 0 with -1, and answering directly avoids INT64_MIN %
            // -1, which overflows.
            out.setInteger(b.i == -1 ? 0 : a.i % b.i);
            return 0;
        }
        // a - b * (a / b cut toward zero): the remainder takes the sign of a.
        auto q = Decimal::divide(a.asDecimal(), b.asDecimal(), Decimal::MaxDigits);
        if (!q)
            return ExprErr::BadExpression;
        // For -7.5 and 2 the quotient -3.75 is cut to -3, the product is -6, and the remainder is
        // -1.5.
        auto p = Decimal::multiply(q->truncated(0), b.asDecimal());
        if (!p)
            return ExprErr::BadExpression;
        return setChecked(Decimal::subtract(a.asDecimal(), *p), out);
    }
    case Op::Pow: {
        const Decimal e = b.asDecimal();
        if (e == e.truncated(0)) {
            const Decimal base = a.asDecimal();
            const std::int64_t n = e.toInt();
            // Adding 1 before negating keeps INT64_MIN in range: -(n + 1) is then INT64_MAX, and
            // the last 1 is added unsigned. For n = -3 it is 2 + 1 = 3.
            const std::uint64_t magnitude = n < 0 ? std::uint64_t(-(n + 1)) + 1 : std::uint64_t(n);
            auto p = power(base, magnitude);
            if (n >= 0)
                return setChecked(p, out);
            if (!p) {
                out.setInteger(0); // 1 over a number too large to hold
                return 0;
            }
            if (p->isZero())
                return ExprErr::BadExpression;
            return setChecked(Decimal::divide(Decimal::fromInt(1), *p, Decimal::MaxDigits), out);
        }
        const double v = std::pow(a.asDecimal().toDouble(), e.toDouble());
        if (!std::isfinite(v) || std::fabs(v) >= 1e30)
            return ExprErr::BadExpression; // a root of a negative number, or too large
        out.setDecimal(Decimal::fromDouble(v, 15));
        return 0;
    }
    default:
        return ExprErr::BadExpression;
    }
}

} // namespace

// Compares as numbers only when both values read as numbers, and as text otherwise, so a number
// against a word is compared by its text form.
int compareValues(const Value& a, const Value& b)
{
    if (readsAsNumber(a) && readsAsNumber(b))
        return compareNums(toNum(a), toNum(b));
    std::string sa, sb;
    return compareText(valueView(a, sa), valueView(b, sb));
}

int checkLength(const Value& v)
{
    return v.kind == Value::Kind::Text && v.text.size() > Expression::MaxTextLength ? ExprErr::BadExpression
                                                                                    : 0;
}

// Looks up each entry of the name table and stores the result under the same index, so nodes reach
// it through ref. Names in branches that evaluation would skip are checked too, so an unknown one
// fails the expression either way. The first error ends the loop and leaves later entries empty;
// callers must look at error before using names.
std::shared_ptr<const Resolution> resolve(const Program& program, const Bindings& scope)
{
    auto r = std::make_shared<Resolution>();
    r->generation = scope.generation();
    r->names.resize(program.names.size());
    for (std::size_t i = 0; i < program.names.size(); ++i) {
        const NameUse& use = program.names[i];
        Resolved& res = r->names[i];
        auto b = scope.find(use.key);
        if (use.call) {
            // A procedure in scope takes precedence over a builtin of the same name; a variable of
            // that name does not hide the builtin.
            if (b && b->kind == Binding::Kind::Procedure) {
                // Fewer arguments than parameters are allowed, more are not; call() relies on this
                // bound when it fills its parameter list.
                if (use.arguments > b->parameters) {
                    r->error = ExprErr::WrongParameterCount;
                    r->errorDetail = use.written;
                    break;
                }
                res.binding = std::move(b);
                continue;
            }
            const int id = findBuiltin(use.key);
            if (id < 0) {
                r->error = ExprErr::UnknownFunction;
                r->errorDetail = use.written;
                break;
            }
            const Builtin& f = builtin(id);
            if (use.arguments < f.minArguments || use.arguments > f.maxArguments) {
                r->error = ExprErr::WrongParameterCount;
                r->errorDetail = use.written;
                break;
            }
            res.builtin = id;
            continue;
        }
        if (!b || b->kind == Binding::Kind::Procedure) {
            r->error = ExprErr::UnknownVariable;
            r->errorDetail = use.written;
            break;
        }
        res.binding = std::move(b);
    }
    return r;
}

namespace {

// Walks the tree recursively and keeps temporaries in one flat slot vector, whose size the
// compiler computed in advance. The vector must not grow during a walk, since references to slots
// are held across nested eval calls.
class Evaluator {
public:
    Evaluator(const Program& p, const Resolution& r, std::vector<Value>& slots) : p_(p), r_(r), slots_(slots)
    {
    }

    int error = 0;
    std::string detail;

    // Evaluates the node at index into out. Slots from top upward are free for this node, while
    // those below belong to the nodes above it; out must lie outside the free range, because
    // operands overwrite it. On false, error is set and out holds no usable value.
    bool eval(std::int32_t index, Value& out, std::size_t top)
    {
        const Node& n = p_.nodes[std::size_t(index)];
        const std::int32_t* kids = p_.kids.data() + n.first;
        switch (n.op) {
        case Op::Literal:
            out = p_.literals[std::size_t(n.ref)];
            return true;
        case Op::Name:
            read(*r_.names[std::size_t(n.ref)].binding, out);
            return true;
        case Op::Call:
            return call(n, kids, out, top);
        case Op::Neg: {
            if (!eval(kids[0], out, top))
                return false;
            const Num a = toNum(out);
            if (!a.isDecimal && a.i != INT64_MIN)
                out.setInteger(-a.i);
            else
                out.setDecimal(-a.asDecimal());
            return true;
        }
        case Op::Not:
            if (!eval(kids[0], out, top))
                return false;
            out.setInteger(isTrue(out) ? 0 : 1);
            return true;
        case Op::Pow:
        case Op::Mul:
        case Op::Div:
        case Op::Mod:
        case Op::Add:
        case Op::Sub: {
            const Value* right = nullptr;
            // The left value waits in out while the right one is computed at top, so the two never
            // share storage.
            if (!eval(kids[0], out, top) || !(right = operand(kids[1], top)))
                return false;
            return fail(arithmetic(n.op, out, *right, out), n);
        }
        case Op::Concat: {
            if (!eval(kids[0], out, top))
                return false;
            // A first operand that is not text is rendered into the slot's string and swapped in,
            // so that later parts can be appended to out.text.
            if (out.kind != Value::Kind::Text) {
                std::string& t = slots_[top].text;
                t.clear();
                appendValueText(t, out);
                out.text.swap(t);
                out.kind = Value::Kind::Text;
            }
            Value& part = slots_[top];
            for (std::int32_t i = 1; i < n.count; ++i) {
                if (!eval(kids[i], part, top + 1))
                    return false;
                appendValueText(out.text, part);
                if (!fail(checkLength(out), n))
                    return false;
            }
            return true;
        }
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge: {
            const Value* right = nullptr;
            if (!eval(kids[0], out, top) || !(right = operand(kids[1], top)))
                return false;
            const int c = compareValues(out, *right);
            bool r = false;
            switch (n.op) {
            case Op::Eq:
                r = c == 0;
                break;
            case Op::Ne:
                r = c != 0;
                break;
            case Op::Lt:
                r = c < 0;
                break;
            case Op::Gt:
                r = c > 0;
                break;
            case Op::Le:
                r = c <= 0;
                break;
            default:
                r = c >= 0;
                break;
            }
            out.setInteger(r ? 1 : 0);
            return true;
        }
        case Op::And:
        case Op::Or: {
            // Evaluated from the left and only as far as needed.
            const bool stopOn = n.op == Op::Or;
            // Each operand overwrites out, and the result is always 1 or 0, never an operand's own
            // value. In "a or f(x)" a true a ends the loop, so f is not called.
            for (std::int32_t i = 0; i < n.count; ++i) {
                if (!eval(kids[i], out, top))
                    return false;
                if (isTrue(out) == stopOn) {
                    out.setInteger(stopOn ? 1 : 0);
                    return true;
                }
            }
            out.setInteger(stopOn ? 0 : 1);
            return true;
        }
        case Op::Xor: {
            Value& right = slots_[top];
            if (!eval(kids[0], out, top) || !eval(kids[1], right, top + 1))
                return false;
            out.setInteger(isTrue(out) != isTrue(right) ? 1 : 0);
            return true;
        }
        }
        return fail(ExprErr::BadExpression, n);
    }

private:
    // The right operand of a binary operator: a literal is used where it stands, anything else is
    // evaluated into the slot at `top`. nullptr when the evaluation failed.
    const Value* operand(std::int32_t index, std::size_t top)
    {
        const Node& n = p_.nodes[std::size_t(index)];
        if (n.op == Op::Literal)
            return &p_.literals[std::size_t(n.ref)];
        Value& slot = slots_[top];
        return eval(index, slot, top + 1) ? &slot : nullptr;
    }

    // Passes success through: a code of 0 gives true, so results of arithmetic and checkLength can
    // be returned in one step. Only calls put their name into detail; errors of operators leave it
    // unset.
    bool fail(int code, const Node& n)
    {
        if (code == 0)
            return true;
        error = code;
        if (n.op == Op::Call)
            detail = p_.names[std::size_t(n.ref)].written;
        return false;
    }

    static void read(const Binding& b, Value& out)
    {
        switch (b.kind) {
        case Binding::Kind::Text:
            out.setText(*b.text);
            break;
        case Binding::Kind::Field:
            b.record->getField(b.field, out);
            break;
        case Binding::Kind::Record:
            out.kind = Value::Kind::Text;
            b.record->getRecord(out.text);
            break;
        case Binding::Kind::Procedure:
            out.setText({});
            break;
        }
    }

    bool call(const Node& n, const std::int32_t* kids, Value& out, std::size_t top)
    {
        const Resolved& res = r_.names[std::size_t(n.ref)];
        if (res.binding) {
            const Binding& b = *res.binding;
            // Sized by the declared parameters, not the arguments passed, so parameters left out
            // arrive as empty strings.
            std::vector<std::string> params(std::size_t(b.parameters));
            for (std::int32_t i = 0; i < n.count; ++i) {
                Value& arg = slots_[top];
                if (!eval(kids[i], arg, top + 1))
                    return false;
                params[std::size_t(i)] = valueText(arg);
            }
            out.text = b.procedure(params);
            out.kind = Value::Kind::Text;
            return fail(checkLength(out), n);
        }
        const Builtin& f = builtin(res.builtin);
        // A builtin without a function is choose, which must not have its arguments evaluated up
        // front.
        if (!f.function)
            return choose(n, kids, out, top);
        for (std::int32_t i = 0; i < n.count; ++i) {
            // Argument i lands in slot top + i and uses temporaries from top + i + 1 on, so
            // finished arguments stay untouched and end up side by side for the span below. needOf
            // in the compiler counts with this layout.
            if (!eval(kids[i], slots_[top + std::size_t(i)], top + std::size_t(i) + 1))
                return false;
        }
        const int code = f.function(std::span(slots_.data() + top, std::size_t(n.count)), out);
        return fail(code != 0 ? code : checkLength(out), n);
    }

    // choose(condition, a, b) and choose(n, v1, v2, ..., vk): only the chosen value is evaluated.
    bool choose(const Node& n, const std::int32_t* kids, Value& out, std::size_t top)
    {
        if (!eval(kids[0], out, top))
            return false;
        std::int32_t pick;
        // Three arguments always mean the condition form, so an index cannot select between just
        // two values.
        if (n.count == 3) {
            pick = isTrue(out) ? 1 : 2;
        } else {
            const Num k = toNum(out);
            const std::int64_t i = k.isDecimal ? k.d.toInt() : k.i;
            // In choose(n, a, b, c), n = 2 picks kids[2], which is b; 0, negative numbers and
            // anything from 4 up fall back to the last value, c.
            pick = i >= 1 && i < n.count ? std::int32_t(i) : n.count - 1;
        }
        return eval(kids[pick], out, top);
    }

    const Program& p_;
    const Resolution& r_;
    std::vector<Value>& slots_;
};

} // namespace

} // namespace expr

namespace {

// Temporaries are reused between evaluations: each evaluation takes a set out of this pool and
// gives it back when done, so nested evaluations and program threads that switch in the middle of
// one never share a set.
thread_local std::vector<std::vector<Value>> spareSlots;

} // namespace

Expression::Expression()
{
    // Built once and shared, so that a default-constructed expression has a program to point at
    // and the accessors need no null check.
    static const std::shared_ptr<const expr::Program> empty = expr::compileProgram("");
    program_ = empty;
}
Expression::~Expression() = default;
Expression::Expression(const Expression& other) : program_(other.program_), resolution_(other.resolution_) {}
Expression& Expression::operator=(const Expression& other)
{
    program_ = other.program_;
    resolution_ = other.resolution_;
    return *this;
}
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression Expression::compile(std::string_view text)
{
    Expression e;
    e.program_ = expr::compileProgram(text);
    return e;
}

bool Expression::compiled() const
{
    return program_->error == 0;
}

int Expression::compileError() const
{
    return program_->error;
}

const std::string& Expression::compileErrorDetail() const
{
    return program_->errorDetail;
}

const std::string& Expression::source() const
{
    return program_->source;
}

// One entry per occurrence, with true for calls; an expression that failed to compile has none.
// The views point into the program, so they are valid only as long as some expression holds it.
std::vector<std::pair<std::string_view, bool>> Expression::names() const
{
    std::vector<std::pair<std::string_view, bool>> out;
    if (program_->error != 0)
        return out;
    out.reserve(program_->names.size());
    for (const expr::NameUse& use : program_->names)
        out.emplace_back(use.key, use.call);
    return out;
}

namespace {

// "name + n" where the name holds a whole number (an integer, or a text that reads as one without
// a point) and the sum fits: the sum, as the general evaluation gives it, without its temporaries.
// False, out undefined, for anything else, which the general evaluation then takes.
bool incrementedSum(const expr::Program& p, const expr::Resolution& r, Value& scratch, std::int64_t& sum)
{
    const Binding* b = r.names[std::size_t(p.incremented)].binding.get();
    if (!b || (b->kind != Binding::Kind::Text && b->kind != Binding::Kind::Field))
        return false;
    std::int64_t n = 0;
    if (b->kind == Binding::Kind::Text) {
        if (!readsAsWholeNumber(*b->text, n))
            return false;
    } else if (const std::string* text = b->record->textField(b->field)) {
        if (!readsAsWholeNumber(*text, n))
            return false;
    } else {
        // There is no stored text to look at, so the field's value is fetched into scratch: an
        // integer is taken directly, text has to read as a whole number, and a decimal is refused.
        b->record->getField(b->field, scratch);
        if (scratch.kind == Value::Kind::Integer)
            n = scratch.integer;
        else if (scratch.kind != Value::Kind::Text || !readsAsWholeNumber(scratch.text, n))
            return false;
    }
    // An overflow counts as a refusal, so the general evaluation can produce the decimal sum.
    return !__builtin_add_overflow(n, p.increment, &sum);
}

// Uses out as scratch space, so after false it may hold the field's value; evaluate() then
// overwrites it.
bool incremented(const expr::Program& p, const expr::Resolution& r, Value& out)
{
    std::int64_t sum = 0;
    if (!incrementedSum(p, r, out, sum))
        return false;
    out.setInteger(sum);
    return true;
}

} // namespace

// Clears the scope's error first, then can stop at a compile error, a resolution error or an
// evaluation error, in that order. Each failure is reported through the scope and leaves out as
// empty text.
bool Expression::evaluate(Bindings& scope, Value& out) const
{
    scope.clearError();
    const expr::Program& p = *program_;
    if (p.error != 0) {
        scope.setError(p.error, p.errorDetail);
        out.setText({});
        return false;
    }
    // A local reference keeps this resolution alive even when a nested evaluation of the same
    // expression replaces resolution_.
    std::shared_ptr<const expr::Resolution> r = resolution_;
    if (!r || r->generation != scope.generation()) {
        r = expr::resolve(p, scope);
        resolution_ = r;
    }
    if (r->error != 0) {
        scope.setError(r->error, r->errorDetail);
        out.setText({});
        return false;
    }
    if (p.incremented >= 0 && incremented(p, *r, out))
        return true;
    std::vector<Value> slots;
    if (!spareSlots.empty()) {
        slots.swap(spareSlots.back());
        spareSlots.pop_back();
    }
    // Only ever grown, and before the evaluator starts, because it holds references into the
    // vector.
    if (slots.size() < p.slots)
        slots.resize(p.slots);
    expr::Evaluator ev(p, *r, slots);
    const bool ok = ev.eval(p.root, out, 0);
    if (spareSlots.size() < 16) {
        // Keep the small buffers for the next evaluation, not the large texts of this one.
        for (Value& v : slots) {
            if (v.text.capacity() > 4096)
                std::string().swap(v.text);
        }
        spareSlots.push_back(std::move(slots));
    }
    if (!ok) {
        scope.setError(ev.error, ev.detail);
        out.setText({});
    }
    return ok;
}

// Returns null when the expression is not of the name plus number form. The pointer is owned by
// resolution_ and is valid until the expression is resolved again; the caller still has to check
// its error.
const expr::Resolution* Expression::counterResolution(Bindings& scope) const
{
    if (program_->incremented < 0)
        return nullptr;
    if (!resolution_ || resolution_->generation != scope.generation())
        resolution_ = expr::resolve(*program_, scope);
    return resolution_.get();
}

// On false nothing is reported and the scope's error stays as it was, so the caller can turn to
// evaluate().
bool Expression::evaluateCounter(Bindings& scope, std::int64_t& sum) const
{
    // Taken by reference: reading the name's field evaluates nothing that could resolve this
    // expression again and drop the resolution in use.
    const expr::Resolution* resolved = counterResolution(scope);
    if (!resolved)
        return false;
    const expr::Program& p = *program_;
    const expr::Resolution& r = *resolved;
    // The field's text, read where the name is a field, kept from call to call on this OS thread.
    thread_local Value scratch;
    const bool counted = r.error == 0 && incrementedSum(p, r, scratch, sum);
    if (scratch.text.capacity() > 4096)
        std::string().swap(scratch.text);
    if (counted)
        scope.clearError();
    return counted;
}

// Gives the text the counter is read from, without copying it or checking that it is a whole
// number; null when there is no such text. increment is set whenever the form matches, even if the
// result is null.
const std::string* Expression::countedText(Bindings& scope, std::int64_t& increment) const
{
    const expr::Resolution* r = counterResolution(scope);
    if (!r)
        return nullptr;
    const expr::Program& p = *program_;
    const Binding* b = r->error == 0 ? r->names[std::size_t(p.incremented)].binding.get() : nullptr;
    increment = p.increment;
    return !b                                ? nullptr
           : b->kind == Binding::Kind::Text  ? b->text
           : b->kind == Binding::Kind::Field ? b->record->textField(b->field)
                                             : nullptr;
}

std::string Expression::evaluate(Bindings& scope) const
{
    Value v;
    if (!evaluate(scope, v))
        return {};
    if (v.kind == Value::Kind::Text)
        return std::move(v.text);
    return valueText(v);
}

// An evaluation that fails counts as false, with the error left in the scope.
bool Expression::test(Bindings& scope) const
{
    Value v;
    return evaluate(scope, v) && isTrue(v);
}

std::string evaluateText(std::string_view text, Bindings& scope)
{
    // Formula functions evaluate the same few texts over and over (a condition per row): keep
    // them compiled. Entries are shared so that one stays alive while it is being evaluated, even
    // if a nested evaluation empties the cache.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Kept per thread, so the resolution that evaluate() updates inside a cached expression is not
    // shared between threads.
    thread_local std::unordered_map<std::string, std::shared_ptr<Expression>, Hash, std::equal_to<>> compiled;
    auto it = compiled.find(text);
    std::shared_ptr<Expression> e;
    if (it != compiled.end()) {
        e = it->second;
    } else {
        // At 256 entries the whole cache is dropped instead of tracking which are old. Texts that
        // fail to compile are cached as well.
        if (compiled.size() >= 256)
            compiled.clear();
        e = std::make_shared<Expression>(Expression::compile(text));
        compiled.emplace(std::string(text), e);
    }
    return e->evaluate(scope);
}

} // namespace rt

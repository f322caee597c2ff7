#include "reports/expression_list.h"

#include <charconv>
#include <memory>

#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/nesting.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/value.h"

namespace reports {

NestedEvaluation::NestedEvaluation() : NestedEvaluation(formulaState()) {}

NestedEvaluation::NestedEvaluation(FormulaState& state)
    : state_(state), allowed_(state.nesting < MaxNestedEvaluations)
{
    ++state.nesting;
    if (!allowed_)
        rt::currentBindings().setError(rt::ExprErr::BadExpression, "nested too deep");
}

NestedEvaluation::~NestedEvaluation()
{
    --state_.nesting;
}

namespace {

// The value as text into text, through value (both keep their storage), or the expression's own
// text when it fails (no message, the error state cleared).
void quietValue(const rt::Expression& expression, rt::Bindings& scope, FormulaState& state, rt::Value& value,
                std::string& text)
{
    NestedEvaluation nested(state);
    if (nested.allowed() && expression.evaluate(scope, value)) {
        text.clear();
        rt::appendValueText(text, value);
        return;
    }
    scope.clearError();
    setERR("");
    text = expression.source();
}

// The text a counter item adds to in place: its target's own text, where the counter reads that
// same text; null otherwise. Looked for again only when the scope's bindings have changed.
std::string* inPlaceText(const ExprItem& item, rt::Bindings& scope)
{
    ExprItem::InPlaceCount& count = item.inPlace;
    if (count.generation != scope.generation()) {
        std::string* own = item.AF.textInPlace();
        count.text = own && item.compiled.countedText(scope, count.by) == own ? own : nullptr;
        count.generation = scope.generation();
    }
    return count.text;
}

} // namespace

std::string quietValue(const rt::Expression& expression)
{
    rt::Value value;
    std::string text;
    quietValue(expression, rt::currentBindings(), formulaState(), value, text);
    return text;
}

namespace {

// CR LF pairs become blanks (without clipping).
std::string withoutLineBreaks(std::string_view text)
{
    return ChWord(text, "\r\n", " ", "") + std::string(text.size() - rt::clip(text).size(), ' ');
}

} // namespace

ExprList::ExprList() = default;
ExprList::~ExprList() = default;

void ExprList::SetQueue(ItemQueue* queue)
{
    if (queue) {
        queue_ = queue;
        return;
    }
    own_ = std::make_unique<ItemQueue>();
    queue_ = own_.get();
}

std::string ExprList::Init(std::string_view text)
{
    const std::string program = ParamValue(text);
    if (program.empty())
        return "";
    if (!queue_)
        SetQueue(nullptr);
    long position = 0;
    for (;;) {
        const std::string token = NextToken(position, program, ";", "'");
        const std::string item(leftJustified(withoutLineBreaks(token)));
        if (!item.empty() && item[0] == '!') {
            if (position == 0)
                break;
            continue;
        }
        if (blank(item))
            break;
        ExprItem e;
        long p = 0;
        e.FIE = NextToken(p, item, ":=", "'");
        if (p != 0 && std::size_t(p) < rt::charCount(rt::clip(item)))
            e.SOP = rt::charSlice(item, std::size_t(p), std::string::npos);
        if (!blank(DelLF(e.SOP))) {
            e.FIE = std::string(trimmed(DelLF(e.FIE)));
            e.AF = assignmentTarget(e.FIE);
            e.compiled = rt::Expression::compile(trimmed(e.SOP));
        } else {
            e.SOP.clear();
            e.compiled = rt::Expression::compile(trimmed(e.FIE));
        }
        queue_->push_back(std::move(e));
        if (position == 0)
            break;
    }
    return "1";
}

std::string ExprList::Evaluate(std::string_view mode, std::string_view noAssign)
{
    std::string result;
    Evaluate(mode, noAssign, result);
    return result;
}

void ExprList::Evaluate(std::string_view mode, std::string_view noAssign, std::string& result)
{
    result.clear();
    evaluate(formulaState(), rt::currentBindings(), !blank(mode), blank(noAssign), &result);
}

void ExprList::EvaluateEach(FormulaState& state, rt::Bindings& scope)
{
    evaluate(state, scope, false, true, nullptr);
}

void ExprList::evaluate(FormulaState& state, rt::Bindings& scope, bool firstWanted, bool assign,
                        std::string* result)
{
    state.breakSwitch = 0;
    if (!queue_)
        return;
    // A call made while one runs (a formula function evaluating this list again) has scratch storage
    // of its own.
    std::unique_ptr<Scratch> nestedScratch;
    Scratch* scratch = &scratch_;
    if (evaluating_) {
        nestedScratch = std::make_unique<Scratch>();
        scratch = nestedScratch.get();
    }
    const bool outer = !evaluating_;
    evaluating_ = true;
    struct Done {
        bool& evaluating;
        bool outer;
        ~Done()
        {
            if (outer)
                evaluating = false;
        }
    } done{evaluating_, outer};
    for (std::size_t i = 0; i < queue_->size(); ++i) {
        const ExprItem& item = (*queue_)[i];
        const bool wanted = result && (firstWanted ? i == 0 : i + 1 == queue_->size());
        // A counter ("B_1 := B_1 + 1" for every record of a scan) is added and written as its
        // number's text straight away, without the evaluator's temporaries: into its own text's
        // digits where it counts in the text it reads; anything it does not take (a name that
        // holds no whole number, an overflow, nesting too deep) is evaluated.
        const bool counts = state.nesting < MaxNestedEvaluations;
        std::string* own = counts && item.AF && assign ? inPlaceText(item, scope) : nullptr;
        std::int64_t sum = 0;
        if (own && rt::addToDigits(*own, item.inPlace.by)) {
            scope.clearError();
            if (wanted)
                result->assign(*own);
        } else if (counts && item.compiled.evaluateCounter(scope, sum)) {
            char digits[24];
            const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, sum);
            const std::string_view text(digits, std::size_t(end - digits));
            if (item.AF && assign)
                item.AF.set(text);
            if (wanted)
                result->assign(text);
        } else {
            quietValue(item.compiled, scope, state, scratch->value, scratch->text);
            if (item.AF && assign)
                item.AF.set(scratch->text);
            if (wanted)
                *result = rt::clip(scratch->text);
        }
        if (state.breakSwitch == 1)
            break;
    }
    // A long text is not kept for the next call.
    if (scratch->text.capacity() > 4096)
        std::string().swap(scratch->text);
    if (scratch->value.text.capacity() > 4096)
        std::string().swap(scratch->value.text);
}

void ExprList::Kill()
{
    if (queue_)
        queue_->clear();
    own_.reset();
    queue_ = nullptr;
}

namespace {

std::string withoutPrefix(std::string_view label)
{
    const std::size_t colon = label.find(':');
    return rt::upperText(colon == std::string_view::npos ? label : label.substr(colon + 1));
}

bool beginsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::string FieldPairList::Init(rt::BoundRecord& a, rt::BoundRecord& b, std::string_view targetPrefix,
                                std::string_view sourcePrefix, std::string_view list)
{
    a_ = &a;
    b_ = &b;
    pairs_.clear();
    const std::string names = rt::upperText(ParamValue(list));
    const std::string tp(rt::clip(targetPrefix)), sp(rt::clip(sourcePrefix));
    int nextTarget = 0;
    // Pairs a source field with the next fitting target; false when A has no more fields.
    auto pair = [&](int source) {
        while (nextTarget < a.fieldCount()) {
            const int target = nextTarget++;
            if (tp.empty() || beginsWith(withoutPrefix(a.fieldLabel(target)), tp)) {
                pairs_.push_back({target, source});
                return true;
            }
        }
        return false;
    };
    if (!blank(names)) {
        std::string_view rest = names;
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view element = trimmed(rest.substr(0, comma));
            if (element.empty())
                break;
            int source = -1;
            if (element.find_first_not_of("0123456789") == std::string_view::npos) {
                const std::int64_t n = wholeNumber(element);
                if (n >= 1 && n <= b.fieldCount())
                    source = int(n - 1);
            } else {
                for (int f = 0; f < b.fieldCount() && !blank(b.fieldLabel(f)); ++f)
                    if (rt::upperText(b.fieldLabel(f)) == element) {
                        source = f;
                        break;
                    }
            }
            if (source >= 0 && !pair(source))
                break;
            if (comma == std::string_view::npos)
                break;
            rest = rest.substr(comma + 1);
        }
    } else {
        for (int f = 0; f < b.fieldCount(); ++f) {
            if (!sp.empty() && !beginsWith(withoutPrefix(b.fieldLabel(f)), sp))
                continue;
            if (!pair(f))
                break;
        }
    }
    return numberText(std::int64_t(pairs_.size()));
}

void FieldPairList::Copy()
{
    for (const Pair& p : pairs_) {
        // A text kept as such is given as it stands, without a copy through value_.
        if (const std::string* text = b_->textField(p.source)) {
            a_->setField(p.target, *text);
            continue;
        }
        b_->getField(p.source, value_);
        a_->setField(p.target, rt::valueView(value_, text_));
    }
}

void FieldPairList::Kill()
{
    pairs_.clear();
    a_ = b_ = nullptr;
}

} // namespace reports

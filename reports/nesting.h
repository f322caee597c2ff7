// Formula functions that evaluate formulas (CALC, Filtr, PRG, the expression lists) can be called
// from the formulas they evaluate; the depth of such nesting is bounded so that a formula that
// calls itself ends with an error instead of exhausting the thread's stack.
#pragma once

namespace reports {

struct FormulaState;

constexpr int MaxNestedEvaluations = 8;

class NestedEvaluation {
public:
    NestedEvaluation();
    // The same for the running thread's formula state, already at hand.
    explicit NestedEvaluation(FormulaState& state);
    ~NestedEvaluation();
    NestedEvaluation(const NestedEvaluation&) = delete;
    NestedEvaluation& operator=(const NestedEvaluation&) = delete;
    // False when the nesting is too deep: the caller must not evaluate (the error is set: 1010).
    bool allowed() const { return allowed_; }

private:
    FormulaState& state_;
    bool allowed_;
};

} // namespace reports

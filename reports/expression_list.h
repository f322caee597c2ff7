// Expression lists: a program text of items "name := expression ;" evaluated in order, each value
// assigned to its target; and field pair lists, which copy one record into another field by field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/data_handles.h"
#include "runtime/expressions/expression.h"

namespace rt {
class BoundRecord;
class Bindings;
} // namespace rt

namespace reports {

struct FormulaState;

struct ExprItem {
    std::string FIE; // the target name, or the whole expression of an item without ":="
    std::string SOP; // the expression
    FieldTarget AF;  // the target; empty when it does not resolve or the item has no expression
    rt::Expression compiled;
    // A counter that adds to its target's own text: that text and what it adds, as found for the
    // scope's bindings of that generation (text null: the item is no such counter).
    struct InPlaceCount {
        std::uint64_t generation = 0;
        std::string* text = nullptr;
        std::int64_t by = 0;
    };
    mutable InPlaceCount inPlace;
};
using ItemQueue = std::vector<ExprItem>;

class ExprList {
public:
    ExprList();
    ~ExprList();
    ExprList(const ExprList&) = delete;
    ExprList& operator=(const ExprList&) = delete;

    // Uses the owner's queue, or a new empty one of its own when none is given.
    void SetQueue(ItemQueue* queue);
    // Parses the program text into items: "1" when the text is not blank, '' otherwise.
    std::string Init(std::string_view text);
    // Evaluates the items: the first item's value with mode not blank, else the last one's; with
    // noAssign blank every value goes to its target. The result is clipped.
    std::string Evaluate(std::string_view mode, std::string_view noAssign);
    // As Evaluate, the value written into result (its storage kept).
    void Evaluate(std::string_view mode, std::string_view noAssign, std::string& result);
    // Evaluates the items, every value to its target, with the running thread's formula state and
    // scope at hand (a scan's formulas, evaluated once per record).
    void EvaluateEach(FormulaState& state, rt::Bindings& scope);
    void Kill();
    const ItemQueue& items() const
    {
        static const ItemQueue none;
        return queue_ ? *queue_ : none;
    }

private:
    void evaluate(FormulaState& state, rt::Bindings& scope, bool firstWanted, bool assign,
                  std::string* result);

    ItemQueue* queue_ = nullptr;
    std::unique_ptr<ItemQueue> own_;
    // An item's value and its text as Evaluate passes them on, keeping their storage from call to
    // call (a list evaluated once per record of a scan); a call made while one runs has its own.
    struct Scratch {
        rt::Value value;
        std::string text;
    };
    Scratch scratch_;
    bool evaluating_ = false;
};

// Quiet evaluation: the value, or the expression's own text when it fails (no message, the error
// state cleared). Nested evaluations from formula functions are limited in depth.
std::string quietValue(const rt::Expression& expression);

// Copies the fields of record B into record A, paired by position or by name once.
class FieldPairList {
public:
    // Builds the pairs; returns their number as text.
    std::string Init(rt::BoundRecord& a, rt::BoundRecord& b, std::string_view targetPrefix,
                     std::string_view sourcePrefix, std::string_view list);
    // Every target field := the value of its source field.
    void Copy();
    void Kill();
    struct Pair {
        int target;
        int source;
    };
    const std::vector<Pair>& pairs() const { return pairs_; }

private:
    rt::BoundRecord* a_ = nullptr;
    rt::BoundRecord* b_ = nullptr;
    std::vector<Pair> pairs_;
    // A value and its text as Copy passes them on, keeping their storage from record to record.
    rt::Value value_;
    std::string text_;
};

} // namespace reports

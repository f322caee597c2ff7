// The calculator "Калькулятор": the user types formula expressions, separated by ";", and sees the
// value of each. It runs on a thread of its own, started from the frame's menu as the procedure
// "Calculator". The expressions it was left with through "Ok" are kept for the process and come back
// at its next opening, on any thread; leaving it otherwise drops what was edited.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lib {

void Calculator();

// The expressions of a program text (lines ending in CR LF), item after item, as the formula
// language's expression-list reader finds them; supplied by the formula language at start. Without
// one the whole text is one expression.
using ExpressionItems = std::function<std::vector<std::string>(std::string_view program)>;
void setExpressionItems(ExpressionItems reader);

// What "Выполнить" writes for the expressions: a line for each, the value that CALC (called by name
// on the thread) gives, then the evaluator's pending error as ERR_ gives it (which resets it); at most
// 1000 characters.
std::string calculatorResults(std::string_view expressions);

} // namespace lib

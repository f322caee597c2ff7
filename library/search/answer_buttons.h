// The buttons that end both search windows and what they answer: "TT" tests the expression,
// "Найти" hands it to the caller, "Показать все" hands an empty one (every record; hidden when the
// caller takes no result), "Отменить" closes the window without an answer.
#pragma once

#include <string>
#include <utility>

#include "runtime/windows/window.h"

namespace lib {

class AnswerButtons {
public:
    AnswerButtons(rt::Window& w, std::string* result) : w_(w), result_(result)
    {
        test = w.addButton("TT", "?Test");
        find = w.addButton("Найти", "?Find");
        all = w.addButton("Показать все", "?All");
        cancel = w.addButton("Отменить", "?Cancel");
        if (!result)
            w.hide(all);
    }

    // Sets the caller's result, answers "1" and closes the window.
    void answer(std::string expression)
    {
        if (result_)
            *result_ = std::move(expression);
        answer_ = "1";
        w_.close();
    }

    // "Показать все" and "Отменить": true when the control was one of them.
    bool ends(int control)
    {
        if (control == all)
            answer({});
        else if (control == cancel)
            w_.close();
        else
            return false;
        return true;
    }

    // "1" once a result was set, a single blank otherwise.
    const std::string& answered() const { return answer_; }

    int test = 0, find = 0, all = 0, cancel = 0;

private:
    rt::Window& w_;
    std::string* result_;
    std::string answer_ = " ";
};

} // namespace lib

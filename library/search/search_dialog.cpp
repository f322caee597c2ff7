// The search dialog and Wfind.
#include "library/search/search_dialogs.h"

#include "library/browse/list_actions.h"
#include "library/browse/view_browse.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/text_window.h"
#include "library/search/answer_buttons.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <array>
#include <span>

namespace lib {

namespace {

// One limit for three places: the entry's picture, the cut of the text shown at the start and the
// insertions at the caret.
constexpr int TextLength = 200;

// CompileFind of the formula vocabulary, reached by its name in the thread's scope: the user's
// text travels as a parameter value. '' when the vocabulary is not bound.
std::string compileFind(const std::string& text, std::string_view fields, const std::string& kind)
{
    const auto binding = rt::currentBindings().find("COMPILEFIND");
    if (!binding || binding->kind != rt::Binding::Kind::Procedure || !binding->procedure)
        return {};
    const std::array<std::string, 3> params{text, std::string(fields), kind};
    // Passes only as many parameters as the bound procedure declares: 2 sends the text and the
    // fields, a negative number sends none, and more than 3 still sends 3.
    const std::size_t count = std::size_t(std::clamp(binding->parameters, 0, int(params.size())));
    return binding->procedure(std::span<const std::string>(params.data(), count));
}

// The group decides in which kinds a button is seen: Operator in every kind, Star for "TXT" and
// "TAB", Like for the others.
struct InsertButton {
    const char* caption;
    const char* inserts;
    const char* name;
    enum Group { Operator, Like, Star } group;
};

// The word operators carry a blank on both sides, so that they do not run into the words around
// the caret.
const InsertButton insertButtons[] = {
    {"or", " OR ", "?Or", InsertButton::Operator},
    {"and", " AND ", "?And", InsertButton::Operator},
    {"not", " NOT ", "?Not", InsertButton::Operator},
    {"or not", " OR NOT ", "?OrNot", InsertButton::Operator},
    {"and not", " AND NOT ", "?AndNot", InsertButton::Operator},
    {"( )", "()", "?Brackets", InsertButton::Operator},
    {"' '", "''", "?Quotes", InsertButton::Operator},
    {"_", "_", "?One", InsertButton::Like},
    {"%", "%", "?Any", InsertButton::Like},
    {"[^0-9]", "[^0-9]", "?NotDigits", InsertButton::Like},
    {"[а-я]", "[а-я]", "?Cyrillic", InsertButton::Like},
    {"*", "*", "?Star", InsertButton::Star},
    {"_- пробел", "_", "?Blank", InsertButton::Star},
};

} // namespace

std::string SearchExpressionDialog(std::string& text, std::string* result, std::string_view fields,
                                   std::string_view kindText, std::string_view title)
{
    if (RuntimeOnly(3))
        return {};
    const std::string kind = rt::upperText(rt::clip(kindText));
    const bool star = kind == "TXT" || kind == "TAB";

    rt::Window w(rt::clip(title).empty() ? std::string("Поисковое выражение") : std::string(rt::clip(title)));
    const int entry = w.addEntry("@S" + std::to_string(TextLength), "?Text");
    // Points into the constant table above, which outlives the window. Unsuitable buttons are
    // added and then hidden, so the order of the controls is the same for each kind.
    std::vector<std::pair<int, const InsertButton*>> inserts;
    for (const InsertButton& b : insertButtons) {
        const int control = w.addButton(b.caption, b.name);
        inserts.emplace_back(control, &b);
        if ((b.group == InsertButton::Star && !star) || (b.group == InsertButton::Like && star))
            w.hide(control);
    }
    AnswerButtons buttons(w, result);
    w.alert(rt::key::Esc); // Esc does nothing in this window
    w.setValue(entry, std::string(rt::firstChars(text, TextLength)));

    // A modal prompt of one expression: naturally a loop that waits for OK or cancel.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow) {
            w.select(entry);
            continue;
        }
        if (ev.number != rt::event::Accepted)
            continue;
        for (const auto& [control, button] : inserts)
            if (ev.control == control) {
                InsertAtCaret(w, entry, TextLength, button->inserts);
                w.select(entry);
            }
        // Read after the insertion, so it already holds what a button has just put in.
        const std::string typed = w.value(entry);
        if (ev.control == buttons.test) {
            MsgBX(compileFind(typed, fields, "1" + kind), "Поисковое выражение");
            w.select(entry);
        } else if (ev.control == buttons.find) {
            // A blank text is not a search: the window stays open, and an empty expression comes
            // only from "Показать все".
            if (rt::clip(typed).empty())
                continue;
            // Written back before the check, so the caller keeps the typed text even when it is
            // refused and the user then cancels.
            text = typed;
            // Two calls: the kind with "1" in front checks the text, and the plain kind then makes
            // the expression. Unless the check begins with "Ok!" the window stays open; that
            // includes the empty answer given when CompileFind is not bound.
            const std::string check = compileFind(typed, fields, "1" + kind);
            if (check.rfind("Ok!", 0) != 0) {
                w.select(entry);
                continue;
            }
            buttons.answer(compileFind(typed, fields, kind));
        } else {
            buttons.ends(ev.control);
        }
    }
    return buttons.answered();
}

std::string Wfind(std::string_view fields, std::string_view target, std::string_view title)
{
    const std::string t = rt::upperText(rt::clip(target));
    const std::string kind = t == "FILTER" ? "TXT" : t == "SELECT" ? "SE1" : t == "SP" ? "SP1" : "";
    // Local, so each call starts with an empty entry and the typed text is not kept.
    std::string text;
    std::string result;
    // Covers both other answers: the single blank of a cancel and the empty text when no window
    // was shown.
    if (SearchExpressionDialog(text, &result, fields, kind, title) != "1")
        return {};
    // The expression is cut to its first 1000 characters.
    return rt::firstChars(result, 1000);
}

void findInList(ViewBrowse& list, int findButton, int listControl, std::string_view fields)
{
    std::string expression;
    // The dialog writes the new text straight into list.SFND, so SetSearch gets what was just
    // typed. "Показать все" also answers "1", with an empty expression, and leaves SFND as it was.
    if (SearchExpressionDialog(list.SFND, &expression, fields) == "1")
        list.SetSearch(expression, list.SFND, findButton);
    else
        list.window().select(listControl);
}

} // namespace lib

/*
 * Runs two input windows, one for a typed line and one for a choice from a list or combo box, and
 * returns the text entered or chosen. Both ask RuntimeOnly with kind 3, set up the controls and
 * the starting value, and then handle events until the window closes; the result stays empty
 * unless Ok fills it. The choice window also reports through the named strings "0", "1" and "2",
 * written with keepNamed so that the guard in TS_ cannot hold them back.
 */
#include "library/dialogs/pop_up_inputs.h"

#include "library/dialogs/job_state.h"
#include "library/functions/shared_functions.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QFontMetrics>
#include <QWidget>

#include <vector>

namespace lib {

namespace {

// The captions of the pop-ups when the formula gives no title.
constexpr const char* LineCaption = "Ввод";
constexpr const char* ChoiceCaption = "Выбор";

// A title of the formula's own: the window takes it as its caption and grows by a line's height, so
// that the caption has room.
void growForTitle(rt::Window& w, std::string_view title)
{
    // A window that shows its default caption keeps its size.
    if (rt::blank(title))
        return;
    QWidget* frame = w.frame();
    frame->resize(frame->width(), frame->height() + frame->fontMetrics().height());
}

// The entries of a values text, split at "|".
std::vector<std::string> elements(std::string_view text)
{
    // There is one entry more than there are bars, so an empty text still gives one empty entry
    // and "a||b" gives "a", "" and "b". Trailing blanks of an entry are cut, leading ones stay.
    std::vector<std::string> out;
    for (std::size_t from = 0;;) {
        const std::size_t bar = text.find('|', from);
        out.emplace_back(rt::clip(text.substr(from, bar == std::string_view::npos ? bar : bar - from)));
        if (bar == std::string_view::npos)
            return out;
        from = bar + 1;
    }
}

std::string withoutHash(const std::string& element)
{
    return !element.empty() && element[0] == '#' ? element.substr(1) : element;
}

} // namespace

std::string STpop(std::string_view initial, std::string_view title)
{
    if (RuntimeOnly(3))
        return {};
    constexpr int Line = 1, Ok = 2, Cancel = 3, Initial = 4;
    // Cut to the same 255 characters the entry's picture allows; the button for the initial value
    // restores this copy later.
    const std::string start = rt::firstChars(initial, 255);
    rt::Window w(rt::blank(title) ? std::string(LineCaption) : std::string(title));
    w.add({rt::ControlKind::Entry, {}, {}, "@S255", {}, Line});
    w.add({rt::ControlKind::Button, {}, "Ok", {}, {}, Ok});
    w.add({rt::ControlKind::Button, {}, "Отменить", {}, {}, Cancel});
    w.add({rt::ControlKind::Button, {}, "Начальное\nзначение", {}, {}, Initial});
    w.setValue(Line, start);
    w.select(Line);

    std::string result;
    // A pop-up input of one entry: naturally a loop that waits for the typed value.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow) {
            growForTitle(w, title);
        } else if (ev.number == rt::event::Accepted && ev.control == Ok) {
            result = w.value(Line);
            w.close();
        } else if (ev.number == rt::event::Accepted && ev.control == Cancel) {
            // Cancel and closing the window by other means both end with an empty result, so a
            // caller cannot tell them from an empty line confirmed with Ok.
            result.clear();
            w.close();
        } else if (ev.number == rt::event::Accepted && ev.control == Initial) {
            w.setValue(Line, start);
            w.select(Line);
        }
    }
    return result;
}

std::string LCpop(std::string_view mode, std::string_view values, std::string_view initial,
                  std::string_view title)
{
    if (RuntimeOnly(3))
        return {};
    constexpr int List = 1, Combo = 2, Ok = 3, Cancel = 4;
    const bool combo = upperText(trimLeft(mode)).starts_with("COMBO");
    const std::vector<std::string> given = elements(DelLF(values));
    const bool withValues = DelLF(values).find('#') != std::string::npos;
    // The rows shown, and the value each stands for: an element that begins with "#" is the value
    // of the entry before it.
    std::vector<std::string> rows, rowValues;
    // "Да|#1|Нет|#0" gives the rows "Да" and "Нет" with the values "1" and "0". A row without a
    // "#" element stands for itself. The first element always becomes a row, since there is no
    // entry before it, so rowValues.back() exists when it is used.
    for (const std::string& e : given) {
        if (withValues && !e.empty() && e[0] == '#' && !rows.empty()) {
            rowValues.back() = e.substr(1);
            continue;
        }
        rows.push_back(e);
        rowValues.push_back(e);
    }
    // Clears the numbered named strings before the window opens, so that results of an earlier
    // choice are not taken for this one's.
    RecToTS(nullptr, "");

    rt::Window w(rt::blank(title) ? std::string(ChoiceCaption) : std::string(title));
    w.add({rt::ControlKind::List, {}, {}, {}, {}, List});
    w.add({rt::ControlKind::Combo, {}, {}, "@S255", rows, Combo});
    w.add({rt::ControlKind::Button, {}, "Ok", {}, {}, Ok});
    w.add({rt::ControlKind::Button, {}, "Отменить", {}, {}, Cancel});
    const int shown = combo ? Combo : List;
    // Both controls are created and the unused one is hidden; from here on shown names the one
    // that is read and set.
    w.hide(combo ? List : Combo);
    std::vector<std::vector<std::string>> listRows;
    for (const std::string& r : rows)
        listRows.push_back({r});
    w.setRows(List, listRows);

    const std::string start(rt::clip(initial));
    // An empty initial value picks the first row. Otherwise the value behind the row is compared,
    // not its caption: with the rows above, "0" finds row 2. Without a match the combo shows the
    // initial text itself, and the list gets no choice.
    int startRow = start.empty() && !rows.empty() ? 1 : 0;
    for (std::size_t i = 0; i < rowValues.size() && startRow == 0; ++i)
        if (rt::clip(rowValues[i]) == start)
            startRow = int(i) + 1;
    if (startRow > 0)
        w.setChoice(shown, startRow);
    else if (combo)
        w.setValue(Combo, start);
    w.select(shown);

    std::string result;
    // A pop-up choice of one list: naturally a loop that waits for the chosen item.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow) {
            growForTitle(w, title);
        } else if (ev.number != rt::event::Accepted) {
            continue;
        } else if (ev.control == shown) {
            // Accepting a row only moves on to Ok; the window closes on Ok or Cancel.
            w.select(Ok);
        } else if (ev.control == Cancel) {
            w.close();
        } else if (ev.control == Ok) {
            const int n = w.choice(shown);
            if (n > 0)
                result = rowValues[std::size_t(n - 1)];
            else
                result = combo ? w.value(Combo) : start;
            keepNamed("1", result);
            if (withValues && n > 0) {
                // Counts on strict pairs of caption and "#" value in given. For row 2 of the
                // example the list takes index 2, the caption "Нет", and the combo index 3, the
                // value "0". A position past the end gives an empty text, which makes keepNamed
                // remove "2".
                const std::size_t at = combo ? 2 * std::size_t(n) - 1 : 2 * std::size_t(n) - 2;
                keepNamed("2", at < given.size() ? withoutHash(given[at]) : std::string());
            }
            // Written on Ok only, so a formula can tell a confirmed choice from a cancelled one.
            keepNamed("0", "Ok");
            w.close();
        }
    }
    return result;
}

} // namespace lib

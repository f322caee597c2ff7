// What an entry or a spin says when it refuses what the user typed: the message that names the
// field and the reason, shown once as the control's Rejected reaches the procedure.
#include "runtime/windows/entry_refusals.h"

#include "runtime/windows/dialogs.h"
#include "runtime/windows/picture_spin.h"
#include "runtime/windows/window_state.h"

#include "runtime/values/text.h"

#include <QLabel>

#include <string>

namespace rt {

namespace {

// The field as the user knows it: the label before it on its line without its colon, else its
// tool tip, else its name.
std::string fieldCaption(const Window::State& window, const ControlData& c)
{
    // A label belongs to the field when its buddy is the field's widget; the first such label in
    // the window's controls wins, even if its text is blank.
    std::string caption;
    for (const auto& [number, other] : window.controls) {
        auto* label = other.kind == ControlKind::Label ? qobject_cast<QLabel*>(other.widget) : nullptr;
        if (label && label->buddy() == c.widget) {
            caption = label->text().toStdString();
            break;
        }
    }
    // A label holding only blanks counts as no label, so the tool tip takes its place.
    if (rt::trimBlanksAndTabs(caption).empty())
        caption = c.tip;
    // Line breaks become blanks before the trimming, so that one at the end goes too and the name
    // stays on one line of the message.
    for (char& ch : caption)
        if (ch == '\n' || ch == '\r')
            ch = ' ';
    // The view points into caption, which must stay unchanged until the name is copied out. Colons
    // and blanks come off in any mix: "Цена : " ends as "Цена".
    std::string_view name = rt::trimBlanksAndTabs(caption);
    while (!name.empty() && (name.back() == ':' || name.back() == ' '))
        name.remove_suffix(1);
    if (!name.empty())
        return std::string(name);
    if (!c.name.empty())
        return c.name[0] == '?' ? c.name.substr(1) : c.name;
    return std::to_string(c.number);
}

// "1 знака", "2 знаков", "21 знака": the genitive after "не больше".
std::string countOf(int n, const char* one, const char* many)
{
    // 1, 21 and 101 take the first form; 11 and 111, like 2 and 5, take the second.
    return std::to_string(n) + " " + (n % 10 == 1 && n % 100 != 11 ? one : many);
}

} // namespace

// An empty result means there is nothing to refuse; Window::refusal passes it on and tellRefusal
// then stays silent.
std::string typedRefusal(const TypedValue& typed, const std::string& shown, const std::string& field,
                         const NumberLimits& limits)
{
    const std::string quoted = "\"" + field + "\"";
    switch (typed.fault) {
    case TypedFault::None:
        return {};
    case TypedFault::NotNumber:
        return "В поле " + quoted + " введено не число: " + shown;
    case TypedFault::TooLarge:
        return "Число " + shown + " не помещается в поле " + quoted;
    case TypedFault::OutOfRange: {
        // Each bound brings its own leading blank, so a missing one leaves no gap: with only a low
        // limit of 5 the text ends "допустимо от 5".
        std::string range;
        if (!limits.low.empty())
            range += " от " + limits.low;
        if (!limits.high.empty())
            range += " до " + limits.high;
        return "Число " + shown + " не помещается в поле " + quoted + ": допустимо" + range;
    }
    case TypedFault::TooManyPlaces:
        // Here most counts decimal places, under TooLong it counts characters.
        if (typed.most <= 0)
            return "В поле " + quoted + " допустимо только целое число: " + shown;
        return "В поле " + quoted + " допустимо не больше " + countOf(typed.most, "знака", "знаков") +
               " после запятой: " + shown;
    case TypedFault::NoDate:
        return "Неправильная дата в поле " + quoted + ": " + shown;
    case TypedFault::NoTime:
        return "Неправильное время в поле " + quoted + ": " + shown;
    case TypedFault::TooLong:
        return "Текст не помещается в поле " + quoted + ": допустимо не больше " +
               countOf(typed.most, "символа", "символов");
    }
    return {};
}

std::string Window::refusal(int control) const
{
    const ControlData& c = d->data(control);
    if (c.kind == ControlKind::Spin) {
        const auto* spin = static_cast<const PictureSpin*>(c.widget);
        const TypedValue typed = spin->typed();
        if (typed.fault == TypedFault::None)
            return {};
        // A blank box reads as 0, and is told so.
        std::string shown(rt::trimBlanksAndTabs(text(control)));
        return typedRefusal(typed, shown.empty() ? "0" : shown, fieldCaption(*d, c), spin->limits());
    }
    if (c.kind != ControlKind::Entry)
        return {};
    const std::string shown = text(control);
    // Text equal to the stored value under its picture is never refused, even when that value lies
    // outside the limits.
    if (shown == formatValue(c.value, c.picture))
        return {};
    const TypedValue typed = readTyped(shown, c.picture, c.limits);
    return typedRefusal(typed, std::string(rt::trimBlanksAndTabs(shown)), fieldCaption(*d, c), c.limits);
}

bool Window::refusalTold(int control) const
{
    const ControlData& c = d->data(control);
    // The refusal counts as told only for unchanged text and while taken has not passed the mark
    // set by tellRefusal; toldUntil 0 means none was told.
    return c.toldUntil != 0 && d->fromQueue && d->taken <= c.toldUntil && c.told == text(control);
}

void Window::State::tellRefusal(int control)
{
    ControlData* c = find(control);
    if (!c)
        return;
    const std::string why = self->refusal(control);
    if (why.empty())
        return;
    // Recorded before the message, which suspends this thread while other code runs. With taken at
    // 10 and 3 events queued the mark is 13, covering just the events already waiting.
    c->told = self->text(control);
    c->toldUntil = taken + queue.size();
    message(why, "Сообщение", MessageIcon::Information);
    // The window may have closed or lost the control during the wait, so the control is looked up
    // again and c is not used after the message.
    if (!closed && find(control))
        self->select(control);
}

} // namespace rt

#include "library/dialogs/text_window.h"

#include "library/dialogs/job_state.h"
#include "library/dialogs/spell_check.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace lib {

namespace {

// The window's texts keep plain line breaks; the system's texts carry CR LF.
std::string toWindow(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

std::string fromWindow(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

std::string replaceLineBreaks(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else if (text[i] == '\n') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

int lineCount(std::string_view text)
{
    int lines = 1;
    for (char c : toWindow(text))
        if (c == '\n')
            ++lines;
    return lines;
}

constexpr int NormalSize = 8;

} // namespace

int timedMessageTime(std::string_view text)
{
    return (lineCount(text) + 1) * 50;
}

std::string TextWindow(std::string_view modeParam, std::string_view textParam, std::string_view titleParam,
                       std::string_view extra)
{
    if (RuntimeOnly(3))
        return {};
    std::string mode(rt::clip(trimLeft(upperText(modeParam))));
    if (mode != "TEXT" && mode != "STR" && mode != "YESNO" && mode != "MT")
        mode = "MSGBX";
    const std::string text = rt::firstChars(textParam, 65535);
    const bool editing = mode == "TEXT" || mode == "STR";
    const bool blankTitle = rt::clip(titleParam).empty();
    std::string title = blankTitle ? "Редактирование текста" : std::string(titleParam);
    if (mode == "YESNO" && blankTitle)
        title = "Вопрос";
    if (mode == "MSGBX" && blankTitle)
        title = "Сообщение";

    rt::Window w(title);
    const int edit = w.addText("?TEXT");
    const int view = w.addText("?VIEW");
    const int bigger = w.addButton("Увеличить текст", "?BIGGER");
    const int normal = w.addButton("Уменьшить текст", "?NORMAL");
    const int spell = w.addButton("Проверить орфографию", "?SPELL");
    const int ok = w.addButton("Ok", "?OK");
    const int cancel = w.addButton("Отменить", "?CANCEL");
    const int status = w.addLabel("", "?STATUS");

    const rt::Font fixed{"Monospace", NormalSize, rt::fontStyle::Regular, rt::DefaultColour};
    w.setFont(edit, fixed);
    w.setFont(view, fixed);
    w.setValue(edit, toWindow(text));
    w.setValue(view, toWindow(text));
    if (auto* v = qobject_cast<QPlainTextEdit*>(w.control(view)))
        v->setReadOnly(true);
    w.hide(spell);

    int countdown = 0;
    if (editing) {
        w.hide(view);
        // Spell check is always at hand here: it needs no outside program, only the dictionary,
        // and it says so itself when the dictionary is missing.
        w.unhide(spell);
        if (!rt::clip(extra).empty())
            w.setText(cancel, std::string(extra));
    } else if (mode == "YESNO") {
        w.hide(edit);
        w.setText(ok, "Да");
        w.setText(cancel, "Нет");
    } else if (mode == "MT") {
        countdown = int(textNumber(extra));
        if (countdown <= 0)
            countdown = timedMessageTime(text);
        w.hide(edit);
        w.hide(bigger);
        w.hide(normal);
        w.hide(cancel);
        w.setTimer(1);
    } else {
        w.hide(view);
        w.hide(cancel);
        if (auto* e = qobject_cast<QPlainTextEdit*>(w.control(edit)))
            e->setReadOnly(true);
        w.setColours(edit, rt::DefaultColour, rt::colourNumber(255, 255, 202));
    }

    auto editedText = [&] { return fromWindow(w.value(edit)); };
    auto showLength = [&] {
        if (mode == "MT")
            return;
        const std::string shown = editing || mode == "MSGBX" ? editedText() : text;
        w.setText(status, "Длина:" + std::to_string(rt::charCount(rt::clip(shown))));
    };
    auto showSeconds = [&] { w.setText(status, std::to_string((countdown + 99) / 100)); };

    bool confirmed = false;
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow) {
            w.select(editing ? edit : ok);
            if (mode == "MT")
                showSeconds();
        } else if (ev.number == rt::event::Timer && mode == "MT") {
            if (--countdown <= 0) {
                w.close();
                break;
            }
            showSeconds();
        } else if (ev.number == rt::event::CloseWindow) {
            if (mode != "MSGBX")
                w.cycle();
        } else if (ev.number == rt::event::Accepted && ev.control == bigger) {
            rt::Font f = w.font(edit);
            f.size = (f.size > 0 ? f.size : NormalSize) + 2;
            w.setFont(edit, f);
            w.select(edit);
        } else if (ev.number == rt::event::Accepted && ev.control == normal) {
            rt::Font f = w.font(edit);
            f.size = NormalSize;
            w.setFont(edit, f);
            w.select(edit);
        } else if (ev.number == rt::event::Accepted && ev.control == spell) {
            w.setValue(edit, toWindow(ChSp(editedText())));
            w.select(edit);
        } else if (ev.number == rt::event::Accepted && ev.control == ok) {
            if (mode == "MT" && w.timer() != 0) {
                w.setTimer(0);
            } else {
                confirmed = true;
                w.close();
            }
        } else if (ev.number == rt::event::Accepted && ev.control == cancel) {
            w.close();
        }
        showLength();
    }

    if (mode == "YESNO")
        return confirmed ? "1" : "";
    if (!editing)
        return {};
    if (confirmed) {
        std::string edited(rt::clip(editedText()));
        return mode == "STR" ? replaceLineBreaks(edited) : edited;
    }
    if (!rt::clip(extra).empty())
        return std::string(extra);
    return std::string(rt::clip(text));
}

std::string YesNo(std::string_view question, std::string_view title)
{
    return TextWindow("YESNO", question, title, {});
}

std::string MsgBX(std::string_view message, std::string_view title)
{
    return TextWindow("MSGBX", message, title, {});
}

std::string UserTx(std::string_view text, std::string_view title, std::string_view alternative)
{
    return TextWindow("TEXT", text, title, ParamValue(alternative));
}

std::string UserSt(std::string_view text, std::string_view title, std::string_view alternative)
{
    return TextWindow("STR", text, title, ParamValue(alternative));
}

std::string ChSp(std::string_view textOrControl, std::string_view ask)
{
    if (RuntimeOnly(3))
        return {};
    const long number = textNumber(textOrControl);
    rt::Window* window = nullptr;
    int control = 0;
    std::string before;
    if (number != 0) {
        auto mine = rt::threadWindows(rt::threadNumber());
        if (mine.empty())
            return {};
        window = mine.back();
        control = int(number);
        if (!window->exists(control))
            return {};
        const rt::ControlKind kind = window->kind(control);
        if (kind == rt::ControlKind::Text)
            before = fromWindow(window->value(control));
        else if (kind == rt::ControlKind::Entry)
            before = window->text(control);
        else
            return {};
    } else {
        before = std::string(textOrControl);
    }

    bool failed = false;
    std::string corrected = checkSpellingInteractively(before, &failed);
    JobState& job = jobState();
    job.ERR.clear();
    if (failed) {
        std::string message;
        spellDictionaryReady(&message);
        job.ERR = message;
    }
    if (!rt::clip(ask).empty() && corrected != before) {
        if (YesNo(corrected, "Изменить?") != "1") {
            corrected = before;
            job.ERR = "STOP";
        }
    }
    if (!window)
        return std::string(rt::clip(corrected));
    if (window->kind(control) == rt::ControlKind::Text)
        window->setValue(control, toWindow(corrected));
    else if (corrected != before)
        window->setValue(control, corrected);
    window->select(control);
    return {};
}

} // namespace lib

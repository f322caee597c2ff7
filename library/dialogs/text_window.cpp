/*
 * Shows a text window in one of five modes and returns its answer as a string, and runs the spell
 * check on a text or on a control. TextWindow settles the mode and title and runs a TextDialog
 * until it closes; YesNo, MsgBX, UserTx and UserSt are calls to it with a fixed mode. ChSp asks
 * through YesNo before accepting a change, and the dialog's spelling button calls ChSp in turn.
 * Texts carry CR LF outside and a bare LF inside the text controls, so they are converted whenever
 * they cross that border.
 */
#include "library/dialogs/text_window.h"

#include "library/dialogs/job_state.h"
#include "library/dialogs/spell_check.h"
#include "library/windows/event_table.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include <utility>

namespace lib {

namespace {

// The window's texts keep plain line breaks; the system's texts carry CR LF.
std::string toWindow(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only when an LF follows, so "a\r\nb" becomes "a\nb" and a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

// Expects text in the window's form. It does not look at the character before an LF, so a text
// that already has CR LF would come out with CR CR LF.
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
            // Steps over the LF of the pair; otherwise one line break would leave two blanks.
            ++i;
        } else if (text[i] == '\n') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Counts breaks plus one, so an empty text is one line and a break at the end adds another. Going
// through toWindow makes CR LF and LF count alike.
int lineCount(std::string_view text)
{
    int lines = 1;
    for (char c : toWindow(text))
        if (c == '\n')
            ++lines;
    return lines;
}

constexpr int NormalSize = 8;

// The text window in one of its modes: "TEXT" and "STR" edit the text, "YESNO" asks, "MT" shows a
// message for a while, "MSGBX" shows it until closed.
class TextDialog {
public:
    TextDialog(std::string mode, std::string_view textParam, const std::string& title,
               std::string_view extra);

    // Gives what the caller gets: the edited text, "1" for yes, or nothing.
    std::string run();

private:
    void fitToMode();
    void take(const rt::Event& ev);
    void opened();
    void tick();
    void closeAsked();
    void enlarge();
    void normalSize();
    void checkSpelling();
    void confirm();
    void cancel();
    std::string editedText() const { return fromWindow(w_.value(edit_)); }
    void showLength();
    void showSeconds();
    std::string answer() const;

    const std::string mode_;
    // The text as it was passed in, kept apart from the edit control so that cancelling can still
    // return it.
    const std::string text_;
    // In the editing modes this is the cancel button's caption and answer, in "MT" the time to
    // stay.
    const std::string extra_;
    const bool editing_;
    // Declaration order matters: the controls below are created in this window, and the handler
    // table needs their numbers, so the window comes first and the table last.
    rt::Window w_;
    const int edit_ = w_.addText("?TEXT");
    const int view_ = w_.addText("?VIEW");
    const int bigger_ = w_.addButton("Увеличить текст", "?BIGGER");
    const int normal_ = w_.addButton("Уменьшить текст", "?NORMAL");
    const int spell_ = w_.addButton("Проверить орфографию", "?SPELL");
    const int ok_ = w_.addButton("Ok", "?OK");
    const int cancel_ = w_.addButton("Отменить", "?CANCEL");
    const int status_ = w_.addLabel("", "?STATUS");
    const EventTable<TextDialog> handlers_{{bigger_, &TextDialog::enlarge},
                                           {normal_, &TextDialog::normalSize},
                                           {spell_, &TextDialog::checkSpelling},
                                           {ok_, &TextDialog::confirm},
                                           {cancel_, &TextDialog::cancel}};
    // Hundredths of a second left, used in "MT" only.
    int countdown_ = 0;
    // Set when Ok closes the window. The other ways of closing leave it false, and answer() relies
    // on that.
    bool confirmed_ = false;
};

TextDialog::TextDialog(std::string mode, std::string_view textParam, const std::string& title,
                       std::string_view extra)
    : mode_(std::move(mode)), text_(rt::firstChars(textParam, 65535)), extra_(extra),
      editing_(mode_ == "TEXT" || mode_ == "STR"), w_(title)
{
    const rt::Font fixed{"Monospace", NormalSize, rt::fontStyle::Regular, rt::DefaultColour};
    w_.setFont(edit_, fixed);
    w_.setFont(view_, fixed);
    // Both controls are filled and fitToMode then hides one of them, so the mode need not be known
    // here.
    w_.setValue(edit_, toWindow(text_));
    w_.setValue(view_, toWindow(text_));
    if (auto* v = qobject_cast<QPlainTextEdit*>(w_.control(view_)))
        v->setReadOnly(true);
    // Has to come before fitToMode, which shows the button again for the editing modes.
    w_.hide(spell_);
    fitToMode();
}

// Turns the common set of controls into the window for one mode by hiding, renaming and locking
// them. It runs once, from the constructor, before any event is taken.
void TextDialog::fitToMode()
{
    if (editing_) {
        w_.hide(view_);
        // Spell check is always at hand here: it needs no outside program, only the dictionary,
        // and it says so itself when the dictionary is missing.
        w_.unhide(spell_);
        if (!rt::clip(extra_).empty())
            w_.setText(cancel_, extra_);
    } else if (mode_ == "YESNO") {
        w_.hide(edit_);
        w_.setText(ok_, "Да");
        w_.setText(cancel_, "Нет");
    } else if (mode_ == "MT") {
        // A time that is zero or negative gives way to one worked out from the number of lines, so
        // the countdown starts above zero.
        countdown_ = int(textNumber(extra_));
        if (countdown_ <= 0)
            countdown_ = timedMessageTime(text_);
        w_.hide(edit_);
        w_.hide(bigger_);
        w_.hide(normal_);
        w_.hide(cancel_);
        // One tick per hundredth of a second, matching the unit of countdown_, which tick() lowers
        // by one each time.
        w_.setTimer(1);
    } else {
        w_.hide(view_);
        w_.hide(cancel_);
        // The message box uses the edit control, locked, and not the view, so showLength reads its
        // text from there.
        if (auto* e = qobject_cast<QPlainTextEdit*>(w_.control(edit_)))
            e->setReadOnly(true);
        w_.setColours(edit_, rt::DefaultColour, rt::colourNumber(255, 255, 202));
    }
}

// Serves events until the window closes. The length is refreshed after every event, so it follows
// typing as well as changes made by the buttons.
std::string TextDialog::run()
{
    rt::Event ev;
    while (w_.next(ev)) {
        take(ev);
        showLength();
    }
    return answer();
}

// Window events are dealt with first, and what remains goes to the handler table by control
// number.
void TextDialog::take(const rt::Event& ev)
{
    if (ev.number == rt::event::OpenWindow)
        opened();
    else if (ev.number == rt::event::Timer && mode_ == "MT")
        tick();
    else if (ev.number == rt::event::CloseWindow)
        closeAsked();
    else
        handlers_.take(*this, ev);
}

void TextDialog::opened()
{
    w_.select(editing_ ? edit_ : ok_);
    // showLength leaves the status line alone in "MT", so the first figure has to be set here,
    // before the first tick.
    if (mode_ == "MT")
        showSeconds();
}

void TextDialog::tick()
{
    // Lowers before comparing, so a countdown of 3 closes the window on the third tick.
    if (--countdown_ <= 0)
        w_.close();
    else
        showSeconds();
}

void TextDialog::closeAsked()
{
    if (mode_ != "MSGBX")
        w_.cycle();
}

void TextDialog::enlarge()
{
    rt::Font f = w_.font(edit_);
    // A size that is not positive counts as 8, so the first step gives 10 and the next 12.
    f.size = (f.size > 0 ? f.size : NormalSize) + 2;
    w_.setFont(edit_, f);
    w_.select(edit_);
}

void TextDialog::normalSize()
{
    rt::Font f = w_.font(edit_);
    f.size = NormalSize;
    w_.setFont(edit_, f);
    w_.select(edit_);
}

void TextDialog::checkSpelling()
{
    w_.setValue(edit_, toWindow(ChSp(editedText())));
    w_.select(edit_);
}

void TextDialog::confirm()
{
    // While the timer runs, Ok only stops it and leaves the message up. With the timer at 0, the
    // next Ok closes the window.
    if (mode_ == "MT" && w_.timer() != 0) {
        w_.setTimer(0);
    } else {
        confirmed_ = true;
        w_.close();
    }
}

// Leaves confirmed_ false, from which answer() sees that the edited text is not wanted.
void TextDialog::cancel()
{
    w_.close();
}

void TextDialog::showLength()
{
    // The status line shows the remaining seconds in this mode.
    if (mode_ == "MT")
        return;
    // Measured in the outside form, where a line break is two characters, and without trailing
    // blanks, so the figure is the length of the text as TEXT would return it.
    const std::string shown = editing_ || mode_ == "MSGBX" ? editedText() : text_;
    w_.setText(status_, "Длина:" + std::to_string(rt::charCount(rt::clip(shown))));
}

void TextDialog::showSeconds()
{
    // Rounds up, so 250 hundredths show as 3 and the last one still shows as 1, not 0.
    w_.setText(status_, std::to_string((countdown_ + 99) / 100));
}

// Works out the result after the window has closed, from the mode and confirmed_. For the editors,
// Ok gives the edited text; otherwise a filled extra_ is returned, and failing that the original
// text without trailing blanks.
std::string TextDialog::answer() const
{
    if (mode_ == "YESNO")
        return confirmed_ ? "1" : "";
    if (!editing_)
        return {};
    if (confirmed_) {
        std::string edited(rt::clip(editedText()));
        return mode_ == "STR" ? replaceLineBreaks(edited) : edited;
    }
    if (!rt::clip(extra_).empty())
        return extra_;
    return std::string(rt::clip(text_));
}

} // namespace

int timedMessageTime(std::string_view text)
{
    return (lineCount(text) + 1) * 50;
}

std::string TextWindow(std::string_view modeParam, std::string_view textParam, std::string_view titleParam,
                       std::string_view extra)
{
    // In a test mode that refuses kind 3 no window opens, and callers get the same empty string as
    // for "no".
    if (RuntimeOnly(3))
        return {};
    std::string mode(rt::clip(trimLeft(upperText(modeParam))));
    // Case and surrounding blanks no longer matter here. An unknown word becomes "MSGBX", so the
    // dialog sees none but its five modes.
    if (mode != "TEXT" && mode != "STR" && mode != "YESNO" && mode != "MT")
        mode = "MSGBX";
    const bool blankTitle = rt::clip(titleParam).empty();
    std::string title = blankTitle ? "Редактирование текста" : std::string(titleParam);
    if (mode == "YESNO" && blankTitle)
        title = "Вопрос";
    if (mode == "MSGBX" && blankTitle)
        title = "Сообщение";
    return TextDialog(std::move(mode), textParam, title, extra).run();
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
    // An unfilled placeholder such as "<ОТВЕТ>" becomes empty here, so the cancel button keeps its
    // own caption and cancelling returns the original text.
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
        // The last window in the thread's list is taken as the current one, and the control number
        // is looked up there.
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
    // Removes whatever an earlier call left, so an empty ERR afterwards means that this check
    // neither failed nor was refused.
    job.ERR.clear();
    if (failed) {
        std::string message;
        // Called for the text it puts into message; its yes or no answer is not needed here.
        spellDictionaryReady(&message);
        job.ERR = message;
    }
    // The question is asked only when there is a change to accept.
    if (!rt::clip(ask).empty() && corrected != before) {
        if (YesNo(corrected, "Изменить?") != "1") {
            corrected = before;
            // Has to be set after YesNo returns, because the RuntimeOnly call inside it rewrites
            // ERR.
            job.ERR = "STOP";
        }
    }
    if (!window)
        return std::string(rt::clip(corrected));
    // A text control is written back in every case, in its own line-break form, while an entry is
    // written only when its text has changed.
    if (window->kind(control) == rt::ControlKind::Text)
        window->setValue(control, toWindow(corrected));
    else if (corrected != before)
        window->setValue(control, corrected);
    // Brings the focus back to the checked control after the spelling and question windows.
    window->select(control);
    return {};
}

} // namespace lib

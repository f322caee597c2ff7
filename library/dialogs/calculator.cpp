/*
 * Shows a modal window in which formulas are typed or assembled from buttons, and evaluates them
 * on request. The Run button passes the text to calculatorResults, which has the installed reader
 * split it into items, calls CALC on each and collects values and errors into one text. Two values
 * outlive the window, the saved expressions and the reader. Both are function-local statics,
 * created on first use, and setExpressionItems has to run before the first evaluation for the text
 * to be split at all.
 */
#include "library/dialogs/calculator.h"

#include "library/browse/list_actions.h"
#include "library/dialogs/job_state.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace lib {

namespace {

// Counted in characters, not bytes, so Cyrillic text gets the same room as Latin.
constexpr std::size_t Capacity = 1000; // characters of the expressions and of the results

// The window's controls, numbered as the system numbers them.
constexpr int Expressions = 1;
constexpr int Results = 4;
constexpr int Run = 5;
// The insert buttons take consecutive numbers from here: 16 entries give 6 to 21, right up to
// Semicolon at 22. One more entry would collide with it unless the later numbers move.
constexpr int FirstInsert = 6;
constexpr int Semicolon = 22;
constexpr int Ok = 23;
// The two rows of insert buttons: frames of our own, numbered after the system's controls.
constexpr int Operators = 24;
constexpr int Functions = 25;

// The text serves both as the button's caption and as what is inserted at the caret.
struct InsertButton {
    const char* text;
    const char* tip;
};
constexpr InsertButton Inserts[] = {
    {"+", ""},
    {"-", ""},
    {"*", ""},
    {"/", ""},
    {"%", "Деление по модулю"},
    {"^", "Возвести в степень"},
    {"( )", "Скобки"},
    {"Sqrt(Ex)", ""},
    {"Loge(Ex)", ""},
    {"Log10(Ex)", ""},
    {"Acos(Ex)", ""},
    {"Asin(Ex)", ""},
    {"Atan(Ex)", ""},
    {"Sin(Ex)", ""},
    {"Cos(Ex)", ""},
    {"Tan(Ex)", ""},
};
constexpr int InsertCount = int(std::size(Inserts));
// Has to follow the table: an operator added before "Sqrt(Ex)" shifts this index.
constexpr int FirstFunction = 7; // Inserts[7], "Sqrt(Ex)", opens the second row

std::string& savedExpressions()
{
    static std::string text;
    return text;
}

ExpressionItems& itemReader()
{
    static ExpressionItems reader;
    return reader;
}

// The caret after the last character that is not a blank.
void caretAfterText(rt::Window& w)
{
    auto* edit = qobject_cast<QPlainTextEdit*>(w.control(Expressions));
    if (!edit)
        return;
    QTextCursor c = edit->textCursor();
    // The cursor position counts UTF-16 units, so the UTF-8 text is converted before it is
    // measured: "Ж+1" is 4 bytes but 3 positions.
    c.setPosition(int(QString::fromStdString(std::string(rt::clip(w.value(Expressions)))).size()));
    edit->setTextCursor(c);
}

} // namespace

void setExpressionItems(ExpressionItems reader)
{
    itemReader() = std::move(reader);
}

std::string calculatorResults(std::string_view expressions)
{
    // The reader knows the system's line breaks, CR LF.
    std::string program;
    for (std::size_t i = 0; i < expressions.size(); ++i) {
        // Only a bare LF gets a CR, so "1;\n2" becomes "1;\r\n2" while an existing CR LF stays as
        // it is. The ";" button inserts such a bare LF.
        if (expressions[i] == '\n' && (i == 0 || expressions[i - 1] != '\r'))
            program += '\r';
        program += expressions[i];
    }
    const std::vector<std::string> items =
        itemReader() ? itemReader()(program) : std::vector<std::string>{program};
    const rt::Bindings& scope = rt::currentBindings();
    std::string out;
    for (const std::string& item : items) {
        out += scope.call("CALC", {item});
        // Must directly follow the call, so that the error belongs to this item and is reset
        // before the next one.
        out += ERR_("");
        out += '\n';
        // Items after this point are not evaluated at all. The last one may overshoot the limit,
        // which the final cut trims.
        if (rt::charCount(out) >= Capacity)
            break;
    }
    return rt::firstChars(out, Capacity);
}

void Calculator()
{
    rt::Window w("Калькулятор");
    w.add({rt::ControlKind::Text, {}, {}, {}, {}, Expressions});
    w.add({rt::ControlKind::Group, {}, {}, {}, {}, Operators});
    w.add({rt::ControlKind::Group, {}, {}, {}, {}, Functions});
    for (int i = 0; i < InsertCount; ++i) {
        w.into(i < FirstFunction ? Operators : Functions);
        w.add({rt::ControlKind::Button, {}, Inserts[i].text, {}, {}, FirstInsert + i, Inserts[i].tip});
    }
    // The loop above ended in the functions row, so the operators row is selected again for ";".
    w.into(Operators);
    w.add({rt::ControlKind::Button, {}, ";", {}, {}, Semicolon});
    w.into(0);
    w.add({rt::ControlKind::Text, {}, {}, {}, {}, Results});
    w.add({rt::ControlKind::Button, {}, "Выполнить", {}, {}, Run});
    w.add({rt::ControlKind::Button, {}, "Ok", {}, {}, Ok});
    // No branch of the loop answers the alerted Esc, so it neither saves nor calls close.
    w.alert(rt::key::Esc);
    w.setValue(Expressions, savedExpressions());
    caretAfterText(w);
    w.select(Expressions);

    // A modal calculator of a few controls: its loop stays hand-written, each key answered in place.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number != rt::event::Accepted)
            continue;
        if (ev.control >= FirstInsert && ev.control < FirstInsert + InsertCount) {
            // The limit of 10 characters cuts nothing at present: the longest caption,
            // "Log10(Ex)", has 9.
            InsertAtCaret(w, Expressions, int(Capacity), rt::firstChars(w.text(ev.control), 10));
        } else if (ev.control == Semicolon) {
            InsertAtCaret(w, Expressions, int(Capacity), ";\n");
        } else if (ev.control == Run) {
            w.setValue(Results, calculatorResults(rt::firstChars(w.value(Expressions), Capacity)));
            w.select(Expressions);
        } else if (ev.control == Ok) {
            savedExpressions() = rt::firstChars(w.value(Expressions), Capacity);
            w.close();
        }
    }
}

} // namespace lib

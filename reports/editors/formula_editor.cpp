/*
 * Shows a modal window in which the user composes a formula from lists of files, fields and
 * functions, tests it and gets it back as text. An Editor lives for one call: its constructor
 * describes the window and fills it from the thread's name lists, wire() ties the controls to
 * actions, run() shows the window and picks the result, and the destructor closes the tables and
 * empties the lists it built itself. The first word of the mode decides what is allowed: FORMULA
 * takes one expression without assignment, EQU takes assignments, and PROP accepts the text
 * untested. Inside the text control a line break is "\n", while texts that enter or leave the
 * editor use CR LF, so each crossing needs windowText or programText.
 */
#include "reports/editors/formula_editor.h"

#include "library/browse/list_actions.h"
#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/text_window.h"
#include "library/forms/described_window.h"
#include "library/runtables/table_by_name.h"
#include "library/startup/start_app.h"
#include "library/stores/settings_store.h"
#include "reports/editors/name_lists.h"
#include "reports/expression_list.h"
#include "reports/formula_functions.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace reports::editors {
namespace {

// Limits both the insertion at the caret and the returned text. In the returned text a line break
// takes two characters, so a text with many lines reaches the limit earlier than it seems to in
// the control.
constexpr int TextLimit = 8000;

CellFormatDialog& cellFormatDialog()
{
    // Created at the first call, so the dialog can be registered at any point of the program's
    // start. It stays empty until then, and the editor disables its button.
    static CellFormatDialog dialog;
    return dialog;
}

std::string upperWord(std::string_view text)
{
    return lib::upperText(rt::clip(lib::trimLeft(text)));
}

// The text control holds line breaks as "\n"; the program's texts hold CR LF.
std::string windowText(std::string_view text)
{
    // A CR is dropped just where an LF follows it; one standing alone is kept.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

std::string programText(std::string_view text)
{
    // Every "\n" gets a CR in front without a look at what precedes it, so the input must come
    // from the text control: a text that already has CR LF would end up with CR CR LF.
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The text as the editor returns it: leading blanks removed, at most 8,000 characters, clipped.
std::string returnedText(std::string_view text)
{
    return std::string(rt::clip(rt::firstChars(lib::trimLeft(text), TextLimit)));
}

// The text up to its first ";" outside apostrophes.
std::string firstExpression(std::string_view text)
{
    // A doubled apostrophe flips the state twice and so stays inside the literal: 'a'';b';c is cut
    // before the last semicolon, giving 'a'';b'.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'')
            quoted = !quoted;
        else if (text[i] == ';' && !quoted)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

// A target no assignment can mean: an expression, a literal or the program's own switch.
bool foolishTarget(const std::string& target)
{
    // One such character anywhere is enough, a blank included: "A+B", "F(1)" and "'x'" are all
    // refused as targets.
    return target.find_first_of(" +-*/%^&=<>'()") != std::string::npos || upperWord(target) == "BS_1";
}

// One failing item makes passed false for the whole text, but the items after it are still
// evaluated and listed.
struct TestOutcome {
    bool passed = true;
    std::string text;
};

// Evaluates the items of the text in the test mode given (back to 0 afterwards); nothing is
// assigned. One line per item after "Ок!" or "Ошибка!".
TestOutcome testText(const std::string& text, bool oneFormula, int mode)
{
    TestOutcome out;
    std::string lines;
    ExprList list;
    list.SetQueue(nullptr);
    list.Init(text);
    lib::setTestMode(mode);
    rt::Bindings& scope = rt::currentBindings();
    std::size_t number = 0;
    for (const ExprItem& item : list.items()) {
        ++number;
        // An assignment has its target in FIE and its expression in SOP; for a plain expression
        // SOP is empty and FIE is the expression itself.
        const bool assignment = !item.SOP.empty();
        const std::string shown = assignment ? item.FIE + " := " + std::string(rt::clip(item.SOP))
                                             : std::string(rt::clip(item.FIE));
        std::string line = std::to_string(number) + ". ";
        auto fail = [&](const std::string& message) {
            out.passed = false;
            line += shown + " - " + message;
        };
        // The checks run from the form of the text to its value, and the first that fails gives
        // the item's message. An expression is evaluated only after it has passed as allowed and
        // compiled.
        if (oneFormula && assignment) {
            fail("Выражение должно быть логическим!");
        } else if (oneFormula && number > 1) {
            fail("Выражение должно быть одно!");
        } else if (assignment && foolishTarget(item.FIE)) {
            fail("Выражению присваивать (:=) глупо!");
        } else if (!item.compiled.compiled()) {
            fail("Ошибка в выражении " + item.compiled.compileErrorDetail());
        } else {
            // Cleared for each item, so that the ERR text shown behind a value comes from this
            // item and not from one before it.
            lib::setERR("");
            rt::Value value;
            if (!item.compiled.evaluate(scope, value)) {
                fail(lib::pendingError());
                // Without this the error would stay in the shared scope and be there when the next
                // item is evaluated.
                scope.clearError();
            } else {
                line += (assignment ? item.FIE + " := " : shown + " = ") + rt::valueText(value);
                // An ERR text left by an evaluation that succeeded is shown in brackets but does
                // not fail the item.
                if (!lib::ERR().empty())
                    line += " (" + lib::ERR() + ")";
            }
        }
        // The break goes in front because the verdict is put before the lines at the end: "Ок!",
        // then "1. A := 5" on a line of its own.
        lines += "\r\n" + line;
    }
    lib::setTestMode(0);
    out.text = (out.passed ? "Ок!" : "Ошибка!") + lines;
    return out;
}

// One table serves both the layout and the actions: describe() makes a button of each row and
// wire() binds it by the same name. The constructor and the row breaks also refer to some of these
// names.
struct LiteralButton {
    const char* caption;
    const char* name;
    const char* inserts; // line breaks as the text control holds them
};

// clang-format off
const LiteralButton literalButtons[] = {
    {"''", "?Quotes", "''"}, {"chr(59)", "?Chr59", "chr(59)"}, {"chr(39)", "?Chr39", "chr(39)"},
    {"!коментарий;", "?Comment", "!коментарий;\n"},
    {"and", "?And", " and"}, {"or", "?Or", " or"}, {"xor", "?Xor", " xor"}, {"not", "?Not", " not"},
    {"+", "?Plus", "+"}, {"-", "?Minus", "-"}, {"*", "?Times", "*"}, {"/", "?Divide", "/"},
    {"%", "?Modulo", "%"}, {"^", "?Power", "^"}, {"=", "?Equal", "="}, {"<>", "?NotEqual", "<>"},
    {"<", "?Less", "<"}, {">", "?Greater", ">"}, {"<=", "?LessEqual", "<="}, {">=", "?GreaterEqual", ">="},
    {"(", "?Open", "("}, {")", "?Close", ")"}, {"&", "?Concat", "&"},
    {":=", "?Assign", " := "}, {";", "?Separator", ";\n"},
};
// clang-format on

lib::WindowDescription describe(const std::string& title, bool sql)
{
    using lib::FieldKind;
    // The Editor finds its controls by the names set here, so a renamed control has to be renamed
    // there too. Without SQL the two SQL lists are hidden but still described, so their names keep
    // resolving in wire().
    lib::WindowDescription d;
    d.title = title;
    d.fields = {
        {.prompt = "Файлы и переменные:",
         .kind = FieldKind::List,
         .name = "?Files",
         .columns = {"Имя", "Описание"}},
        {.prompt = "Поля:",
         .kind = FieldKind::List,
         .name = "?Fields",
         .beside = true,
         .columns = {"Имя", "Описание", "Тип", "Формат"}},
        {.prompt = "Поля", .kind = FieldKind::Button, .name = "?InsertField"},
        {.prompt = "Имя файла", .kind = FieldKind::Button, .name = "?InsertFile", .beside = true},
        {.prompt = "Заголовок,@формат", .kind = FieldKind::Button, .name = "?InsertTitle", .beside = true},
        {.prompt = "Функции:",
         .kind = FieldKind::List,
         .name = "?Functions",
         .columns = {"Функция", "Описание"}},
        {.prompt = "HTML:",
         .kind = FieldKind::List,
         .name = "?Html",
         .beside = true,
         .columns = {"Функция", "Описание"}},
        {.prompt = "SQL:",
         .kind = FieldKind::List,
         .name = "?SqlOperators",
         .hidden = !sql,
         .columns = {"Оператор", "Описание"}},
        {.prompt = "Функции SQL:",
         .kind = FieldKind::List,
         .name = "?SqlFunctions",
         .hidden = !sql,
         .beside = true,
         .columns = {"Функция", "Описание"}},
        {.kind = FieldKind::Text, .name = "?Text"},
        {.prompt = "Выражение: ", .kind = FieldKind::Label, .name = "?Length"},
    };
    // Three lines of them, the operators on the second and third, so that the window fits the
    // frame's width.
    bool first = true;
    for (const LiteralButton& b : literalButtons) {
        // A button marked first starts a new line; the others stand beside the one before. The
        // breaks fall at the very first button, at "+" and at "<".
        first = first || std::string_view(b.name) == "?Plus" || std::string_view(b.name) == "?Less";
        d.fields.push_back(
            {.prompt = b.caption, .kind = FieldKind::Button, .name = b.name, .beside = !first});
        first = false;
    }
    const std::pair<const char*, const char*> actions[] = {
        {"Календарь", "?Date"},
        {"Цвет HTML", "?HtmlColour"},
        {"Цвет", "?ColourNumber"},
        {"xls format", "?XlsFormat"},
        {"Проседуры текущего APP", "?AppProcedures"},
        {"Тест выражения", "?Test"},
        {"Тест1. Тест любых функций", "?Test1"},
        {"Редактировать Global", "?EditGlobal"},
        {"Редактировать Local", "?EditLocal"},
    };
    first = true;
    for (const auto& [caption, name] : actions) {
        d.fields.push_back({.prompt = caption, .kind = FieldKind::Button, .name = name, .beside = !first});
        // The flag takes effect on the next button, so the line breaks after "?AppProcedures":
        // five buttons on the first line and four, from "?Test" on, on the second.
        first = std::string_view(name) == "?AppProcedures";
    }
    d.fields.push_back({.prompt = "Результат:", .kind = FieldKind::Text, .name = "?Result"});
    d.fields.push_back({.prompt = "Ok", .kind = FieldKind::Button, .name = "?OK"});
    d.fields.push_back({.prompt = "Отменить", .kind = FieldKind::Button, .name = "?Cancel", .beside = true});
    return d;
}

// Rows keep the order of the names, which chosen() relies on to turn a row number back into an
// entry. The four-column form matches the headings of "?Fields", the two-column form those of the
// other lists.
std::vector<std::vector<std::string>> rowsOf(const Names& names, bool allColumns)
{
    std::vector<std::vector<std::string>> rows;
    for (const NameEntry& e : names)
        if (allColumns)
            rows.push_back({e.call, e.description, e.type, e.picture});
        else
            rows.push_back({e.call, e.description});
    return rows;
}

class Editor {
public:
    Editor(std::string_view mode, std::string_view name, std::string_view text, std::string_view caption);
    ~Editor();
    std::string run();

private:
    int control(const char* name) const { return w_.control(name); }
    rt::Window& window() const { return w_.window(); }
    std::string text() const { return programText(window().value(control("?Text"))); }
    void insert(const std::string& inserted);
    void showLength();
    void showResult(const std::string& result);
    void showFields();
    const NameEntry* chosen(const char* list, const Names& names) const;
    void test(int mode);
    void ok();
    void editStore(const char* store);
    void runAppProcedures();
    void wire();

    std::string word_;
    // Kept exactly as it came in: it is the result when the window is left without acceptance, and
    // the length the user's text is compared with.
    std::string given_;
    bool sql_; // an SQL connection is configured: the SQL lists are offered
    // Has to be declared after sql_: members are initialised in the order of declaration, and the
    // window's description is built from sql_.
    lib::DescribedWindow w_;
    bool ownLists_ = false;
    // Set by Ok, at once for PROP and after a passed test otherwise; closing the window in any
    // other way leaves it false.
    bool accepted_ = false;
    std::string shownResult_;
};

// The part of the mode after the first comma is dropped: "EQU,FEDITOR" gives "EQU", and a mode
// without a comma is taken whole.
Editor::Editor(std::string_view mode, std::string_view name, std::string_view text, std::string_view caption)
    : word_(upperWord(mode.substr(0, mode.find(',')))), given_(text), sql_(lib::startupGlobals().SQLMODE < 2),
      w_(describe(rt::clip(caption).empty() ? std::string("Редактор формул") : std::string(rt::clip(caption)),
                  sql_))
{
    // The lists belong to the thread, not to this window. If they are already filled, the editor
    // uses them as they are and leaves them in place when it closes.
    ThreadNameLists& lists = nameLists();
    if (lists.files.empty()) {
        // Opened by itself: the editor builds the lists it shows and empties them when it closes.
        ownLists_ = true;
        NameList(lists.files, "ALLNEW");
        Names more;
        NameList(lists.functions, "FUNCVNT");
        NameList(more, "FUNCVNTWORK");
        lists.functions.insert(lists.functions.end(), more.begin(), more.end());
        NameList(lists.html, "FUNCHTML");
        if (sql_) {
            NameList(lists.sqlOperators, "SQL");
            NameList(lists.sqlFunctions, "FUNCSQL");
        }
    }
    // Has to run before showFields(), which shows whatever fields the thread's lists hold; a new
    // choice in "?Files" follows the same order.
    ParamList(name);
    rt::Window& win = window();
    win.setRows(control("?Files"), rowsOf(lists.files, false));
    win.setRows(control("?Functions"), rowsOf(lists.functions, false));
    win.setRows(control("?Html"), rowsOf(lists.html, false));
    if (sql_) {
        win.setRows(control("?SqlOperators"), rowsOf(lists.sqlOperators, false));
        win.setRows(control("?SqlFunctions"), rowsOf(lists.sqlFunctions, false));
    }
    const std::string wanted = upperWord(name);
    for (std::size_t i = 0; i < lists.files.size(); ++i)
        if (!wanted.empty() && upperWord(lists.files[i].call) == wanted) {
            win.setChoice(control("?Files"), int(i + 1));
            break;
        }
    showFields();
    // This takes away the buttons, not the characters: ":=" can still be typed, and for FORMULA it
    // is testText that refuses it.
    if (word_ != "EQU" && word_ != "PROP") {
        win.disable(control("?Assign"));
        win.disable(control("?Separator"));
    }
    // A PROP text is not evaluated as a formula; ok() accepts it without a test as well.
    if (word_ == "PROP") {
        win.disable(control("?Test"));
        win.disable(control("?Test1"));
    }
    if (!cellFormatDialog())
        win.disable(control("?XlsFormat"));
    // The text is trimmed and cut before it is shown, so the user edits it in the form in which it
    // would be returned.
    win.setValue(control("?Text"), windowText(returnedText(given_)));
    BindAll("");
    // Paired with "CLOSE" in the destructor, so the tests run from the window fall between the
    // two.
    lib::TableByName("OPEN");
    wire();
}

Editor::~Editor()
{
    lib::TableByName("CLOSE");
    // Emptying the lists is also what makes the next editor on this thread build them afresh,
    // since the constructor looks whether the file list is empty. Lists filled by someone else are
    // left to them.
    if (ownLists_) {
        ThreadNameLists& lists = nameLists();
        lists.files.clear();
        lists.fields().clear();
        lists.functions.clear();
        lists.html.clear();
        lists.sqlOperators.clear();
        lists.sqlFunctions.clear();
    }
}

// Takes the control's form of the text, with "\n" for a line break; a text from the program goes
// through windowText first.
void Editor::insert(const std::string& inserted)
{
    lib::InsertAtCaret(window(), control("?Text"), TextLimit, inserted);
    showLength();
}

void Editor::showLength()
{
    // The count is taken with CR LF but the caret position with "\n", so the two differ by one for
    // each line break: for "a", a break and "b" the count is 4 and the caret at the end stands at
    // 3. The number after "из" is the length of the text the editor was given.
    int caret = 0;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(window().control(control("?Text"))))
        caret = edit->textCursor().position();
    window().setText(control("?Length"), "Выражение: " + std::to_string(rt::charCount(text())) + " из " +
                                             std::to_string(rt::charCount(returnedText(given_))) + " байт (" +
                                             std::to_string(caret) + ")");
}

void Editor::showResult(const std::string& result)
{
    // Remembered so that the result box can be put back after the user types in it, and shown in a
    // message box.
    shownResult_ = result;
    window().setValue(control("?Result"), windowText(result));
}

void Editor::showFields()
{
    window().setRows(control("?Fields"), rowsOf(nameLists().fields(), true));
}

const NameEntry* Editor::chosen(const char* list, const Names& names) const
{
    const int row = window().choice(control(list));
    // Row 0 means that nothing is chosen, and the upper bound covers a list that has become
    // shorter than the rows shown. The pointer leads into the list and must not be kept once that
    // is rebuilt.
    return row >= 1 && std::size_t(row) <= names.size() ? &names[std::size_t(row - 1)] : nullptr;
}

// Modes 1 and 2 belong to the two test buttons and just show the outcome. Mode 3 comes from Ok: a
// pass accepts the text and closes the window, a failure leaves it open with the messages in the
// result box.
void Editor::test(int mode)
{
    const TestOutcome outcome = testText(text(), word_ == "FORMULA", mode);
    showResult(outcome.text);
    if (mode == 3 && outcome.passed) {
        accepted_ = true;
        w_.close();
    }
}

void Editor::ok()
{
    if (word_ == "PROP") {
        accepted_ = true;
        w_.close();
        return;
    }
    test(3);
}

void Editor::editStore(const char* store)
{
    // The same three letters choose the stored password, the prompt and the editor: "GLO" reads
    // "GLOGET" and then opens "GLOEDIT". Any answer of PassW other than "1" ends the action before
    // the editor opens.
    const std::string verb = store;
    const char* what = verb == "GLO" ? "Глобальный пароль" : "Локальный пароль";
    if (lib::PassW(lib::Prop(verb + "GET", "PASSW"), {}, what) != "1")
        return;
    lib::Prop(verb + "EDIT");
}

void Editor::runAppProcedures()
{
    // Only what this run leaves counts: strings left by an earlier one are taken out first.
    lib::removeNamed("1");
    lib::removeNamed("2");
    // The procedures run outside test mode, and the mode found before is put back afterwards
    // instead of being assumed to be 0.
    const int mode = lib::testMode();
    lib::setTestMode(0);
    PRG(lib::Sys("FUNC2"));
    lib::setTestMode(mode);
    // The procedure hands its results over in two named strings: "1" is inserted at the caret and
    // "2" goes to the result box. When "1" is blank, both the text and the result box stay as they
    // were.
    const std::string inserted = lib::T_("1", "");
    if (!rt::clip(inserted).empty()) {
        insert(windowText(inserted));
        showResult(lib::T_("2", ""));
    }
}

void Editor::wire()
{
    ThreadNameLists& lists = nameLists();
    // The handlers run long after this method has returned, so they may refer just to things that
    // live on: the button table is static and the lists belong to the thread.
    for (const LiteralButton& b : literalButtons)
        w_.on(b.name, [this, &b] { insert(b.inserts); });
    auto insertField = [this] {
        // A BLOB field is inserted in apostrophes, so the formula receives its name as a text and
        // not its value.
        if (const NameEntry* e = chosen("?Fields", nameLists().fields()); e && !e->call.empty())
            insert(upperWord(e->type) == "BLOB" ? "'" + e->call + "'" : e->call);
    };
    w_.on("?Fields", insertField);
    w_.on("?InsertField", insertField);
    w_.on("?InsertFile", [this, &lists] {
        if (const NameEntry* e = chosen("?Files", lists.files); e && !e->call.empty())
            insert("'" + e->call + "'");
    });
    w_.on("?InsertTitle", [this] {
        // Two lines are inserted, the column headings and the field's own values, such as
        // "~CUS:NAME, Name, @s20". The description may hold CR LF and is therefore converted for
        // the control.
        if (const NameEntry* e = chosen("?Fields", nameLists().fields()))
            insert("~Field,Descriptor,Format,Underline,Ширина\n~" + e->call + ", " +
                   windowText(e->description) + ", " + e->picture);
    });
    w_.on(rt::event::NewSelection, "?Files", [this, &lists] {
        if (const NameEntry* e = chosen("?Files", lists.files)) {
            ParamList(e->call);
            showFields();
        }
    });
    const std::pair<const char*, Names*> functionLists[] = {{"?Functions", &lists.functions},
                                                            {"?Html", &lists.html},
                                                            {"?SqlOperators", &lists.sqlOperators},
                                                            {"?SqlFunctions", &lists.sqlFunctions}};
    for (const auto& [list, names] : functionLists)
        w_.on(list, [this, list, names] {
            if (const NameEntry* e = chosen(list, *names); e && !e->call.empty())
                insert(e->call);
        });
    w_.on("?Date", [this] {
        const std::string day = lib::UserDate();
        if (lib::ERR() == "1") // cancelled
            return;
        // The chosen day becomes a call with the month first: 7 March 2024 is inserted as
        // Date(3,7,2024). A year of 0 means that there is no date, and nothing is inserted.
        const rt::CivilDate date = rt::civilDate(std::int32_t(lib::textNumber(day)));
        if (date.year != 0)
            insert("Date(" + std::to_string(date.month) + "," + std::to_string(date.day) + "," +
                   std::to_string(date.year) + ")");
    });
    w_.on("?HtmlColour", [this] {
        // The colour dialog runs outside test mode, and the mode found before is restored before
        // anything is inserted.
        const int mode = lib::testMode();
        lib::setTestMode(0);
        const std::string colour = COLORDIAL("", "");
        lib::setTestMode(mode);
        insert(colour);
    });
    w_.on("?ColourNumber", [this] {
        const int mode = lib::testMode();
        lib::setTestMode(0);
        const std::string colour = COLORDIAL("", "1");
        lib::setTestMode(mode);
        // In the numeric form "-1" stands for no colour and is not inserted.
        if (colour != "-1")
            insert(colour);
    });
    w_.on("?XlsFormat", [this] {
        // Looked at again on each click, because the dialog can be replaced or taken out while the
        // window is open.
        if (cellFormatDialog())
            if (const std::string format = cellFormatDialog()(""); !format.empty())
                insert(format);
    });
    w_.on("?AppProcedures", [this] { runAppProcedures(); });
    w_.on("?Test", [this] { test(1); });
    w_.on("?Test1", [this] { test(2); });
    w_.on("?Text", [this] { showLength(); });
    w_.on(rt::event::Selected, "?Result", [this] {
        if (!shownResult_.empty())
            lib::MsgBX(shownResult_, "Результат");
        // The focus goes back to the formula, so the user can type on after reading the message.
        window().select(control("?Text"));
    });
    // Whatever is typed into the result box is overwritten with the last result, which keeps it a
    // display without disabling it: a disabled box could not be selected to open the message.
    w_.on("?Result", [this] { showResult(shownResult_); });
    w_.on("?EditGlobal", [this] { editStore("GLO"); });
    w_.on("?EditLocal", [this] { editStore("LOC"); });
    w_.on("?OK", [this] { ok(); });
    w_.on("?Cancel", [this] { w_.close(); });
}

std::string Editor::run()
{
    showLength();
    w_.run();
    // The given text is returned as it was, without trimming or cutting, so cancelling cannot
    // change a stored formula.
    if (!accepted_)
        return given_;
    const std::string edited = text();
    // For FORMULA the text ends before its first semicolon outside apostrophes, so a closing ";"
    // and whatever follows it are dropped.
    return returnedText(word_ == "FORMULA" ? firstExpression(edited) : edited);
}

} // namespace

std::string FormulaEditor(std::string_view mode, std::string_view name, std::string_view text,
                          std::string_view caption)
{
    Editor editor(mode, name, text, caption);
    return editor.run();
}

// The names argument serves as the window's caption, and no file is chosen beforehand. An empty
// mode opens the tested EQU form, any other text the untested PROP form.
std::string Feditor(std::string_view text, std::string_view names, std::string_view mode)
{
    // In this case the caller receives the ERR text in place of the formula, and no window is
    // opened.
    if (lib::RuntimeOnly(2))
        return lib::ERR();
    return FormulaEditor(lib::ParamValue(mode).empty() ? "EQU,FEDITOR" : "PROP,FEDITOR", "", text, names);
}

// Affects the editors opened afterwards: a window already open keeps the state of its button but
// calls the new dialog. An empty dialog disables the button.
void setCellFormatDialog(CellFormatDialog dialog)
{
    cellFormatDialog() = std::move(dialog);
}

} // namespace reports::editors

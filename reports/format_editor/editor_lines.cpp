// The format editor's tab of job lines: the line list, the name lists it takes fields and
// operations from, and the current line's controls.
#include "reports/format_editor/editor_window.h"

#include "library/dialogs/date_dialogs.h"
#include "library/startup/start_app.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <array>

namespace reports::format_editor {

namespace {

using lib::FieldKind;

const std::string Tab = "?TABLINES";

// Clipped as well as upper-cased, so that kinds and names compare equal whatever their case or
// padding.
std::string upper(std::string_view text)
{
    return rt::upperText(rt::clip(text));
}

// The operations a handle of the memory tables, SQL recordsets and Excel sheets allows; a table
// allows every operation but "SQL".
bool handleAllows(const std::string& handle, const std::string& operation, const std::string& kind)
{
    struct Rule {
        const char* prefix;
        std::vector<const char*> operations;
    };
    // The prefixes are compared with regard to case, so the handle must arrive upper-cased, as
    // addOperation passes it.
    static const std::array<Rule, 4> rules = {{
        {"_B", {"EMPTY", "SELECT"}},
        {"_M", {"EMPTY", "SELECT", "RECORDS", "LOOKUP", "GET", "DELETE", "CHANGE", "ADD", "APPEND"}},
        {"_S", {"SELECT", "SQL", "SQLSTART", "RECORDS"}},
        {"_E", {"SELECT"}},
    }};
    // A matching prefix decides alone, whatever the kind: a handle starting with "_S" allows
    // "RECORDS" but refuses "GET", and the typed confirmation below is not reached.
    for (const Rule& r : rules)
        if (handle.starts_with(r.prefix))
            return std::any_of(r.operations.begin(), r.operations.end(),
                               [&](const char* o) { return operation == o; });
    if (kind == "SQL")
        return false;
    // A file operation on a table changes or removes the table's file: the user confirms it by typing
    // the operation's name, which the dialog asks for without showing it.
    if (kind == "FILE" && operation != "RECORDS" && operation != "NAME" && operation != "NEWPATH")
        return lib::PassW(operation, {}, "Название операции над файлом " + handle) == "1";
    return true;
}

JobLine lineOfKind(std::string kind, std::string prog = {}, std::string descr = {})
{
    JobLine line;
    line.TYP = std::move(kind);
    line.PROG = std::move(prog);
    line.DESCR = std::move(descr);
    return line;
}

// The controls of an output column, and of the sums of a SELECT.
constexpr std::array<const char*, 10> ColumnControls = {"?FRM",    "?HTML",    "?EDITHTML", "?YDSC", "?JAST",
                                                        "?CWIDTH", "?COFFSET", "?XLS1",     "?XLS2", "?XLS3"};
constexpr int Red = 255;

} // namespace

// Declares the tab's controls. The names given here are the keys by which the other methods find
// the controls, so renaming one means changing its uses in the rest of the class as well.
void EditorWindow::describeLines(lib::WindowDescription& d)
{
    d.groups.push_back({.name = Tab, .caption = "    ЗАДАНИЕ", .sheet = "?SHEET"});
    auto button = [&](const char* caption, const char* name, bool beside = true) {
        d.fields.push_back(
            {.prompt = caption, .kind = FieldKind::Button, .name = name, .beside = beside, .group = Tab});
    };
    // The width is what the user can type; bindLines binds these fields with a length one greater,
    // so 200 here goes with 201 there. Change both together.
    auto entry = [&](const char* prompt, const char* name, int width, bool beside) {
        d.fields.push_back({.prompt = prompt,
                            .picture = "@S" + std::to_string(width),
                            .name = name,
                            .beside = beside,
                            .group = Tab});
    };
    d.fields.push_back(
        {.prompt = "Double click EDIT OPER or FORMULA", .kind = FieldKind::Label, .group = Tab});
    // A starting text, replaced with the current line's number by showLines and showCurrentLine.
    d.fields.push_back(
        {.prompt = "TD(0)", .kind = FieldKind::Label, .name = "?COL", .beside = true, .group = Tab});
    d.fields.push_back(
        {.prompt = "из 0", .kind = FieldKind::Label, .name = "?MCOL", .beside = true, .group = Tab});
    button("Ж", "?BOLD");
    // The eight columns stand in the order in which showLines builds its rows; a column added or
    // moved here must be added or moved there.
    d.fields.push_back({.kind = FieldKind::List,
                        .name = "?QFF",
                        .group = Tab,
                        .columns = {"", "Поле / формула", "Заголовок", "Тип", "Формат", "N", "T", "S"}});
    d.fields.push_back(
        {.kind = FieldKind::List, .name = "?OPERLIST", .group = Tab, .columns = {"Операция", "Описание"}});
    d.fields.push_back({.kind = FieldKind::List,
                        .name = "?FILELIST",
                        .beside = true,
                        .group = Tab,
                        .columns = {"Файл / переменная", "Описание"}});
    // Four columns, matching the longer form of row that fillNameLists builds for fields; the
    // other two name lists take the two-column form.
    d.fields.push_back({.kind = FieldKind::List,
                        .name = "?FIELDLIST",
                        .beside = true,
                        .group = Tab,
                        .columns = {"Поле", "Описание", "Тип", "Формат"}});
    button("ADD  NEW  FIELD", "?ADDFIELD", false);
    button("ADD  new  FORMULA", "?ADDFORMULA");
    button("ADD  new  OPERATION", "?ADDOPER");
    button("Duplicate", "?DUPLICATE");
    button("Удалить", "?DELETE");
    button("Вверх", "?UP");
    button("Вниз", "?DOWN");
    button("Edit", "?EDIT");
    entry("Заголовок колонки:", "?DESCR", 200, false);
    button("Редактировать", "?EDITDESCR");
    d.fields.push_back({.prompt = "Обязательный заголовок",
                        .kind = FieldKind::Check,
                        .name = "?YDSC",
                        .beside = true,
                        .group = Tab});
    entry("HTML:", "?HTML", 2000, false);
    button("html", "?EDITHTML");
    d.fields.push_back({.prompt = " Суммы  младшей группы в одной строке !",
                        .kind = FieldKind::Check,
                        .name = "?SUMSTR",
                        .group = Tab});
    d.fields.push_back({.prompt = "Формат:",
                        .picture = "@S20",
                        .kind = FieldKind::Combo,
                        .name = "?FRM",
                        .group = Tab,
                        .choices = {"@S20", "@N-_10.3b", "@D6.b", "@D5.B", "@T4", "@N04"}});
    d.fields.push_back({.prompt = "Сдвиг",
                        .picture = "@S1",
                        .kind = FieldKind::Combo,
                        .name = "?JAST",
                        .beside = true,
                        .group = Tab,
                        .choices = {"", "L", "C", "R"}});
    entry("Ширина", "?CWIDTH", 3, true);
    entry("Смещение", "?COFFSET", 2, true);
    entry("с колонки:", "?LFCOL", 2, true);
    button("NoView", "?NOVIEW", false);
    button("Разные", "?DISTINCT");
    button("Total", "?TOTAL");
    button("В Tot", "?INTOT");
    button("Subtot", "?SUBTOT");
    button("В Sub", "?INSUB");
    button("До Tot", "?BEFORETOT");
    button("После", "?AFTERTOT");
    button("До Sub", "?BEFORESUB");
    button("После", "?AFTERSUB");
    button("Строк", "?XLS1", false);
    button("Subtot", "?XLS2");
    button("Total", "?XLS3");
}

// Passes the text through the formula editor and returns its result. Without an editor hook the
// text comes back unchanged, so a new formula started from "" stays empty.
std::string EditorWindow::formula(std::string_view mode, std::string_view text, std::string_view caption)
{
    const auto& editor = editorHooks().formulaEditor;
    if (!editor)
        return std::string(text);
    const int file = w_->window().choice(w_->control("?FILELIST"));
    // The choice counts from 1, hence the shift by one. With no row chosen the editor gets an
    // empty name.
    const std::string name =
        file >= 1 && std::size_t(file) <= files_.size() ? files_[std::size_t(file) - 1].call : "";
    return editor(mode, name, text, caption);
}

// Loads the operations and files through the hooks, shows them, and sets up the field list that
// follows the chosen file. The vectors stay parallel to the rows on screen, since the handlers
// turn a chosen row straight into an index; sorting one without the other would pick wrong
// entries.
void EditorWindow::fillNameLists()
{
    const auto& names = editorHooks().nameList;
    operations_.clear();
    files_.clear();
    if (names) {
        operations_ = names("OPER", "");
        // The SQL operations are appended after the ordinary ones, and left out when SQLMODE is 2
        // or more.
        if (lib::startupGlobals().SQLMODE < 2) {
            std::vector<NameEntry> sql = names("OPERSQL", "");
            operations_.insert(operations_.end(), sql.begin(), sql.end());
        }
        files_ = names("ALLNEW", "");
    }
    auto rows = [](const std::vector<NameEntry>& entries, bool all) {
        std::vector<std::vector<std::string>> out;
        for (const NameEntry& e : entries)
            out.push_back(
                all ? std::vector<std::string>{e.call, firstTextLine(e.description), e.type, e.picture}
                    : std::vector<std::string>{e.call, firstTextLine(e.description)});
        return out;
    };
    w_->window().setRows(w_->control("?OPERLIST"), rows(operations_, false));
    w_->window().setRows(w_->control("?FILELIST"), rows(files_, false));
    // The row builder is captured by copy because this handler runs after fillNameLists has
    // returned, when the local one is gone.
    auto showFields = [this, rows] {
        const int file = w_->window().choice(w_->control("?FILELIST"));
        // Cleared first, so that without a chosen file or a hook the list is shown empty instead
        // of keeping the fields of the previous file.
        fields_.clear();
        if (const auto& params = editorHooks().paramList;
            params && file >= 1 && std::size_t(file) <= files_.size())
            fields_ = params(files_[std::size_t(file) - 1].call);
        w_->window().setRows(w_->control("?FIELDLIST"), rows(fields_, true));
    };
    w_->on(rt::event::NewSelection, "?FILELIST", showFields);
    // Shared by the field list and the button. The lines are redrawn only when the list accepted
    // the field.
    auto addField = [this] {
        const int field = w_->window().choice(w_->control("?FIELDLIST"));
        if (field >= 1 && std::size_t(field) <= fields_.size() &&
            list_.addField(fields_[std::size_t(field) - 1]))
            lineChanged(true);
    };
    w_->on("?FIELDLIST", addField);
    w_->on("?ADDFIELD", addField);
}

// Ties the controls to line_, a working copy of the current line, and the buttons to operations on
// list_. Edits in the bound controls reach the list through lineChanged(false); handlers that
// change the list itself call lineChanged(true).
void EditorWindow::bindLines()
{
    struct Bound {
        const char* name;
        std::string jobs::JobLine::*field;
        std::size_t length;
    };
    // The same nine fields are copied back in takeCurrentLine. A control added here alone would
    // show its value but lose what the user types, because showLines reloads line_ from the list.
    const Bound bound[] = {
        {"?DESCR", &JobLine::DESCR, 201}, {"?SUMSTR", &JobLine::SUMSTR, 2},   {"?FRM", &JobLine::FRM, 21},
        {"?HTML", &JobLine::HTML, 2001},  {"?YDSC", &JobLine::YDSC, 2},       {"?JAST", &JobLine::JAST, 2},
        {"?CWIDTH", &JobLine::CWIDTH, 4}, {"?COFFSET", &JobLine::COFFSET, 3}, {"?LFCOL", &JobLine::LFCOL, 3}};
    for (const Bound& b : bound) {
        w_->bind(b.name, line_.*b.field, b.length);
        w_->on(b.name, [this] { lineChanged(false); });
    }
    const int list = w_->control("?QFF");
    w_->on(rt::event::NewSelection, "?QFF", [this, list] {
        // Row 0 means no current line. The max keeps a negative choice from turning into a huge
        // unsigned position.
        list_.current = std::size_t(std::max(0, w_->window().choice(list)));
        showCurrentLine();
        refresh();
    });
    w_->on("?QFF", [this] { editLine(); });
    // An operation that returns false has changed nothing, so the redraw is skipped.
    auto op = [this](const char* name, auto operation) {
        w_->on(name, [this, operation] {
            if (operation(list_))
                lineChanged(true);
        });
    };
    op("?DUPLICATE", [](LineList& l) { return l.duplicate(); });
    op("?DELETE", [](LineList& l) { return l.remove(); });
    op("?UP", [](LineList& l) { return l.moveUp(); });
    op("?DOWN", [](LineList& l) { return l.moveDown(); });
    op("?NOVIEW", [](LineList& l) { return l.switchNoView(); });
    op("?DISTINCT", [](LineList& l) { return l.stepDistinct(); });
    // The first letter is T for the total buttons and S for the subtotal ones. The second tells
    // the four buttons of a set apart: T for the total itself, R for in, A for before and B for
    // after.
    op("?TOTAL", [](LineList& l) { return l.setTotal('T', 'T'); });
    op("?INTOT", [](LineList& l) { return l.setTotal('T', 'R'); });
    op("?SUBTOT", [](LineList& l) { return l.setTotal('S', 'T'); });
    op("?INSUB", [](LineList& l) { return l.setTotal('S', 'R'); });
    op("?BEFORETOT", [](LineList& l) { return l.setTotal('T', 'A'); });
    op("?AFTERTOT", [](LineList& l) { return l.setTotal('T', 'B'); });
    op("?BEFORESUB", [](LineList& l) { return l.setTotal('S', 'A'); });
    op("?AFTERSUB", [](LineList& l) { return l.setTotal('S', 'B'); });
    w_->on("?ADDFORMULA", [this] {
        if (list_.addFormula(formula("EQU", "", "ФОРМУЛА")))
            lineChanged(true);
    });
    w_->on("?ADDOPER", [this] { addOperation(); });
    w_->on("?EDIT", [this] { editLine(); });
    // Writes the edited text straight into the list's line, not into line_, which is why
    // lineChanged gets true: with false the older text in line_ would be copied back over it.
    auto editText = [this](const char* name, std::string JobLine::*field, const char* caption) {
        w_->on(name, [this, field, caption] {
            if (JobLine* line = list_.currentLine()) {
                line->*field = formula("FORMULA", line->*field, caption);
                lineChanged(true);
            }
        });
    };
    editText("?EDITDESCR", &JobLine::DESCR, "Заголовок поля");
    editText("?EDITHTML", &JobLine::HTML, "HTML для строки");
    // The number is captured by value, so the handler of "?XLS2" goes on passing "2" after the
    // loop has ended.
    for (int which = 1; which <= 3; ++which)
        w_->on("?XLS" + std::to_string(which), [this, which] {
            if (JobLine* line = list_.currentLine()) {
                line->_XLS = ExcelFormatDialog(std::to_string(which), line->_XLS);
                lineChanged(true);
            }
        });
    w_->on("?BOLD", [this] {
        bold_ = !bold_;
        for (const char* name : {"?QFF", "?QH", "?QFT"}) {
            // The control's present font is read and just its style replaced, so the other font
            // settings of the three controls survive the switch.
            rt::Font font = w_->window().font(w_->control(name));
            font.style = bold_ ? rt::fontStyle::Bold : rt::fontStyle::Regular;
            w_->window().setFont(w_->control(name), font);
        }
        w_->window().setText(w_->control("?BOLD"), bold_ ? "ж" : "Ж");
    });
}

// Builds the lines for the chosen operation, inserts them, and then opens the operation dialog for
// the kinds that have one. Leaving before the insert changes nothing in the list.
void EditorWindow::addOperation()
{
    const int chosen = w_->window().choice(w_->control("?OPERLIST"));
    if (chosen < 1 || std::size_t(chosen) > operations_.size())
        return;
    const NameEntry& op = operations_[std::size_t(chosen) - 1];
    const std::string name = upper(op.call);
    const std::string kind = upper(op.type);
    const bool block = kind == "SELECT" || kind == "IF";
    // A block needs room for its opening and closing lines: a list two short of the limit still
    // takes it, one that is one short does not. Tested before any dialog opens, so the user
    // doesn't fill in a formula for nothing.
    if (block && list_.lines.size() > jobs::MaxJobLines - 2)
        return;
    std::vector<JobLine> added;
    if (kind == "IF") {
        // The closing line is added together with the opening one, so that a new block starts out
        // paired.
        added = {lineOfKind("IF", formula("FORMULA", "", "IF выражение")), lineOfKind("ENDIF")};
    } else if (kind == "IFBREAK" || kind == "IFCYCLE") {
        added = {lineOfKind(kind, formula("FORMULA", "", "IFBREAK IFCYCLE выражение"))};
    } else if (kind.starts_with("HTML")) {
        // Here the operation's own name becomes the line's TYP, while the other branches store the
        // kind; the first line of the description serves as the heading.
        const std::string descr = firstTextLine(op.description);
        added = {lineOfKind(name, formula("FORMULA", "", descr), descr)};
    } else {
        // The remaining kinds work on a source, so without a chosen row in the file list nothing
        // is added.
        const int file = w_->window().choice(w_->control("?FILELIST"));
        if (file < 1 || std::size_t(file) > files_.size())
            return;
        const NameEntry& source = files_[std::size_t(file) - 1];
        const std::string handle(rt::clip(source.call));
        // The upper-cased handle serves just for this test; the line keeps the handle as the list
        // spells it.
        if (!handleAllows(rt::upperText(handle), name, kind))
            return;
        // For the name "RECORDS" and the handle "_Mabc" the program text becomes "RECORDS(_Mabc)".
        added = {lineOfKind(kind, name + "(" + handle + ")", firstTextLine(source.description))};
        if (kind == "SELECT")
            added.push_back(lineOfKind("END"));
    }
    if (!list_.insert(std::move(added)))
        return;
    // Relies on insert leaving the first of the added lines current: for a SELECT the dialog must
    // edit the SELECT line, not its END.
    JobLine& line = *list_.currentLine();
    if ((kind == "SELECT" || kind == "LOOKUP" || kind == "GET" || kind == "SQL") &&
        editorHooks().operationDialog)
        line.PROG = editorHooks().operationDialog(line.PROG, line.DESCR);
    lineChanged(true);
}

// Opens the editor that suits the current line's kind and stores its result in the line. The
// branches must agree with those of addOperation, so that a line can be edited the way it was
// entered.
void EditorWindow::editLine()
{
    JobLine* line = list_.currentLine();
    if (!line)
        return;
    const std::string kind = upper(line->TYP);
    if (kind == "SELECT" || kind == "LOOKUP" || kind == "GET" || kind == "SQL") {
        if (editorHooks().operationDialog)
            line->PROG = editorHooks().operationDialog(line->PROG, line->DESCR);
    } else if (kind == "IF") {
        line->PROG = formula("FORMULA", line->PROG, "IF выражение");
    } else if (kind == "IFBREAK" || kind == "IFCYCLE") {
        line->PROG = formula("FORMULA", line->PROG, "IFBREAK IFCYCLE выражение");
    } else if (isHtmlLine(*line)) {
        // Tested before the general check for operation lines, so that HTML lines get the formula
        // editor with their own heading as caption.
        line->PROG = formula("FORMULA", line->PROG, line->DESCR);
    } else if (!isOperationLine(*line)) {
        line->PROG = formula("EQU", line->PROG, "Поле : " + line->DESCR);
        // A plain field becomes a formula line once it has been through the editor, even when its
        // text comes back unchanged.
        line->TYP = "FORMULA";
    } else {
        // Other operations have nothing to edit here, so the redraw is skipped too.
        return;
    }
    lineChanged(true);
}

// Rebuilds the rows from the list, restores the selection and reloads line_. Edits still waiting
// in line_ are lost unless takeCurrentLine has run before.
void EditorWindow::showLines()
{
    std::vector<std::vector<std::string>> rows;
    // The program text is cut to 200 characters for display; the line itself keeps it whole.
    for (const JobLine& l : list_.lines)
        rows.push_back({lineSel(l), rt::firstChars(l.PROG, 200), l.DESCR, l.TYP, l.FRM, l.NNO, l.TR, l.SR});
    rt::Window& w = w_->window();
    const int list = w_->control("?QFF");
    w.setRows(list, rows);
    // Position 0 means that no line is current, and then no row is chosen.
    if (list_.current)
        w.setChoice(list, int(list_.current));
    w.setText(w_->control("?COL"), "TD(" + std::to_string(list_.current) + ")");
    w.setText(w_->control("?MCOL"), "из " + std::to_string(list_.lines.size()));
    showCurrentLine();
}

void EditorWindow::showCurrentLine()
{
    const JobLine* line = list_.currentLine();
    // Without a current line the copy is reset to an empty one, so the controls don't go on
    // showing the line that was there before.
    line_ = line ? *line : JobLine{};
    w_->window().setText(w_->control("?COL"), "TD(" + std::to_string(list_.current) + ")");
    w_->display();
}

// Copies the bound fields from line_ back into the current line, clipped of padding. PROG, TYP and
// the rest of the line are left alone, since these controls don't edit them. Without a current
// line it does nothing.
void EditorWindow::takeCurrentLine()
{
    if (JobLine* line = list_.currentLine()) {
        const JobLine shown = line_;
        for (auto field : {&JobLine::DESCR, &JobLine::SUMSTR, &JobLine::FRM, &JobLine::HTML, &JobLine::YDSC,
                           &JobLine::JAST, &JobLine::CWIDTH, &JobLine::COFFSET, &JobLine::LFCOL})
            line->*field = std::string(rt::clip(shown.*field));
    }
}

// The common end of a change. With false the user edited a control, so line_ is newer and is taken
// over first; showLines would otherwise overwrite it. With true the list is newer: after a delete,
// taking line_ would put the removed line's heading and format into the line that is now current.
void EditorWindow::lineChanged(bool listChanged)
{
    if (!listChanged)
        takeCurrentLine();
    showLines();
    refresh();
}

// Enables and colours the controls to suit the current line. With no line the column controls and
// the sums box are disabled and the Excel buttons have the default colour.
void EditorWindow::refreshLineControls()
{
    rt::Window& w = w_->window();
    const JobLine* line = list_.currentLine();
    const bool select = line && isKind(*line, "SELECT");
    const bool column = line && !isOperationLine(*line);
    for (const char* name : ColumnControls) {
        const int control = w_->control(name);
        column ? w.enable(control) : w.disable(control);
    }
    // The sums box belongs to SELECT lines, except those whose program text starts with "BROWSE".
    // The select test also guards the pointer, since it is false when there is no line.
    const bool sums = select && !upper(line->PROG).starts_with("BROWSE");
    sums ? w.enable(w_->control("?SUMSTR")) : w.disable(w_->control("?SUMSTR"));
    for (int which = 1; which <= 3; ++which) {
        // Red marks a button whose cell format has been filled in, so the user sees it without
        // opening the dialog.
        const bool set = line && !rt::clip(jobs::cellFormat(*line, which).text).empty();
        w.setColours(w_->control("?XLS" + std::to_string(which)), set ? Red : rt::DefaultColour);
    }
}

} // namespace reports::format_editor

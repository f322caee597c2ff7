#include "library/lists/condition_editor.h"

#include "library/browse/list_actions.h"
#include "library/browse/queue_browse.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/forms/window_shape.h"
#include "library/functions/shared_functions.h"
#include "library/functions/text_helpers.h"
#include "library/lists/data_cursor.h"
#include "library/memtables/lent_queue.h"
#include "library/memtables/memory_table.h"
#include "library/memtables/record_copying.h"
#include "library/sql/connection_string.h"
#include "library/windows/event_table.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/value.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace lib {
namespace condition_window {
namespace {

using texts::blank;

constexpr const char* Caption = "Введите логическое выражение";
// The parameter table's name and value columns (fields 2 and 7).
constexpr const char* TableLayout =
    "~Наименование         _,@S255~~~~~Значение                           _,@S255";
constexpr int LocalFieldCount = 20;  // the local row queue: S1 .. S20
constexpr int MemoryFieldCount = 40; // a memory table's 30 texts and 10 integers

// The fields of a parameter table's row, from 0.
enum TableField { Variable = 0, Name = 1, Picture = 2, Default = 4, Mandatory = 5, Value = 6 };
// The fields of a row of the other modes, from 0.
enum RowField { Heading = 1, RowPicture = 2, EditorKind = 3, EditedValue = 6 };

bool datePicture(std::string_view picture)
{
    const std::string_view p = texts::trimmed(picture);
    return p.size() > 1 && (p[1] == 'D' || p[1] == 'd');
}

std::string field(const std::vector<std::string>& row, std::size_t index)
{
    return index < row.size() ? row[index] : std::string();
}

// A row of the list as a record: its fields numbered from 1, for the named strings and for the
// row written as text.
class RowRecord : public rt::BoundRecord, public CopyRecord {
public:
    explicit RowRecord(std::vector<std::string>& row) : row_(row)
    {
        for (std::size_t f = 0; f < row.size(); ++f)
            labels_.push_back(std::to_string(f + 1));
    }
    int fieldCount() const override { return int(row_.size()); }
    std::string_view fieldLabel(int f) const override { return labels_[std::size_t(f)]; }
    void getField(int f, rt::Value& out) const override { out.setText(row_[std::size_t(f)]); }
    bool setField(int f, std::string_view text) override
    {
        row_[std::size_t(f)] = text;
        return true;
    }
    std::string name(int f) const override { return labels_[std::size_t(f)]; }
    std::string text(int f) const override { return row_[std::size_t(f)]; }
    void setText(int f, std::string_view text) override { row_[std::size_t(f)] = text; }

private:
    std::vector<std::string>& row_;
    std::vector<std::string> labels_;
};

// The rows of a memory table as the list edits them (every field as text), and back.
QueueRows rowsOf(MemoryTable& table, int fields)
{
    QueueRows rows;
    for (std::size_t r = 0; r < table.size(); ++r) {
        const auto record = copyRecordOf(table.row(r));
        std::vector<std::string> row;
        for (int f = 0; f < fields; ++f)
            row.push_back(record->text(f));
        rows.push_back(std::move(row));
    }
    return rows;
}

MemoryRow memoryRowOf(const std::vector<std::string>& row)
{
    MemoryRow memoryRow;
    const auto record = copyRecordOf(memoryRow);
    for (int f = 0; f < record->fieldCount() && std::size_t(f) < row.size(); ++f)
        record->setText(f, row[std::size_t(f)]);
    return memoryRow;
}

void fillTable(MemoryTable& table, const QueueRows& rows)
{
    table.clear();
    for (const auto& row : rows)
        table.append(memoryRowOf(row));
}

// The names of the queue's fields as formulas reach them through "Q_": the local queue's S1 ..
// S20, or the fields of the memory table edited.
std::vector<std::string> queueFieldNames(int table)
{
    std::vector<std::string> names;
    if (table < 0) {
        for (int f = 1; f <= LocalFieldCount; ++f)
            names.push_back("S" + std::to_string(f));
        return names;
    }
    const std::string prefix = table == 0 ? "M_" : table == 1 ? "M1_" : "M2_";
    for (int f = 1; f <= 30; ++f)
        names.push_back(prefix + std::to_string(f));
    for (int f = 1; f <= 10; ++f)
        names.push_back(prefix + "I" + std::to_string(f));
    return names;
}

// The local rows as EqSQ "QS" writes a queue: each row's fields joined by tabs (a row without any
// value left out), the rows by CR LF.
std::string rowsAsText(QueueRows& rows)
{
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        RowRecord record(rows[r]);
        const std::string line = EqSG(record, "GS", "", "", {});
        if (!line.empty())
            text += line + (r + 1 < rows.size() ? "\r\n" : "");
    }
    return text;
}

// The layout's column elements (separated by "~" or a tab) each in its own column: an empty
// element stands for a hidden column, so that column n shows field n.
std::string positionalLayout(std::string_view layout)
{
    std::string out, element;
    auto finish = [&] {
        out += blank(element) ? std::string("_") : element;
        element.clear();
    };
    for (char c : layout) {
        if (c == '~' || c == '\t') {
            finish();
            out += '~';
        } else {
            element += c;
        }
    }
    finish();
    return out;
}

// The list over the rows, with the cells each mode lets the user edit.
class EditedList : public QueueBrowse {
public:
    std::string mode;
    rt::Window* window = nullptr;
    int okButton = 0;
    std::vector<std::string> kinds;    // the parameter table's editor kind by column
    std::vector<std::string> pictures; // the display picture by column

    int CallBack(int column) override
    {
        if (column == 0)
            return 0;
        if (mode == "SELECT") {
            window->post(rt::event::Accepted, okButton);
            return 0;
        }
        if (mode == "TAB") {
            const std::string kind = field(kinds, std::size_t(column - 1));
            if (texts::upperTrimmed(kind) == "NO")
                return 0;
            ED1.HE.clear();
            ED1.FMU = kind;
            ED1.FM = field(pictures, std::size_t(column - 1));
            return 1;
        }
        if (column != EditedValue + 1 || texts::upperTrimmed(field(BUFFER, EditorKind)) == "NO")
            return 0;
        ED1.HE = field(BUFFER, Heading);
        ED1.FMU = field(BUFFER, EditorKind);
        ED1.FM = field(BUFFER, RowPicture);
        return 1;
    }
};

// The window: the list of rows with its row buttons, the confirming button ("Ok" or "Выбрать"), the
// row counter and "Отменить". The rows are read before it opens and go back after it closes.
class ConditionEditor {
public:
    ConditionEditor(std::string_view modes, std::string_view table, std::string_view required);
    // The initial rows (read into the queue), the queue's rows as the list edits them, and the
    // parameter table's values.
    void readRows(std::string_view initial);
    void addControls(std::string_view title, std::string_view layout, std::string_view font);
    void run();
    // The rows back where they came from; the result.
    std::string finish();

private:
    struct Controls {
        int list = 0, up = 0, down = 0, copy = 0, add = 0, erase = 0, ok = 0, counter = 0, cancel = 0;
    };

    void setUpColumns(const std::string& layout);
    void startList();
    // The queue the formulas of the cell editor read while the window is open.
    void lend(LentQueue& q) const;
    // A column the user cannot edit shows its selected cell grey; the counter.
    void paint();
    // The confirmation's checks and its result; false keeps the window open.
    bool confirmed();
    // The parameter table's values assigned to their variables, the others after the result.
    void giveParameters();

    // ---- The handlers.
    void opened();
    void takeListEvent(const rt::Event& ev);
    void pressed(int control);
    void accept();
    void cancel() { w_->close(); }

    std::string element[4]; // the elements of the modes, upper case: the mode first
    std::string mode, required;
    bool table = false, select = false;
    int number = -1; // the memory table edited; -1 the local rows
    MemoryTable localRows;
    MemoryTable* queue = &localRows;
    int fieldCount = LocalFieldCount;
    QueueRows rows;
    std::vector<bool> grey; // whether the user cannot edit a column, by column from 0

    std::unique_ptr<rt::Window> w_;
    Controls ctl;
    FormFrame frame_;
    EditedList list;
    std::optional<QueueLoan> loan;
    bool accepted = false;
    std::string result;
};

ConditionEditor::ConditionEditor(std::string_view modes, std::string_view tableParam,
                                 std::string_view required)
    : required(required)
{
    for (int e = 0; e < 4; ++e)
        element[e] = texts::upperTrimmed(CarCdr(std::to_string(e + 1), modes, ","));
    mode = element[0];
    table = mode == "TAB";
    select = mode == "SELECT";
    number = table || blank(ParamValue(tableParam)) ? -1 : memoryTableNumber(ParamValue(tableParam));
    if (number >= 0) {
        queue = &memoryTable(number);
        fieldCount = MemoryFieldCount;
    }
}

void ConditionEditor::readRows(std::string_view initial)
{
    if (!blank(ParamValue(initial))) {
        MemoryRow ownBuffer;
        MemoryRow* buffer = number >= 0 ? threadMemoryBuffer(number) : nullptr;
        EqSQ({*queue, buffer ? *buffer : ownBuffer}, "SQ", DelLF(initial), "", {});
    }
    rows = rowsOf(*queue, fieldCount);
    if (!table)
        return;
    // What the variable holds now, else the default's value; dates shown by their picture.
    auto quiet = [](const std::string& expression) {
        return blank(expression) ? std::string() : sql::callVocabulary("CALC", {expression, "noerr"});
    };
    for (auto& row : rows) {
        std::string value = quiet(row[Variable]);
        if (blank(value) && !blank(row[Default]))
            value = quiet(row[Default]);
        if (datePicture(row[Picture]))
            value = rt::formatValue(rt::clip(value), texts::trimmed(row[Picture]));
        row[Value] = value;
    }
}

void ConditionEditor::addControls(std::string_view titleParam, std::string_view layoutParam,
                                  std::string_view font)
{
    RecToTS(nullptr, "");
    const std::string title(rt::clip(ParamValue(titleParam)));
    w_ = std::make_unique<rt::Window>(title.empty() ? std::string(Caption) : title);
    rt::Window& w = *w_;
    ctl.list = w.addList(std::vector<std::string>(std::size_t(fieldCount)));
    ctl.up = w.addButton("Вверх");
    ctl.down = w.addButton("Вниз");
    ctl.copy = w.addButton("Копировать");
    ctl.add = w.addButton("Добавить");
    ctl.erase = w.addButton("Удалить");
    ctl.ok = w.addButton(select ? "Выбрать" : "Ok");
    w.sameLine();
    ctl.counter = w.addLabel("");
    w.sameLine();
    ctl.cancel = w.addButton("Отменить");
    w.openHidden();
    w.alert(rt::key::Esc);
    if (mode != "ALL")
        for (int c : {ctl.up, ctl.down, ctl.copy, ctl.add, ctl.erase})
            w.hide(c);

    std::string layout(ParamValue(layoutParam));
    if (table && blank(layout))
        layout = TableLayout;
    ApplyListLayout(w, ctl.list, positionalLayout(layout), "HEAD1");
    ApplyListLayout(w, ctl.list, std::string(font), "FONT");
    setUpColumns(layout);
}

// Each column's display picture; the parameter table's editor kind of each column: what follows
// the third part of its element, up to the first empty element.
void ConditionEditor::setUpColumns(const std::string& layout)
{
    list.mode = mode;
    list.window = w_.get();
    list.okButton = ctl.ok;
    for (int c = 1; c <= fieldCount; ++c) {
        const std::string e = CarCdr(std::to_string(c), layout, "~\t");
        const std::string picture(texts::trimmed(CarCdr("2", e, ",")));
        list.pictures.push_back(picture.empty() ? "@S255" : picture);
    }
    grey.assign(std::size_t(fieldCount), false);
    if (table) {
        const std::string kinds = DelLF(layout);
        for (int c = 1; c <= fieldCount; ++c) {
            const std::string e = CarCdr(std::to_string(c), kinds, "~\t");
            if (blank(e))
                break;
            list.kinds.push_back(CarCdr("-3", e, ","));
            grey[std::size_t(c - 1)] = texts::upperTrimmed(list.kinds.back()) == "NO";
        }
    } else if (!select) {
        for (int c = 0; c < 6 && c < fieldCount; ++c)
            grey[std::size_t(c)] = true;
    }
}

void ConditionEditor::startList()
{
    list.Init(*w_, ctl.list, rows, list.pictures);
    list.UP = ctl.up;
    list.DW = ctl.down;
    list.DUP = ctl.copy;
    list.ADD = ctl.add;
    list.DEL = ctl.erase;
    list.YESSORT = 0;
    list.ED1.LEFT2 = select || !element[1].empty() ? 1 : 0;
    // While the window is open its queue is the thread's "Q_": the rows as the list holds them,
    // and the row the list read last as its record.
    loan.emplace(queueFieldNames(number), [this](LentQueue& q) { lend(q); });
}

void ConditionEditor::lend(LentQueue& q) const
{
    for (const auto& row : rows)
        q.rows.append(memoryRowOf(row));
    q.rows.current = std::size_t(std::max(w_->choice(ctl.list) - 1, 0));
    q.buffer = memoryRowOf(list.BUFFER);
}

void ConditionEditor::run()
{
    frame_.open(*w_, ctl.list);
    startList();
    rt::Event ev;
    while (w_->next(ev)) {
        if (frame_.take(ev))
            opened();
        takeListEvent(ev);
        if (ev.number == rt::event::Accepted)
            pressed(ev.control);
        if (!w_->closing())
            paint();
    }
    loan.reset();
    frame_.finish();
}

// The list takes the growth; the row buttons move down, the closing ones right and down.
void ConditionEditor::opened()
{
    frame_.grow(ctl.list, 0, 0, 1, 1);
    for (int c : {ctl.up, ctl.down, ctl.copy, ctl.add, ctl.erase})
        frame_.grow(c, 0, 1, 0, 0);
    for (int c : {ctl.ok, ctl.counter, ctl.cancel})
        frame_.grow(c, 1, 1, 0, 0);
    w_->setIcon(0, "");
    w_->setMaximizeBox(false);
    w_->showWindow();
    rows.empty() ? w_->select(ctl.list) : w_->select(ctl.list, 1);
    list.ShowPageCounter();
}

void ConditionEditor::takeListEvent(const rt::Event& ev)
{
    // A double click or Enter on the list is what a click on a row was where editing starts on
    // a single click.
    rt::Event forList = ev;
    if (list.ED1.LEFT2 == 0 && ev.control == ctl.list && ev.number == rt::event::AlertKey &&
        (ev.keyCode == rt::key::MouseLeft2 || ev.keyCode == rt::key::Enter)) {
        forList.number = rt::event::Accepted;
        forList.keyCode = 0;
    }
    loan->changed();
    list.TakeEvent(forList);
}

void ConditionEditor::pressed(int control)
{
    const EventTable<ConditionEditor> handlers{
        {ctl.ok, &ConditionEditor::accept},
        {ctl.cancel, &ConditionEditor::cancel},
    };
    handlers.press(*this, control);
}

void ConditionEditor::paint()
{
    const rt::Window::CellStyle style{rt::DefaultColour, rt::DefaultColour, rt::colourNumber(0, 0, 0),
                                      rt::colourNumber(192, 192, 192), 0};
    for (int r = 1; r <= int(rows.size()); ++r)
        for (int c = 1; c <= fieldCount; ++c)
            if (grey[std::size_t(c - 1)])
                w_->setCellStyle(ctl.list, r, c, style);
    w_->setText(ctl.counter, list.SREC);
}

void ConditionEditor::accept()
{
    if (!confirmed())
        return;
    accepted = true;
    w_->close();
}

bool ConditionEditor::confirmed()
{
    if (rows.empty())
        return false;
    result = "1";
    const int selected = w_->choice(ctl.list);
    std::vector<std::string> row = selected >= 1 && selected <= int(rows.size())
                                       ? rows[std::size_t(selected - 1)]
                                       : std::vector<std::string>(std::size_t(fieldCount));
    if (table) {
        for (const auto& r : rows) {
            const std::string mandatory(texts::trimmed(r[Mandatory]));
            if (!mandatory.empty() && mandatory != "0" && blank(r[Value])) {
                Mes("Обязательна : " + std::string(texts::trimmed(r[Name])), "Error", "", "3");
                return false;
            }
        }
    } else if (select) {
        const long needed = textNumber(required);
        if (needed >= 1 && blank(field(row, std::size_t(needed - 1)))) {
            w_->select(ctl.list);
            return false;
        }
        RowRecord record(row);
        if (!element[1].empty())
            result = field(row, std::size_t(std::max(0L, textNumber(element[1]) - 1)));
        else
            result = EqSG(record, "GS", "", "", {});
        RecToTS(&record, "");
    }
    keepNamed("0", "Ok");
    return true;
}

std::string ConditionEditor::finish()
{
    if (!accepted) {
        result.clear();
        if (number >= 0)
            if (MemoryRow* buffer = threadMemoryBuffer(number))
                buffer->clear();
    }
    if (number >= 0)
        fillTable(*queue, rows);
    else if (!select && !table)
        result = rowsAsText(rows);
    else if (table && !blank(result))
        giveParameters();
    if (!accepted)
        setERR("1");
    return result;
}

void ConditionEditor::giveParameters()
{
    bool first = true;
    for (const auto& row : rows) {
        std::string value(rt::clip(row[Value]));
        if (datePicture(row[Picture]))
            value = rt::deformatValue(value, texts::trimmed(row[Picture]));
        if (!blank(row[Variable])) {
            // As a text: what the user typed is never run as a formula.
            rt::currentBindings().assign(texts::trimmed(row[Variable]), value);
            continue;
        }
        result += (first ? " " : "\t") + value;
        first = false;
    }
}

} // namespace
} // namespace condition_window

std::string EditQ(std::string_view modes, std::string_view title, std::string_view layout,
                  std::string_view initial, std::string_view font, std::string_view table,
                  std::string_view required)
{
    if (RuntimeOnly(2))
        return ERR();
    condition_window::ConditionEditor editor(modes, table, required);
    editor.readRows(initial);
    editor.addControls(title, layout, font);
    editor.run();
    return editor.finish();
}

} // namespace lib

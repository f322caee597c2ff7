#include "library/lists/memory_tree.h"

#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
#include "library/forms/control_handlers.h"
#include "library/forms/update_form.h"
#include "library/functions/shared_functions.h"
#include "library/lists/data_cursor.h"
#include "library/lists/list_core.h"
#include "library/memtables/memory_table.h"
#include "library/memtables/record_copying.h"
#include "library/sql/connection_string.h"
#include "library/sql/recordset_registry.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <optional>

namespace lib {
namespace {

constexpr const char* LibraryIcon = "~LIST.ICO";
constexpr const char* MarkIcon = "~MARK.ICO";
constexpr int ShownFields = 9; // the list's columns after the mark column
constexpr int ListFields = 20; // the texts a list row carries (_1 .. _20)

// The window's controls, by number.
enum Control {
    List = 1,
    MarkCounter,
    SearchColumn,
    SearchText,
    ResetMarks,
    Invert,
    Mark,
    Find,
    CancelFind,
    ExpandAll,
    ContractAll,
    Ok,
    RowCounter,
    Cancel
};

bool blank(std::string_view text)
{
    return rt::clip(text).empty();
}

// Element n of the option list: clipped, in capitals, at most 15 characters.
std::string option(std::string_view options, int n)
{
    return rt::firstChars(upperText(rt::clip(ParamValue(CarCdr(std::to_string(n), options, ",")))), 15);
}

// A row of the list: its mark, its tree level (negative: the node is contracted) and the table row
// it shows, whose fields go back to the table by number.
struct TreeListRow {
    long ICO = 0;
    long LVL = 0;
    MemoryRow row;
    std::size_t id = 0; // keeps the current row across sorting and refilling
};

// The list row's texts as a record, for joining them into one text.
class ListRowRecord : public CopyRecord {
public:
    explicit ListRowRecord(MemoryRow& row) : row_(row) {}
    int fieldCount() const override { return ListFields; }
    std::string name(int field) const override { return std::to_string(field + 1); }
    std::string text(int field) const override { return row_.text[field]; }
    void setText(int field, std::string_view text) override { row_.text[field] = std::string(text); }

private:
    MemoryRow& row_;
};

// The value of a table field by number: 1..30 the texts, 31..40 the integers.
std::string fieldValue(const MemoryRow& row, int field)
{
    if (field >= 1 && field <= 30)
        return row.text[field - 1];
    if (field >= 31 && field <= 40)
        return std::to_string(row.integer[field - 31]);
    return {};
}

class MemoryTreeList {
public:
    std::string mode;
    bool findAndMark = false;
    int levelField = 0; // 0: a flat list
    std::string condition;
    std::string expressions;
    int searchFields = ShownFields;

    MemoryTable* table = nullptr;   // the memory table shown, or null for an SQL handle's rows
    MemoryRow* buffer = nullptr;    // its record buffer as the formulas read it
    std::vector<MemoryRow> sqlRows; // the SQL handle's rows
    MemoryRow ownBuffer;

    std::vector<TreeListRow> rows;
    std::size_t current = 0; // index into rows
    long marks = 0;
    bool searching = false;
    int searchColumn = 0;
    std::string pattern;
    std::string direction;

    bool marking() const { return mode == "MARK" || mode == "MARKINV"; }
    bool tree() const { return levelField > 0; }
    std::size_t sourceRows() const { return table ? table->size() : sqlRows.size(); }
    const MemoryRow& sourceRow(std::size_t i) const { return table ? table->row(i) : sqlRows[i]; }

    bool matches(const MemoryRow& row) const
    {
        for (int f = 1; f <= std::min(searchFields, ListFields); ++f) {
            if (searchColumn > 0 && f != searchColumn)
                continue;
            if (!blank(sql::callVocabulary("Find1", {pattern, row.text[f - 1]})))
                return true;
        }
        return false;
    }

    void fill()
    {
        const std::size_t was = rows.empty() ? 0 : rows[current].id;
        rows.clear();
        for (std::size_t i = 0; i < sourceRows(); ++i) {
            TreeListRow r;
            r.row = sourceRow(i);
            r.id = i + 1;
            if (searching && !findAndMark && !matches(r.row))
                continue;
            if (tree())
                r.LVL = textNumber(fieldValue(r.row, levelField));
            rows.push_back(std::move(r));
        }
        current = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == was)
                current = i;
        countMarks();
    }

    void countMarks()
    {
        marks =
            long(std::count_if(rows.begin(), rows.end(), [](const TreeListRow& r) { return r.ICO == 1; }));
    }

    // Whether the row's level meets the marking condition (evaluated quietly as a formula).
    bool markable(const TreeListRow& r) const
    {
        if (blank(condition))
            return true;
        const std::string value = sql::quietValue(std::to_string(std::labs(r.LVL)) + condition);
        return !blank(value) && textNumber(value) != 0;
    }

    void toggle(TreeListRow& r)
    {
        if (markable(r))
            r.ICO = r.ICO == 1 ? 0 : 1;
    }

    // The rows the tree shows: none below a contracted node.
    std::vector<std::size_t> shown() const
    {
        std::vector<std::size_t> out;
        long hiddenBelow = 0; // the depth of the contracted node whose children are passed over
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const long depth = std::max(1L, std::labs(rows[i].LVL));
            if (tree() && hiddenBelow > 0) {
                if (depth > hiddenBelow)
                    continue;
                hiddenBelow = 0;
            }
            out.push_back(i);
            if (tree() && rows[i].LVL < 0)
                hiddenBelow = depth;
        }
        return out;
    }

    // The row as the tree shows it: its level, a blank mark column and the fields shown, its mark.
    rt::TreeRow treeRow(const TreeListRow& r) const
    {
        rt::TreeRow t;
        t.level = tree() ? int(r.LVL == 0 ? 1 : r.LVL) : 1;
        t.cells.push_back("");
        for (int f = 0; f < ShownFields; ++f)
            t.cells.push_back(r.row.text[f]);
        t.icon = r.ICO == 1 ? 1 : 0;
        return t;
    }

    void expandAll()
    {
        for (TreeListRow& r : rows)
            r.LVL = std::labs(r.LVL);
    }

    // From the last row to the first: a row with children below it is contracted.
    void contractAll()
    {
        for (std::size_t i = rows.size(); i-- > 0;) {
            const bool node = i + 1 < rows.size() && std::labs(rows[i + 1].LVL) > std::labs(rows[i].LVL);
            rows[i].LVL = node ? -std::labs(rows[i].LVL) : std::labs(rows[i].LVL);
        }
    }

    void sortBy(int field)
    {
        if (field < 1 || field > ListFields || rows.empty())
            return;
        direction = nextSortDirection(direction);
        const std::size_t id = rows[current].id;
        const bool descending = direction == "-";
        std::stable_sort(rows.begin(), rows.end(), [&](const TreeListRow& a, const TreeListRow& b) {
            const int c = rt::compareText(a.row.text[field - 1], b.row.text[field - 1]);
            return descending ? c > 0 : c < 0;
        });
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == id)
                current = i;
    }

    // The row's texts in the numbered named strings "1", "2", ... (the blank ones left out).
    static void toNamedStrings(const MemoryRow& row)
    {
        RecToTS(nullptr, "");
        for (int f = 1; f <= ListFields; ++f)
            if (!blank(row.text[f - 1]))
                keepNamed(std::to_string(f), row.text[f - 1]);
    }

    // What the current row carries when it is dragged: its fields go to the numbered named strings,
    // and the text is the value of the formula kept in the named string "-1", else the row's first
    // text.
    std::string dragged() const
    {
        if (rows.empty())
            return {};
        const MemoryRow& row = rows[current].row;
        toNamedStrings(row);
        const std::string formula = T_("-1", "");
        return blank(formula) ? row.text[0] : sql::callVocabulary("CALC", {formula});
    }

    // The chosen row: its fields in the numbered named strings, the expression list run; false when
    // the list's value (1) keeps the window open. Otherwise result takes the row's fields joined and
    // the row goes back to the table's record.
    bool choose(std::string& result)
    {
        MemoryRow row;
        if (!rows.empty())
            row = rows[current].row;
        toNamedStrings(row);
        if (!blank(expressions) && std::string(rt::clip(sql::callVocabulary("PRG", {expressions}))) == "1")
            return false;
        ListRowRecord record(row);
        result = EqSG(record, "GS", "", "", {});
        if (table)
            *buffer = row;
        return true;
    }

    // The marked rows, in the list's order, back into the table through its record, the expression
    // list run for each; the number put back ('' when none).
    std::string putBack()
    {
        std::vector<MemoryRow> marked;
        for (const TreeListRow& r : rows)
            if (r.ICO == 1)
                marked.push_back(r.row);
        table->clear();
        for (const MemoryRow& r : marked) {
            buffer->clear();
            *buffer = r;
            if (!blank(expressions))
                sql::callVocabulary("PRG", {expressions});
            table->append(*buffer);
        }
        return marked.empty() ? std::string() : std::to_string(marked.size());
    }
};

// The rows of the SQL handle "_SQLn" as table rows, its columns in order.
std::vector<MemoryRow> sqlHandleRows(std::string_view name)
{
    std::vector<MemoryRow> out;
    const std::string handle = upperText(rt::clip(trimLeft(name)));
    if (handle.size() < 5 || handle.compare(0, 4, "_SQL") != 0)
        return out;
    sql::HeldRecordset* held = sql::heldRecordset(sql::RecordsetNumberBase + textNumber(handle.substr(4)));
    if (!held || !held->recordset.isOpen())
        return out;
    sql::Recordset& r = held->recordset;
    const int columns = std::min(r.fieldCount(), 30);
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        MemoryRow row;
        for (int c = 0; c < columns; ++c)
            row.text[c] = std::string(rt::clip(r.value(c)));
        out.push_back(std::move(row));
    }
    return out;
}
// The window over the rows: the list or tree, the search line, the mark buttons and the tree's two
// buttons, with one handler an event it answers.
class MemoryTreeWindow {
public:
    MemoryTreeWindow(std::string_view options, std::string_view tableName, std::string_view expressions);
    // Opens the window with the title, the headers and the font given, the first rows shown.
    void build(std::string_view title, std::string_view headers, std::string_view font);
    // Loops over the window's events until it closes; gives the result ('' when cancelled).
    std::string run();

private:
    void readOptions(std::string_view options);
    // The name is resolved among the formulas' data handles, as HandleKind resolves it.
    void openSource(std::string_view tableName);
    void addControls();
    void addTips();
    // The form's handling of the window and the list's, with the keys and drags the list takes.
    void openForm();
    void applyLayouts(std::string_view headers, std::string_view font);
    // The tree's lines, and a click in the mark column.
    void setUpView();
    // The controls the mode and the options show.
    void showForMode();
    // The rows the tree shows, the current one chosen, and the counters.
    void show();
    void showCounters();
    // Puts the search line's pattern on (finding) or off (showing all, or unmarking the found rows).
    void search(bool on);

    void take(const rt::Event& ev);
    void takeAccepted(int control);

    // ---- The handlers, one an event the window answers.

    // The window opened: the resizer takes the controls, and the window may open maximised.
    void opened();
    // A row dragged, by its place among the rows shown.
    void dragged(int shownRow);
    void rowChosen();
    // The user opened or closed a node of the tree.
    void nodeToggled(const rt::Event& ev);
    // A double click on the header sorts a flat list by that column.
    void headerDoubleClicked();
    // Ok ("Выбрать") or a double click on a row, when choosing.
    void choose();
    // Ok: choosing, or when marking, the marked rows put back.
    void accept();
    void cancel();
    void markCurrent();
    void invertMarks();
    void resetMarks();
    void find();
    void cancelFind();
    void expandAll();
    void contractAll();

    rt::Window& w() const { return *window_; }
    QTreeWidget* view() const { return qobject_cast<QTreeWidget*>(w().control(List)); }

    MemoryTreeList data_;
    bool maximised_ = false;
    bool contracted_ = false;
    std::unique_ptr<rt::Window> window_;
    UpdateForm form_;
    std::unique_ptr<ListControl> list_;
    ProportionalResizer resizer_;
    bool resizing_ = false;
    std::vector<std::size_t> visible_; // the indexes of the rows shown, in order
    std::string result_;
    bool chosen_ = false;
};

MemoryTreeWindow::MemoryTreeWindow(std::string_view options, std::string_view tableName,
                                   std::string_view expressions)
{
    readOptions(options);
    data_.expressions = ParamValue(expressions);
    openSource(tableName);
}

void MemoryTreeWindow::readOptions(std::string_view options)
{
    data_.mode = option(options, 1);
    // The further elements count only when there are several.
    if (ParamValue(options).find(',') == std::string::npos)
        return;
    data_.findAndMark = !option(options, 2).empty();
    data_.levelField = int(textNumber(option(options, 4)));
    data_.condition = option(options, 5);
    if (!data_.condition.empty() && rt::readsAsNumber(data_.condition))
        data_.condition = "=" + data_.condition;
    maximised_ = !option(options, 3).empty();
    contracted_ = !option(options, 6).empty();
}

void MemoryTreeWindow::openSource(std::string_view tableName)
{
    const int number = memoryTableNumber(tableName);
    if (number >= 0) {
        data_.table = &memoryTable(number);
        data_.buffer = threadMemoryBuffer(number);
    } else {
        data_.sqlRows = sqlHandleRows(tableName);
        data_.mode = "SELECT";
    }
    if (!data_.buffer)
        data_.buffer = &data_.ownBuffer;
}

void MemoryTreeWindow::build(std::string_view title, std::string_view headers, std::string_view font)
{
    window_ = std::make_unique<rt::Window>("Выбор и последовательность");
    addControls();
    addTips();
    if (!blank(title))
        w().setTitle(std::string(rt::clip(trimLeft(title))));
    openForm();
    applyLayouts(headers, font);
    setUpView();
    showForMode();
    data_.fill();
    if (contracted_ && data_.tree())
        data_.contractAll();
    show();
}

void MemoryTreeWindow::addControls()
{
    w().addTree({"", "M1", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10"}, "?QQ");
    w().addLabel("", "?SMR");
    w().sameLine();
    w().addSpin("@n2b", 0, ShownFields, 1, "?CL");
    w().sameLine();
    w().addEntry("@S255", "?FIN");
    w().sameLine();
    w().addButton("Сброс", "?BCL");
    w().sameLine();
    w().addButton("Invert", "?BMALL");
    w().sameLine();
    w().addButton("Отметить", "?BM");
    w().sameLine();
    w().addButton("Найти", "?BFIND");
    w().sameLine();
    w().addButton("", "?BOTM");
    w().sameLine();
    w().addButton("", "?BEXP");
    w().sameLine();
    w().addButton("", "?BCON");
    w().addButton("Ok", "?OK");
    w().sameLine();
    w().addLabel("", "?REC");
    w().sameLine();
    w().addButton("Отменить", "?BNO");
}

void MemoryTreeWindow::addTips()
{
    w().setTip(SearchColumn, "Нийти колонке N\r\nпусто - во всех");
    w().setTip(SearchText, "%Str% - найти в строке\r\nStr% - найти вначале строки\r\n%Str - найти вконце "
                           "строки\r\nStr - найти STR только\r\n_ - любой символ\r\n[0-9,я] - один из");
    w().setTip(Invert, "Инвертировать отметку\r\nили выделить все");
    w().setTip(CancelFind, "Отменить текущий поиск");
    w().setTip(ExpandAll, "Развернуть\r\nдерево");
    w().setTip(ContractAll, "Свернуть\r\nдерево");
    w().setIcon(CancelFind, "UNDO1.ICO");
    w().setIcon(ExpandAll, "DO3.ICO");
    w().setIcon(ContractAll, "UP3.ICO");
    for (int c = SearchColumn; c <= ContractAll; ++c)
        w().hide(c);
}

void MemoryTreeWindow::openForm()
{
    form_.Init();
    form_.Open(w(), List);
    sql::callVocabulary("BindAll", {"ALL"});
    list_ = std::make_unique<ListControl>(w(), List, false);
    w().alert(rt::key::MouseLeft2, List);
    w().setDraggable(List);
    w().setTreeIcons(List, {MarkIcon});
}

void MemoryTreeWindow::applyLayouts(std::string_view headers, std::string_view font)
{
    // The headers name the table's fields from the first; the mark column before them has none.
    if (!blank(ParamValue(headers))) {
        const long set = textNumber(ApplyListLayout(w(), List, "_~" + ParamValue(headers), "HEAD1"));
        data_.searchFields = int(std::max(0L, set - 1));
        w().setRange(SearchColumn, 0, data_.searchFields);
    }
    w().setColumnHidden(List, 1, true);
    if (!blank(font))
        ApplyListLayout(w(), List, ParamValue(font), "FONT");
}

void MemoryTreeWindow::setUpView()
{
    QTreeWidget* v = view();
    if (!v)
        return;
    v->setTreePosition(1); // the tree's lines stand in the first field's column
    v->setRootIsDecorated(data_.tree());
    // A click in the mark column marks the row as "Отметить" does.
    QObject::connect(v, &QTreeWidget::itemClicked, v, [this](QTreeWidgetItem*, int column) {
        if (column == 0 && data_.marking())
            w().post(rt::event::Accepted, Mark);
    });
}

void MemoryTreeWindow::showForMode()
{
    if (data_.tree()) {
        w().unhide(ExpandAll);
        w().unhide(ContractAll);
    }
    if (data_.mode == "SELECT")
        w().setText(Ok, "Выбрать");
    if (data_.marking()) {
        w().setColumnHidden(List, 1, false);
        if (QTreeWidget* v = view())
            v->setColumnWidth(0, v->fontMetrics().horizontalAdvance("MM") + v->iconSize().width());
        for (int c : {ResetMarks, Mark, Find, CancelFind, SearchText, SearchColumn})
            w().unhide(c);
        if (data_.mode == "MARKINV")
            w().unhide(Invert);
    }
    if (data_.findAndMark)
        w().setText(Find, "Найти и отметить");
    if (maximised_)
        w().setIcon(0, LibraryIcon);
}

void MemoryTreeWindow::show()
{
    visible_ = data_.shown();
    std::vector<rt::TreeRow> shownRows;
    int choice = 0;
    for (std::size_t i : visible_) {
        shownRows.push_back(data_.treeRow(data_.rows[i]));
        if (i == data_.current)
            choice = int(shownRows.size());
    }
    w().setTreeRows(List, shownRows);
    // A row hidden under a node that closed gives its place to that node.
    if (!choice && !visible_.empty()) {
        const auto after = std::upper_bound(visible_.begin(), visible_.end(), data_.current);
        const auto node = after == visible_.begin() ? after : after - 1;
        data_.current = *node;
        choice = int(node - visible_.begin()) + 1;
    }
    if (choice)
        w().setChoice(List, choice);
    showCounters();
}

void MemoryTreeWindow::showCounters()
{
    const bool any = !data_.rows.empty();
    w().setText(RowCounter, "Записей " + std::to_string(data_.sourceRows()));
    if (!data_.marking())
        return;
    if (data_.findAndMark && data_.marks == 0)
        data_.searching = false;
    std::string counter;
    if (data_.searching)
        counter = "Найдено " + std::to_string(data_.rows.size());
    if (data_.marks > 0)
        counter += (counter.empty() ? "" : " ") + std::string("Отечено ") + std::to_string(data_.marks);
    w().setText(MarkCounter, counter);
    for (int c : {ResetMarks, Mark, Invert})
        any ? w().enable(c) : w().disable(c);
    data_.marks > 0 && any ? w().enable(Ok) : w().disable(Ok);
}

void MemoryTreeWindow::search(bool on)
{
    const std::string typed(rt::clip(w().value(SearchText)));
    if (typed.empty())
        return;
    data_.searching = on;
    data_.marks = 0;
    data_.pattern = typed.find('%') == std::string::npos ? "%" + typed + "%" : typed;
    data_.searchColumn = int(textNumber(w().value(SearchColumn)));
    if (!data_.findAndMark) {
        data_.fill();
        return;
    }
    for (TreeListRow& r : data_.rows)
        if (data_.matches(r.row))
            r.ICO = on ? 1 : 0;
    data_.countMarks();
}

std::string MemoryTreeWindow::run()
{
    rt::Event ev;
    while (w().next(ev))
        take(ev);
    if (!chosen_) {
        RecToTS(nullptr, "");
        data_.buffer->clear();
        result_.clear();
    }
    if (resizing_)
        resizer_.Kill();
    form_.Kill();
    ERR_("");
    return result_;
}

void MemoryTreeWindow::take(const rt::Event& ev)
{
    if (form_.TakeEvent(ev))
        opened();
    if (resizing_)
        resizer_.TakeEvent(ev.number);
    const bool onList = ev.control == List;
    const bool doubleClick = onList && ev.number == rt::event::AlertKey && ev.keyCode == rt::key::MouseLeft2;
    if (onList && ev.number == rt::event::Drag)
        dragged(ev.param);
    else if (onList && ev.number == rt::event::NewSelection)
        rowChosen();
    else if (onList && (ev.number == rt::event::Expanded || ev.number == rt::event::Contracted))
        nodeToggled(ev);
    else if (doubleClick && list_->zone() == mouseZone::Header)
        headerDoubleClicked();
    else if (doubleClick && !data_.marking())
        choose();
    else if (ev.number == rt::event::Accepted)
        takeAccepted(ev.control);
}

void MemoryTreeWindow::takeAccepted(int control)
{
    const ControlHandler<MemoryTreeWindow> presses[] = {
        {Ok, &MemoryTreeWindow::accept},
        {Cancel, &MemoryTreeWindow::cancel},
        {Mark, &MemoryTreeWindow::markCurrent},
        {Invert, &MemoryTreeWindow::invertMarks},
        {ResetMarks, &MemoryTreeWindow::resetMarks},
        {Find, &MemoryTreeWindow::find},
        {CancelFind, &MemoryTreeWindow::cancelFind},
        {ExpandAll, &MemoryTreeWindow::expandAll},
        {ContractAll, &MemoryTreeWindow::contractAll},
    };
    callControlHandler(*this, control, presses);
}

void MemoryTreeWindow::opened()
{
    resizer_.Init(w(), true, true, true, false);
    resizer_.AddControl(List, 0, 0, 1, 1);
    for (int c = MarkCounter; c <= Ok; ++c)
        resizer_.AddControl(c, 0, 1, 0, 0);
    resizer_.AddControl(Cancel, 1, 1, 0, 0);
    resizer_.AddControl(RowCounter, 1, 1, 0, 0);
    resizing_ = true;
    if (maximised_)
        w().maximize();
}

void MemoryTreeWindow::dragged(int shownRow)
{
    if (shownRow < 1 || std::size_t(shownRow) > visible_.size())
        return;
    data_.current = visible_[std::size_t(shownRow - 1)];
    w().drag(List, data_.dragged());
}

void MemoryTreeWindow::rowChosen()
{
    const int c = w().choice(List);
    if (c >= 1 && std::size_t(c) <= visible_.size())
        data_.current = visible_[std::size_t(c - 1)];
}

void MemoryTreeWindow::nodeToggled(const rt::Event& ev)
{
    if (ev.param < 1 || std::size_t(ev.param) > visible_.size())
        return;
    TreeListRow& r = data_.rows[visible_[std::size_t(ev.param - 1)]];
    r.LVL = ev.number == rt::event::Expanded ? std::labs(r.LVL) : -std::labs(r.LVL);
    show();
}

void MemoryTreeWindow::headerDoubleClicked()
{
    if (data_.tree())
        return;
    data_.sortBy(list_->column() - 1);
    show();
}

void MemoryTreeWindow::choose()
{
    if (data_.choose(result_)) {
        chosen_ = true;
        w().close();
    }
}

void MemoryTreeWindow::accept()
{
    if (!data_.marking()) {
        choose();
        return;
    }
    if (data_.marks == 0 || data_.rows.empty())
        return;
    result_ = data_.putBack();
    chosen_ = true;
    w().close();
}

void MemoryTreeWindow::cancel()
{
    w().close();
}

void MemoryTreeWindow::markCurrent()
{
    if (data_.rows.empty())
        return;
    data_.toggle(data_.rows[data_.current]);
    data_.countMarks();
    // A flat list moves on to the next row; a tree keeps the row selected.
    if (!data_.tree()) {
        const auto at = std::find(visible_.begin(), visible_.end(), data_.current);
        if (at != visible_.end() && at + 1 != visible_.end())
            data_.current = *(at + 1);
    }
    show();
}

void MemoryTreeWindow::invertMarks()
{
    for (TreeListRow& r : data_.rows)
        data_.toggle(r);
    data_.countMarks();
    show();
}

void MemoryTreeWindow::resetMarks()
{
    for (TreeListRow& r : data_.rows)
        r.ICO = 0;
    data_.marks = 0;
    show();
}

void MemoryTreeWindow::find()
{
    search(true);
    show();
}

void MemoryTreeWindow::cancelFind()
{
    search(false);
    show();
}

void MemoryTreeWindow::expandAll()
{
    data_.expandAll();
    show();
}

void MemoryTreeWindow::contractAll()
{
    data_.contractAll();
    show();
}

} // namespace

std::string BrMEM(std::string_view options, std::string_view title, std::string_view headers,
                  std::string_view tableName, std::string_view expressions, std::string_view font)
{
    if (RuntimeOnly(2))
        return ERR();
    setERR("");
    MemoryTreeWindow window(options, tableName, expressions);
    window.build(title, headers, font);
    return window.run();
}

} // namespace lib

#include "library/lists/memory_tree.h"

#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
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

} // namespace

std::string BrMEM(std::string_view options, std::string_view title, std::string_view headers,
                  std::string_view tableName, std::string_view expressions, std::string_view font)
{
    if (RuntimeOnly(2))
        return ERR();
    setERR("");
    MemoryTreeList b;
    b.mode = option(options, 1);
    if (ParamValue(options).find(',') != std::string::npos) {
        b.findAndMark = !option(options, 2).empty();
        b.levelField = int(textNumber(option(options, 4)));
        b.condition = option(options, 5);
        if (!b.condition.empty() && rt::readsAsNumber(b.condition))
            b.condition = "=" + b.condition;
    }
    const bool maximised = ParamValue(options).find(',') != std::string::npos && !option(options, 3).empty();
    const bool contracted = ParamValue(options).find(',') != std::string::npos && !option(options, 6).empty();
    b.expressions = ParamValue(expressions);

    // The name is resolved among the formulas' data handles, as HandleKind resolves it.
    const int number = memoryTableNumber(tableName);
    if (number >= 0) {
        b.table = &memoryTable(number);
        b.buffer = threadMemoryBuffer(number);
    } else {
        b.sqlRows = sqlHandleRows(tableName);
        b.mode = "SELECT";
    }
    if (!b.buffer)
        b.buffer = &b.ownBuffer;

    rt::Window w("Выбор и последовательность");
    w.addTree({"", "M1", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10"}, "?QQ");
    w.addLabel("", "?SMR");
    w.sameLine();
    w.addSpin("@n2b", 0, ShownFields, 1, "?CL");
    w.sameLine();
    w.addEntry("@S255", "?FIN");
    w.sameLine();
    w.addButton("Сброс", "?BCL");
    w.sameLine();
    w.addButton("Invert", "?BMALL");
    w.sameLine();
    w.addButton("Отметить", "?BM");
    w.sameLine();
    w.addButton("Найти", "?BFIND");
    w.sameLine();
    w.addButton("", "?BOTM");
    w.sameLine();
    w.addButton("", "?BEXP");
    w.sameLine();
    w.addButton("", "?BCON");
    w.addButton("Ok", "?OK");
    w.sameLine();
    w.addLabel("", "?REC");
    w.sameLine();
    w.addButton("Отменить", "?BNO");
    w.setTip(SearchColumn, "Нийти колонке N\r\nпусто - во всех");
    w.setTip(SearchText, "%Str% - найти в строке\r\nStr% - найти вначале строки\r\n%Str - найти вконце "
                         "строки\r\nStr - найти STR только\r\n_ - любой символ\r\n[0-9,я] - один из");
    w.setTip(Invert, "Инвертировать отметку\r\nили выделить все");
    w.setTip(CancelFind, "Отменить текущий поиск");
    w.setTip(ExpandAll, "Развернуть\r\nдерево");
    w.setTip(ContractAll, "Свернуть\r\nдерево");
    w.setIcon(CancelFind, "UNDO1.ICO");
    w.setIcon(ExpandAll, "DO3.ICO");
    w.setIcon(ContractAll, "UP3.ICO");
    for (int c = SearchColumn; c <= ContractAll; ++c)
        w.hide(c);
    if (!blank(title))
        w.setTitle(std::string(rt::clip(trimLeft(title))));

    UpdateForm form;
    form.Init();
    form.Open(w, List);
    sql::callVocabulary("BindAll", {"ALL"});
    ListControl list(w, List, false);
    auto* view = qobject_cast<QTreeWidget*>(w.control(List));
    w.alert(rt::key::MouseLeft2, List);
    w.setDraggable(List);
    w.setTreeIcons(List, {MarkIcon});
    // The headers name the table's fields from the first; the mark column before them has none.
    if (!blank(ParamValue(headers))) {
        const long set = textNumber(ApplyListLayout(w, List, "_~" + ParamValue(headers), "HEAD1"));
        b.searchFields = int(std::max(0L, set - 1));
        w.setRange(SearchColumn, 0, b.searchFields);
    }
    w.setColumnHidden(List, 1, true);
    if (!blank(font))
        ApplyListLayout(w, List, ParamValue(font), "FONT");
    if (view) {
        view->setTreePosition(1); // the tree's lines stand in the first field's column
        view->setRootIsDecorated(b.tree());
        // A click in the mark column marks the row as "Отметить" does.
        QObject::connect(view, &QTreeWidget::itemClicked, view, [&w, &b](QTreeWidgetItem*, int column) {
            if (column == 0 && b.marking())
                w.post(rt::event::Accepted, Mark);
        });
    }
    if (b.tree()) {
        w.unhide(ExpandAll);
        w.unhide(ContractAll);
    }
    if (b.mode == "SELECT")
        w.setText(Ok, "Выбрать");
    if (b.marking()) {
        w.setColumnHidden(List, 1, false);
        if (view)
            view->setColumnWidth(0, view->fontMetrics().horizontalAdvance("MM") + view->iconSize().width());
        for (int c : {ResetMarks, Mark, Find, CancelFind, SearchText, SearchColumn})
            w.unhide(c);
        if (b.mode == "MARKINV")
            w.unhide(Invert);
    }
    if (b.findAndMark)
        w.setText(Find, "Найти и отметить");
    if (maximised)
        w.setIcon(0, LibraryIcon);

    b.fill();
    if (contracted && b.tree())
        b.contractAll();

    std::vector<std::size_t> visible;
    auto show = [&] {
        visible = b.shown();
        std::vector<rt::TreeRow> shownRows;
        int choice = 0;
        for (std::size_t i : visible) {
            const TreeListRow& r = b.rows[i];
            rt::TreeRow t;
            t.level = b.tree() ? int(r.LVL == 0 ? 1 : r.LVL) : 1;
            t.cells.push_back("");
            for (int f = 0; f < ShownFields; ++f)
                t.cells.push_back(r.row.text[f]);
            t.icon = r.ICO == 1 ? 1 : 0;
            shownRows.push_back(std::move(t));
            if (i == b.current)
                choice = int(shownRows.size());
        }
        w.setTreeRows(List, shownRows);
        // A row hidden under a node that closed gives its place to that node.
        if (!choice && !visible.empty()) {
            const auto after = std::upper_bound(visible.begin(), visible.end(), b.current);
            const auto node = after == visible.begin() ? after : after - 1;
            b.current = *node;
            choice = int(node - visible.begin()) + 1;
        }
        if (choice)
            w.setChoice(List, choice);
        const bool any = !b.rows.empty();
        w.setText(RowCounter, "Записей " + std::to_string(b.sourceRows()));
        if (b.marking()) {
            if (b.findAndMark && b.marks == 0)
                b.searching = false;
            std::string counter;
            if (b.searching)
                counter = "Найдено " + std::to_string(b.rows.size());
            if (b.marks > 0)
                counter += (counter.empty() ? "" : " ") + std::string("Отечено ") + std::to_string(b.marks);
            w.setText(MarkCounter, counter);
            for (int c : {ResetMarks, Mark, Invert})
                any ? w.enable(c) : w.disable(c);
            b.marks > 0 && any ? w.enable(Ok) : w.disable(Ok);
        }
    };
    auto search = [&](bool on) {
        const std::string typed(rt::clip(w.value(SearchText)));
        if (typed.empty())
            return;
        b.searching = on;
        b.marks = 0;
        b.pattern = typed.find('%') == std::string::npos ? "%" + typed + "%" : typed;
        b.searchColumn = int(textNumber(w.value(SearchColumn)));
        if (!b.findAndMark) {
            b.fill();
            return;
        }
        for (TreeListRow& r : b.rows)
            if (b.matches(r.row))
                r.ICO = on ? 1 : 0;
        b.countMarks();
    };

    show();
    std::string result;
    bool chosen = false;
    rt::Event ev;
    ProportionalResizer resizer;
    bool resizing = false;
    while (w.next(ev)) {
        if (form.TakeEvent(ev)) {
            resizer.Init(w, true, true, true, false);
            resizer.AddControl(List, 0, 0, 1, 1);
            for (int c = MarkCounter; c <= Ok; ++c)
                resizer.AddControl(c, 0, 1, 0, 0);
            resizer.AddControl(Cancel, 1, 1, 0, 0);
            resizer.AddControl(RowCounter, 1, 1, 0, 0);
            resizing = true;
            if (maximised)
                w.maximize();
        }
        if (resizing)
            resizer.TakeEvent(ev.number);
        if (ev.control == List && ev.number == rt::event::Drag) {
            if (ev.param >= 1 && std::size_t(ev.param) <= visible.size()) {
                b.current = visible[std::size_t(ev.param - 1)];
                w.drag(List, b.dragged());
            }
            continue;
        }
        if (ev.control == List && ev.number == rt::event::NewSelection) {
            const int c = w.choice(List);
            if (c >= 1 && std::size_t(c) <= visible.size())
                b.current = visible[std::size_t(c - 1)];
            continue;
        }
        if (ev.control == List && (ev.number == rt::event::Expanded || ev.number == rt::event::Contracted)) {
            if (ev.param >= 1 && std::size_t(ev.param) <= visible.size()) {
                TreeListRow& r = b.rows[visible[std::size_t(ev.param - 1)]];
                r.LVL = ev.number == rt::event::Expanded ? std::labs(r.LVL) : -std::labs(r.LVL);
                show();
            }
            continue;
        }
        const bool doubleClick =
            ev.control == List && ev.number == rt::event::AlertKey && ev.keyCode == rt::key::MouseLeft2;
        if (doubleClick && list.zone() == mouseZone::Header) {
            if (!b.tree()) {
                b.sortBy(list.column() - 1);
                show();
            }
            continue;
        }
        const bool choosing =
            !b.marking() && (doubleClick || (ev.number == rt::event::Accepted && ev.control == Ok));
        if (choosing) {
            if (b.choose(result)) {
                chosen = true;
                w.close();
            }
            continue;
        }
        if (ev.number != rt::event::Accepted)
            continue;
        switch (ev.control) {
        case Ok:
            if (b.marks > 0 && !b.rows.empty()) {
                result = b.putBack();
                chosen = true;
                w.close();
            }
            break;
        case Cancel:
            w.close();
            break;
        case Mark:
            if (b.rows.empty())
                break;
            b.toggle(b.rows[b.current]);
            b.countMarks();
            if (!b.tree()) {
                const auto at = std::find(visible.begin(), visible.end(), b.current);
                if (at != visible.end() && at + 1 != visible.end())
                    b.current = *(at + 1);
            }
            show();
            break;
        case Invert:
            for (TreeListRow& r : b.rows)
                b.toggle(r);
            b.countMarks();
            show();
            break;
        case ResetMarks:
            for (TreeListRow& r : b.rows)
                r.ICO = 0;
            b.marks = 0;
            show();
            break;
        case Find:
        case CancelFind:
            search(ev.control == Find);
            show();
            break;
        case ExpandAll:
            b.expandAll();
            show();
            break;
        case ContractAll:
            b.contractAll();
            show();
            break;
        default:
            break;
        }
    }
    if (!chosen) {
        RecToTS(nullptr, "");
        b.buffer->clear();
        result.clear();
    }
    if (resizing)
        resizer.Kill();
    form.Kill();
    ERR_("");
    return result;
}

} // namespace lib

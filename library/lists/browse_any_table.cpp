#include "library/lists/browse_any_table.h"

#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/text_window.h"
#include "library/forms/update_form.h"
#include "library/functions/shared_functions.h"
#include "library/lists/data_cursor.h"
#include "library/lists/list_core.h"
#include "library/memtables/record_copying.h"
#include "library/sql/connection_string.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/value.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <span>

namespace lib {
namespace {

constexpr const char* BrowseIcon = "~LIST.ICO"; // the library's browse icon

// The window's controls, by number.
enum Control {
    List = 1,
    Counter,
    Locator,
    ResetMarks,
    Contract,
    Expand,
    Formula,
    SortHead,
    SortColumn,
    SortOn,
    Operation,
    Invert,
    Mark,
    SearchText,
    SortLabel,
    Find,
    All,
    Ok,
    Insert,
    Change,
    Delete,
    Copy,
    View,
    ViewField,
    Cancel
};

struct Column {
    std::string NNFOR; // the field name or formula, in capitals
    std::string head;
    std::string PM;   // "", "+" or "-"
    bool VID = false; // not a field of the source: neither sorted nor searched
    std::string FM;   // the picture
};

std::string element(std::string_view text, int n)
{
    return ParamValue(CarCdr(std::to_string(n), text, ","));
}

bool blank(std::string_view text)
{
    return rt::clip(text).empty();
}

// The list's columns as the description gave them; the header as the list shows it, left-trimmed.
std::vector<Column> columnsOf(const std::vector<LayoutColumn>& described)
{
    std::vector<Column> out;
    for (const LayoutColumn& l : described) {
        Column c;
        c.NNFOR = upperText(l.field);
        c.head = std::string(trimLeft(l.head));
        c.FM = l.picture;
        out.push_back(std::move(c));
    }
    return out;
}

// A record as the named-string routines read it: every field under its name, its value as text.
class CopiedFields : public rt::BoundRecord {
public:
    explicit CopiedFields(std::unique_ptr<CopyRecord> record) : record_(std::move(record))
    {
        for (int f = 0; f < record_->fieldCount(); ++f)
            labels_.push_back(record_->name(f));
    }
    int fieldCount() const override { return record_->fieldCount(); }
    std::string_view fieldLabel(int field) const override { return labels_[std::size_t(field)]; }
    void getField(int field, rt::Value& out) const override { out.setText(record_->text(field)); }
    bool setField(int, std::string_view) override { return false; }

private:
    std::unique_ptr<CopyRecord> record_;
    std::vector<std::string> labels_;
};

class AnyTableBrowse {
public:
    std::string mode, resultColumn, formatFlag, sqlFlag, title, source, procedure, word;
    std::string baseFilter, baseOrder, expressions, rowFilter;
    std::vector<Column> columns;
    DataCursor cursor;
    ListPage page;
    MarkSet marks;
    std::string searchFilterText, orderText, locator, ownExpression;
    int sortColumn = 0; // from 1; 0 none
    bool sortingOn = false;
    std::string result;
    JobState& job = jobState(); // the thread's, which the list runs on for its life

    bool choosing() const { return mode == "SELECT" || mode == "SELTAB"; }
    bool marking() const { return mode == "MARK" || mode == "MARKINV"; }

    std::string value(const Column& c) { return sql::quietValue(c.NNFOR); }

    // The memory table that receives the chosen or marked rows; -1 none.
    int resultTable = -1;

    // A row of the result table: its fields in order take the columns' values (formatted with the
    // column's picture under the formatting flag), in the buffer the formulas read, then it is
    // added.
    void addResultRow()
    {
        MemoryRow own;
        MemoryRow* buffer = threadMemoryBuffer(resultTable);
        MemoryRow& row = buffer ? *buffer : own;
        const std::unique_ptr<CopyRecord> fields = copyRecordOf(row);
        for (int i = 0; i < fields->fieldCount() && std::size_t(i) < columns.size(); ++i) {
            const Column& c = columns[std::size_t(i)];
            const std::string v = value(c);
            fields->setText(i, blank(formatFlag) ? v : rt::formatValue(rt::clip(v), c.FM));
        }
        memoryTable(resultTable).append(row);
    }

    // Every field of the record in the cursor's buffer as the named strings "1", "2", ...
    void recordToNamed()
    {
        std::unique_ptr<CopyRecord> record;
        if (cursor.REC)
            record = copyRecordOf(*cursor.REC);
        else if (cursor.memoryRow)
            record = copyRecordOf(*cursor.memoryRow);
        if (!record) {
            RecToTS(nullptr, "");
            return;
        }
        CopiedFields fields(std::move(record));
        RecToTS(&fields, "");
    }

    // The vocabulary's CALC, found again only when a binding changed: a page reads many cells.
    std::shared_ptr<const rt::Binding> calcBinding;
    const rt::Bindings* calcScope = nullptr;
    std::uint64_t calcGeneration = 0;
    std::shared_ptr<const rt::Binding> boundCalc()
    {
        const rt::Bindings& scope = rt::currentBindings();
        if (&scope != calcScope || scope.generation() != calcGeneration || !calcBinding) {
            calcBinding = scope.find("CALC");
            calcScope = &scope;
            calcGeneration = scope.generation();
        }
        return calcBinding;
    }

    // Every column's value (CALC of its formula, quiet, clipped) into cells.
    void columnValues(std::vector<std::string>& cells)
    {
        const std::shared_ptr<const rt::Binding> calc = boundCalc();
        const bool bound =
            calc && calc->kind == rt::Binding::Kind::Procedure && calc->procedure && calc->parameters == 2;
        std::array<std::string, 2> call{std::string(), "1"};
        cells.reserve(columns.size());
        for (const Column& c : columns) {
            std::string v;
            if (bound) {
                call[0] = c.NNFOR;
                v = calc->procedure(std::span<const std::string>(call));
            } else {
                v = value(c);
            }
            v.resize(rt::clip(v).size());
            cells.push_back(std::move(v));
        }
    }

    // The next row of the cursor in the direction that passes the expression list and the row
    // filter, as a list row.
    std::optional<ListRow> nextRow(bool backwards)
    {
        for (;;) {
            if (cursor.Next(backwards) != 0)
                return std::nullopt;
            job.TST = 1;
            if (!blank(expressions))
                sql::callVocabulary("PRG", {expressions});
            if (!blank(rowFilter) && blank(sql::callVocabulary("Filtr", {rowFilter})))
                continue;
            ListRow r;
            r.FPOS = cursor.FPOS;
            r.VPOS = cursor.VPOS;
            r.MRK = marks.shownMarked(r.FPOS) ? "1" : "0";
            r.ICO = r.MRK == "1" ? 1 : 0;
            columnValues(r.cells);
            return r;
        }
    }
    std::function<std::optional<ListRow>()> reader(bool backwards)
    {
        return [this, backwards] { return nextRow(backwards); };
    }

    void reopen() { cursor.Reopen(searchFilterText, orderText); }

    // A page read from a row of the page (not shown again) in the direction.
    bool readFrom(const ListRow& from, std::size_t count, bool backwards)
    {
        cursor.setReadAhead(int(count) + 1);
        cursor.ResetTo(from.FPOS, from.VPOS, backwards);
        cursor.Next(backwards);
        return page.read(count, backwards, reader(backwards));
    }

    void top()
    {
        cursor.setReadAhead(int(page.pageSize));
        reopen();
        page.rows.clear();
        page.current = 0;
        page.read(page.pageSize, false, reader(false));
        page.current = 0;
    }
    void bottom()
    {
        cursor.setReadAhead(int(page.pageSize));
        reopen();
        page.rows.clear();
        page.current = 0;
        page.read(page.pageSize, true, reader(true));
        page.current = int(page.rows.size()) - 1;
        page.clampCurrent();
    }

    bool descending() const { return sortColumn > 0 && columns[sortColumn - 1].PM == "-"; }

    // Goes to the first row whose sort-column value reaches the locator; none: the bottom (the top
    // when descending), the locator kept.
    void locate()
    {
        if (sortColumn == 0 || blank(locator)) {
            descending() ? bottom() : top();
            return;
        }
        reopen();
        std::optional<ListRow> found;
        while (auto r = nextRow(false)) {
            if (locatorReached(r->cells[std::size_t(sortColumn - 1)], rt::clip(locator), descending())) {
                found = std::move(r);
                break;
            }
        }
        if (!found) {
            descending() ? top() : bottom();
            return;
        }
        page.rows.clear();
        page.current = 0;
        page.rows.push_back(*found);
        const bool ended = page.read(page.pageSize - 1, false, reader(false));
        if (ended && page.rows.size() < page.pageSize) {
            const ListRow first = page.rows.front();
            readFrom(first, page.pageSize - page.rows.size(), true);
        }
        page.current = 0;
        for (std::size_t i = 0; i < page.rows.size(); ++i)
            if (page.rows[i].FPOS == found->FPOS)
                page.current = int(i);
        locator.clear();
    }

    // Shows the page from the row at the file position; the first page when it is not read.
    void showFrom(const std::string& fpos)
    {
        reopen();
        while (auto r = nextRow(false)) {
            if (r->FPOS != fpos)
                continue;
            page.rows.clear();
            page.rows.push_back(std::move(*r));
            page.current = 0;
            page.read(page.pageSize - 1, false, reader(false));
            page.current = 0;
            return;
        }
        top();
    }

    // Runs the update procedure with the action on the current row (an insert also on none).
    void edit(std::string action)
    {
        const ListRow* row = page.currentRow();
        if (!row && action != "INS")
            return;
        if (row)
            cursor.Reget(row->FPOS, row->VPOS);
        if (!row || action == "INS")
            clearBuffer();
        if (action == "DUP")
            action = "INS";
        const std::string kept = row ? row->FPOS : std::string();
        if (blank(sql::callVocabulary("ExeProc", {action, procedure})))
            return;
        if (action == "DEL") {
            page.rows.erase(page.rows.begin() + page.current);
            page.clampCurrent();
            const ListRow* now = page.currentRow();
            now ? showFrom(now->FPOS) : top();
            return;
        }
        if (action.empty())
            return;
        showFrom(bufferPosition(kept));
    }

    void clearBuffer()
    {
        if (cursor.REC)
            cursor.REC->clear();
        if (cursor.memoryRow)
            cursor.memoryRow->clear();
    }
    // The file position of the record now in the table's buffer.
    std::string bufferPosition(const std::string& otherwise) const
    {
        if (cursor.F)
            return cursor.F->position();
        return otherwise;
    }

    // Reopens with the present filter and order and locates the current row's sort-column value.
    void relocate()
    {
        if (const ListRow* r = page.currentRow(); r && sortColumn > 0)
            locator = r->cells[std::size_t(sortColumn - 1)];
        locate();
        locator.clear();
    }

    void sortBy(int column, bool fromSpin)
    {
        if (column < 1 || column > int(columns.size()))
            return;
        sortColumn = column;
        if (!sortingOn)
            return;
        Column& c = columns[std::size_t(column - 1)];
        if (c.VID)
            return;
        if (fromSpin)
            c.PM.clear();
        c.PM = nextSortDirection(c.PM);
        orderText = c.PM + c.NNFOR;
        relocate();
    }

    std::string resultText(bool& built)
    {
        built = false;
        const bool sqlList = !blank(sqlFlag);
        if (blank(formatFlag) && resultTable < 0 && marks.exclusion() && blank(baseFilter) &&
            blank(searchFilterText))
            return result;
        std::size_t index = 0; // the result column
        if (!blank(resultColumn)) {
            const long n = textNumber(resultColumn);
            if (n >= 1 && std::size_t(n) <= columns.size()) {
                index = std::size_t(n - 1);
            } else {
                for (std::size_t i = 0; i < columns.size(); ++i)
                    if (columns[i].NNFOR == upperText(rt::clip(resultColumn)))
                        index = i;
            }
        }
        const Column& column = columns[index];
        MarkResult text(sqlList, quotedPicture(upperText(column.FM)));
        if (!marks.exclusion()) {
            for (const std::string& position : marks.positions()) {
                cursor.Reget(position, "");
                resultTable >= 0 ? addResultRow() : text.add(value(column));
            }
        } else {
            reopen();
            while (auto r = nextRow(false)) {
                const bool in = marks.contains(r->FPOS);
                if (sqlList ? (in || marks.count() == 0) : !in)
                    resultTable >= 0 ? addResultRow() : text.add(r->cells[index]);
            }
        }
        built = true;
        return text.text(marks.exclusion() && marks.count() > 0);
    }
};

} // namespace

std::string BrVNT(std::string_view modeParam, std::string_view titleParam, std::string_view columnsParam,
                  std::string_view sourceParam, std::string_view filter, std::string_view order,
                  std::string_view expressions, std::string_view rowFilter, std::string_view font)
{
    if (RuntimeOnly(2))
        return ERR();
    AnyTableBrowse b;
    b.mode = upperText(rt::clip(element(modeParam, 1)));
    b.resultColumn = upperText(rt::clip(element(modeParam, 2)));
    b.formatFlag = element(modeParam, 3);
    b.sqlFlag = element(modeParam, 4);
    b.title = element(titleParam, 1);
    const bool maximised = !blank(element(titleParam, 2));
    b.source = std::string(rt::clip(element(sourceParam, 1)));
    b.procedure = upperText(rt::clip(element(sourceParam, 2)));
    b.word = rt::firstChars(upperText(rt::clip(element(sourceParam, 3))), 5);
    b.baseFilter = ParamValue(filter);
    b.baseOrder = ParamValue(order);
    b.expressions = ParamValue(expressions);
    b.rowFilter = ParamValue(rowFilter);
    if (!blank(b.resultColumn) && b.resultColumn != "REC" && textNumber(b.resultColumn) == 0)
        b.resultTable = memoryTableNumber(b.resultColumn);
    removeNamed("RES");

    if (b.cursor.Open(b.source, "<SSQL>", b.baseFilter, b.baseOrder) < 0)
        return {};
    rt::Window w(b.title);
    b.columns = columnsOf(addDescribedList(w, ParamValue(columnsParam)));
    const std::string prefix = upperText(rt::clip(b.cursor.PRF));
    for (Column& c : b.columns)
        c.VID = prefix.empty() || c.NNFOR.rfind(prefix, 0) != 0;
    b.sortingOn = b.cursor.TYP <= 1 || !blank(b.baseFilter) || b.cursor.fewerRecordsThan(2001);

    w.addLabel("", "?SM");
    w.addEntry("@S40", "?LOC");
    w.addButton("Сброс", "?BCL");
    w.addButton("Свернуть", "?BCON");
    w.addButton("Развернуть", "?BEXP");
    w.addEntry("@S255", "?F");
    w.addLabel("", "?SHEAD");
    w.addSpin("@n3", 1, std::max(1, int(b.columns.size())), 1, "?NUMCOL");
    w.addCheck("", "?YESSORT");
    std::vector<std::string> operations(std::begin(SearchOperations), std::end(SearchOperations));
    w.addDropList(operations, "?OP");
    w.addButton("Invert", "?BI");
    w.addButton("Отметить", "?BM");
    w.addEntry("@S255", "?SFND");
    w.addLabel("Сорт:", "?SORT");
    w.addButton("Найти", "?BFIND");
    w.addButton("Все", "?BNOFND");
    w.addButton("Ok", "?BOK");
    w.addButton("", "?BINS");
    w.addButton("", "?BCHAN");
    w.addButton("", "?BDEL");
    w.addButton("", "?BDUP");
    w.addButton("Просмотр", "?BVIEW");
    w.addButton("Смотреть поле", "?BFIELD");
    w.addButton("Отменить", "?CLOSE");
    w.setTip(Locator, "Локатор");
    w.setTip(SortColumn, "№ сортированного\r\nполя");
    w.setTip(SortOn, "Включить сортировку");
    w.setTip(Operation,
             "Операция поиска\r\nLike%  - сначала строки\r\n%Like% - в любом месте строки\r\n%Like - в "
             "конце сероки\r\nLiKe - все тоже но с учетом регистра\r\nLikeSql - "
             "%_[a-c,z]\r\n|=|>|<|=>|<=|<>\r\nЯ хочу сделать фильтр сам(а) - создать логическое "
             "выражение");
    w.setTip(SearchText, "Поисковая строка ");
    w.setIcon(Insert, "Insert.gif");
    w.setIcon(Change, "Edit.gif");
    w.setIcon(Delete, "Delete.gif");
    w.setIcon(Copy, "MATCH.ICO");
    w.setTip(Insert, "Добавить запись");
    w.setTip(Change, "Изменить запись");
    w.setTip(Delete, "Удалить запись !");
    w.setTip(Copy, "Копировать запись");
    w.setTip(View, "Просмотр всех полей\r\nв форме");
    w.setTip(ViewField, "Просмотр большего поля\r\nв отдельном окне");
    for (int c : {Counter, ResetMarks, Contract, Expand, Invert, Mark, Insert, Change, Delete, Copy, View})
        w.hide(c);
    w.disable(All);
    w.disable(Ok);
    if (!b.procedure.empty()) {
        for (int c : {Insert, Change, Delete})
            w.unhide(c);
        if (b.word == "COPY") {
            w.unhide(Copy);
        } else if (!b.word.empty()) {
            w.unhide(View);
            for (int c : {Insert, Change, Delete})
                w.hide(c);
        }
    }
    if (b.choosing()) {
        w.setText(Ok, "Выбрать");
        w.enable(Ok);
        w.setColumnHidden(List, 1, true);
    } else if (b.marking()) {
        for (int c : {Counter, ResetMarks, Mark})
            w.unhide(c);
        if (b.mode == "MARKINV")
            w.unhide(Invert);
    }
    w.setValue(SortOn, b.sortingOn ? "1" : "0");
    if (!blank(font))
        ApplyListLayout(w, List, ParamValue(font), "FONT");
    w.setIcon(0, "");
    w.setMaximizeBox(false);
    UpdateForm form;
    form.Init();
    form.Open(w, List);
    ListControl list(w, List, true);
    w.alert(rt::key::MouseLeft2, List);
    alertLocatorKeys(w, List, false);

    std::vector<std::vector<std::string>> shown; // the texts of the page shown, kept for the next
    auto show = [&] {
        const bool rows = !b.page.empty();
        shownTexts(b.page.rows, shown);
        // A page as long as the one shown is refilled in place: the list makes no new rows.
        if (!list.replaceTexts(shown))
            w.setRows(List, shown);
        showMarks(w, List, b.page.rows);
        if (rows && w.choice(List) != b.page.current + 1)
            w.setChoice(List, b.page.current + 1);
        list.setThumb(50);
        for (int c : {Change, Delete, View, Copy, ResetMarks, Invert, Mark, ViewField})
            rows ? w.enable(c) : w.disable(c);
        if (b.marking()) {
            w.setText(Counter, b.marks.counterText());
            (b.marks.count() > 0 || b.marks.exclusion()) && rows ? w.enable(Ok) : w.disable(Ok);
        }
        if (b.sortColumn > 0) {
            w.setText(SortHead, b.columns[std::size_t(b.sortColumn - 1)].head);
            w.setValue(Formula, b.columns[std::size_t(b.sortColumn - 1)].NNFOR);
        } else {
            w.setText(SortHead, "");
        }
        b.sortColumn > 0 && b.sortingOn ? w.unhide(Locator) : w.hide(Locator);
        if (w.value(Locator) != b.locator)
            w.setValue(Locator, b.locator);
    };
    auto refreshMarks = [&] {
        for (ListRow& r : b.page.rows) {
            r.MRK = b.marks.shownMarked(r.FPOS) ? "1" : "0";
            r.ICO = r.MRK == "1" ? 1 : 0;
        }
    };
    auto ok = [&] {
        const ListRow* row = b.page.currentRow();
        if (!row)
            return;
        if (b.choosing()) {
            b.cursor.Reget(row->FPOS, row->VPOS);
            if (b.resultColumn == "REC") {
                b.recordToNamed();
            } else {
                for (std::size_t i = 0; i < b.columns.size(); ++i)
                    keepNamed(std::to_string(i + 1), rt::clip(b.value(b.columns[i])));
            }
            if (b.resultTable >= 0)
                b.addResultRow();
            b.result = "1";
        } else {
            bool built = false;
            const std::string text = b.resultText(built);
            if (built) {
                b.result = text;
                blank(text) ? removeNamed("RES") : (void)keepNamed("RES", text);
            }
        }
        keepNamed("0", "Ok");
        w.close();
    };

    // A new page size re-reads the page from its first row, or from the row that keeps the current
    // row the last one shown when the list shrank below it.
    auto resize = [&] {
        const std::size_t size = std::size_t(std::max(1, list.visibleRows()));
        if (size == b.page.pageSize)
            return;
        b.page.pageSize = size;
        if (b.page.empty()) {
            b.top();
            return;
        }
        const std::size_t current = std::size_t(b.page.current);
        const ListRow first = b.page.rows[current >= size ? current - size + 1 : 0];
        const std::string kept = b.page.rows[current].FPOS;
        b.page.rows.clear();
        b.page.current = 0;
        b.cursor.ResetTo(first.FPOS, first.VPOS, false);
        b.page.read(size, false, b.reader(false));
        for (std::size_t i = 0; i < b.page.rows.size(); ++i)
            if (b.page.rows[i].FPOS == kept)
                b.page.current = int(i);
    };

    // The list takes the growth; the search and mark controls move down, the editing buttons and
    // the closing ones right and down.
    ProportionalResizer resizer;
    bool resizing = false;
    rt::Event ev;
    // Enter in the locator or the sort column's spin box takes what was typed there; elsewhere it
    // does what it does in every form.
    auto enterIn = [&](int control) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* c = w.control(control);
        return focus && c && (focus == c || c->isAncestorOf(focus));
    };
    while (w.next(ev)) {
        if (ev.number == rt::event::AlertKey && ev.keyCode == rt::key::Enter && ev.control != List) {
            const int target = ev.control == Locator || ev.control == SortColumn ? ev.control
                               : enterIn(Locator)                                ? Locator
                               : enterIn(SortColumn)                             ? SortColumn
                                                                                 : 0;
            if (target) {
                w.post(rt::event::Accepted, target);
                continue;
            }
        }
        if (form.TakeEvent(ev) && !resizing) {
            resizer.Init(w, true, true, true, false);
            resizer.AddControl(List, 0, 0, 1, 1);
            for (int c = Counter; c <= Ok; ++c)
                resizer.AddControl(c, 0, 1, 0, 0);
            for (int c = Insert; c <= Cancel; ++c)
                resizer.AddControl(c, 1, 1, 0, 0);
            resizing = true;
            if (maximised) {
                w.setIcon(0, BrowseIcon);
                w.setMaximizeBox(true);
                w.maximize();
            }
        }
        if (resizing)
            resizer.TakeEvent(ev.number);
        if (ev.number == rt::event::AfterResize) {
            resize();
            show();
        } else if (ev.number == rt::event::OpenWindow) {
            b.page.pageSize = std::size_t(std::max(1, list.visibleRows()));
            if (b.mode == "SELTAB" && b.cursor.TYP >= 2 && !blank(b.resultColumn) && !b.columns.empty()) {
                b.locator = b.resultColumn;
                b.sortColumn = 1;
                b.locate();
                b.locator.clear();
            } else {
                b.top();
            }
            show();
        } else if (ev.number == rt::event::Timer) {
            // Half a second after the last key typed on the list: the typed text is located.
            w.setTimer(0);
            b.locate();
            show();
        } else if (ev.control == List && ev.number == rt::event::AlertKey &&
                   ev.keyCode != rt::key::MouseLeft2) {
            if (b.sortColumn > 0 && b.sortingOn && editTypedText(b.locator, ev, 40)) {
                w.setValue(Locator, b.locator);
                w.setTimer(50);
            }
        } else if (ev.number == rt::event::CloseDown) {
            jobState().STOPPROCESS = 2;
        } else if (ev.control == List && ev.number == rt::event::NewSelection) {
            b.page.current = w.choice(List) - 1;
        } else if (ev.control == List && ev.number >= rt::event::ScrollUp &&
                   ev.number <= rt::event::ScrollDrag) {
            b.page.current = std::max(0, w.choice(List) - 1);
            const bool empty = b.page.empty();
            ThumbMove move = ThumbMove::None;
            if (ev.number == rt::event::ScrollDrag)
                move = thumbMove(list.draggedTo());
            if (ev.number == rt::event::ScrollTop || move == ThumbMove::Top) {
                b.top();
            } else if (ev.number == rt::event::ScrollBottom || move == ThumbMove::Bottom) {
                b.bottom();
            } else if (!empty && ev.number == rt::event::ScrollUp) {
                if (b.page.current > 0)
                    --b.page.current;
                else
                    b.readFrom(ListRow(b.page.rows.front()), 1, true);
            } else if (!empty && ev.number == rt::event::ScrollDown) {
                if (b.page.current + 1 < int(b.page.rows.size()))
                    ++b.page.current;
                else if (!b.readFrom(ListRow(b.page.rows.back()), 1, false))
                    b.page.current = int(b.page.rows.size()) - 1;
            } else if (!empty && (ev.number == rt::event::PageUp || move == ThumbMove::PageUp)) {
                if (b.readFrom(ListRow(b.page.rows.front()), b.page.pageSize, true))
                    b.page.current = 0;
            } else if (!empty && (ev.number == rt::event::PageDown || move == ThumbMove::PageDown)) {
                if (b.readFrom(ListRow(b.page.rows.back()), b.page.pageSize, false))
                    b.page.current = int(b.page.rows.size()) - 1;
            }
            show();
        } else if (ev.control == List && ev.number == rt::event::AlertKey &&
                   ev.keyCode == rt::key::MouseLeft2) {
            if (list.zone() == mouseZone::Header) {
                b.sortBy(list.column() - 1, false);
                show();
            } else if (b.choosing()) {
                ok();
            } else if (b.marking()) {
                w.post(rt::event::Accepted, Mark);
            }
        } else if (ev.number == rt::event::Accepted) {
            switch (ev.control) {
            case Ok:
                ok();
                break;
            case Insert:
            case Change:
            case Delete:
            case Copy:
            case View: {
                static const char* const words[] = {"INS", "CHA", "DEL", "DUP", ""};
                b.edit(words[ev.control - Insert]);
                show();
                break;
            }
            case ViewField:
                if (const ListRow* r = b.page.currentRow(); r && b.sortColumn > 0) {
                    const Column& c = b.columns[std::size_t(b.sortColumn - 1)];
                    b.cursor.Reget(r->FPOS, r->VPOS);
                    MsgBX(rt::formatValue(rt::clip(b.value(c)), c.FM), c.head);
                }
                show();
                break;
            case Operation:
                // The own expression is written in the formula editor over the source's fields.
                if (w.choice(Operation) == 11) {
                    std::string fields;
                    for (const Column& c : b.columns)
                        if (!c.VID)
                            fields += (fields.empty() ? "" : " ") + c.NNFOR;
                    b.ownExpression = sql::callVocabulary(
                        "Feditor",
                        {b.ownExpression, "Введите логическое выражение для " + b.source + " поля " + fields,
                         "NOTEST"});
                    w.setValue(SearchText, b.ownExpression);
                }
                break;
            case Cancel:
                b.result.clear();
                w.close();
                break;
            case Mark:
                if (const ListRow* r = b.page.currentRow()) {
                    b.marks.toggle(r->FPOS);
                    refreshMarks();
                    if (b.page.current + 1 < int(b.page.rows.size()))
                        ++b.page.current;
                    show();
                }
                break;
            case Invert:
                b.marks.invert();
                refreshMarks();
                show();
                break;
            case ResetMarks:
                b.marks.reset();
                refreshMarks();
                show();
                break;
            case SortColumn:
                // What was typed counts before the spin box itself takes it on leaving.
                if (auto* spin = qobject_cast<QAbstractSpinBox*>(w.control(SortColumn)))
                    spin->interpretText();
                b.sortBy(int(textNumber(w.value(SortColumn))), true);
                show();
                break;
            case SortOn:
                b.sortingOn = w.value(SortOn) == "1";
                show();
                break;
            case Locator:
                b.locator = w.value(Locator);
                b.locate();
                show();
                break;
            case Find: {
                const int op = w.choice(Operation);
                const std::string operation = op >= 1 && op <= 11 ? SearchOperations[op - 1] : "";
                const std::string typed = w.value(SearchText);
                const bool own = operation == OwnFilterOperation;
                if (b.sortColumn == 0 || operation.empty() || b.columns[std::size_t(b.sortColumn - 1)].VID ||
                    (own ? blank(b.ownExpression) : blank(typed))) {
                    show();
                    break;
                }
                b.searchFilterText = searchFilter(
                    operation, typed, b.columns[std::size_t(b.sortColumn - 1)].NNFOR, b.ownExpression);
                b.relocate();
                w.enable(All);
                show();
                break;
            }
            case All:
                b.searchFilterText.clear();
                b.relocate();
                w.disable(All);
                show();
                break;
            default:
                break;
            }
        }
    }
    resizer.Kill();
    form.Kill();
    b.cursor.Close();
    ERR_("");
    return b.result;
}

} // namespace lib

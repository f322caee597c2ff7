/*
 * Runs a window over one table that the cursor opens, holding just the page of rows on show and
 * evaluating each column as a formula against the record in the buffers. The entry function opens
 * the cursor first, then builds the window, whose layout depends on the cursor's prefix and type,
 * and then runs the list. Rows reach the page through one reader, which steps the cursor, runs the
 * expression list, applies the row filter and fills the cells. Sorting, searching and editing end
 * in a reopen of the cursor with the current filter and order, and a page read from the row to be
 * kept. On acceptance the choice or the marks become named strings, memory table rows or a text.
 */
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
#include "library/lists/search_list.h"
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

#include <array>
#include <memory>
#include <optional>
#include <span>

namespace lib {
namespace {

constexpr const char* BrowseIcon = "~LIST.ICO"; // the library's browse icon

struct Column {
    std::string NNFOR; // the field name or formula, in capitals
    std::string head;
    std::string PM;   // "", "+" or "-"
    bool VID = false; // not a field of the source: neither sorted nor searched
    std::string FM;   // the picture
};

// The list's columns as the description gave them; the header as the list shows it, left-trimmed.
std::vector<Column> columnsOf(const std::vector<LayoutColumn>& described)
{
    std::vector<Column> out;
    for (const LayoutColumn& l : described) {
        Column c;
        // Capitals matter here: build compares this text with the capitalised prefix of the
        // source, and resultText compares it with the capitalised name of the result column.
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
        // The names are stored in the object because fieldLabel hands out views, which need text
        // that lives as long as the object itself.
        for (int f = 0; f < record_->fieldCount(); ++f)
            labels_.push_back(record_->name(f));
    }
    int fieldCount() const override { return record_->fieldCount(); }
    std::string_view fieldLabel(int field) const override { return labels_[std::size_t(field)]; }
    void getField(int field, rt::Value& out) const override { out.setText(record_->text(field)); }
    // The copy is read-only: a write is refused with false whatever the field.
    bool setField(int, std::string_view) override { return false; }

private:
    std::unique_ptr<CopyRecord> record_;
    std::vector<std::string> labels_;
};

// The controls only this list has.
struct AnyTableControls {
    int formula = 0; // "?F", the sort column's formula
    int sortOn = 0;  // "?YESSORT"
    // The editing buttons, in their order, and "Смотреть поле".
    int insert = 0, change = 0, erase = 0, copy = 0, view = 0;
    int viewField = 0;
};

// Works on two kinds of state that must agree: the page of rows already read as text, and the
// cursor's buffers, which formulas read. A row on the page need not be the record in the buffers,
// so code that evaluates a formula or runs the update procedure for a page row calls Reget first.
class AnyTableBrowse final : public SearchList {
public:
    AnyTableBrowse(std::string_view modeParam, std::string_view titleParam, std::string_view sourceParam,
                   std::string_view filter, std::string_view order, std::string_view expressions,
                   std::string_view rowFilter);

    // The result column has several readings: a column number, a column's formula, "REC", a memory
    // table's name, or, in "SELTAB" mode, the value to locate when the list opens.
    std::string resultColumn, title, source, procedure, word;
    bool maximised = false;
    std::string baseFilter, baseOrder, expressions, rowFilter;
    std::vector<Column> columns;
    DataCursor cursor;
    ListPage page;
    // Both texts go to the cursor at each reopen. They start empty and change only by a search or
    // a sort, while the base filter and order are given once, when the cursor is opened.
    std::string searchFilterText, orderText;
    bool sortingOn = false;
    JobState& job = jobState(); // the thread's, which the list runs on for its life
    std::vector<std::vector<std::string>> shown; // the texts of the page shown, kept for the next

    // Opens the window over the opened cursor.
    void build(std::string_view columnsParam, std::string_view font);

    // Evaluates against whatever the buffers hold now, so the wanted record must have been brought
    // there by Reget or nextRow.
    std::string value(const Column& c) { return sql::quietValue(c.NNFOR); }

    // The memory table that receives the chosen or marked rows; -1 none.
    int resultTable = -1;

    // A row of the result table: its fields in order take the columns' values (formatted with the
    // column's picture under the formatting flag), in the buffer the formulas read, then it is
    // added.
    void addResultRow()
    {
        MemoryRow own;
        // The thread's buffer is used when the table has one, so formulas evaluated below can see
        // the fields already set; otherwise a local row collects them.
        MemoryRow* buffer = threadMemoryBuffer(resultTable);
        MemoryRow& row = buffer ? *buffer : own;
        const std::unique_ptr<CopyRecord> fields = copyRecordOf(row);
        // Stops at the shorter of the two. With three columns and a table of five fields, the last
        // two fields keep what the row already held.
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
        // A source has its record either in REC or in a memory row. With neither, a null record is
        // passed on instead of a copy.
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
        // The address catches a change of scope and the generation a change within the same scope.
        // A lookup that found nothing is not remembered as an answer: the null pointer makes the
        // next call search again.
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
        // The shared pointer is held for the whole loop, so the binding stays alive even if a
        // formula rebinds CALC meanwhile.
        const std::shared_ptr<const rt::Binding> calc = boundCalc();
        // The direct call is made only for a procedure with exactly two parameters, which is what
        // the array below supplies. In other cases each column goes through value.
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
            // Cuts the string to its clipped length in place, without making a second string. The
            // cells are appended, so the caller passes an empty vector.
            v.resize(rt::clip(v).size());
            cells.push_back(std::move(v));
        }
    }

    // The next row of the cursor in the direction that passes the expression list and the row
    // filter, as a list row.
    std::optional<ListRow> nextRow(bool backwards)
    {
        for (;;) {
            // A non-zero answer ends the reading. Rejected rows are skipped inside the loop, so
            // the caller gets either a row that passed or nothing.
            if (cursor.Next(backwards) != 0)
                return std::nullopt;
            job.TST = 1;
            // Runs before the row filter and the columns, so both can use what the expressions set
            // for this record.
            if (!blank(expressions))
                sql::callVocabulary("PRG", {expressions});
            // A blank answer rejects the record; anything else lets it through.
            if (!blank(rowFilter) && blank(sql::callVocabulary("Filtr", {rowFilter})))
                continue;
            ListRow r;
            r.FPOS = cursor.FPOS;
            r.VPOS = cursor.VPOS;
            // The mark is worked out as the row is read, from its file position, so a marked row
            // shows as marked again whenever it comes back onto a page.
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
        // One more than asked for, since the starting row is read again and dropped: to get 10 new
        // rows the cursor delivers 11.
        cursor.setReadAhead(int(count) + 1);
        cursor.ResetTo(from.FPOS, from.VPOS, backwards);
        // Steps over the starting row, which the page already has. Without this the row would
        // appear twice. The returned flag is true when the source ran out before the count was
        // reached.
        cursor.Next(backwards);
        return page.read(count, backwards, reader(backwards));
    }

    void top() override
    {
        cursor.setReadAhead(int(page.pageSize));
        reopen();
        page.rows.clear();
        page.current = 0;
        page.read(page.pageSize, false, reader(false));
        page.current = 0;
    }
    void bottom() override
    {
        cursor.setReadAhead(int(page.pageSize));
        reopen();
        page.rows.clear();
        page.current = 0;
        page.read(page.pageSize, true, reader(true));
        // An empty page gives -1 here, hence the clamp that follows.
        page.current = int(page.rows.size()) - 1;
        page.clampCurrent();
    }

    // Sort columns count from 1, with 0 for none, so column 3 is read from columns[2]. The test
    // for 0 has to come first.
    bool descending() const { return sortColumn > 0 && columns[sortColumn - 1].PM == "-"; }

    // Goes to the first row whose sort-column value reaches the locator; none: the bottom (the top
    // when descending), the locator kept.
    void locate() override
    {
        if (sortColumn == 0 || blank(locator)) {
            descending() ? bottom() : top();
            return;
        }
        reopen();
        std::optional<ListRow> found;
        // Reads from the start through nextRow, so rows the filter rejects can't be found, and the
        // cost grows with the distance to the match.
        while (auto r = nextRow(false)) {
            if (locatorReached(r->cells[std::size_t(sortColumn - 1)], rt::clip(locator), descending())) {
                found = std::move(r);
                break;
            }
        }
        if (!found) {
            // With an ascending order the missing value would lie past the end, with a descending
            // one the nearest end is the top. The locator is left alone here, while a hit clears
            // it below.
            descending() ? top() : bottom();
            return;
        }
        page.rows.clear();
        page.current = 0;
        page.rows.push_back(*found);
        const bool ended = page.read(page.pageSize - 1, false, reader(false));
        // A match near the end leaves the page short, so it is filled from above. With a page of
        // 10 and three rows after the match, 4 rows are held and 6 more are read backwards.
        if (ended && page.rows.size() < page.pageSize) {
            // A copy, because reading changes the vector the row lives in.
            const ListRow first = page.rows.front();
            readFrom(first, page.pageSize - page.rows.size(), true);
        }
        // Rows added above shift the match, so its index is found again by file position.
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
        // Walks the filtered source from its start until the position turns up. A row that no
        // longer passes the filter, or was deleted, is never met, and the first page is shown
        // instead.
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
        // The update procedure works on the record in the buffers, so the row's record is fetched
        // before the call.
        if (row)
            cursor.Reget(row->FPOS, row->VPOS);
        // An insert starts from an empty record. This test must stand before "DUP" is turned into
        // "INS", or the record to be copied would be cleared too.
        if (!row || action == "INS")
            clearBuffer();
        if (action == "DUP")
            action = "INS";
        const std::string kept = row ? row->FPOS : std::string();
        // A blank answer means nothing was changed, and the page stays as it is.
        if (blank(sql::callVocabulary("ExeProc", {action, procedure})))
            return;
        if (action == "DEL") {
            // The row after the deleted one moves into its index and becomes current. Deleting B
            // from A, B, C leaves index 1 on C, and the page is then read from C.
            page.rows.erase(page.rows.begin() + page.current);
            page.clampCurrent();
            const ListRow* now = page.currentRow();
            now ? showFrom(now->FPOS) : top();
            return;
        }
        // Viewing passes an empty action, so the page needs no new reading.
        if (action.empty())
            return;
        // After an insert the buffer holds the new record, so its position rather than the old
        // row's leads the new page.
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
        // Without a file the row the edit began on is used; after an insert into an empty list
        // that is an empty text.
        if (cursor.F)
            return cursor.F->position();
        return otherwise;
    }

    // Reopens with the present filter and order and locates the current row's sort-column value.
    void relocate()
    {
        // The value is taken from the cells already read, before locate clears the page. On an
        // empty page the locator stays as typed.
        if (const ListRow* r = page.currentRow(); r && sortColumn > 0)
            locator = r->cells[std::size_t(sortColumn - 1)];
        locate();
        locator.clear();
    }

    void sortBy(int column, bool fromSpin) override
    {
        if (column < 1 || column > int(columns.size()))
            return;
        // Set even if no ordering follows, because searching and the field viewer also work on
        // this column.
        sortColumn = column;
        if (!sortingOn)
            return;
        Column& c = columns[std::size_t(column - 1)];
        if (c.VID)
            return;
        // A choice from the spin starts the direction afresh, while other calls move on from the
        // column's present direction.
        if (fromSpin)
            c.PM.clear();
        c.PM = nextSortDirection(c.PM);
        // The sign stands directly before the formula: "-" and "NAME" give "-NAME".
        orderText = c.PM + c.NNFOR;
        relocate();
    }

    std::string resultText(bool& built)
    {
        // Stays false on the early return below, which tells accept to leave the result and "RES"
        // untouched.
        built = false;
        const bool sqlList = !blank(sqlFlag);
        if (blank(formatFlag) && resultTable < 0 && marks.exclusion() && blank(baseFilter) &&
            blank(searchFilterText))
            return result;
        std::size_t index = 0; // the result column
        if (!blank(resultColumn)) {
            // A number is tried first, so "3" takes index 2. Text that is no valid number is
            // compared with the formulas, and if nothing matches, the first column stands.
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
                // Marked rows are fetched directly by position, without nextRow, so neither the
                // expression list nor the row filter runs for them.
                cursor.Reget(position, "");
                resultTable >= 0 ? addResultRow() : text.add(value(column));
            }
        } else {
            reopen();
            while (auto r = nextRow(false)) {
                const bool in = marks.contains(r->FPOS);
                // Under exclusion the marks name the rows left out. With five rows and two of them
                // excluded, the SQL list collects those two for "not in", while the plain list
                // collects the other three. With no marks both take all the rows read.
                if (sqlList ? (in || marks.count() == 0) : !in)
                    resultTable >= 0 ? addResultRow() : text.add(r->cells[index]);
            }
        }
        built = true;
        return text.text(marks.exclusion() && marks.count() > 0);
    }

private:
    AnyTableControls own;
    ProportionalResizer resizer;
    // Turns true once the resizer has been set up, which must happen a single time.
    bool resizing = false;

    void addControls();
    void setUpControls();

    int shownRows() const override { return int(page.rows.size()); }
    ListRow& shownRow(int index) override { return page.rows[std::size_t(index)]; }
    int& currentIndex() override { return page.current; }
    // The file position serves as the key because resultText later passes the stored marks
    // straight to Reget.
    std::string markKey(const ListRow& row) const override { return row.FPOS; }
    bool locatorOn() const override { return sortColumn > 0 && sortingOn; }
    void closeSource() override { cursor.Close(); }
    void closing() override { resizer.Kill(); }
    void takeFormEvent(const rt::Event& ev) override;

    void stepUp() override;
    void stepDown() override;
    void pageUp() override;
    void pageDown() override;
    void show() override;

    void opened() override;
    void resized() override;
    // The list's choice as it stands: none leaves no current row.
    void rowChosen() override { page.current = w().choice(ctl.list) - 1; }
    void accept() override;
    void operationChosen() override;
    void find() override;
    void showAll() override;
    void accepted(int control) override;
    // "Смотреть поле": the current row's sort-column value in a window of its own.
    void viewField();
    void switchSorting();
};

AnyTableBrowse::AnyTableBrowse(std::string_view modeParam, std::string_view titleParam,
                               std::string_view sourceParam, std::string_view filter, std::string_view order,
                               std::string_view expressionsParam, std::string_view rowFilterParam)
    : SearchList(modeParam)
{
    resultColumn = upperText(rt::clip(element(modeParam, 2)));
    title = element(titleParam, 1);
    maximised = !blank(element(titleParam, 2));
    source = std::string(rt::clip(element(sourceParam, 1)));
    procedure = upperText(rt::clip(element(sourceParam, 2)));
    word = rt::firstChars(upperText(rt::clip(element(sourceParam, 3))), 5);
    baseFilter = ParamValue(filter);
    baseOrder = ParamValue(order);
    expressions = ParamValue(expressionsParam);
    rowFilter = ParamValue(rowFilterParam);
    // Text that is neither "REC" nor a number is looked up as a memory table. The number found
    // decides later whether rows are added to that table or a text is built.
    if (!blank(resultColumn) && resultColumn != "REC" && textNumber(resultColumn) == 0)
        resultTable = memoryTableNumber(resultColumn);
}

void AnyTableBrowse::build(std::string_view columnsParam, std::string_view font)
{
    columns = columnsOf(openWindow(title, ParamValue(columnsParam)));
    const std::string prefix = upperText(rt::clip(cursor.PRF));
    // A column counts as a field only if its formula begins with the source's prefix: with "CLI:",
    // "CLI:NAME" is a field and "TODAY()" is not. Without a prefix no column can be sorted or
    // searched.
    for (Column& c : columns)
        c.VID = prefix.empty() || c.NNFOR.rfind(prefix, 0) != 0;
    // Sorting starts switched on for the low source types, for a source narrowed by a base filter,
    // or for one of at most 2000 records. Otherwise the user has to tick the box.
    sortingOn = cursor.TYP <= 1 || !blank(baseFilter) || cursor.fewerRecordsThan(2001);
    addControls();
    setUpControls();
    w().setValue(own.sortOn, sortingOn ? "1" : "0");
    applyFont(font);
    w().setIcon(0, "");
    w().setMaximizeBox(false);
    openForm();
}

void AnyTableBrowse::addControls()
{
    addLocatorControls();
    own.formula = w().addEntry("@S255", "?F");
    addSortControls(columns.size());
    own.sortOn = w().addCheck("", "?YESSORT");
    addSearchControls(
        std::vector<std::string>(std::begin(SearchOperations), std::end(SearchOperations)), false,
        "Операция поиска\r\nLike%  - сначала строки\r\n%Like% - в любом месте строки\r\n%Like - в "
        "конце сероки\r\nLiKe - все тоже но с учетом регистра\r\nLikeSql - "
        "%_[a-c,z]\r\n|=|>|<|=>|<=|<>\r\nЯ хочу сделать фильтр сам(а) - создать логическое "
        "выражение");
    // The buttons from here to the cancel button are added in one run, since takeFormEvent
    // addresses them as a range of control numbers. A control inserted among them would move with
    // them.
    own.insert = w().addButton("", "?BINS");
    own.change = w().addButton("", "?BCHAN");
    own.erase = w().addButton("", "?BDEL");
    own.copy = w().addButton("", "?BDUP");
    own.view = w().addButton("Просмотр", "?BVIEW");
    own.viewField = w().addButton("Смотреть поле", "?BFIELD");
    addCancel();
    w().setTip(own.sortOn, "Включить сортировку");
    w().setIcon(own.insert, "Insert.gif");
    w().setIcon(own.change, "Edit.gif");
    w().setIcon(own.erase, "Delete.gif");
    w().setIcon(own.copy, "MATCH.ICO");
    w().setTip(own.insert, "Добавить запись");
    w().setTip(own.change, "Изменить запись");
    w().setTip(own.erase, "Удалить запись !");
    w().setTip(own.copy, "Копировать запись");
    w().setTip(own.view, "Просмотр всех полей\r\nв форме");
    w().setTip(own.viewField, "Просмотр большего поля\r\nв отдельном окне");
}

// The editing buttons show with an update procedure: "Просмотр" alone with a word other than COPY.
void AnyTableBrowse::setUpControls()
{
    hideOptionalControls();
    // Everything is hidden first and then shown by case, so a list without an update procedure has
    // no editing buttons.
    for (int c : {ctl.counter, own.insert, own.change, own.erase, own.copy, own.view})
        w().hide(c);
    if (!procedure.empty()) {
        for (int c : {own.insert, own.change, own.erase})
            w().unhide(c);
        if (word == "COPY") {
            w().unhide(own.copy);
        } else if (!word.empty()) {
            w().unhide(own.view);
            for (int c : {own.insert, own.change, own.erase})
                w().hide(c);
        }
    }
    showForMode({ctl.counter, ctl.resetMarks, ctl.mark});
}

// The list takes the growth; the search and mark controls move down, the editing buttons and the
// closing ones right and down.
void AnyTableBrowse::takeFormEvent(const rt::Event& ev)
{
    if (form().TakeEvent(ev) && !resizing) {
        resizer.Init(w(), true, true, true, false);
        // The four numbers are shares of the window's growth: shift right, shift down, widen,
        // heighten. The list has 0, 0, 1, 1 and so stays in place and grows.
        resizer.AddControl(ctl.list, 0, 0, 1, 1);
        for (int c = ctl.counter; c <= ctl.ok; ++c)
            resizer.AddControl(c, 0, 1, 0, 0);
        for (int c = own.insert; c <= ctl.cancel; ++c)
            resizer.AddControl(c, 1, 1, 0, 0);
        resizing = true;
        // Maximising comes after the controls are registered, so that the resizer knows them when
        // the size changes.
        if (maximised) {
            w().setIcon(0, BrowseIcon);
            w().setMaximizeBox(true);
            w().maximize();
        }
    }
    if (resizing)
        resizer.TakeEvent(ev.number);
}

void AnyTableBrowse::stepUp()
{
    if (page.current > 0)
        --page.current;
    else
        readFrom(ListRow(page.rows.front()), 1, true);
}

void AnyTableBrowse::stepDown()
{
    if (page.current + 1 < int(page.rows.size()))
        ++page.current;
    else if (!readFrom(ListRow(page.rows.back()), 1, false))
        page.current = int(page.rows.size()) - 1;
}

void AnyTableBrowse::pageUp()
{
    // The choice jumps to the first row only when the start of the source was reached; a full page
    // leaves it where the read put it.
    if (readFrom(ListRow(page.rows.front()), page.pageSize, true))
        page.current = 0;
}

void AnyTableBrowse::pageDown()
{
    if (readFrom(ListRow(page.rows.back()), page.pageSize, false))
        page.current = int(page.rows.size()) - 1;
}

void AnyTableBrowse::show()
{
    const bool rows = !page.empty();
    shownTexts(page.rows, shown);
    // A page as long as the one shown is refilled in place: the list makes no new rows.
    if (!list().replaceTexts(shown))
        w().setRows(ctl.list, shown);
    showMarks(w(), ctl.list, page.rows);
    // The choice is set only when it differs. The control counts rows from 1, the page from 0.
    if (rows && w().choice(ctl.list) != page.current + 1)
        w().setChoice(ctl.list, page.current + 1);
    // The thumb is kept in the middle: the list knows its page, not how far into the source it
    // stands.
    list().setThumb(50);
    for (int c :
         {own.change, own.erase, own.view, own.copy, ctl.resetMarks, ctl.invert, ctl.mark, own.viewField})
        rows ? w().enable(c) : w().disable(c);
    if (marking()) {
        w().setText(ctl.counter, marks.counterText());
        (marks.count() > 0 || marks.exclusion()) && rows ? w().enable(ctl.ok) : w().disable(ctl.ok);
    }
    if (sortColumn > 0) {
        w().setText(ctl.sortHead, columns[std::size_t(sortColumn - 1)].head);
        w().setValue(own.formula, columns[std::size_t(sortColumn - 1)].NNFOR);
    } else {
        w().setText(ctl.sortHead, "");
    }
    locatorOn() ? w().unhide(ctl.locator) : w().hide(ctl.locator);
    if (w().value(ctl.locator) != locator)
        w().setValue(ctl.locator, locator);
}

void AnyTableBrowse::opened()
{
    // At least 1, even for a list too low to show a row; locate and showFrom subtract 1 from this
    // unsigned size, and 0 would wrap round.
    page.pageSize = std::size_t(std::max(1, list().visibleRows()));
    if (mode == "SELTAB" && cursor.TYP >= 2 && !blank(resultColumn) && !columns.empty()) {
        locator = resultColumn;
        sortColumn = 1;
        locate();
        // Needed because locate keeps the locator when nothing reaches it.
        locator.clear();
    } else {
        top();
    }
}

// A new page size re-reads the page from its first row, or from the row that keeps the current row
// the last one shown when the list shrank below it.
void AnyTableBrowse::resized()
{
    const std::size_t size = std::size_t(std::max(1, list().visibleRows()));
    if (size == page.pageSize)
        return;
    page.pageSize = size;
    if (page.empty()) {
        top();
        return;
    }
    const std::size_t current = std::size_t(page.current);
    // With the current row at index 14 and a new size of 10, reading starts at index 5, so rows 5
    // to 14 are shown and the current one is last.
    const ListRow first = page.rows[current >= size ? current - size + 1 : 0];
    const std::string kept = page.rows[current].FPOS;
    page.rows.clear();
    page.current = 0;
    // No row is stepped over here, unlike in readFrom: the page was cleared, so the starting row
    // itself must be read again.
    cursor.ResetTo(first.FPOS, first.VPOS, false);
    page.read(size, false, reader(false));
    for (std::size_t i = 0; i < page.rows.size(); ++i)
        if (page.rows[i].FPOS == kept)
            page.current = int(i);
}

void AnyTableBrowse::accept()
{
    const ListRow* row = page.currentRow();
    if (!row)
        return;
    if (choosing()) {
        // The page holds texts only, so the record is fetched again before its fields or formulas
        // are read.
        cursor.Reget(row->FPOS, row->VPOS);
        if (resultColumn == "REC") {
            recordToNamed();
        } else {
            for (std::size_t i = 0; i < columns.size(); ++i)
                keepNamed(std::to_string(i + 1), rt::clip(value(columns[i])));
        }
        if (resultTable >= 0)
            addResultRow();
        result = "1";
    } else {
        bool built = false;
        const std::string text = resultText(built);
        if (built) {
            result = text;
            // An empty text removes "RES" rather than storing an empty string under it.
            blank(text) ? removeNamed("RES") : (void)keepNamed("RES", text);
        }
    }
    acceptAndClose();
}

// The own expression is written in the formula editor over the source's fields.
void AnyTableBrowse::operationChosen()
{
    // Choice 11 is the own expression, the last choice find accepts. Columns that aren't fields
    // are left out of the prompt.
    if (w().choice(ctl.operation) != 11)
        return;
    std::string fields;
    for (const Column& c : columns)
        if (!c.VID)
            fields += (fields.empty() ? "" : " ") + c.NNFOR;
    ownExpression = sql::callVocabulary(
        "Feditor",
        {ownExpression, "Введите логическое выражение для " + source + " поля " + fields, "NOTEST"});
    w().setValue(ctl.searchText, ownExpression);
}

void AnyTableBrowse::find()
{
    const int op = w().choice(ctl.operation);
    const std::string operation = op >= 1 && op <= 11 ? SearchOperations[op - 1] : "";
    const std::string typed = w().value(ctl.searchText);
    const bool ownFilter = operation == OwnFilterOperation;
    // A search needs a sort column that is a field, an operation, and a text or own expression to
    // go with it. Otherwise the present rows are just shown again.
    if (sortColumn == 0 || operation.empty() || columns[std::size_t(sortColumn - 1)].VID ||
        (ownFilter ? blank(ownExpression) : blank(typed))) {
        show();
        return;
    }
    searchFilterText =
        searchFilter(operation, typed, columns[std::size_t(sortColumn - 1)].NNFOR, ownExpression);
    // The new filter takes effect here, since each way through locate reopens the cursor. The
    // current row's value then serves to keep the place.
    relocate();
    w().enable(ctl.all);
    show();
}

void AnyTableBrowse::showAll()
{
    searchFilterText.clear();
    relocate();
    w().disable(ctl.all);
    show();
}

void AnyTableBrowse::accepted(int control)
{
    // The update procedure's action of each editing button; "Просмотр" runs it with none.
    const std::pair<int, const char*> actions[] = {
        {own.insert, "INS"}, {own.change, "CHA"}, {own.erase, "DEL"}, {own.copy, "DUP"}, {own.view, ""}};
    for (const auto& [button, action] : actions)
        if (control == button) {
            edit(action);
            show();
            return;
        }
    if (control == own.viewField)
        viewField();
    else if (control == own.sortOn)
        switchSorting();
}

void AnyTableBrowse::viewField()
{
    if (const ListRow* r = page.currentRow(); r && sortColumn > 0) {
        const Column& c = columns[std::size_t(sortColumn - 1)];
        // The formula is evaluated afresh with its picture, so the window shows the formatted
        // value, not the clipped text of the cell.
        cursor.Reget(r->FPOS, r->VPOS);
        MsgBX(rt::formatValue(rt::clip(value(c)), c.FM), c.head);
    }
    show();
}

void AnyTableBrowse::switchSorting()
{
    // Changes the flag alone. An order already in force stays until sortBy builds another, but the
    // locator appears or disappears at once.
    sortingOn = w().value(own.sortOn) == "1";
    show();
}

} // namespace

std::string BrVNT(std::string_view modeParam, std::string_view titleParam, std::string_view columnsParam,
                  std::string_view sourceParam, std::string_view filter, std::string_view order,
                  std::string_view expressions, std::string_view rowFilter, std::string_view font)
{
    if (RuntimeOnly(2))
        return ERR();
    AnyTableBrowse b(modeParam, titleParam, sourceParam, filter, order, expressions, rowFilter);
    removeNamed("RES");
    // A negative answer means the source didn't open, and the caller gets an empty string before a
    // window exists. "RES" is already removed by then, so no earlier result is left behind.
    if (b.cursor.Open(b.source, "<SSQL>", b.baseFilter, b.baseOrder) < 0)
        return {};
    b.build(columnsParam, font);
    return b.run();
}

} // namespace lib

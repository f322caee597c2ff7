#include "library/lists/browse_sql_result.h"

#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/dialogs/job_state.h"
#include "library/forms/update_form.h"
#include "library/functions/shared_functions.h"
#include "library/lists/list_core.h"
#include "library/lists/search_list.h"
#include "library/memtables/memory_table.h"
#include "library/sql/ado_recordset.h"
#include "library/sql/connection_string.h"
#include "library/sql/list_row.h"
#include "library/sql/sql_functions.h"
#include "library/sql/sql_list.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>

namespace lib {
namespace {

// The search operations of this list, in the order the drop list shows them.
const char* const Operations[] = {
    " ", "Like", "=", ">", "<", ">=", "<=", "<>", "Я хочу сделать фильтр сам(а)"};
constexpr int OwnOperation = 9;

struct SqlColumn {
    std::string NFSQL;  // a column of the result by number from 1 or name, or a formula
    std::string NAMSQL; // the result column's SQL name
    std::string head;
    int TSQL = 0;   // the column's type; 0 for a formula column
    std::string CM; // the quote character
    std::string PM; // "", "+" or "-"
    std::string FM; // the picture
    int index = -1; // the result column, -1 for a formula column
};

class SqlResultBrowse final : public SearchList {
public:
    SqlResultBrowse(std::string_view modeParam, std::string_view titleParam);

    std::string resultElement, title;
    bool styled = false;
    std::vector<SqlColumn> columns;
    sql::AdoRecordset rs;
    MemoryTable* handle = nullptr;
    std::size_t resultColumn = 0;
    long TOTAL = 0;
    long FIRST = 1;
    std::size_t PAGE = 1;
    std::vector<ListRow> rows;
    int current = 0; // 0-based
    std::string filterText, names;

    // Opens the window with the list of the described columns.
    void addColumns(std::string_view columnsParam);
    // The named strings the result goes to are cleared; the handle or the result column is found.
    void prepareResult();
    // The search controls, and the form over the window.
    void addControls(std::string_view font);

    sql::Recordset& r() { return rs.recordset(); }
    long count() { return std::max(0L, TOTAL); }

    // The current row's value of the column, clipped.
    std::string value(const SqlColumn& c)
    {
        if (c.index >= 0)
            return std::string(rt::clip(r().value(c.index)));
        const sql::Recordset* before = sql::setListRow(&r());
        std::string v = std::string(rt::clip(sql::quietValue(c.NFSQL)));
        sql::setListRow(before);
        return v;
    }

    // Completes the column entries from the opened result: the columns beyond its column count
    // (or not found in it) are formulas.
    void completeColumns()
    {
        const int usable = std::min<int>(r().fieldCount(), int(columns.size()));
        for (int n = 0; n < int(columns.size()); ++n) {
            SqlColumn& c = columns[std::size_t(n)];
            int index = -1;
            if (n < usable) {
                index = rt::readsAsNumber(c.NFSQL) ? int(textNumber(c.NFSQL)) - 1 : r().columnIndex(c.NFSQL);
                if (index >= r().fieldCount())
                    index = -1;
            }
            c.index = index;
            if (index < 0) {
                c.TSQL = 0;
                c.CM = "'";
                continue;
            }
            c.NAMSQL = r().column(index).name;
            c.TSQL = r().column(index).type;
            c.CM = sql::SqlQuoteFor(c.TSQL);
            names += " " + c.NAMSQL;
        }
    }

    ListRow rowAt(long position)
    {
        r().setAbsolutePosition(position);
        ListRow row;
        for (const SqlColumn& c : columns)
            row.cells.push_back(value(c));
        row.ABPOS = position;
        row.BOOKM = r().bookmark();
        row.MRK = marks.shownMarked(rt::numberText(std::int64_t(row.BOOKM))) ? "1" : "0";
        row.ICO = row.MRK == "1" ? 1 : 0;
        return row;
    }

    // Reads the page from FIRST.
    void read()
    {
        rows.clear();
        FIRST = std::max(1L, std::min(FIRST, count() - long(PAGE) + 1));
        for (long p = FIRST; p <= count() && rows.size() < PAGE; ++p)
            rows.push_back(rowAt(p));
        current = std::clamp(current, 0, std::max(0, int(rows.size()) - 1));
    }
    void top() override
    {
        FIRST = 1;
        current = 0;
        read();
    }
    void bottom() override
    {
        FIRST = std::max(1L, count() - long(PAGE) + 1);
        current = int(PAGE);
        read();
    }

    bool descending() const { return sortColumn > 0 && columns[std::size_t(sortColumn - 1)].PM == "-"; }

    // The column compared with what the user typed: a text as a literal with its apostrophes
    // doubled, a number as it stands, anything else typed into a number column as a literal too.
    static std::string literal(const SqlColumn& c, const std::string& typed, const std::string& suffix = {})
    {
        if (c.CM.empty() && suffix.empty() && rt::readsAsNumber(typed))
            return std::string(rt::clip(typed));
        return sql::sqlLiteral(typed + suffix);
    }

    // Goes to the first row whose sort-column value reaches the locator (the last, backward, for a
    // descending sort); none: the bottom (the top when descending).
    void locate() override
    {
        const std::string typed(rt::clip(locator));
        if (sortColumn == 0 || typed.empty() || columns[std::size_t(sortColumn - 1)].index < 0) {
            descending() ? bottom() : top();
            return;
        }
        const SqlColumn& c = columns[std::size_t(sortColumn - 1)];
        const std::string criterion = c.CM.empty() ? c.NAMSQL + " >= " + literal(c, typed)
                                                   : c.NAMSQL + " like " + literal(c, typed, "%");
        if (descending()) {
            r().moveLast();
            r().find(criterion, 0, false);
        } else {
            r().moveFirst();
            r().find(criterion, 0, true);
        }
        const long P = r().absolutePosition();
        if (P <= 0) {
            descending() ? top() : bottom();
            return;
        }
        if (count() <= long(PAGE)) {
            FIRST = 1;
        } else if (P > count() - long(PAGE)) {
            FIRST = count() - long(PAGE) + 1;
        } else {
            FIRST = P;
        }
        current = int(P - FIRST);
        read();
    }

    // Locates the current row's value in the sort column after the order or the filter changed.
    void relocate()
    {
        if (sortColumn > 0 && !rows.empty())
            locator = rows[std::size_t(current)].cells[std::size_t(sortColumn - 1)];
        locate();
        locator.clear();
    }

    void sortBy(int column, bool fromSpin) override
    {
        if (column < 1 || column > int(columns.size()) || columns[std::size_t(column - 1)].index < 0)
            return;
        SqlColumn& c = columns[std::size_t(column - 1)];
        sortColumn = column;
        if (fromSpin)
            c.PM.clear();
        c.PM = nextSortDirection(c.PM);
        if (!rows.empty())
            locator = rows[std::size_t(current)].cells[std::size_t(column - 1)];
        rs.Sort(c.NAMSQL + (c.PM == "-" ? " desc" : " asc"));
        locate();
        locator.clear();
    }

    void applyFilter(const std::string& filter)
    {
        filterText = filter;
        TOTAL = rs.Filter(filter);
        if (TOTAL < 0)
            TOTAL = r().recordCount();
        relocate();
    }

    // The handle's new row from the current row of the result.
    void toHandle()
    {
        MemoryRow row;
        for (std::size_t n = 0; n < columns.size() && n < 30; ++n) {
            const SqlColumn& c = columns[n];
            std::string v = value(c);
            if (!blank(formatFlag) && c.CM.empty())
                v = rt::formatValue(v, c.FM);
            row.text[n] = v;
        }
        handle->append(row);
    }

    void choose()
    {
        r().moveToBookmark(rows[std::size_t(current)].BOOKM);
        for (std::size_t n = 0; n < columns.size(); ++n)
            keepNamed(std::to_string(n + 1), value(columns[n]));
        if (handle)
            toHandle();
        result = "1";
    }

    std::string markResult()
    {
        const bool noAll = blank(formatFlag) || upperText(rt::clip(formatFlag)) == "NOALL";
        if (marks.count() == 0 && marks.exclusion() && noAll &&
            upperText(r().source()).find("WHERE") == std::string::npos && blank(filterText))
            return {};
        const bool sqlList = !blank(sqlFlag);
        const SqlColumn& column = columns[resultColumn];
        MarkResult text(sqlList, !column.CM.empty());
        for (long p = 1; p <= count(); ++p) {
            r().setAbsolutePosition(p);
            const bool in = marks.contains(std::to_string(r().bookmark()));
            // The SQL list names the excluded rows after "not in"; with no marks it takes them all.
            const bool taken =
                sqlList && marks.exclusion() ? in || marks.count() == 0 : in != marks.exclusion();
            if (!taken)
                continue;
            if (!sqlList && handle)
                toHandle();
            else
                text.add(value(column));
        }
        if (!sqlList && handle)
            return {};
        return text.text(marks.exclusion() && marks.count() > 0);
    }

private:
    int columnName = 0; // "?FNAME", the sort column's SQL name

    int shownRows() const override { return int(rows.size()); }
    ListRow& shownRow(int index) override { return rows[std::size_t(index)]; }
    int& currentIndex() override { return current; }
    std::string markKey(const ListRow& row) const override { return rt::numberText(std::int64_t(row.BOOKM)); }
    void closeSource() override { rs.Close(); }

    void opened() override;
    void resized() override;
    // A scroll forgets what was typed for the locator.
    void scroll(const rt::Event& ev) override
    {
        locator.clear();
        SearchList::scroll(ev);
    }
    // The steps a scroll takes, by the rows' positions in the result.
    long lastShown() const { return rows.empty() ? 0 : rows.back().ABPOS; }
    void stepUp() override;
    void stepDown() override;
    void pageUp() override;
    void pageDown() override;
    void show() override;
    void accept() override;
    void operationChosen() override;
    void find() override;
    void showAll() override;
};

SqlResultBrowse::SqlResultBrowse(std::string_view modeParam, std::string_view titleParam)
    : SearchList(modeParam)
{
    resultElement = std::string(rt::clip(element(modeParam, 2)));
    title = element(titleParam, 1);
    styled = !blank(element(titleParam, 2));
}

void SqlResultBrowse::addColumns(std::string_view columnsParam)
{
    for (const LayoutColumn& d : openWindow(title, ParamValue(columnsParam))) {
        SqlColumn c;
        c.NFSQL = d.field;
        c.head = std::string(trimLeft(d.head));
        c.FM = d.picture;
        columns.push_back(std::move(c));
    }
}

void SqlResultBrowse::addControls(std::string_view font)
{
    addLocatorControls();
    addSortControls(columns.size());
    columnName = w().addEntry("@S255", "?FNAME");
    addSearchControls(
        std::vector<std::string>(std::begin(Operations), std::end(Operations)), true,
        "Операция поиска\r\nLike%  - сначала строки\r\n%Like% - в любом месте строки\r\n%Like - в "
        "конце сероки\r\n|=|>|<|=>|<=|<>\r\nЯ хочу сделать фильтр сам(а) - создать логическое "
        "выражение");
    addCancel();
    w().setTip(columnName, "Имя поля");
    hideOptionalControls();
    showForMode({ctl.resetMarks, ctl.mark, ctl.ok});
    applyFont(font);
    if (styled)
        w().setIcon(0, "");
    openForm();
}

void SqlResultBrowse::prepareResult()
{
    removeNamed("RES");
    for (std::size_t n = 1; n <= columns.size(); ++n)
        removeNamed(std::to_string(n));
    if (mode == "SELTAB" || resultElement.empty())
        return;
    std::string error;
    handle = sql::handleTable(resultElement, error);
    if (!handle) {
        const long n = rt::readsAsNumber(resultElement) ? textNumber(resultElement) : 1;
        resultColumn = n >= 1 && std::size_t(n) <= columns.size() ? std::size_t(n - 1) : 0;
    }
}

void SqlResultBrowse::stepUp()
{
    if (current > 0) {
        --current;
    } else if (FIRST > 1) {
        --FIRST;
        read();
    }
}

void SqlResultBrowse::stepDown()
{
    if (current + 1 < int(rows.size())) {
        ++current;
    } else if (lastShown() < count()) {
        ++FIRST;
        read();
    }
}

void SqlResultBrowse::pageUp()
{
    FIRST = rows.front().ABPOS - long(PAGE);
    if (FIRST < 1) {
        FIRST = 1;
        current = 0;
    }
    read();
}

void SqlResultBrowse::pageDown()
{
    const long last = lastShown();
    if (last >= count())
        return;
    FIRST = last + long(PAGE) < count() ? last + 1 : count() - long(PAGE) + 1;
    read();
}

void SqlResultBrowse::show()
{
    const bool any = !rows.empty();
    w().setRows(ctl.list, shownTexts(rows));
    showMarks(w(), ctl.list, rows);
    if (any)
        w().setChoice(ctl.list, current + 1);
    list().setThumb(50);
    for (int c : {ctl.resetMarks, ctl.invert, ctl.mark})
        any ? w().enable(c) : w().disable(c);
    const std::string total = std::to_string(TOTAL);
    if (marking() && (marks.count() > 0 || marks.exclusion())) {
        w().setText(ctl.counter,
                    marks.count() > 0 ? marks.counterText() + ". Всего: " + total : "Отмечено: " + total);
    } else {
        w().setText(ctl.counter, TOTAL > 0 ? "Всего: " + total : std::string("Не найдено!"));
    }
    if (marking())
        (marks.count() > 0 || marks.exclusion()) && any ? w().enable(ctl.ok) : w().disable(ctl.ok);
    if (sortColumn > 0) {
        const SqlColumn& c = columns[std::size_t(sortColumn - 1)];
        w().setText(ctl.sortHead, c.head);
        w().setValue(columnName, c.NAMSQL);
        w().unhide(ctl.locator);
    } else {
        w().setText(ctl.sortHead, "");
        w().hide(ctl.locator);
    }
    w().setValue(ctl.locator, locator);
}

void SqlResultBrowse::opened()
{
    PAGE = std::size_t(std::max(1, list().visibleRows()));
    TOTAL = rs.Open("");
    if (TOTAL >= 0) {
        ERR_("");
        completeColumns();
        w().setRange(ctl.sortColumn, 1, std::max(1, std::min<int>(r().fieldCount(), int(columns.size()))));
    }
    if (mode == "SELTAB" && TOTAL > 0) {
        // Choosing a row of a table: the value to locate and the column it stands in.
        locator = resultElement;
        const std::string& column = formatFlag;
        sortColumn = blank(column) ? 1 : int(textNumber(column));
        if (sortColumn < 1 || sortColumn > int(columns.size()))
            sortColumn = 1;
        locate();
        locator.clear();
    } else if (TOTAL > 0) {
        top();
    }
}

// A new page size re-reads the page from its first row, or so that the current row stays the last
// one shown when the list shrank below it.
void SqlResultBrowse::resized()
{
    // A row chosen just before the window changed size stays chosen: its NewSelection may still
    // wait behind this event.
    if (!rows.empty())
        current = std::max(0, w().choice(ctl.list) - 1);
    const std::size_t size = std::size_t(std::max(1, list().visibleRows()));
    if (size == PAGE)
        return;
    PAGE = size;
    if (current >= int(size)) {
        FIRST += current - long(size) + 1;
        current = int(size) - 1;
    }
    read();
}

void SqlResultBrowse::accept()
{
    if (rows.empty())
        return;
    if (choosing()) {
        choose();
    } else if (marking()) {
        if (marks.count() == 0 && !marks.exclusion())
            return;
        result = markResult();
        keepNamed("RES", result);
    } else {
        return;
    }
    acceptAndClose();
}

// The own expression is written in the formula editor over the result's columns.
void SqlResultBrowse::operationChosen()
{
    if (w().choice(ctl.operation) != OwnOperation)
        return;
    ownExpression =
        rt::firstChars(sql::callVocabulary("Feditor", {ownExpression,
                                                       "Введите логическое выражение для полей \"" +
                                                           std::string(rt::clip(trimLeft(names))) + " \"",
                                                       "NOTEST"}),
                       254);
    w().setValue(ctl.searchText, ownExpression);
}

void SqlResultBrowse::find()
{
    const int op = w().choice(ctl.operation);
    const std::string typed(rt::clip(w().value(ctl.searchText)));
    if (op < 2 || op > OwnOperation || typed.empty() || (op != OwnOperation && sortColumn == 0))
        return;
    std::string filter;
    if (op == OwnOperation) {
        filter = typed;
    } else {
        const SqlColumn& c = columns[std::size_t(sortColumn - 1)];
        if (c.index < 0)
            return;
        if (op == 2 && c.CM.empty()) {
            w().setValue(ctl.searchText, "Err! Не строка!");
            return;
        }
        filter = op == 2 ? c.NAMSQL + " like " + sql::sqlLiteral(typed)
                         : c.NAMSQL + " " + Operations[op - 1] + " " + literal(c, typed);
    }
    applyFilter(filter);
    w().enable(ctl.all);
    show();
}

void SqlResultBrowse::showAll()
{
    applyFilter("");
    w().disable(ctl.all);
    show();
}

} // namespace

std::string BrSQL1(std::string_view modeParam, std::string_view titleParam, std::string_view columnsParam,
                   std::string_view command, std::string_view connection, std::string_view kind,
                   std::string_view font)
{
    if (RuntimeOnly(2))
        return ERR();
    SqlResultBrowse b(modeParam, titleParam);
    b.addColumns(columnsParam);
    b.prepareResult();
    b.rs.SetParameters(kind, ParamValue(command), "", ParamValue(connection));
    b.addControls(font);
    return b.run();
}

} // namespace lib

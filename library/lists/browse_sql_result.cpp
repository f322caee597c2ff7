#include "library/lists/browse_sql_result.h"

#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/dialogs/job_state.h"
#include "library/forms/update_form.h"
#include "library/functions/shared_functions.h"
#include "library/lists/list_core.h"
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

#include <QAbstractSpinBox>
#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace lib {
namespace {

// The window's controls, by number.
enum Control {
    List = 1,
    Counter,
    Locator,
    ResetMarks,
    Contract,
    Expand,
    SortHead,
    SortColumn,
    ColumnName,
    Operation,
    Invert,
    Mark,
    SearchText,
    SortLabel,
    Find,
    All,
    Ok,
    Cancel
};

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

std::string element(std::string_view text, int n)
{
    return ParamValue(CarCdr(std::to_string(n), text, ","));
}

bool blank(std::string_view text)
{
    return rt::clip(text).empty();
}

class SqlResultBrowse {
public:
    std::string mode, resultElement, formatFlag, sqlFlag;
    std::vector<SqlColumn> columns;
    sql::AdoRecordset rs;
    MemoryTable* handle = nullptr;
    std::size_t resultColumn = 0;
    long TOTAL = 0;
    long FIRST = 1;
    std::size_t PAGE = 1;
    std::vector<ListRow> rows;
    int current = 0; // 0-based
    MarkSet marks;
    int sortColumn = 0; // from 1; 0 none
    std::string locator, filterText, ownExpression, names;
    std::string result;

    sql::Recordset& r() { return rs.recordset(); }
    bool choosing() const { return mode == "SELECT" || mode == "SELTAB"; }
    bool marking() const { return mode == "MARK" || mode == "MARKINV"; }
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
        row.MRK = marks.shownMarked(std::to_string(row.BOOKM)) ? "1" : "0";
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
    void top()
    {
        FIRST = 1;
        current = 0;
        read();
    }
    void bottom()
    {
        FIRST = std::max(1L, count() - long(PAGE) + 1);
        current = int(PAGE);
        read();
    }
    void refreshMarks()
    {
        for (ListRow& row : rows) {
            row.MRK = marks.shownMarked(std::to_string(row.BOOKM)) ? "1" : "0";
            row.ICO = row.MRK == "1" ? 1 : 0;
        }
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
    void locate()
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

    void sortBy(int column, bool fromSpin)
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
};

} // namespace

std::string BrSQL1(std::string_view modeParam, std::string_view titleParam, std::string_view columnsParam,
                   std::string_view command, std::string_view connection, std::string_view kind,
                   std::string_view font)
{
    if (RuntimeOnly(2))
        return ERR();
    SqlResultBrowse b;
    b.mode = upperText(rt::clip(element(modeParam, 1)));
    b.resultElement = std::string(rt::clip(element(modeParam, 2)));
    b.formatFlag = element(modeParam, 3);
    b.sqlFlag = element(modeParam, 4);
    const std::string title = element(titleParam, 1);
    const bool styled = !blank(element(titleParam, 2));
    rt::Window w(title);
    for (const LayoutColumn& d : addDescribedList(w, ParamValue(columnsParam))) {
        SqlColumn c;
        c.NFSQL = d.field;
        c.head = std::string(trimLeft(d.head));
        c.FM = d.picture;
        b.columns.push_back(std::move(c));
    }
    removeNamed("RES");
    for (std::size_t n = 1; n <= b.columns.size(); ++n)
        removeNamed(std::to_string(n));
    if (b.mode != "SELTAB" && !b.resultElement.empty()) {
        std::string error;
        b.handle = sql::handleTable(b.resultElement, error);
        if (!b.handle) {
            const long n = rt::readsAsNumber(b.resultElement) ? textNumber(b.resultElement) : 1;
            b.resultColumn = n >= 1 && std::size_t(n) <= b.columns.size() ? std::size_t(n - 1) : 0;
        }
    }
    b.rs.SetParameters(kind, ParamValue(command), "", ParamValue(connection));

    w.addLabel("", "?SM");
    w.addEntry("@S40", "?LOC");
    w.addButton("Сброс", "?BCL");
    w.addButton("Свернуть", "?BCON");
    w.addButton("Развернуть", "?BEXP");
    w.addLabel("", "?SHEAD");
    w.addSpin("@n3", 1, std::max(1, int(b.columns.size())), 1, "?NUMCOL");
    w.addEntry("@S255", "?FNAME");
    std::vector<std::string> operations(std::begin(Operations), std::end(Operations));
    w.addDropList(operations, "?OP");
    w.addButton("Invert", "?BI");
    w.addButton("Отметить", "?BM");
    w.addEntry("@S255", "?SFND");
    w.addCheck("Сорт:", "?SORT");
    w.addButton("Найти", "?BFIND");
    w.addButton("Все", "?BNOFND");
    w.addButton("Ok", "?BOK");
    w.addButton("Отменить", "?CLOSE");
    w.setTip(Locator, "Локатор");
    w.setTip(SortColumn, "№ сортированного\r\nполя");
    w.setTip(ColumnName, "Имя поля");
    w.setTip(Operation,
             "Операция поиска\r\nLike%  - сначала строки\r\n%Like% - в любом месте строки\r\n%Like - в "
             "конце сероки\r\n|=|>|<|=>|<=|<>\r\nЯ хочу сделать фильтр сам(а) - создать логическое "
             "выражение");
    w.setTip(SearchText, "Поисковая строка ");
    for (int c : {ResetMarks, Contract, Expand, Invert, Mark})
        w.hide(c);
    w.disable(All);
    w.disable(Ok);
    if (b.choosing()) {
        w.setText(Ok, "Выбрать");
        w.enable(Ok);
        w.setColumnHidden(List, 1, true);
    } else if (b.marking()) {
        for (int c : {ResetMarks, Mark, Ok})
            w.unhide(c);
        if (b.mode == "MARKINV")
            w.unhide(Invert);
    }
    if (!blank(font))
        ApplyListLayout(w, List, ParamValue(font), "FONT");
    if (styled)
        w.setIcon(0, "");
    UpdateForm form;
    form.Init();
    form.Open(w, List);
    ListControl list(w, List, true);
    w.alert(rt::key::MouseLeft2, List);
    alertLocatorKeys(w, List, false);

    auto show = [&] {
        const bool any = !b.rows.empty();
        w.setRows(List, shownTexts(b.rows));
        showMarks(w, List, b.rows);
        if (any)
            w.setChoice(List, b.current + 1);
        list.setThumb(50);
        for (int c : {ResetMarks, Invert, Mark})
            any ? w.enable(c) : w.disable(c);
        const std::string total = std::to_string(b.TOTAL);
        if (b.marking() && (b.marks.count() > 0 || b.marks.exclusion())) {
            w.setText(Counter, b.marks.count() > 0 ? b.marks.counterText() + ". Всего: " + total
                                                   : "Отмечено: " + total);
        } else {
            w.setText(Counter, b.TOTAL > 0 ? "Всего: " + total : std::string("Не найдено!"));
        }
        if (b.marking())
            (b.marks.count() > 0 || b.marks.exclusion()) && any ? w.enable(Ok) : w.disable(Ok);
        if (b.sortColumn > 0) {
            const SqlColumn& c = b.columns[std::size_t(b.sortColumn - 1)];
            w.setText(SortHead, c.head);
            w.setValue(ColumnName, c.NAMSQL);
            w.unhide(Locator);
        } else {
            w.setText(SortHead, "");
            w.hide(Locator);
        }
        w.setValue(Locator, b.locator);
    };
    auto ok = [&] {
        if (b.rows.empty())
            return;
        if (b.choosing()) {
            b.choose();
        } else if (b.marking()) {
            if (b.marks.count() == 0 && !b.marks.exclusion())
                return;
            b.result = b.markResult();
            keepNamed("RES", b.result);
        } else {
            return;
        }
        keepNamed("0", "Ok");
        w.close();
    };
    // A new page size re-reads the page from its first row, or so that the current row stays the
    // last one shown when the list shrank below it.
    auto resize = [&] {
        const std::size_t size = std::size_t(std::max(1, list.visibleRows()));
        if (size == b.PAGE)
            return;
        b.PAGE = size;
        if (b.current >= int(size)) {
            b.FIRST += b.current - long(size) + 1;
            b.current = int(size) - 1;
        }
        b.read();
    };
    auto enterIn = [&](int control) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* c = w.control(control);
        return focus && c && (focus == c || c->isAncestorOf(focus));
    };

    rt::Event ev;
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
        form.TakeEvent(ev);
        if (ev.number == rt::event::AfterResize) {
            // A row chosen just before the window changed size stays chosen: its NewSelection may
            // still wait behind this event.
            if (!b.rows.empty())
                b.current = std::max(0, w.choice(List) - 1);
            resize();
            show();
        } else if (ev.number == rt::event::OpenWindow) {
            b.PAGE = std::size_t(std::max(1, list.visibleRows()));
            b.TOTAL = b.rs.Open("");
            if (b.TOTAL >= 0) {
                ERR_("");
                b.completeColumns();
                w.setRange(SortColumn, 1,
                           std::max(1, std::min<int>(b.r().fieldCount(), int(b.columns.size()))));
            }
            if (b.mode == "SELTAB" && b.TOTAL > 0) {
                b.locator = b.resultElement;
                const std::string column = element(modeParam, 3);
                b.sortColumn = blank(column) ? 1 : int(textNumber(column));
                if (b.sortColumn < 1 || b.sortColumn > int(b.columns.size()))
                    b.sortColumn = 1;
                b.locate();
                b.locator.clear();
            } else if (b.TOTAL > 0) {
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
            if (b.sortColumn > 0 && editTypedText(b.locator, ev, 40)) {
                w.setValue(Locator, b.locator);
                w.setTimer(50);
            }
        } else if (ev.number == rt::event::CloseDown) {
            jobState().STOPPROCESS = 2;
        } else if (ev.control == List && ev.number == rt::event::NewSelection) {
            b.current = std::max(0, w.choice(List) - 1);
        } else if (ev.control == List && ev.number >= rt::event::ScrollUp &&
                   ev.number <= rt::event::ScrollDrag) {
            b.current = std::max(0, w.choice(List) - 1);
            b.locator.clear();
            ThumbMove move = ThumbMove::None;
            if (ev.number == rt::event::ScrollDrag)
                move = thumbMove(list.draggedTo());
            const long last = b.rows.empty() ? 0 : b.rows.back().ABPOS;
            if (ev.number == rt::event::ScrollTop || move == ThumbMove::Top) {
                b.top();
            } else if (ev.number == rt::event::ScrollBottom || move == ThumbMove::Bottom) {
                b.bottom();
            } else if (b.rows.empty()) {
            } else if (ev.number == rt::event::ScrollUp) {
                if (b.current > 0) {
                    --b.current;
                } else if (b.FIRST > 1) {
                    --b.FIRST;
                    b.read();
                }
            } else if (ev.number == rt::event::ScrollDown) {
                if (b.current + 1 < int(b.rows.size())) {
                    ++b.current;
                } else if (last < b.count()) {
                    ++b.FIRST;
                    b.read();
                }
            } else if (ev.number == rt::event::PageUp || move == ThumbMove::PageUp) {
                b.FIRST = b.rows.front().ABPOS - long(b.PAGE);
                if (b.FIRST < 1) {
                    b.FIRST = 1;
                    b.current = 0;
                }
                b.read();
            } else if ((ev.number == rt::event::PageDown || move == ThumbMove::PageDown) &&
                       last < b.count()) {
                b.FIRST = last + long(b.PAGE) < b.count() ? last + 1 : b.count() - long(b.PAGE) + 1;
                b.read();
            }
            show();
        } else if (ev.control == List && ev.number == rt::event::AlertKey &&
                   ev.keyCode == rt::key::MouseLeft2) {
            if (list.zone() == mouseZone::Header) {
                b.sortBy(list.column() - 1, false);
                show();
            } else if (w.text(Ok) == "Выбрать") {
                ok();
            } else if (w.text(Ok) == "Ok" && b.marking()) {
                w.post(rt::event::Accepted, Mark);
            }
        } else if (ev.number == rt::event::Accepted) {
            switch (ev.control) {
            case Ok:
                ok();
                break;
            case Cancel:
                b.result.clear();
                w.close();
                break;
            case Operation:
                // The own expression is written in the formula editor over the result's columns.
                if (w.choice(Operation) == OwnOperation) {
                    b.ownExpression = rt::firstChars(
                        sql::callVocabulary("Feditor", {b.ownExpression,
                                                        "Введите логическое выражение для полей \"" +
                                                            std::string(rt::clip(trimLeft(b.names))) + " \"",
                                                        "NOTEST"}),
                        254);
                    w.setValue(SearchText, b.ownExpression);
                }
                break;
            case Mark:
                if (!b.rows.empty()) {
                    b.marks.toggle(std::to_string(b.rows[std::size_t(b.current)].BOOKM));
                    b.refreshMarks();
                    if (b.current + 1 < int(b.rows.size()))
                        ++b.current;
                    show();
                }
                break;
            case Invert:
                b.marks.invert();
                b.refreshMarks();
                show();
                break;
            case ResetMarks:
                b.marks.reset();
                b.refreshMarks();
                show();
                break;
            case SortColumn:
                // What was typed counts before the spin box itself takes it on leaving.
                if (auto* spin = qobject_cast<QAbstractSpinBox*>(w.control(SortColumn)))
                    spin->interpretText();
                b.sortBy(int(textNumber(w.value(SortColumn))), true);
                show();
                break;
            case Locator:
                b.locator = w.value(Locator);
                b.locate();
                show();
                break;
            case Find: {
                const int op = w.choice(Operation);
                const std::string typed(rt::clip(w.value(SearchText)));
                if (op < 2 || op > OwnOperation || typed.empty() || (op != OwnOperation && b.sortColumn == 0))
                    break;
                std::string filter;
                if (op == OwnOperation) {
                    filter = typed;
                } else {
                    const SqlColumn& c = b.columns[std::size_t(b.sortColumn - 1)];
                    if (c.index < 0)
                        break;
                    if (op == 2 && c.CM.empty()) {
                        w.setValue(SearchText, "Err! Не строка!");
                        break;
                    }
                    filter = op == 2 ? c.NAMSQL + " like " + sql::sqlLiteral(typed)
                                     : c.NAMSQL + " " + Operations[op - 1] + " " +
                                           SqlResultBrowse::literal(c, typed);
                }
                b.applyFilter(filter);
                w.enable(All);
                show();
                break;
            }
            case All:
                b.applyFilter("");
                w.disable(All);
                show();
                break;
            default:
                break;
            }
        }
    }
    form.Kill();
    b.rs.Close();
    ERR_("");
    return b.result;
}

} // namespace lib

// SqlBrowse: opening the select, counting, paging, reading rows, re-locating, filters, row moves and
// updates. The window's events, the locator and header sorting are in sql_browse_events.cpp.
#include "library/browse/sql_browse.h"

#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/dialogs/text_window.h"
#include "library/functions/shared_functions.h"
#include "library/search/search_dialogs.h"
#include "library/sql/ado_recordset.h"
#include "library/sql/connection_pool.h"
#include "library/sql/connection_string.h"
#include "library/sql/list_row.h"
#include "library/sql/recordset.h"
#include "library/sql/row_move.h"
#include "library/sql/sql_functions.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

namespace lib {
namespace {

constexpr int Blue = 16711680;

std::string upperClip(std::string_view text)
{
    return rt::upperText(std::string(rt::clip(text)));
}

// The kind of an Init: its TYP and its options triple.
void commandKind(std::string_view kind, std::string& typ, std::string& styp)
{
    // TXT, TAB and SP bring their own triple and a blank kind is a text command with "3,3,1".
    // Anything else is taken as the triple itself, its third number choosing TYP: "1,3,4" gives
    // SP. With another third number the whole text becomes TYP.
    const std::string k = upperClip(kind);
    if (k == "TXT" || k == "TAB" || k == "SP") {
        typ = k;
        styp = k == "TXT" ? "3,1,1" : k == "TAB" ? "1,3,2" : "1,3,4";
    } else if (k.empty()) {
        typ = "TXT";
        styp = "3,3,1";
    } else {
        const std::string third = CarCdr("3", k, ",");
        typ = third == "1" ? "TXT" : third == "2" ? "TAB" : third == "4" ? "SP" : k;
        styp = k;
    }
}

// Names the browse's recordset as the thread's list row while a row is filled or an action runs.
class ListRowScope {
public:
    // The row named before is kept and put back by the destructor, so a scope opened inside
    // another one returns to the outer browse's row, also when the callback throws.
    explicit ListRowScope(const sql::Recordset& recordset) : before_(sql::setListRow(&recordset)) {}
    ~ListRowScope() { sql::setListRow(before_); }
    ListRowScope(const ListRowScope&) = delete;
    ListRowScope& operator=(const ListRowScope&) = delete;

private:
    const sql::Recordset* before_;
};

} // namespace

SqlBrowse::SqlBrowse(rt::Window& window, int list, bool child, bool loadAll, long* request, bool popup,
                     bool updates, std::string_view connection, std::string_view kind)
    : window_(window), list_(list), request_(request), recordset_(std::make_unique<sql::Recordset>())
{
    // These fields come first because the list control and the locator keys depend on LALL, and
    // the connection is opened from CONN.
    CHILD = child;
    LALL = loadAll;
    YESPOP = popup;
    YESUPD = updates;
    CONN = std::string(connection);
    control_ = std::make_unique<ListControl>(window_, list_, !LALL);
    alertActionKeys(window_, list_);
    alertLocatorKeys(window_, list_, !LALL);
    // Select texts may be formulas: the thread's formula vocabulary is bound once, before the first
    // open evaluates the select.
    sql::callVocabulary("BindAll", {"ALL"});
    commandKind(kind, TYP, STYP);
    CNN = sql::AdoConnection("OPEN", CONN);
    PROVIDER = sql::pooledProvider(CNN);
}

SqlBrowse::~SqlBrowse() = default;

// An answer of 0 to an update code means "not completed": CallUpdate then leaves the rows as they
// are.
int SqlBrowse::CallBack(int, int)
{
    return 0;
}

sql::Recordset& SqlBrowse::recordset()
{
    return *recordset_;
}

void SqlBrowse::AddColumn(std::string_view name, std::string* variable, int listColumn)
{
    SqlBrowseColumn c;
    // The name is kept trimmed and in capitals because fieldIndex compares it with recordset names
    // stored the same way. The variable is written through this pointer at each row read, so it
    // must live as long as the column stays in LST.
    c.NAM = upperClip(name);
    c.FI = variable;
    c.QE = listColumn;
    LST.push_back(std::move(c));
}

void SqlBrowse::SetNumberLocator(std::string_view column)
{
    NUMLOC = upperClip(column);
}

int SqlBrowse::fieldIndex(std::string_view name) const
{
    const std::string n = upperClip(name);
    // The first match wins, so when a select returns two columns of the same name only the earlier
    // one can be reached by name.
    for (std::size_t i = 0; i < LVL.size(); ++i)
        if (LVL[i].NAM == n)
            return int(i);
    return -1;
}

// Runs the select (or only counts while NORSET holds); false after a rejected select.
bool SqlBrowse::open()
{
    // NORSET decides between reusing the result and running the select. Whoever changes SSQL or a
    // filter inside its text has to clear NORSET, or the old rows stay.
    if (NORSET) {
        count();
        return true;
    }
    // The callback has to come before COMM is taken, since it is where the procedure writes SSQL.
    CallBack(sqlBrowseCode::Select, 1);
    COMM = SSQL;
    recordset_->close();
    std::string command = COMM;
    SQLFLT = COMM.find('?') != std::string::npos ? 1 : 0;
    if (SQLFLT) {
        // Each "?" becomes the filter with a blank on either side, or a single blank when there is
        // none: "T?" with DFLT "where A=1" turns into "T where A=1 ".
        const std::string mark = rt::clip(DFLT).empty() ? std::string(" ") : " " + DFLT + " ";
        command.clear();
        for (char c : COMM)
            command += c == '?' ? mark : std::string(1, c);
    }
    setERR("");
    auto connection = sql::pooledConnection(CNN);
    bool ok = connection != nullptr;
    if (ok)
        ok = recordset_->open(connection, sql::statementFor(STYP.empty() ? "3,1,1" : STYP,
                                                            sql::quietValue(std::string(rt::clip(command)))));
    if (!ok) {
        if (connection)
            sql::AdoConnection("ERR", std::to_string(CNN));
        else if (ERR().empty())
            setERR(sql::NoConnectString);
        // REC of -1 tells a failed open from an empty result, which has 0. Tests for rows
        // therefore compare with REC <= 0.
        REC = -1;
        rows_.clear();
        showRows();
        if (!WINBR) {
            const std::string text = ERR(); // Mes clears ERR before it shows its text
            Mes(text, "ADO Browse");
            window_.post(rt::event::CloseWindow);
            // The rejected select is not run again (and its message not shown again) by the
            // re-page that follows while the window closes.
            NORSET = true;
            return false;
        }
    } else {
        // A filter already written into the select text must not be applied a second time, so the
        // recordset then gets the fixed filter alone.
        recordset_->setFilter(SQLFLT ? std::string(rt::clip(OFLT)) : recordsetFilter());
    }
    // With WINBR set a failed open also arrives here. NORSET is then set as after a success, so
    // the next repage counts and does not retry the select.
    count();
    readColumns();
    NORSET = true;
    CallBack(sqlBrowseCode::Opened, 1);
    // Only 0 is raised to 1; a procedure that set 2 to requery on focus keeps its setting.
    if (INITWIN == 0)
        INITWIN = 1;
    return true;
}

// The fixed filter joined with the search filter by "and".
std::string SqlBrowse::recordsetFilter() const
{
    // A blank half is dropped, so "and" appears only between two conditions: "A=1" and "B=2" give
    // "A=1 and B=2".
    const std::string fixed(rt::clip(OFLT));
    if (rt::clip(DFLT).empty())
        return fixed;
    return fixed.empty() ? DFLT : fixed + " and " + DFLT;
}

void SqlBrowse::count()
{
    // The text never shows the -1 of a recordset that is not open; it shows 0.
    REC = recordset_->isOpen() ? recordset_->recordCount() : -1;
    SREC = (rt::clip(DFLT).empty() ? "Выбрано: " : "Найдено: ") + std::to_string(std::max(0L, REC));
}

void SqlBrowse::readColumns()
{
    LVL.clear();
    if (!recordset_->isOpen())
        return;
    for (int i = 0; i < recordset_->fieldCount(); ++i) {
        const sql::Column& c = recordset_->column(i);
        SqlBrowseField f;
        // A column without a name goes by its position from 1, so the third one is found as "3".
        f.NAM = c.name.empty() ? std::to_string(i + 1) : upperClip(c.name);
        f.TYP = c.type;
        f.CM = sql::SqlQuoteFor(c.type);
        f.MLN = c.definedSize;
        f.DC = c.scale;
        LVL.push_back(std::move(f));
    }
    for (SqlBrowseColumn& c : LST) {
        // The name is tried first and an all-digit name is read as a position only when no column
        // is called that: "2" then means LVL[1]. readValues resolves names by the same rule, and
        // the two must stay alike.
        int i = fieldIndex(c.NAM);
        if (i < 0 && !c.NAM.empty() && c.NAM.find_first_not_of("0123456789") == std::string::npos)
            i = std::stoi(c.NAM) - 1;
        const bool known = i >= 0 && i < int(LVL.size());
        if (c.QE > 0) {
            c.HEAD = control_->header(c.QE);
            c.NAMSQL = known && !window_.columnHidden(list_, c.QE) ? LVL[std::size_t(i)].NAM : std::string();
        }
        c.TYP = known ? LVL[std::size_t(i)].TYP : 0;
    }
    for (const SqlBrowseColumn& c : LST)
        if (!TEKLOC.empty() && c.NAM == TEKLOC && c.QE > 0)
            HLOC = c.HEAD;
}

// The current recordset row into LVL and the bound variables.
void SqlBrowse::readValues()
{
    const sql::Recordset& rs = *recordset_;
    // Before the first row or past the last one there is nothing to read, so the values and the
    // bound variables become blank and do not keep those of an earlier row.
    const bool onRow = !rs.bof() && !rs.eof();
    for (std::size_t i = 0; i < LVL.size(); ++i) {
        LVL[i].VL = onRow ? std::string(rs.value(int(i))) : std::string();
        LVL[i].LN = onRow ? rs.actualSize(int(i)) : 0;
    }
    for (SqlBrowseColumn& c : LST) {
        if (!c.FI)
            continue;
        int i = fieldIndex(c.NAM);
        if (i < 0 && !c.NAM.empty() && c.NAM.find_first_not_of("0123456789") == std::string::npos)
            i = std::stoi(c.NAM) - 1;
        *c.FI = i >= 0 && i < int(LVL.size()) ? LVL[std::size_t(i)].VL : std::string();
    }
}

// A row of the recordset into the page: its values, the callbacks, then the display row.
void SqlBrowse::readRow()
{
    // The order matters: the callbacks work on the bound variables, so these are filled first. The
    // Read callback may still change them, and FillRow sets styles, icons and unbound cells in
    // filling_.
    readValues();
    ListRowScope scope(*recordset_);
    CallBack(sqlBrowseCode::Read, 0);
    filling_.cells.assign(std::size_t(std::max(1, control_->columns())), std::string());
    filling_.styles.clear();
    filling_.icons.clear();
    // The key is set before FillRow, so the callback can already use it; contracted_ remembers
    // nodes by it. Without NUMLOC each row has a blank key.
    filling_.key = NUMLOC.empty() ? std::string() : sql::columnValue(*recordset_, NUMLOC, false);
    CallBack(sqlBrowseCode::FillRow, 0);
    // A node the user contracted stays contracted when its row is read again.
    if (TREE > 0 && filling_.styles.size() >= std::size_t(TREE) && contracted_.count(filling_.key))
        filling_.styles[std::size_t(TREE - 1)].level =
            -std::abs(filling_.styles[std::size_t(TREE - 1)].level);
    // Bound cells are copied after FillRow, so a change the callback makes to a variable is shown,
    // while a text it put straight into a bound cell is overwritten.
    for (const SqlBrowseColumn& c : LST)
        if (c.QE > 0 && c.FI && std::size_t(c.QE) <= filling_.cells.size())
            filling_.cells[std::size_t(c.QE - 1)] = *c.FI;
    rows_.push_back(filling_);
}

void SqlBrowse::loadPage(long first)
{
    rows_.clear();
    // first_ is the recordset row of the page's top line, and page row p is result row first_ + p
    // - 1. It is kept at 1 or more even when no rows are loaded.
    first_ = std::max(1L, first);
    if (REC <= 0)
        return;
    recordset_->setAbsolutePosition(first_);
    // Reading leaves the recordset behind the page's last row; afterRepage brings it back to the
    // current one.
    for (long n = 0; (LALL || n < CURW) && !recordset_->eof(); ++n) {
        readRow();
        recordset_->moveNext();
    }
}

void SqlBrowse::showRows()
{
    // Pointers avoid copying the texts when the list can take them in place. They point into
    // rows_, which must not change until replaceTexts returns. The full copy is made only when
    // that call declines.
    std::vector<const std::vector<std::string>*> cells;
    cells.reserve(rows_.size());
    for (const auto& r : rows_)
        cells.push_back(&r.cells);
    if (!control_->replaceTexts(cells)) {
        std::vector<std::vector<std::string>> shown;
        shown.reserve(rows_.size());
        for (const auto& r : rows_)
            shown.push_back(r.cells);
        window_.setRows(list_, shown);
    }
    auto* list = qobject_cast<QTreeWidget*>(window_.control(list_));
    // A contracted node is drawn at its level with the rows below it that are deeper hidden.
    int hiddenBelow = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& styles = rows_[i].styles;
        bool hidden = false;
        for (std::size_t c = 0; c < styles.size(); ++c) {
            rt::Window::CellStyle s = styles[c];
            if (int(c) + 1 == TREE) {
                const int level = treeOff_ ? 0 : s.level;
                s.level = std::abs(level);
                // hiddenBelow holds the level of the contracted node in force, 0 for none. Levels
                // 1, -2, 3, 2 hide only the third row: the second sets hiddenBelow to 2, 3 is
                // deeper, and the last row's 2 is not, which resets it to 0. A contracted node
                // that is itself hidden leaves the outer level in place.
                if (hiddenBelow > 0 && s.level > hiddenBelow)
                    hidden = true;
                else
                    hiddenBelow = level < 0 ? s.level : 0;
            }
            window_.setCellStyle(list_, int(i) + 1, int(c) + 1, s);
        }
        QTreeWidgetItem* item = list ? list->topLevelItem(int(i)) : nullptr;
        if (item && item->isHidden() != hidden)
            item->setHidden(hidden);
        // The list's own open state of a row follows the sign of its level, so that the list tells
        // of a contract on an open row and of an expand on a closed one.
        const bool open = TREE > 0 && !treeOff_ && std::size_t(TREE) <= styles.size() &&
                          styles[std::size_t(TREE - 1)].level > 0;
        if (item && item->isExpanded() != open) {
            // Without the blocker the tree widget would signal this change just like an expand or
            // contract made by the user.
            const QSignalBlocker quiet(list);
            item->setExpanded(open);
        }
    }
    // Rows refilled in place keep their icons until given none.
    for (const SqlBrowseRow& r : rows_)
        iconColumns_ = std::max(iconColumns_, r.icons.size());
    // iconColumns_ only grows. If an earlier page had icons in three columns and this one has them
    // in one, columns 2 and 3 are given 0 and so lose the old icons.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        for (std::size_t c = 0; c < iconColumns_; ++c)
            rt::setCellIcon(window_, list_, int(i) + 1, int(c) + 1,
                            c < rows_[i].icons.size() ? rows_[i].icons[c] : 0);
}

// Brings TEKPOS and CURP into range and loads the page the pending move asks for.
void SqlBrowse::repage()
{
    // The result of open is not needed here: a failure leaves REC at -1, which takes the empty
    // branch below.
    open();
    if (!LALL)
        CURW = PAGEROWS > 0 ? PAGEROWS : std::max(1, control_->visibleRows());
    if (REC <= 0) {
        TEKPOS = CURP = 0;
        rows_.clear();
        showRows();
        afterRepage();
        return;
    }
    // With every row loaded, list row and result row have the same number, so no page has to be
    // worked out and SCRMOVE is not applied.
    if (LALL) {
        TEKPOS = std::clamp(TEKPOS, 1L, REC);
        loadPage(1);
        CURP = TEKPOS;
        showRows();
        afterRepage();
        return;
    }
    TEKPOS = std::clamp(TEKPOS, 1L, REC);
    CURP = std::clamp(CURP, 1L, CURW);
    long first = TEKPOS - CURP + 1;
    if (first < 1) {
        first = 1;
        CURP = TEKPOS;
    }
    // The move is cleared as it is taken, so that a later repage does not repeat it.
    long move = SCRMOVE;
    SCRMOVE = 0;
    const auto top = [&] { first = 1, CURP = 1; };
    const auto bottom = [&] {
        first = std::max(1L, REC - CURW + 1);
        CURP = REC - first + 1;
    };
    switch (move) {
    // One row up: the highlight climbs within the page, and only from the top line does the page
    // itself shift. Code 2 does the same downwards.
    case 1:
        if (TEKPOS > 1) {
            if (CURP == 1)
                --first;
            else
                --CURP;
        }
        break;
    case 2:
        if (TEKPOS < REC) {
            if (CURP >= CURW)
                ++first;
            else
                ++CURP;
        }
        break;
    // One page back with the highlight on its line: first 21 at 10 rows a page becomes 11. A start
    // below 1 goes to the first row.
    case 3:
        if (TEKPOS > 1) {
            first = TEKPOS + 1 - CURP - CURW;
            if (first < 1)
                top();
        }
        break;
    // One page on: first 21 becomes 31. With 35 rows that page would run past the end, so the last
    // page is shown with its last row highlighted.
    case 4:
        if (TEKPOS < REC) {
            first = TEKPOS + CURW - CURP + 1;
            if (first + CURW - 1 > REC)
                bottom();
        }
        break;
    case 5:
        if (TEKPOS == 1)
            top();
        else if (TEKPOS == REC)
            bottom();
        else if (first + CURW - 1 > REC) {
            first = std::max(1L, REC + 1 - CURW);
            CURP = TEKPOS - first + 1;
        }
        break;
    case 7:
        top();
        break;
    case 9:
        bottom();
        break;
    default:
        break;
    }
    loadPage(first);
    // The moves changed only first and CURP. The highlight is held within the rows really read,
    // and TEKPOS is then derived from both.
    CURP = std::clamp(CURP, 1L, std::max(1L, long(rows_.size())));
    TEKPOS = first_ + CURP - 1;
    showRows();
    afterRepage();
}

void SqlBrowse::afterRepage()
{
    // CURP is 0 for an empty list, which has no row to choose.
    if (CURP >= 1 && window_.choice(list_) != CURP)
        window_.setChoice(list_, int(CURP));
    enableButtons();
    if (TEKPOS >= 1) {
        // After a page load the variables hold its last row; they are read again so that they
        // belong to the highlighted one.
        recordset_->setAbsolutePosition(TEKPOS);
        readValues();
    }
    if (!LALL)
        control_->setThumb(thumb());
    // SAVPOS keeps a repage on the same row from announcing it again, and yesnew_ keeps a second
    // event from being posted while it is set.
    if (TEKPOS != SAVPOS && !yesnew_) {
        SAVPOS = TEKPOS;
        yesnew_ = true;
        window_.post(rt::event::NewSelection, list_);
    }
}

int SqlBrowse::thumb() const
{
    // A list of one row or none has no length to scale: the thumb stands at 0.
    if (REC <= 1 || TEKPOS <= 1)
        return 0;
    // Multiplying first keeps the whole-number division exact enough: of 101 rows, row 51 gives
    // 50. The last row gives 100.
    return int((TEKPOS - 1) * 100 / (REC - 1));
}

void SqlBrowse::enableButtons()
{
    // Change, delete and select need a row to act on; insert stays enabled so that an empty list
    // can get its first one.
    const bool any = REC > 0;
    for (int b : {CHA, DEL, SEL})
        if (b)
            any ? window_.enable(b) : window_.disable(b);
    if (INS)
        window_.enable(INS);
}

void SqlBrowse::FetchSelected()
{
    // The list's own choice overrides CURP, since the user may have moved it since the last
    // repage. On a page starting at 21, choice 3 makes TEKPOS 23.
    if (!LALL && !rows_.empty())
        if (const int c = window_.choice(list_); c > 0) {
            CURP = c;
            TEKPOS = first_ + CURP - 1;
        }
    if (LALL)
        if (const int c = window_.choice(list_); c > 0)
            TEKPOS = CURP = c;
    if (TEKPOS >= 1 && TEKPOS <= recordset_->recordCount())
        recordset_->setAbsolutePosition(TEKPOS);
    readValues();
    // The locator value follows the key column here, replacing what it held before.
    for (const SqlBrowseColumn& c : LST)
        if (c.NAM == NUMLOC && c.FI)
            LOCATOR = *c.FI;
}

std::string SqlBrowse::ColumnValue(std::string_view column, std::string_view quote) const
{
    if (!recordset_->isOpen())
        return {};
    // Only whether quote is blank counts, not which character it is.
    return sql::columnValue(*recordset_, column, !rt::clip(quote).empty());
}

void SqlBrowse::Requery()
{
    if (recordset_->isOpen()) {
        setERR("");
        if (!recordset_->requery())
            sql::AdoConnection("ERR", std::to_string(CNN));
    }
    // The requeried result is kept: repage must count and page it, not run the select again as
    // well.
    NORSET = true;
    SCRMOVE = 5;
    repage();
}

void SqlBrowse::Reset()
{
    // NORSET is left alone, so this runs the select only if something cleared it before; otherwise
    // the open result is paged again around the current row.
    SCRMOVE = 5;
    repage();
}

void SqlBrowse::Kill()
{
    rows_.clear();
    // The bindings go too, so after this the columns must be added again before rows can reach
    // variables.
    LST.clear();
    LVL.clear();
    LMV.clear();
    recordset_->close();
}

// The locator: positions on LOCATOR in the locator column (LOCMODE 0 the first row not below it,
// 1 the equal row). The value is always written as a literal, so a typed text is data.
void SqlBrowse::locate()
{
    // Opening first makes REC and LVL describe the result that is about to be searched.
    open();
    const SqlBrowseColumn* column = nullptr;
    for (const SqlBrowseColumn& c : LST)
        if (c.NAM == TEKLOC)
            column = &c;
    const int field = column ? fieldIndex(column->NAM) : -1;
    if (REC <= 0 || field < 0) {
        SCRMOVE = 5;
        repage();
        return;
    }
    // The equal row is looked for by the bound variable's value, which therefore must still hold
    // the wanted key when this is called.
    if (LOCMODE == 1 && column->FI)
        LOCATOR = *column->FI;
    const std::string criterion = "[" + LVL[std::size_t(field)].NAM + "]" + (LOCMODE == 1 ? " = " : " >= ") +
                                  sql::sqlLiteral(rt::clip(LOCATOR));
    sql::Recordset& rs = *recordset_;
    if (LOCMODE == 1) {
        // The search runs forward from the current row and then, if that finds nothing, backward
        // from the same place, so both sides are covered. When neither finds an equal row, the
        // first row becomes current.
        if (TEKPOS >= 1 && TEKPOS <= REC)
            rs.setAbsolutePosition(TEKPOS);
        else
            rs.moveFirst();
        rs.find(criterion, 0, true);
        if (rs.absolutePosition() <= 0) {
            rs.setAbsolutePosition(TEKPOS >= 1 && TEKPOS <= REC ? TEKPOS : REC);
            rs.find(criterion, 0, false);
        }
        TEKPOS = rs.absolutePosition() > 0 ? rs.absolutePosition() : 1;
    } else {
        // In a descending list the rows not below the value stand at the top, so the search comes
        // from the end: over 9, 7, 5, 3 the value 5 stops at row 3. When all rows are below the
        // value, the nearest is row 1 here and the last row in an ascending list.
        const bool backward = column->ASC == " DESC";
        backward ? rs.moveLast() : rs.moveFirst();
        rs.find(criterion, 0, !backward);
        TEKPOS = rs.absolutePosition() > 0 ? rs.absolutePosition() : backward ? 1 : REC;
    }
    if (LALL)
        CURP = TEKPOS;
    SCRMOVE = 5;
    repage();
}

// Finds the current row again by the key column after the rows changed.
void SqlBrowse::relocate()
{
    // The user's locator column is lent to the search and put back; LOCMODE stays 1. When NUMLOC
    // matches no bound column, locate just repages.
    const std::string saved = TEKLOC;
    TEKLOC = NUMLOC;
    LOCMODE = 1;
    locate();
    TEKLOC = saved;
}

int SqlBrowse::SetFilter(int kind, int control, int treeColumn, const std::string& fields,
                         const std::string& text)
{
    std::string result = DFLT;
    bool taken = false;
    std::string syntax = "TXT";
    if (kind == 1 || kind == 2) {
        // The syntax stays TXT for a filter the recordset applies. Only kind 2 on a select with
        // "?" asks for the select's own syntax, so without "?" kind 2 works like kind 1.
        if (kind == 2 && SQLFLT)
            syntax = TYP == "TXT" ? "SE1" : TYP == "TAB" ? "TXT" : "SP1";
        std::string list = fields;
        // With no fields named, the search covers the columns whose literals take a quote
        // character, joined by commas.
        if (rt::clip(list).empty() || rt::clip(list) == "|") {
            list.clear();
            for (const SqlBrowseField& f : LVL)
                if (!f.CM.empty())
                    list += (list.empty() ? "" : ",") + f.NAM;
        }
        if (SFND.size() > 200)
            SFND = rt::firstChars(SFND, 200);
        taken = SearchExpressionDialog(SFND, &result, list, syntax, text) == "1";
    } else if (kind == 3) {
        QueryRows rows;
        for (const SqlBrowseColumn& c : LST)
            rows.push_back({c.NAMSQL, c.HEAD, c.OPR, c.VL, c.OPR2, c.VL2, c.FRM, std::to_string(c.TYP)});
        taken = QueryBuilderDialog(&result, rows, SQLFLT ? text : std::string()) == "1";
    } else if (kind == 4) {
        result = fields;
        taken = true;
    }
    // A dialog left without a result changes neither DFLT nor the rows.
    if (!taken)
        return 0;
    DFLT = result;
    // This must come before the filter changes: it puts the current row's key into its variable,
    // and relocate looks for that key among the filtered rows.
    FetchSelected();
    // In the select's own syntax the filter enters the SQL text: the select runs again.
    if (SQLFLT && (kind >= 3 || syntax != "TXT")) {
        NORSET = false;
    } else {
        // If the recordset rejects the joined filter, the fixed one is set alone, so the rows it
        // excludes stay out.
        if (!recordset_->setFilter(recordsetFilter()))
            recordset_->setFilter(std::string(rt::clip(OFLT)));
        treeOff_ = treeColumn > 0 && !rt::clip(DFLT).empty();
    }
    relocate();
    if (control)
        window_.setColours(control, rt::clip(DFLT).empty() ? 0 : Blue);
    return 1;
}

void SqlBrowse::MoveRow(int direction)
{
    // A move needs the fields from LMV, at least one row and no search filter.
    if (!rt::clip(DFLT).empty() || LMV.empty() || REC <= 0)
        return;
    FetchSelected();
    if ((direction < 0 && TEKPOS <= 1) || (direction > 0 && TEKPOS >= REC))
        return;
    std::vector<sql::MoveField> fields;
    for (const SqlMoveField& f : LMV)
        fields.push_back({f.NAM, f.MV});
    std::vector<std::string> errors;
    const sql::RowMoveOutcome outcome = sql::moveRow(*recordset_, rt::clip(TAB), fields, direction, errors);
    if (outcome != sql::RowMoveOutcome::Moved)
        return;
    // The recordset now stands on the moved row at its new place, so the highlight goes with it,
    // and the move fields' variables take their new values.
    TEKPOS = recordset_->absolutePosition();
    for (const SqlMoveField& f : LMV)
        if (f.FI)
            *f.FI = sql::columnValue(*recordset_, f.NAM, false);
    NORSET = true;
    SCRMOVE = 5;
    repage();
}

void SqlBrowse::CallUpdate(int act)
{
    if (!YESUPD || NOUPD == 1)
        return;
    // With NOUPD 2 a change becomes a view, while insert and delete go on unchanged.
    if (NOUPD == 2 && act == 2)
        act = 0;
    FetchSelected();
    // Insert is the only action that makes sense without a row.
    if (act != 1 && REC <= 0)
        return;
    int result;
    {
        // The scope ends before Requery, so the recordset is named as the list row only while the
        // callback runs.
        ListRowScope scope(*recordset_);
        result = CallBack(sqlBrowseCode::Update, act);
    }
    if (result == sqlBrowseCode::RowGone) {
        MsgBX("Запись удалена другим пользователем!");
        act = 3;
    } else if (result != 1) {
        return;
    }
    Requery();
    CallBack(sqlBrowseCode::Opened, 1);
    // A deleted row has no key to find again, so the position number is kept: after the last of 10
    // rows goes, repage clamps TEKPOS to 9.
    if (act == 3) {
        SCRMOVE = 5;
        repage();
    } else {
        relocate();
    }
}

void SqlBrowse::ExpandAll()
{
    // Both stores have to change: contracted_ governs rows read later, the sign of the level those
    // already on the page.
    contracted_.clear();
    for (SqlBrowseRow& r : rows_)
        if (TREE > 0 && std::size_t(TREE) <= r.styles.size())
            r.styles[std::size_t(TREE - 1)].level = std::abs(r.styles[std::size_t(TREE - 1)].level);
    showRows();
    CURP = 1;
    window_.setChoice(list_, 1);
    window_.post(rt::event::Accepted, list_);
}

void SqlBrowse::expandRow(int row, bool expand)
{
    if (TREE <= 0 || treeOff_ || row < 1 || row > int(rows_.size()))
        return;
    SqlBrowseRow& r = rows_[std::size_t(row - 1)];
    if (r.styles.size() < std::size_t(TREE))
        return;
    int& level = r.styles[std::size_t(TREE - 1)].level;
    // The sign is the node's state and the size its depth, so -2 and 2 are the same level closed
    // and open. The key is noted as well because a later page load gets a fresh level from the
    // callback.
    level = expand ? std::abs(level) : -std::abs(level);
    if (expand)
        contracted_.erase(r.key);
    else
        contracted_.insert(r.key);
    showRows();
}

void SqlBrowse::ContractAll()
{
    auto level = [&](std::size_t i) -> int& { return rows_[i].styles[std::size_t(TREE - 1)].level; };
    // The level function indexes styles unchecked, so nothing is contracted unless each row has a
    // style for the tree column.
    if (TREE > 0 && std::all_of(rows_.begin(), rows_.end(),
                                [&](const SqlBrowseRow& r) { return r.styles.size() >= std::size_t(TREE); }))
        for (std::size_t i = rows_.size(); i-- > 1;)
            if (std::abs(level(i - 1)) < std::abs(level(i))) {
                // A row is a node when the next one is deeper. Levels 1, 2, 3, 2 become -1, -2, 3,
                // 2: rows without children keep their sign and their keys are not stored.
                level(i - 1) = -std::abs(level(i - 1));
                contracted_.insert(rows_[i - 1].key);
            }
    showRows();
    CURP = 1;
    window_.setChoice(list_, 1);
    window_.post(rt::event::Accepted, list_);
}

} // namespace lib

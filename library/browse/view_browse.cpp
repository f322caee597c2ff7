// ViewBrowse: reading, filling, resets, display and updates. Events, scrolling and the locator are in
// view_browse_events.cpp.
#include "library/browse/view_browse.h"
#include "library/browse/list_actions.h"
#include "library/browse/read_error.h"
#include "library/browse/stretched_column.h"
#include "library/browse/view_order.h"

#include "library/globals/globals.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/read_transaction.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/expression.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"

#include <QGuiApplication>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lib {

struct ViewBrowse::Compiled {
    std::string text;
    bool done = false;
    bool ok = true;
    rt::Expression expression;
    bool active = false;
};

namespace {

bool numericField(const rt::Record& r, int field)
{
    return !rt::isText(r.type(field));
}

// Whether the field holds the value given as text: numbers by value, texts as the file compares them.
bool fieldEquals(const rt::Record& r, int field, const std::string& value, bool nocase = false)
{
    if (numericField(r, field))
        return r.real(field) == rt::leadingDouble(value);
    return rt::compareText(r.text(field), value, nocase ? rt::Case::Insensitive : rt::Case::Sensitive) == 0;
}

// Whether the list's record meets the conditions (a list without joins: its own fields only).
bool meets(const rt::Record& r, const std::vector<rt::ViewCondition>& conditions)
{
    for (const rt::ViewCondition& c : conditions) {
        const bool any = std::any_of(c.values.begin(), c.values.end(),
                                     [&](const std::string& v) { return fieldEquals(r, c.field, v); });
        if (any != (c.test == rt::ViewCondition::Equal))
            return false;
    }
    return true;
}

// Joins two filter expressions with "and". Each side is bracketed, so that a search filter narrows
// an order's filter that holds an "or" instead of widening it.
std::string joinFilters(const std::string& a, const std::string& b)
{
    const std::string x(rt::clip(a)), y(rt::clip(b));
    if (x.empty() || y.empty())
        return x.empty() ? y : x;
    return "(" + x + ") and (" + y + ")";
}

// The length of a plain text picture ("@s20", "@S255"), 0 for any other picture: such a picture shows
// the value's first characters, and the list cuts them without parsing the picture for every cell.
std::size_t plainTextLength(const std::string& picture)
{
    if (picture.size() < 3 || picture.size() > 7 || picture[0] != '@')
        return 0;
    if ((picture[1] != 's' && picture[1] != 'S') || picture[2] == '0')
        return 0;
    std::size_t n = 0;
    for (std::size_t i = 2; i < picture.size(); ++i) {
        if (picture[i] < '0' || picture[i] > '9')
            return 0;
        n = n * 10 + std::size_t(picture[i] - '0');
    }
    return n;
}

// A computed column's cell: a plain text picture shows the first characters, another picture
// formats the text, none shows it as it is.
std::string computedCell(const std::string& value, const std::string& picture)
{
    const std::string_view v = rt::clip(value);
    if (picture.empty())
        return std::string(v);
    if (const std::size_t n = plainTextLength(picture))
        return std::string(rt::clip(v.substr(0, rt::firstCharsLength(v, n))));
    std::string cell = rt::formatValue(value, picture);
    cell.resize(rt::clip(cell).size());
    return cell;
}

// Sizes the table's read-ahead to what a step of the list reads, for as long as the step lasts: the
// table copy is the procedure's, and its own loops keep their read-ahead.
class ReadAhead {
public:
    ReadAhead(rt::TableCopy& table, int rows) : table_(table), saved_(table.readAhead())
    {
        table_.setReadAhead(rows);
    }
    ~ReadAhead() { table_.setReadAhead(saved_); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

private:
    rt::TableCopy& table_;
    int saved_;
};

} // namespace

// The reads of one step under the list's read transaction, when the list reads in one.
ViewBrowse::OneRead::OneRead(ViewBrowse& list) : list_(list)
{
    if (list_.desc_.readInOneTransaction && !list_.reading_) {
        list_.reading_ = std::make_unique<rt::ReadTransaction>(list_.table_.session());
        began_ = true;
    }
}

ViewBrowse::OneRead::~OneRead()
{
    if (began_)
        list_.reading_.reset();
}

ViewBrowse::ViewBrowse(rt::Window& window, rt::TableCopy& table, BrowseDescription description)
    : window_(window), table_(table), desc_(std::move(description)), filter_(std::make_unique<Compiled>())
{
    for (std::size_t j = 0; j < desc_.joins.size(); ++j)
        if (!desc_.joins[j].table || desc_.joins[j].parent < 0 || desc_.joins[j].parent > int(j))
            throw std::logic_error("a joined table must be given and joined to the list's or an earlier one");
    for (const BrowseColumn& c : desc_.columns)
        if (c.table < 0 || c.table > int(desc_.joins.size()))
            throw std::logic_error("a list column names a table the list does not join");
    for (const BrowseColumn& c : desc_.columns) {
        ColumnShape shape;
        if (!c.text && c.field >= 0) {
            const rt::FieldDescription& f = columnRecord(c).description().fields[std::size_t(c.field)];
            shape.text = rt::isText(f.type);
            shape.chars = plainTextLength(c.picture);
            // The field holds no more characters than the picture shows.
            shape.asIs = c.picture.empty() || (shape.text && shape.chars >= f.size);
        }
        shapes_.push_back(shape);
    }
    list_ = std::make_unique<ListControl>(window_, desc_.list, !desc_.loadAll);
    std::vector<std::string> pictures;
    for (const BrowseColumn& c : desc_.columns)
        pictures.push_back(c.picture);
    stretchColumn(window_, desc_.list, widestTextColumn(pictures));
    for (std::size_t i = 0; i < desc_.columns.size(); ++i)
        if (desc_.columns[i].flag)
            window_.setFlagColumn(desc_.list, int(i) + 1);
    alertActionKeys(window_, desc_.list);
    // The type-ahead locator takes the printable characters, the blank and BackSpace.
    alertLocatorKeys(window_, desc_.list, !desc_.loadAll);
}

ViewBrowse::~ViewBrowse() = default;

int ViewBrowse::CallBack(int code, int argument)
{
    if (code == browseCode::Filter && desc_.filter)
        return desc_.filter() ? 1 : 0;
    if (code == browseCode::Update && desc_.form) {
        auto& g = glo::thread();
        g.REQUEST = argument;
        g.RESPONSE = 0;
        desc_.form();
        return int(g.RESPONSE);
    }
    return 2;
}

const BrowseOrder& ViewBrowse::order() const
{
    static const BrowseOrder none;
    if (SORTORDER < 1 || SORTORDER > int(desc_.orders.size()))
        return desc_.orders.empty() ? none : desc_.orders.front();
    return desc_.orders[std::size_t(SORTORDER - 1)];
}

bool ViewBrowse::locatorIsText() const
{
    const int f = order().locatorField;
    return f >= 0 && !numericField(table_.record(), f);
}

bool ViewBrowse::compileFilter()
{
    const std::string text = joinFilters(order().filter, DFLT);
    if (filter_->done && text == filter_->text)
        return filter_->ok;
    filter_->done = true;
    filter_->text = text;
    filter_->ok = true;
    filter_->active = !text.empty();
    if (!filter_->active)
        return true;
    filter_->expression = rt::Expression::compile(text);
    if (!filter_->expression.compiled()) {
        filter_->ok = false;
        rt::endReadTransaction(table_.session()); // the message waits for the user
        rt::message("Ошибка открытия View!\n" + std::to_string(filter_->expression.compileError()) + " " +
                        filter_->expression.compileErrorDetail(),
                    "Сообщение", rt::MessageIcon::Information);
        return false;
    }
    return true;
}

// Sets the record buffer to the edge of the range that comes first in the reading direction.
void ViewBrowse::setRange(bool backward)
{
    const BrowseOrder& o = order();
    const auto& keys = table_.description().keys;
    if (o.key < 0 || o.key >= int(keys.size()))
        return;
    const auto& comps = keys[std::size_t(o.key)].components;
    rt::Record& r = table_.record();
    for (int i = int(comps.size()) - 1; i >= 0; --i) {
        const int field = comps[std::size_t(i)].field;
        const bool fixed = std::any_of(o.range.begin(), o.range.end(),
                                       [&](const BrowseRange& p) { return p.field == field && !p.value; });
        if (fixed && i < int(comps.size()) - 1)
            break;
        if (fixed)
            continue;
        const bool low = backward == comps[std::size_t(i)].descending;
        if (low)
            r.setLowest(field);
        else
            r.setHighest(field);
    }
    for (const auto& p : o.range)
        if (p.value)
            r.setText(p.field, p.value());
}

// Starts reading from the start (forward) or the end (backward) of the range; 0 or an error.
int ViewBrowse::reopen(bool backward)
{
    setRange(backward);
    const int key = order().key;
    const int rc = viewed()                ? startView(backward)
                   : order().range.empty() ? (backward ? table_.setEnd(key) : table_.setStart(key))
                                           : table_.setAtBuffer(key);
    if (rc != 0) {
        rt::endReadTransaction(table_.session()); // the message waits for the user
        rt::message("Ошибка открытия View!\n" + std::to_string(rc) + " " + rt::dataErrorText(rc), "Сообщение",
                    rt::MessageIcon::Information);
    }
    return rc;
}

bool ViewBrowse::inRange() const
{
    const BrowseOrder& o = order();
    if (o.range.empty())
        return true;
    const rt::Record& r = table_.record();
    const auto& keys = table_.description().keys;
    const bool nocase = o.key >= 0 && o.key < int(keys.size()) && keys[std::size_t(o.key)].caseInsensitive;
    for (const auto& p : o.range)
        if (p.value && !fieldEquals(r, p.field, p.value(), nocase))
            return false;
    return true;
}

// The lookup of a record read for a row: the whole one while a search filter may look anywhere.
void ViewBrowse::lookUpRow()
{
    if (desc_.rowLookup && !filter_->active)
        desc_.rowLookup();
    else if (desc_.lookup)
        desc_.lookup();
}

// The view's filter (the order's and the search's), then codes 6 and 61.
bool ViewBrowse::passes()
{
    // A view's query has tested the conditions already.
    if (desc_.conditions && !viewed() && !meets(table_.record(), desc_.conditions()))
        return false;
    lookUpRow();
    if (filter_->active && !filter_->expression.test(rt::currentBindings()))
        return false;
    CallBack(browseCode::Read, 0);
    return CallBack(browseCode::Filter, 0) != 0;
}

// The colour rules and the tree levels of the row being filled; the row callback may change them.
void ViewBrowse::styleRow()
{
    const rt::Record& r = table_.record();
    const int columns = int(desc_.columns.size());
    for (int i = 0; i < columns; ++i)
        if (const int f = desc_.columns[std::size_t(i)].levelField; f >= 0 && r.integer(f) != 0)
            filling_.style(i + 1).level = int(r.integer(f));
    if (desc_.colours.empty())
        return;
    // Each column takes the colours of the first rule that holds for it.
    std::vector<bool> coloured(std::size_t(columns), false);
    int left = columns;
    for (const auto& rule : desc_.colours) {
        if (left == 0)
            break;
        const bool whole = rule.column <= 0;
        if (!whole && (rule.column > columns || coloured[std::size_t(rule.column - 1)]))
            continue;
        if (!rule.test || !rule.test())
            continue;
        for (int c = whole ? 1 : rule.column; c <= (whole ? columns : rule.column); ++c) {
            if (coloured[std::size_t(c - 1)])
                continue;
            coloured[std::size_t(c - 1)] = true;
            --left;
            CellStyle& s = filling_.style(c);
            s.text = rule.text;
            s.background = rule.background;
            s.selectedText = rule.selectedText;
            s.selectedBackground = rule.selectedBackground;
        }
    }
}

void ViewBrowse::addRow(bool backward)
{
    const rt::Record& r = table_.record();
    // A row that left the page waits in filling_ (fillPage): its texts' storage serves this row.
    std::vector<std::string> cells = std::move(filling_.cells), values = std::move(filling_.values);
    std::string position = std::move(filling_.position);
    std::vector<CellStyle> styles = std::move(filling_.styles);
    filling_ = BrowseRow{};
    styles.clear(); // none until the rules or the callback give some, in the storage of the last
    filling_.styles.swap(styles);
    styleRow();
    CallBack(browseCode::FillRow, 0);
    if (filling_.cells.empty())
        filling_.cells.swap(cells);
    if (filling_.values.empty())
        filling_.values.swap(values);
    filling_.cells.resize(desc_.columns.size());
    filling_.values.resize(desc_.columns.size());
    for (std::size_t i = 0; i < desc_.columns.size(); ++i) {
        const auto& c = desc_.columns[i];
        std::string& value = filling_.values[i];
        if (c.text) {
            value = c.text();
            filling_.cells[i] = computedCell(value, c.picture);
            continue;
        }
        const rt::Record& cr = c.table == 0 ? r : columnRecord(c);
        const ColumnShape& shape = shapes_[i];
        if (shape.text)
            value.assign(cr.slot(c.field).s);
        else
            value = cr.text(c.field);
        // Trailing blanks of a padded picture are not part of what the cell shows.
        std::string& cell = filling_.cells[i];
        if (shape.asIs) {
            cell.assign(rt::clip(value));
        } else if (shape.chars > 0) {
            const std::string_view v = rt::clip(value);
            cell.assign(rt::clip(v.substr(0, rt::firstCharsLength(v, shape.chars))));
        } else {
            cell = rt::formatValue(value, c.picture);
            cell.resize(rt::clip(cell).size());
        }
    }
    const BrowseOrder& o = order();
    if (viewed()) {
        filling_.position = readPosition();
        filling_.record = table_.position(-1);
    } else {
        // Into the storage of a row that left the page.
        filling_.position.swap(position);
        table_.position(o.key, filling_.position);
    }
    if (const int f = o.locatorField; f >= 0)
        filling_.locator = numericField(r, f) ? r.real(f) : LocatorNumber(r.slot(f).s);
    // Rows read backward go to the front of the list once fillPage has read them all.
    const auto& sort = o.queueSort;
    if (backward || !desc_.loadAll || sort.empty()) {
        rows_.push_back(std::move(filling_));
        return;
    }
    auto less = [&](const BrowseRow& a, const BrowseRow& b) {
        for (int s : sort) {
            const std::size_t col = std::size_t(std::abs(s) - 1);
            if (col >= a.values.size())
                continue;
            int c;
            if (desc_.columns[col].field >= 0 &&
                numericField(columnRecord(desc_.columns[col]), desc_.columns[col].field)) {
                const double x = rt::leadingDouble(a.values[col]), y = rt::leadingDouble(b.values[col]);
                c = x < y ? -1 : x > y ? 1 : 0;
            } else {
                c = rt::compareText(a.values[col], b.values[col]);
            }
            if (c != 0)
                return s < 0 ? c > 0 : c < 0;
        }
        return false;
    };
    rows_.insert(std::upper_bound(rows_.begin(), rows_.end(), filling_, less), std::move(filling_));
}

void ViewBrowse::clearRows()
{
    // A page's worth is enough: a whole-result list refilled allocates as before.
    for (auto& row : rows_) {
        if (spare_.size() >= 64)
            break;
        spare_.push_back(std::move(row));
    }
    rows_.clear();
}

// Reads up to count rows (0: no limit) beyond the edge row in the direction.
int ViewBrowse::fillPage(bool backward, int count)
{
    if (!rows_.empty())
        tekpos_ = backward ? rows_.front().position : rows_.back().position;
    bool edge = !rows_.empty();
    // Rows leaving the page at its far side are dropped together once the page is read, instead of
    // moving the rest of the page for each of them; new rows are appended meanwhile.
    const std::size_t kept = rows_.size();
    std::size_t dropped = 0;
    if (!tekpos_.empty())
        readAt(tekpos_);
    // The page and the row at its edge; a filter that skips rows makes the reads ahead grow.
    ReadAhead ahead(table_, count > 0 ? count + (edge ? 1 : 0) : 0);
    int added = 0;
    for (;;) {
        const int rc = readRow(backward);
        if (rc != 0)
            break; // 33 ends the range of the file; any other error ends the fill as well
        if (edge) {
            edge = false;
            // The edge row itself comes first, unless another station removed it meanwhile.
            if (readPosition() == tekpos_)
                continue;
        }
        if (!inRange())
            break;
        if (!passes())
            continue;
        if (!desc_.loadAll && int(rows_.size() - dropped) >= curw_) {
            if (dropped < kept) {
                // The row leaving the page lends its storage to the one coming in.
                filling_ = std::move(rows_[backward ? kept - 1 - dropped : dropped]);
                ++dropped;
            } else {
                rows_.erase(rows_.begin() + std::ptrdiff_t(kept)); // the first new row, on the far side
            }
        } else if (!spare_.empty()) {
            filling_ = std::move(spare_.back());
            spare_.pop_back();
        }
        addRow(backward);
        if (count > 0 && ++added >= count)
            break;
    }
    if (backward && rows_.size() > kept) {
        // The rows were appended nearest first: they go to the front in the list's order.
        std::reverse(rows_.begin() + std::ptrdiff_t(kept), rows_.end());
        std::rotate(rows_.begin(), rows_.begin() + std::ptrdiff_t(kept), rows_.end());
        rows_.erase(rows_.end() - std::ptrdiff_t(dropped), rows_.end());
    } else {
        rows_.erase(rows_.begin(), rows_.begin() + std::ptrdiff_t(dropped));
    }
    ITEMFILL = count > 0 ? count - added : 0;
    tekpos_.clear();
    return added;
}

void ViewBrowse::refill()
{
    const bool wait = desc_.loadAll;
    if (wait)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string start = tekpos_;
    clearRows();
    curw_ = desc_.pageRows > 0 ? desc_.pageRows : list_->visibleRows();
    curp_ = std::min(curp_, curw_);
    if (compileFilter() && reopen(false) == 0) {
        tekpos_ = start;
        if (!desc_.loadAll) {
            // The record stays at its row: the rows below it are read first, then those above it
            // with as many more as the end of the range left short, then, when the start of the
            // range came first, the rest below. No row is read to be dropped again.
            const int above = std::clamp(curp_ - 1, 0, curw_ - 1);
            const int below = curw_ - above;
            const int read = fillPage(false, below);
            highpos_ = rows_.empty() ? std::string() : rows_.front().position;
            if (rows_.empty())
                reopen(true);
            // A count of 0 would read without limit: nothing is missing then.
            if (const int more = curw_ - read; more > 0)
                fillPage(true, more);
            if (const int rest = curw_ - int(rows_.size()); rest > 0 && read == below)
                fillPage(false, rest);
        } else {
            // The whole range from its start, whatever record the list refills at: that record only
            // stays current.
            highpos_ = start;
            tekpos_.clear();
            fillPage(false, 0);
        }
    }
    curp_ = highpos_.empty() ? 1 : int(rows_.size());
    for (std::size_t i = 0; i < rows_.size() && !highpos_.empty(); ++i)
        if (rows_[i].position == highpos_) {
            curp_ = int(i) + 1;
            break;
        }
    if (rows_.empty()) {
        curp_ = 0;
        table_.record().clear();
    }
    computeTotals();
    showRows();
    display();
    enableButtons();
    if (wait)
        QGuiApplication::restoreOverrideCursor();
}

// Positions at the record in the buffer: by its own position in the order's key (mode 1) or by the
// key value the buffer holds (mode 2), then refills around it.
void ViewBrowse::reset(int mode, bool fresh)
{
    forgetReadAhead();
    locmode_ = mode;
    const int key = order().key;
    int rc = -1;
    if (viewed()) {
        rc = resetView(mode, fresh);
    } else {
        if (mode == 1 && table_.recordId() != 0 && (fresh || table_.getAt(table_.position(-1)) == 0))
            rc = table_.setAtPosition(key, table_.position(key));
        if (rc != 0)
            rc = table_.setAtBuffer(key);
    }
    if (!compileFilter())
        rc = -1;
    bool found = false;
    // Without a filter the first row read is the one, and the page that follows it is read with it:
    // refill goes on from those rows instead of reading them again.
    ReadAhead ahead(table_, filter_->active ? 0 : curw_);
    while (rc == 0 && readRow(false) == 0) {
        if (!inRange())
            break;
        if (!filter_->active || filter_->expression.test(rt::currentBindings())) {
            found = true;
            break;
        }
    }
    if (!found && reopen(true) == 0) {
        while (readRow(true) == 0) {
            if (!inRange())
                break;
            if (!filter_->active || filter_->expression.test(rt::currentBindings())) {
                found = true;
                curp_ = curw_;
                break;
            }
        }
    }
    tekpos_ = found ? readPosition() : std::string();
    if (found)
        table_.holdReadAhead();
    refill();
}

void ViewBrowse::ResetToCurrent()
{
    reset(1);
}

void ViewBrowse::ResetToStart()
{
    if (INITWIN == 0) {
        open();
        if (!desc_.child)
            return;
    }
    forgetReadAhead();
    clearLocator();
    curp_ = 0;
    savpos_.clear();
    list_->setThumb(0);
    contentChanged();
    rows_.clear();
    tekpos_.clear();
    refill();
}

void ViewBrowse::Refresh()
{
    forgetReadAhead();
    curp_ = std::clamp(window_.choice(desc_.list), rows_.empty() ? 0 : 1, int(rows_.size()));
    for (;;) {
        if (rows_.empty() || curp_ < 1) {
            tekpos_.clear();
            break;
        }
        if (curp_ > int(rows_.size()))
            curp_ = int(rows_.size());
        table_.watch();
        if (getRow(rows_[std::size_t(curp_ - 1)]) == 0) {
            tekpos_ = rows_[std::size_t(curp_ - 1)].position;
            break;
        }
        rows_.erase(rows_.begin() + (curp_ - 1));
        contentChanged();
    }
    rows_.clear();
    refill();
}

void ViewBrowse::RefreshAll()
{
    contentChanged();
    Refresh();
}

void ViewBrowse::RestoreRecord()
{
    rt::Record& r = table_.record();
    if (curp_ < 1 || curp_ > int(rows_.size())) {
        r.clear();
        return;
    }
    const BrowseRow& row = rows_[std::size_t(curp_ - 1)];
    for (std::size_t i = 0; i < desc_.columns.size() && i < row.values.size(); ++i)
        if (const BrowseColumn& c = desc_.columns[i]; c.field >= 0)
            joinedTable(c.table).record().setText(c.field, row.values[i]);
}

bool ViewBrowse::FetchSelected()
{
    if (!readSelected(true))
        return false;
    if (desc_.lookup)
        desc_.lookup();
    return true;
}

bool ViewBrowse::readSelected(bool watch)
{
    const int chosen = window_.choice(desc_.list);
    if (chosen >= 1 && chosen <= int(rows_.size()))
        curp_ = chosen;
    if (rows_.empty() || curp_ < 1)
        return false;
    if (watch)
        table_.watch();
    return getRow(rows_[std::size_t(curp_ - 1)]) == 0;
}

void ViewBrowse::display()
{
    RestoreRecord();
    if (curp_ >= 1 && window_.choice(desc_.list) != curp_)
        window_.setChoice(desc_.list, curp_);
    const std::string pos = curp_ >= 1 ? rows_[std::size_t(curp_ - 1)].position : std::string();
    if ((!yesnew_ && pos != savpos_) || rows_.empty()) {
        savpos_ = pos;
        yesnew_ = true;
        window_.post(rt::event::NewSelection, desc_.list);
    }
    setThumb();
    showCounter();
}

void ViewBrowse::showCounter()
{
    if (desc_.loadAll)
        REC = long(rows_.size());
    SREC = (rt::clip(DFLT).empty() ? "Выбрано: " : "Найдено: ") + std::to_string(REC);
    if (desc_.counterControl)
        window_.setText(desc_.counterControl, SREC);
    if (desc_.locatorControl)
        window_.setText(desc_.locatorControl, LOC);
}

void ViewBrowse::enableButtons()
{
    const bool any = !rows_.empty();
    for (int b : {desc_.changeButton, desc_.deleteButton})
        if (b)
            any ? window_.enable(b) : window_.disable(b);
    if (desc_.selectButton) {
        window_.unhide(desc_.selectButton);
        any ? window_.enable(desc_.selectButton) : window_.disable(desc_.selectButton);
    }
}

void ViewBrowse::computeTotals()
{
    if (norset_)
        return;
    norset_ = true;
    if (desc_.totals && reopen(false) == 0) {
        CallBack(browseCode::TotalsStart, 0);
        while (readRow(false) == 0 && inRange()) {
            lookUpRow();
            if (filter_->active && !filter_->expression.test(rt::currentBindings()))
                continue;
            CallBack(browseCode::Read, 0);
            if (CallBack(browseCode::Filter, 0) != 0)
                CallBack(browseCode::TotalsRow, 0);
        }
        CallBack(browseCode::TotalsEnd, 0);
    }
    // Counting every record of a large table costs more than reading a page: only a shown counter
    // counts them (the table keeps the count until its file changes). While a search is set the
    // counter says what it found, so the records the list would show are counted.
    if (desc_.loadAll)
        REC = long(rows_.size());
    else if (desc_.counterControl) {
        // A count that failed has been told; the counter keeps what it showed.
        if (!rt::clip(DFLT).empty())
            REC = countShown();
        else if (const rt::DataResult<std::int64_t> n = countOrTell(table_))
            REC = long(*n);
    }
    const int field = order().locatorField;
    if (desc_.loadAll || field < 0)
        return;
    // An order's scale stays while the content does: a list switched back to an order takes the
    // scale it had there.
    if (scales_.size() < desc_.orders.size())
        scales_.resize(desc_.orders.size());
    ThumbScale* kept =
        SORTORDER >= 1 && SORTORDER <= int(scales_.size()) ? &scales_[std::size_t(SORTORDER - 1)] : nullptr;
    if (kept && kept->known) {
        ORD = kept->ORD;
        NAC = kept->NAC;
        STP = kept->STP;
        return;
    }
    auto value = [&] {
        return locatorIsText() ? LocatorNumber(table_.record().text(field)) : table_.record().real(field);
    };
    double first = 0, last = 0;
    ReadAhead ahead(table_, 1);
    if (reopen(false) == 0 && readRow(false) == 0 && inRange())
        first = value();
    if (reopen(true) == 0 && readRow(true) == 0 && inRange())
        last = value();
    ORD = last < first;
    NAC = std::min(first, last);
    STP = (std::max(first, last) - NAC) / 99;
    if (kept)
        *kept = {true, ORD, NAC, STP};
}

void ViewBrowse::contentChanged()
{
    norset_ = false;
    scales_.clear();
}

long ViewBrowse::countShown()
{
    long shown = 0;
    if (reopen(false) != 0)
        return 0;
    ReadAhead ahead(table_, 0);
    while (readRow(false) == 0 && inRange())
        if (passes())
            ++shown;
    return shown;
}

int ViewBrowse::thumbPosition() const
{
    if (desc_.loadAll)
        return list_->thumb();
    const BrowseOrder& o = order();
    if (o.locatorField < 0 || curp_ < 1)
        return 50;
    const auto& comps = table_.description().keys[std::size_t(o.key)].components;
    if (!o.range.empty() && (comps.empty() || comps.front().field != o.locatorField))
        return 50;
    // All rows of the range share one key value: the scale has no length and the list sits at its top.
    if (STP <= 0)
        return 0;
    const double value = rows_[std::size_t(curp_ - 1)].locator;
    int p = int(std::floor((value - NAC) / STP + 1));
    if (p < 2)
        p = 0;
    if (p > 100)
        p = 100;
    return ORD ? 100 - p : p;
}

void ViewBrowse::setThumb()
{
    if (!desc_.loadAll)
        list_->setThumb(thumbPosition());
}

void ViewBrowse::CallUpdate(int act)
{
    if (refuseInsertDelete_ && (act == glo::request::Insert || act == glo::request::Delete))
        return;
    const bool fetched = FetchSelected();
    if (act == glo::request::Insert) {
        auto& g = glo::thread();
        if (!(fetched && !rows_.empty() && (desc_.copyOnInsert || g.DUPREC == 1)))
            table_.record().clear();
        if (desc_.copyOnInsert)
            g.DUPREC = 1;
    } else {
        if (rows_.empty())
            return;
        if (!fetched) {
            rt::message("Запись удалена другим пользователем!", "Сообщение", rt::MessageIcon::Information);
            Refresh();
            return;
        }
    }
    const int result = CallBack(browseCode::Update, act);
    if (result == 1) {
        contentChanged();
        savpos_.clear();
        if (act == glo::request::Delete)
            Refresh();
        else
            ResetToCurrent();
    } else {
        Refresh();
    }
}

void ViewBrowse::SetSearch(const std::string& expression, const std::string& text, int button)
{
    DFLT = std::string(rt::clip(expression));
    SFND = text;
    savpos_.clear();
    if (!DFLT.empty() || rows_.empty()) {
        contentChanged();
        ResetToStart();
        if (button)
            window_.setColours(button, 16711680);
    } else {
        RefreshAll();
        if (button)
            window_.setColours(button, 0);
    }
    window_.select(desc_.list);
}

} // namespace lib

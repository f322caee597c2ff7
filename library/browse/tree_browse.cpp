// TreeBrowse: loading the levels, expansion, search, updates and the window's events.
#include "library/browse/tree_browse.h"
#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/browse/read_error.h"
#include "library/browse/stretched_column.h"
#include "library/browse/view_order.h"

#include "library/dialogs/message_function.h"
#include "library/globals/globals.h"
#include "library/search/search_dialogs.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_view.h"
#include "runtime/data/read_transaction.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/expression.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace lib {

namespace {

// The wait cursor for as long as a load lasts.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would call restoreOverrideCursor a second time for one set. Qt stacks these cursors,
    // so the extra call would take away one that another holder still needs.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A compiled filter expression, compiled again only when its text changes.
struct Filter {
    std::string text;
    rt::Expression expression;
    bool active = false;
    void set(const std::string& t)
    {
        const std::string clipped(rt::clip(t));
        // The search filter is set again at each load, so an unchanged text returns here and keeps
        // its compiled expression. Trailing blanks do not count as a change.
        if (clipped == text && (active || clipped.empty()))
            return;
        text = clipped;
        active = !text.empty();
        if (active)
            expression = rt::Expression::compile(text);
    }
    // The expression takes its values from the current bindings, not from an argument, so the
    // record to test has to be read before the call.
    bool passes() const { return !active || expression.test(rt::currentBindings()); }
};

// Whether a link field holds its parent field's value: texts compared without trailing blanks,
// numbers of one kind by value, anything else by its text.
bool sameValue(const rt::Record& a, int fa, const rt::Record& b, int fb)
{
    const rt::FieldType ta = a.type(fa), tb = b.type(fb);
    if (rt::isText(ta) && rt::isText(tb))
        return rt::clip(a.slot(fa).s) == rt::clip(b.slot(fb).s);
    // Integer slots are compared directly, without making texts of them. A text field against a
    // number falls through to the comparison of texts below.
    if (rt::isInteger(ta) && rt::isInteger(tb))
        return a.slot(fa).i == b.slot(fb).i;
    return rt::clip(a.text(fa)) == rt::clip(b.text(fb));
}

} // namespace

// One level of the tree and how its records are read. The table is borrowed and must outlive the
// level. Each level needs a table copy of its own, because loadLevel reads the children while the
// parent's read position and buffer stay in use.
struct TreeBrowse::Level {
    rt::TableCopy* table = nullptr;
    int key = 0;
    // When set, an insert starts from the selected record of the same level instead of a cleared
    // buffer; see CallUpdate.
    bool noClear = false;
    // A link: a field of this level equal to a field of the parent level, or to a value given when
    // the level is read.
    struct Link {
        int own = 0;
        int theirs = 0;
        // When set, it takes the place of `theirs`. linked() calls it again for the records read,
        // so its answer must hold steady during a load, or the children end early.
        std::function<std::string()> value;
    };
    std::vector<Link> links;
    Filter filter;                      // SFLT
    std::string order;                  // SORD
    // Null when the level has neither; openLevel, nextOfLevel and linksLeadKey choose their way of
    // reading by this pointer.
    std::unique_ptr<rt::DataView> view; // a level with a filter or an order of its own

    // Whether the level reads its table by its key and the links are the key's leading fields.
    bool linksLeadKey() const
    {
        const auto& keys = table->description().keys;
        if (view || links.empty() || key < 0 || key >= int(keys.size()) ||
            links.size() > keys[std::size_t(key)].components.size())
            return false;
        // The links may come in any order, but must cover the first components without a gap. With
        // a key on A, B, C, links on B and A pass; links on A and C fail, because component B has
        // no link.
        for (std::size_t j = 0; j < links.size(); ++j) {
            const int field = keys[std::size_t(key)].components[j].field;
            if (std::none_of(links.begin(), links.end(), [field](const Link& l) { return l.own == field; }))
                return false;
        }
        return true;
    }

    // Whether the record in the level's buffer still belongs to the parent (whose record is given
    // from level 2 on).
    bool linked(const rt::Record& parent) const
    {
        // A level without links accepts any record, so its records appear under each parent.
        for (const Link& link : links) {
            if (link.value ? rt::clip(table->record().text(link.own)) != rt::clip(link.value())
                           : !sameValue(table->record(), link.own, parent, link.theirs))
                return false;
        }
        return true;
    }
};

struct TreeBrowse::Search {
    Filter filter;
};

TreeBrowse::TreeBrowse(rt::Window& window, int list, bool child, bool popup, bool expandAll,
                       bool initiallyExpanded)
    : window_(window), list_(list), search_(std::make_unique<Search>())
{
    CHILD = child;
    YESPOP = popup;
    YESEXP = expandAll;
    INIEXP = initiallyExpanded;
    control_ = std::make_unique<ListControl>(window_, list_, false);
    stretchColumn(window_, list_, 1);
    alertActionKeys(window_, list_);
    // TakeEvent gets these two as AlertKey and posts Expanded or Contracted for the chosen row.
    window_.alert(rt::key::Ctrl + rt::key::Right, list_);
    window_.alert(rt::key::Ctrl + rt::key::Left, list_);
}

TreeBrowse::~TreeBrowse() = default;

// Levels are numbered from 1 in the order of these calls, and AddRange and AddRangeValue work on
// the level added last. So a level's links must be given before the next level is added.
void TreeBrowse::AddLevel(rt::TableCopy& table, int key, bool noClear, bool update, const std::string& filter,
                          const std::string& order)
{
    auto level = std::make_unique<Level>();
    level->table = &table;
    level->key = key;
    level->noClear = noClear;
    level->filter.set(rt::firstChars(filter, 500));
    level->order = std::string(rt::clip(rt::firstChars(order, 200)));
    if (level->filter.active || !level->order.empty())
        level->view = std::make_unique<rt::DataView>(table);
    // YESUPD counts the levels that allow updates. CallUpdate tests it only against zero, so one
    // such level opens updating for the whole tree.
    YESUPD += update ? 1 : 0;
    levels_.push_back(std::move(level));
}

void TreeBrowse::AddRange(int childField, int parentField)
{
    if (levels_.empty())
        throw std::logic_error("TreeBrowse::AddRange before AddLevel");
    levels_.back()->links.push_back({childField, parentField, {}});
}

void TreeBrowse::AddRangeValue(int childField, std::function<std::string()> value)
{
    if (levels_.empty())
        throw std::logic_error("TreeBrowse::AddRangeValue before AddLevel");
    levels_.back()->links.push_back({childField, 0, std::move(value)});
}

// The default answer 2 changes nothing while loading: nextOfLevel drops a record only on 0, load()
// drops the root row only on 0, and CallUpdate reloads only on 1. Here only Update is carried out,
// by the form set for the level.
int TreeBrowse::CallBack(int level, int code, int argument)
{
    if (code != treeCode::Update || level < 1 || level > int(levelForms_.size()) ||
        !levelForms_[std::size_t(level - 1)])
        return 2;
    glo::ThreadGlobals& g = glo::thread();
    g.REQUEST = argument;
    // Reset before the form runs, so that a form which sets no response is not credited with the
    // answer of an earlier one.
    g.RESPONSE = 0;
    levelForms_[std::size_t(level - 1)]();
    return int(g.RESPONSE);
}

void TreeBrowse::SetLevelForm(int level, std::function<void()> form)
{
    if (level < 1)
        throw std::logic_error("tree levels count from 1");
    // Forms can be set in any order. Setting level 3 first leaves empty entries for levels 1 and
    // 2, which CallBack answers with 2.
    if (levelForms_.size() < std::size_t(level))
        levelForms_.resize(std::size_t(level));
    levelForms_[std::size_t(level - 1)] = std::move(form);
}

int TreeBrowse::levels() const
{
    return int(levels_.size());
}

rt::TableCopy& TreeBrowse::levelTable(int level)
{
    if (level < 1 || level > int(levels_.size()))
        throw std::logic_error("the tree has no level " + std::to_string(level));
    return *levels_[std::size_t(level - 1)]->table;
}

bool TreeBrowse::remembered(int level, const std::string& position) const
{
    // The level is part of the entry, so equal positions in two levels' tables are not confused.
    // It is the positive level, without the sign that marks a contracted row.
    return expanded_.count({level, position}) > 0;
}

// ---- Reading.

void TreeBrowse::copyLinks(int n)
{
    // Puts the link values into level n's buffer. The parent's record must already be in the
    // buffer of level n - 1; nothing is read here.
    const Level& l = *levels_[std::size_t(n - 1)];
    rt::Record& r = l.table->record();
    for (const Level::Link& link : l.links) {
        if (link.value) {
            r.setText(link.own, link.value());
            continue;
        }
        // Level 1 has no parent, so only links with a value function have an effect there.
        if (n < 2)
            continue;
        const rt::Record& parent = levels_[std::size_t(n - 2)]->table->record();
        // Equal types copy the stored value as it is; differing types go through text and are
        // converted by the field that receives it.
        if (r.type(link.own) == parent.type(link.theirs))
            r.slot(link.own) = parent.slot(link.theirs);
        else
            r.setText(link.own, parent.text(link.theirs));
    }
}

int TreeBrowse::openLevel(int n)
{
    Level& l = *levels_[std::size_t(n - 1)];
    rt::TableCopy& t = *l.table;
    rt::Record& r = t.record();
    r.clear();
    const auto& keys = t.description().keys;
    const bool keyed = l.key >= 0 && l.key < int(keys.size());
    // Fills the key's fields with the values that sort first, which for a descending component is
    // the highest. With a key of group ascending and date descending and a link on group 2, the
    // buffer becomes (2, highest date), ahead of the children of group 2. It must come before
    // copyLinks, or it would wipe the link values.
    if (keyed)
        for (const auto& c : keys[std::size_t(l.key)].components)
            c.descending ? r.setHighest(c.field) : r.setLowest(c.field);
    copyLinks(n);
    if (!l.view) {
        // Links that lead the key bound the read to the parent's children: it then never reads
        // ahead into the next parent's.
        const int rc = l.links.empty() || !keyed ? t.setStart(keyed ? l.key : -1)
                       : l.linksLeadKey()        ? t.setRangeAtBuffer(l.key, int(l.links.size()))
                                                 : t.setAtBuffer(l.key);
        if (rc != 0)
            fetchError(n);
        return rc;
    }
    // A view: the parent's children are the rows equal to the link values, in the level's order.
    l.view->close();
    // With a key that ignores case, the links must match without case too, so that a view finds
    // the same children as the key would.
    const bool caseless = keyed && keys[std::size_t(l.key)].caseInsensitive;
    std::vector<std::pair<int, bool>> match;
    for (const auto& link : l.links)
        match.emplace_back(link.own, caseless);
    l.view->setMatch(std::move(match));
    std::vector<rt::ViewOrder> terms;
    // The level's own order wins over its key's. With neither, the view gets no order terms.
    if (!l.order.empty()) {
        parseViewOrder(t.description(), l.order, terms);
    } else if (keyed) {
        for (const auto& c : keys[std::size_t(l.key)].components)
            terms.push_back({0, c.field, c.descending, keys[std::size_t(l.key)].caseInsensitive});
    }
    l.view->setOrder(std::move(terms));
    // The lambda keeps this pointer after openLevel returns. It stays valid when further levels
    // are added, because levels_ holds each Level through a unique_ptr.
    Filter* filter = &l.filter;
    l.view->setFilter(filter->active ? std::function<bool()>([filter] { return filter->passes(); })
                                     : std::function<bool()>());
    // Match, order and filter are given while the view is closed, and it is opened anew for each
    // parent, since the link values in the buffer have changed.
    int rc = l.view->open();
    if (rc == 0)
        rc = l.view->setStart();
    if (rc != 0)
        fetchError(n);
    return rc;
}

// 0 no more, 1 a record, 2 an error (shown).
int TreeBrowse::nextOfLevel(int n)
{
    Level& l = *levels_[std::size_t(n - 1)];
    rt::TableCopy& t = *l.table;
    for (;;) {
        const int rc = l.view ? l.view->next() : t.next();
        if (rc == rt::DataErr::RecordNotAvailable)
            return 0;
        if (rc != 0) {
            fetchError(n);
            return 2;
        }
        // A record of another parent ends the level instead of being skipped, so the children must
        // lie together in the order read. Level 1 has no parent; its own record only fills the
        // argument, which links with a value function do not look at.
        if (!l.linked(n >= 2 ? levels_[std::size_t(n - 2)]->table->record() : t.record()))
            return 0; // the parent's children end here
        // Read comes before Filter, so the filter callback and the search expression can use what
        // Read has worked out for this record. Its answer is ignored.
        CallBack(n, treeCode::Read, int(REQUEST));
        if (CallBack(n, treeCode::Filter, int(REQUEST)) == 0)
            continue;
        // The search tests only the level it was made for. With LVLFND at 2, level 1 records stay
        // even when no child of theirs matches.
        if (n == LVLFND && !search_->filter.passes())
            continue;
        return 1;
    }
}

// Whether level n has a first child under the parent in level n - 1's buffer: one row read, or
// only its key values when the callbacks keep every record and the links lead the level's key.
bool TreeBrowse::probe(int n)
{
    Level& l = *levels_[std::size_t(n - 1)];
    rt::TableCopy& t = *l.table;
    // The searched level is left out because its expression has to be tested on records, while
    // this path loads only key values.
    if (l.linksLeadKey() && n != LVLFND && keepsEveryRecord(n)) {
        t.record().clear();
        copyLinks(n);
        const int rc = t.firstKeyValues(l.key, int(l.links.size()));
        if (rc != 0) {
            // A key value that is not found simply means no children; other codes are shown as
            // errors. Either way the node counts as childless.
            if (rc != rt::DataErr::RecordNotFound)
                fetchError(n);
            return false;
        }
        return l.linked(levels_[std::size_t(n - 2)]->table->record());
    }
    // One row answers the question, so reading ahead is cut to 1 for the probe. The former setting
    // is put back whatever the result, as loadLevel reads the same table afterwards.
    const int ahead = t.readAhead();
    t.setReadAhead(1);
    const bool found = openLevel(n) == 0 && nextOfLevel(n) == 1;
    t.setReadAhead(ahead);
    return found;
}

void TreeBrowse::fetchError(int n)
{
    showReadError(*levels_[std::size_t(n - 1)]->table);
}

// Starts the row to fill: a spare row when there is one, so that its texts' storage serves again
// (a reload of a long tree, or of a tree that was longer once, allocates next to nothing).
void TreeBrowse::startRow(int level, int loaded, const std::string& position)
{
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    filling_.level = level;
    filling_.loaded = loaded;
    filling_.position.assign(position);
    rt::TreeRow& shown = filling_.shown;
    for (std::string& cell : shown.cells)
        cell.clear();
    for (std::string& field : filling_.fields)
        field.clear();
    // A spare row still carries the look of its last use, so these are set back before the FillRow
    // callback runs.
    shown.level = level;
    shown.icon = 0;
    shown.text = shown.background = shown.selectedText = shown.selectedBackground = rt::DefaultColour;
    shown.cutInMiddle = false;
}

void TreeBrowse::spareRows(std::vector<TreeBrowseRow>::iterator first,
                           std::vector<TreeBrowseRow>::iterator end)
{
    // The rows are moved from, not removed: the caller still has to erase the range from rows_.
    for (; first != end; ++first)
        spare_.push_back(std::move(*first));
}

void TreeBrowse::addRow(int level, int loaded, const std::string& position)
{
    startRow(level, loaded, position);
    // The level may be negative for a contracted row, and the callback gets its plain number. It
    // fills `filling_` from the record still in that level's buffer.
    CallBack(std::abs(level), treeCode::FillRow, int(REQUEST));
    rows_.push_back(std::move(filling_));
}

// Adds the children of the record in level n - 1's buffer, depth first, so a node's descendants
// follow it directly in rows_. contractNode and the delete in CallUpdate rely on that. Returns 0
// at the end and 2 after an error, which passes up through the recursion and stops the load.
int TreeBrowse::loadLevel(int n)
{
    if (openLevel(n) != 0)
        return 2;
    const int deepest = int(levels_.size());
    rt::TableCopy& t = *levels_[std::size_t(n - 1)]->table;
    std::string position;
    for (;;) {
        const int rc = nextOfLevel(n);
        if (rc == 0)
            return 0;
        if (rc == 2)
            return 2;
        t.position(-1, position);
        if (n == deepest) {
            addRow(n, 0, position);
            continue;
        }
        // A search opens only the levels above the one searched. With LVLFND at 2, nodes of level
        // 1 open, while those of level 2 open only if remembered.
        const bool all = LOADALL != 0 && (LVLFND == 0 || LVLFND > n);
        if (all || remembered(n, position)) {
            int loaded = 0;
            if (all) {
                // Entered so that a later reload, with LOADALL back at 0, opens the same nodes.
                expanded_.insert({n, position});
                loaded = 1;
            } else {
                // A remembered node may have lost its children since, so it counts as loaded only
                // if one is still found.
                loaded = probe(n + 1) ? 1 : 0;
            }
            addRow(n, loaded, position);
            if (loadLevel(n + 1) == 2)
                return 2;
        } else {
            // A negative level marks a contracted node that has children: -1 can be expanded,
            // while 1 with nothing loaded has no child to show.
            addRow(probe(n + 1) ? -n : n, 0, position);
        }
    }
}

int TreeBrowse::load()
{
    WaitCursor wait;
    spareRows(rows_.begin(), rows_.end());
    rows_.clear();
    // The root row has level 0 and no record. If the callback answers 0 it is not added, and the
    // first record becomes row 1.
    startRow(0, 0, {});
    if (CallBack(0, treeCode::Root, int(REQUEST)) != 0)
        rows_.push_back(std::move(filling_));
    search_->filter.set(DFLT);
    if (readInOneTransaction && !levels_.empty())
        reading_ = std::make_unique<rt::ReadTransaction>(levels_.front()->table->session());
    const int rc = levels_.empty() ? 0 : loadLevel(1);
    // Ends the shared read transaction before the window is brought up to date; it also ends after
    // a failed load.
    reading_.reset();
    showRows();
    // After an error the rows read so far are still shown, but REC and the buttons keep their
    // state from the load before.
    if (rc != 2) {
        REC = long(rows_.size());
        enableButtons();
    }
    window_.post(rt::event::Accepted, list_);
    return rc;
}

void TreeBrowse::showRows()
{
    // The rows' texts change places with those given last time, whose storage the next load fills;
    // the texts of rows no longer shown wait apart, to serve when more rows are shown again (so
    // that a tree contracted and expanded time after time holds no more than its longest load).
    for (std::size_t i = rows_.size(); i < shown_.size(); ++i)
        spareShown_.push_back(std::move(shown_[i]));
    shown_.resize(std::min(shown_.size(), rows_.size()));
    for (; shown_.size() < rows_.size() && !spareShown_.empty(); spareShown_.pop_back())
        shown_.push_back(std::move(spareShown_.back()));
    shown_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // After the swap, rows_[i].shown holds the former texts. What is on screen is in shown_ at
        // the same index, so removing rows must cut both vectors alike.
        std::swap(shown_[i], rows_[i].shown);
        shown_[i].level = rows_[i].level;
    }
    window_.setTreeRows(list_, shown_);
}

void TreeBrowse::enableButtons()
{
    // The root row does not count as a record. With only the root left, Change, Delete and Select
    // are disabled; Insert is not touched, so a first record can still be added.
    const bool root = !rows_.empty() && rows_.front().level == 0;
    const bool any = rows_.size() > (root ? 1u : 0u);
    for (int b : {CHA, DEL})
        if (b)
            any ? window_.enable(b) : window_.disable(b);
    if (SEL) {
        window_.unhide(SEL);
        any ? window_.enable(SEL) : window_.disable(SEL);
    }
}

// ---- Selection.

void TreeBrowse::setCurrent(long row)
{
    // CUR takes the row even when it is out of range, such as 0 for an empty list; only the list's
    // choice needs a real row.
    CUR = row;
    if (row >= 1 && row <= long(rows_.size()))
        window_.setChoice(list_, int(row));
}

void TreeBrowse::selectByLevelPos()
{
    // Level 0 means no record to look for, so the row number is kept within the list: row 9 of 5
    // becomes 5, and an empty list gives 0.
    if (NEWITEMLEV == 0) {
        setCurrent(std::min<long>(std::max<long>(CUR, 1), long(rows_.size())));
        return;
    }
    // Signs are dropped on both sides because a node may have been expanded or contracted since.
    // If the record is not in the tree, CUR stays, moved up to the last row when the list has
    // become shorter.
    const int level = std::abs(int(NEWITEMLEV));
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (std::abs(rows_[i].level) == level && rows_[i].position == NEWITEMPOS) {
            setCurrent(long(i) + 1);
            break;
        }
    if (CUR > long(rows_.size()))
        setCurrent(long(rows_.size()));
    FetchSelected();
}

bool TreeBrowse::FetchSelected()
{
    // The list's choice wins over CUR, which serves only when nothing valid is chosen.
    const int chosen = window_.choice(list_);
    if (chosen >= 1 && chosen <= int(rows_.size()))
        CUR = chosen;
    if (CUR < 1 || CUR > long(rows_.size()))
        return false;
    const TreeBrowseRow& row = rows_[std::size_t(CUR - 1)];
    const int level = std::abs(row.level);
    // The root has no record to read. Level 1's buffer is cleared, so no earlier record passes for
    // the current one.
    if (level == 0) {
        if (!levels_.empty())
            levels_.front()->table->record().clear();
        return true;
    }
    rt::TableCopy& t = *levels_[std::size_t(level - 1)]->table;
    t.watch();
    return t.getAt(row.position) == 0;
}

void TreeBrowse::SelectRow(long row)
{
    if (row < 1 || row > long(rows_.size()))
        return;
    setCurrent(row);
    FetchSelected();
}

void TreeBrowse::RefreshCurrent()
{
    // Remembers the current row by level and position, since its number may change in the reload.
    // With no current row, the values of an earlier call stay.
    if (CUR >= 1 && CUR <= long(rows_.size())) {
        NEWITEMLEV = rows_[std::size_t(CUR - 1)].level;
        NEWITEMPOS = rows_[std::size_t(CUR - 1)].position;
    }
    Reload();
}

void TreeBrowse::Reload()
{
    load();
    selectByLevelPos();
}

void TreeBrowse::ExpandAll()
{
    LOADALL = 1;
    // Emptied first, then filled again by loadLevel with the nodes it opens. LOADALL is on only
    // for this load; later ones go by expanded_.
    expanded_.clear();
    load();
    LOADALL = 0;
    setCurrent(1);
    window_.post(rt::event::Accepted, list_);
}

void TreeBrowse::ContractAll()
{
    LOADALL = 0;
    // With nothing remembered, only the root and level 1 are loaded. Level 2 is merely probed, to
    // mark the nodes that can be expanded.
    expanded_.clear();
    load();
    setCurrent(1);
    window_.post(rt::event::Accepted, list_);
}

void TreeBrowse::ResetExpansion()
{
    PCUR = -1;
    if (INIEXP)
        ExpandAll();
    else
        ContractAll();
    setCurrent(1);
}

void TreeBrowse::expandNode(int row)
{
    if (row < 1 || row > int(rows_.size()))
        return;
    setCurrent(row);
    TreeBrowseRow& r = rows_[std::size_t(row - 1)];
    if (r.loaded == 0 && r.level != 0) {
        // The sign goes before the node is remembered: loadLevel looks for positive levels, so an
        // entry under -2 would not be found.
        r.level = std::abs(r.level);
        expanded_.insert({r.level, r.position});
        r.loaded = 1;
        // Rows of the deepest level have nothing below them to load. RefreshCurrent rebuilds
        // rows_, so `r` must not be used after it.
        if (r.level != int(levels_.size()))
            RefreshCurrent();
    }
    REC = long(rows_.size());
}

void TreeBrowse::contractNode(int row)
{
    if (row < 1 || row > int(rows_.size()))
        return;
    setCurrent(row);
    TreeBrowseRow& r = rows_[std::size_t(row - 1)];
    if (r.loaded != 0) {
        const int level = std::abs(r.level);
        r.level = -level;
        // Only this node is forgotten. Entries of its descendants stay, so expanding it again
        // brings back the open branches below.
        expanded_.erase({level, r.position});
        r.loaded = 0;
        // `row` counts from 1, so begin() + row is the row after the node. With levels 1, 2, 3, 2,
        // 1, contracting the first row takes out the three in the middle and stops at the next 1.
        auto end = rows_.begin() + row;
        while (end != rows_.end() && std::abs(end->level) > level)
            ++end;
        spareRows(rows_.begin() + row, end);
        rows_.erase(rows_.begin() + row, end);
        RefreshCurrent();
    }
    REC = long(rows_.size());
}

// ---- Search.

void TreeBrowse::SearchDialog(int button, int level, const std::string& expression, const std::string& title)
{
    LVLFND = level;
    std::string result;
    if (SearchExpressionDialog(SFND, &result, expression, {}, title) == "1") {
        DFLT = std::string(rt::clip(result));
        // A new search loads the opened levels afresh, so matches under contracted nodes are found
        // too. An emptied one loads the whole tree with the current row kept, where ExpandAll
        // would go to row 1.
        if (!DFLT.empty()) {
            ExpandAll();
        } else {
            LOADALL = 1;
            LVLFND = 0;
            RefreshCurrent();
        }
    }
    if (button)
        window_.setColours(button, DFLT.empty() ? 0 : 16711680);
    window_.select(list_);
}

// ---- Updates.

// Finds the record in the level's buffer again and remembers its row for the reload.
void TreeBrowse::findAgain(int n)
{
    rt::TableCopy& t = *levels_[std::size_t(n - 1)]->table;
    const int key = levels_[std::size_t(n - 1)]->key;
    // The position is taken from the record the form left in the buffer. If neither way finds a
    // record, NEWITEMPOS keeps its old value, and the reload falls back on the row number when no
    // row has it.
    if (t.recordId() == 0 || t.getAt(t.position(-1)) != 0) {
        // The form left no record it read: look the key value up.
        if (t.setAtBuffer(key) != 0 || t.next() != 0)
            return;
    }
    NEWITEMPOS = t.position(-1);
}

int TreeBrowse::CallUpdate(int action)
{
    if (YESUPD == 0 || NOUPD == 1 ||
        (refuseInsertDelete_ && (action == glo::request::Insert || action == glo::request::Delete))) {
        window_.select(list_);
        return 0;
    }
    // With NOUPD at 2 only Change is let through, and it becomes View; 1 has already refused any
    // action above.
    if (NOUPD == 2) {
        if (action != glo::request::Change)
            return 0;
        action = glo::request::View;
    }
    const bool fetched = FetchSelected();
    const bool hasRow = CUR >= 1 && CUR <= long(rows_.size());
    const int rowLevel = hasRow ? std::abs(rows_[std::size_t(CUR - 1)].level) : 0;
    // The row is in the list but its record could not be read. NEWITEMLEV 0 makes the reload keep
    // the row number instead of looking for the lost record.
    if (hasRow && !fetched && rowLevel != 0) {
        Mes("Запись удалена другим пользователем!");
        NEWITEMLEV = 0;
        Reload();
        return 1;
    }
    if (action == glo::request::Delete) {
        const int result = CallBack(rowLevel, treeCode::Update, action);
        if (result == 1 && hasRow) {
            // The row leaves with the rows of its descendants, whose records may be gone with it.
            auto first = rows_.begin() + (CUR - 1);
            auto end = first + 1;
            while (end != rows_.end() && std::abs(end->level) > rowLevel)
                ++end;
            // Both vectors lose the same indexes. shown_ is cut first because its offsets are
            // worked out from iterators into rows_, which the erase below makes invalid.
            shown_.erase(shown_.begin() + (first - rows_.begin()), shown_.begin() + (end - rows_.begin()));
            rows_.erase(first, end);
            window_.setTreeRows(list_, shown_);
            // The row above becomes current: after deleting row 4 it is row 3, while deleting row
            // 1 stays at 1, or goes to 0 if the list is now empty.
            if (CUR > 1)
                --CUR;
            setCurrent(std::min<long>(CUR, long(rows_.size())));
            REC = long(rows_.size());
            SREC = "Развернуто: " + std::to_string(REC);
            enableButtons();
            FetchSelected();
        }
        return result;
    }
    int level = rowLevel;
    if (action == glo::request::Insert) {
        const int deepest = int(levels_.size());
        // Kept apart because CUR may move to the parent below, while copying needs the row that
        // was chosen.
        const long selected = CUR;
        // A new record goes one level below the chosen row, or beside it on the deepest level.
        // With three levels, a level 2 row gets a child of level 3; a level 3 row gets a sibling
        // under the nearest row above of another level. From the root or an empty list it is level
        // 1.
        if (rowLevel < deepest) {
            level = rowLevel + 1;
        } else {
            level = deepest;
            long parent = CUR;
            while (parent >= 1 && std::abs(rows_[std::size_t(parent - 1)].level) == deepest)
                --parent;
            CUR = parent;
            if (parent >= 1 && deepest >= 2) {
                const TreeBrowseRow& p = rows_[std::size_t(parent - 1)];
                // FetchSelected read only the chosen row's own level, so the parent's buffer may
                // hold another record. copyLinks takes the link values from it.
                levels_[std::size_t(deepest - 2)]->table->getAt(p.position);
            }
        }
        Level& l = *levels_[std::size_t(level - 1)];
        auto& g = glo::thread();
        if (l.noClear || g.DUPREC) {
            // Only a row of the same level can serve as the pattern. copyLinks then sets the link
            // fields, so the copy belongs to the parent found above.
            if (selected >= 1 && std::abs(rows_[std::size_t(selected - 1)].level) == level)
                l.table->getAt(rows_[std::size_t(selected - 1)].position);
            copyLinks(level);
            g.DUPREC = 1;
        } else {
            l.table->record().clear();
        }
    }
    NEWITEMLEV = level;
    const int result = CallBack(level, treeCode::Update, action);
    // findAgain must come before Reload, which moves the level's buffer and looks for the row by
    // the position found here.
    if (result == 1 && level >= 1) {
        findAgain(level);
        Reload();
    }
    return result;
}

void TreeBrowse::select()
{
    // Read before the window is told to close, so that the chosen record is left in its table's
    // buffer.
    FetchSelected();
    window_.post(rt::event::CloseWindow);
    REQUEST = 1;
}

void TreeBrowse::Kill()
{
    rows_.clear();
    spare_.clear();
    spareShown_.clear();
    expanded_.clear();
    // Views are closed before their levels are released. The tables are not closed here: the tree
    // only borrows them.
    for (auto& l : levels_)
        if (l->view)
            l->view->close();
    levels_.clear();
}

// ---- Events.

void TreeBrowse::windowOpened()
{
    prepareListButtons(window_, NOUPD, INS, CHA, DEL, SEL);
}

int TreeBrowse::ending()
{
    // Common end for events that moved the current row or reloaded the tree: it brings the count's
    // text up to date and reads the current record into its level's buffer.
    SREC = "Развернуто: " + std::to_string(REC);
    PCUR = CUR;
    FetchSelected();
    return 1;
}

int TreeBrowse::TakeEvent(const rt::Event& ev)
{
    switch (ev.number) {
    case rt::event::CloseDown:
    case rt::event::CloseWindow:
        INITWIN = 0;
        return 0;
    case rt::event::OpenWindow:
        windowOpened();
        return 0;
    case rt::event::AfterResize:
        // INITWIN lets only the first AfterResize load the tree; later resizes find it set and
        // keep the rows and their expansion. Closing sets it back to 0.
        if (INITWIN != 0)
            return 0;
        // A child tree loads nothing here, nor on GainFocus; it has to be loaded through its other
        // methods.
        if (!CHILD)
            ResetExpansion();
        INITWIN = 1;
        return ending();
    case rt::event::GainFocus:
        if (INITWIN != 2 || CHILD)
            return 0;
        PCUR = -1;
        RefreshCurrent();
        return ending();
    default:
        break;
    }
    if (ev.control == list_ && list_ != 0) {
        const std::string code =
            BrowseActionCode(ev, *control_, REC, YESPOP, YESUPD != 0, SEL, YESEXP, !refuseInsertDelete_);
        if (code == action::Insert || code == action::Change || code == action::Delete)
            return CallUpdate(code[0] - '0');
        if (code == action::Select) {
            // Goes through the button's own Accepted event, so a choice in the list and a press of
            // the button both end in select().
            if (SEL)
                window_.post(rt::event::Accepted, SEL);
            return 0;
        }
        if (code == action::ExpandAll) {
            ExpandAll();
            return ending();
        }
        if (code == action::CollapseAll) {
            ContractAll();
            return ending();
        }
        if (code != action::None)
            return 0;
        switch (ev.number) {
        case rt::event::Expanded:
            expandNode(ev.param);
            return ending();
        case rt::event::Contracted:
            contractNode(ev.param);
            return ending();
        case rt::event::Accepted:
        case rt::event::NewSelection:
            // An empty choice does not overwrite CUR. load() posts Accepted to the list, so a
            // reload passes through here as well.
            if (window_.choice(list_) > 0)
                CUR = window_.choice(list_);
            return ending();
        case rt::event::AlertKey:
            if (ev.keyCode == rt::key::Ctrl + rt::key::Right || ev.keyCode == rt::key::Ctrl + rt::key::Left) {
                const int row = window_.choice(list_);
                rt::Event posted;
                // The key becomes the same event the list itself sends, so keyboard and mouse
                // share expandNode and contractNode.
                posted.number = ev.keyCode == rt::key::Ctrl + rt::key::Right ? rt::event::Expanded
                                                                             : rt::event::Contracted;
                posted.control = list_;
                posted.param = row;
                rt::post(posted, 0);
            }
            return 0;
        default:
            return 0;
        }
    }
    // A button that is not set is 0, so an event without a control would otherwise match the first
    // unset one.
    if (ev.number == rt::event::Accepted && ev.control != 0) {
        const int c = ev.control;
        if (c == INS || c == CHA || c == DEL) {
            const int result = CallUpdate(c == INS   ? glo::request::Insert
                                          : c == CHA ? glo::request::Change
                                                     : glo::request::Delete);
            // The focus goes back to the list even when the update was refused or cancelled.
            window_.select(list_);
            return result;
        }
        if (c == SEL) {
            select();
            return 0;
        }
        if (c == EXP) {
            ExpandAll();
            return ending();
        }
        if (c == CON) {
            ContractAll();
            return ending();
        }
    }
    return 0;
}

} // namespace lib

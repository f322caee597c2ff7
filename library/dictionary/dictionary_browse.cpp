// The browse procedure of a dictionary: the list of its table on ViewBrowse, the request and
// response protocol on UpdateForm, the level and rights rules of its buttons, select mode, deletion
// marks with the show-deleted box, rows of lower levels, reordering by hand and the search button.
#include "library/dictionary/deletion_mark.h"
#include "library/dictionary/dictionary.h"
#include "library/dictionary/move_record.h"

#include "data/application_tables.h"
#include "data/directory/open_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_browse.h"
#include "library/browse/window_resizer.h"
#include "library/checked/checked_steps.h"
#include "library/dialogs/text_window.h"
#include "library/globals/globals.h"
#include "library/rights/check_right.h"
#include "library/search/search_dialogs.h"
#include "library/warnings/standard_warning.h"
#include "library/windows/event_table.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

namespace lib {

namespace {

// Whether the current user's group holds the right of the area (the request is only probed).
bool hasRight(const std::string& area)
{
    long probe = request::Insert;
    return CHECKRIGHT(area, probe) != 0;
}

// A field the description may leave unnamed: -1 when it does.
int describedField(const rt::TableDescription& desc, const std::string& label)
{
    return label.empty() ? -1 : desc.requiredField(label);
}

// The list column (from 1) showing the field (or a computed column by its header); 0 for none
// named (the whole row).
int columnOf(const DictionaryDescription& d, const std::string& field)
{
    if (field.empty())
        return 0;
    for (std::size_t i = 0; i < d.columns.size(); ++i)
        if (d.columns[i].field == field || (d.columns[i].text && d.columns[i].header == field))
            return int(i) + 1;
    throw std::logic_error("dictionary " + d.table + " shows no column of " + field);
}

rt::TableCopy& openedTable(const std::string& label)
{
    const int number = data::tableNumber(label);
    if (number == 0)
        throw std::logic_error("dictionary over an unknown table " + label);
    return data::threadTable(number);
}

// A column of a lookup table: its text from that table's buffer.
std::function<std::string()> lookupColumn(const DictionaryDescription& d, const std::string& label)
{
    for (const std::string& t : d.lookupTables) {
        rt::TableCopy& table = openedTable(t);
        if (const int field = table.description().fieldIndex(label); field >= 0) {
            const rt::Record* record = &table.record();
            return [record, field] { return record->text(field); };
        }
    }
    throw std::logic_error("dictionary " + d.table + " has no field " + label + " in its lookup tables");
}

// A key value of the row put into the lookup table's field as setText would put its text: a whole
// number into a whole-number field and a text as they are, without turning them into text and back
// for every row read.
void copyKeyValue(rt::Record& to, int field, const rt::Record& from, int fromField)
{
    if (rt::isInteger(to.type(field)) && rt::isInteger(from.type(fromField)))
        to.setInteger(field, from.integer(fromField));
    else if (rt::isText(from.type(fromField)))
        to.setText(field, from.slot(fromField).s);
    else
        to.setText(field, from.text(fromField));
}

// The lookups of each row read: every lookup table's buffer holds the first record of its key that
// the row's fields give, or is cleared. With onlyShown, a lookup table reads only the fields the
// list's columns show from it (see BrowseDescription::rowLookup).
std::function<void()> lookups(const DictionaryDescription& d, rt::TableCopy& t, bool onlyShown)
{
    if (d.lookups.empty())
        return {};
    struct Step {
        rt::TableCopy* table;
        int key;
        std::vector<std::pair<int, int>> match; // the lookup table's field, the row's field
        std::vector<int> shown;                 // with onlyShown: the fields its columns show
        std::vector<int> unmatched;             // the key's fields no field of the row gives: blank
    };
    std::vector<Step> steps;
    for (const DictionaryLookup& l : d.lookups) {
        rt::TableCopy& other = openedTable(l.table);
        Step step{&other, other.description().keyIndex(l.key), {}, {}};
        if (step.key < 0)
            throw std::logic_error("lookup table " + l.table + " has no key " + l.key);
        for (const auto& [theirs, ours] : l.match)
            step.match.emplace_back(describedField(other.description(), theirs),
                                    describedField(t.description(), ours));
        for (const auto& c : other.description().keys[std::size_t(step.key)].components)
            if (std::none_of(step.match.begin(), step.match.end(),
                             [&](const auto& m) { return m.first == c.field; }))
                step.unmatched.push_back(c.field);
        steps.push_back(std::move(step));
    }
    if (onlyShown)
        for (const DictionaryColumn& col : d.columns) {
            if (col.text || col.field.empty() || t.description().fieldIndex(col.field) >= 0)
                continue;
            // The column shows the field of the first lookup table that has it (lookupColumn).
            for (const std::string& name : d.lookupTables) {
                rt::TableCopy& table = openedTable(name);
                const int field = table.description().fieldIndex(col.field);
                if (field < 0)
                    continue;
                for (Step& s : steps)
                    if (s.table == &table)
                        s.shown.push_back(field);
                break;
            }
        }
    const rt::Record* row = &t.record();
    return [steps = std::move(steps), row, onlyShown] {
        for (const Step& s : steps) {
            // Only the key's fields decide what is found; the read then gives every other field
            // (the fields it does not read blank), or the record is cleared.
            rt::Record& r = s.table->record();
            for (int f : s.unmatched)
                r.setText(f, "");
            for (const auto& [theirs, ours] : s.match)
                copyKeyValue(r, theirs, *row, ours);
            if ((onlyShown ? s.table->getFields(s.key, s.shown) : s.table->get(s.key)) != 0)
                r.clear();
        }
    };
}

// The controls of the browse window.
struct Controls {
    int list = 0, reorder = 0, up = 0, down = 0, levels = 0, showDeleted = 0, find = 0;
    int sheet = 0, locator = 0, counter = 0, first = 0;
    int select = 0, insert = 0, change = 0, erase = 0, close = 0;
};

class DictionaryList final : public ViewBrowse {
public:
    DictionaryList(rt::Window& w, rt::TableCopy& t, BrowseDescription bd, const DictionaryDescription& d,
                   const Controls& c)
        : ViewBrowse(w, t, std::move(bd)), d_(d), c_(c), mark_(describedField(t.description(), d.markField)),
          level_(describedField(t.description(), d.levelField))
    {
    }

    int CallBack(int code, int argument) override
    {
        if (d_.hooks.browseCallBack)
            if (const std::optional<int> answer = d_.hooks.browseCallBack(*this, code, argument))
                return *answer;
        if (code == browseCode::Filter)
            return shown() ? 1 : 0;
        if (code == browseCode::Update)
            return update(argument);
        return 2;
    }

private:
    bool checked(int control) { return control && window().value(control) == "1"; }

    // Marked rows only with the show-deleted box; rows of lower levels only with the levels box.
    bool shown()
    {
        const rt::Record& r = table().record();
        if (mark_ >= 0 && fieldIsSet(r, mark_) && !checked(c_.showDeleted))
            return false;
        if (level_ >= 0 && r.integer(level_) != 0 && !checked(c_.levels))
            return false;
        return true;
    }

    int callForm(int action) { return callDictionaryForm(d_, action); }

    int update(int action)
    {
        // What the level rule hides is refused by every road; without the rule's test here, away
        // from the centre only a change reaches the form.
        if (refusesInsertDelete() && (action == request::Insert || action == request::Delete))
            return 0;
        if (d_.levelTestInCallback && !glo::atCentre() && action != request::Change)
            return 0;
        if (action == request::Delete && d_.deletionMark != DeletionMark::None && mark_ >= 0)
            return markDeleted();
        return callForm(action);
    }

    // The deletion mark instead of a delete: the record stays, marked "1".
    int markDeleted()
    {
        const bool orDelete = d_.deletionMark == DeletionMark::MarkOrDelete;
        if (!orDelete)
            return MarkDeleted(table(), mark_, d_.rightsArea);
        return MarkDeleted(table(), mark_, d_.rightsArea, "Вы действительно хотите пометить как удаленное?",
                           [this] { return callForm(request::Delete); });
    }

    const DictionaryDescription& d_;
    Controls c_;
    int mark_, level_;
};

BrowseDescription browseDescription(const DictionaryDescription& d, rt::TableCopy& t, const Controls& c,
                                    bool selectMode)
{
    const rt::TableDescription& desc = t.description();
    BrowseDescription bd;
    bd.list = c.list;
    const rt::Record* record = &t.record();
    for (const DictionaryColumn& col : d.columns) {
        if (col.text)
            bd.columns.push_back({-1, col.picture, describedField(desc, col.level),
                                  [record, text = col.text] { return text(*record); }});
        else if (desc.fieldIndex(col.field) < 0 && !col.field.empty())
            bd.columns.push_back(
                {-1, col.picture, describedField(desc, col.level), lookupColumn(d, col.field)});
        else
            bd.columns.push_back(
                {describedField(desc, col.field), col.picture, describedField(desc, col.level)});
    }
    bd.lookup = lookups(d, t, false);
    // The rows read only the lookup fields the columns show, unless code of the dictionary's own
    // (its callback, its event hook or a computed column) might look at others.
    const bool computed = std::any_of(d.columns.begin(), d.columns.end(),
                                      [](const DictionaryColumn& c) { return bool(c.text); });
    if (!d.hooks.browseCallBack && !d.hooks.browseEvent && !computed)
        bd.rowLookup = lookups(d, t, true);
    // Without a callback of its own a dictionary's rows only read: its lookups, colours and marks
    // are declared.
    bd.readInOneTransaction = !d.hooks.browseCallBack;
    bd.totals = d.totals;
    bd.loadAll = d.loadAll;
    bd.copyOnInsert = d.copyOnInsert;
    bd.locatorControl = c.locator;
    bd.counterControl = c.counter;
    for (const DictionaryOrder& o : d.orders) {
        BrowseOrder order;
        order.key = desc.keyIndex(o.key);
        if (order.key < 0)
            throw std::logic_error("dictionary " + d.table + " has no key " + o.key);
        order.locatorField = describedField(desc, o.locator);
        order.viewOrder = o.viewOrder;
        for (const auto& [field, value] : o.range)
            order.range.push_back({describedField(desc, field), value});
        order.queueSort = o.queueSort;
        bd.orders.push_back(std::move(order));
    }
    for (const DictionaryColour& colour : d.colours) {
        const int field = describedField(desc, colour.field);
        bd.colours.push_back({[record, field] { return fieldIsSet(*record, field); }, colour.text,
                              colour.background, colour.selectedText, colour.selectedBackground,
                              columnOf(d, colour.column)});
    }
    bd.insertButton = c.insert;
    bd.changeButton = c.change;
    bd.deleteButton = c.erase;
    bd.selectButton = selectMode ? c.select : 0;
    return bd;
}

// The level rule, run once when the window has opened (the list refuses the insert and delete it
// hides from every road); then the rights rule of the reorder buttons.
void applyLevelRules(const DictionaryDescription& d, rt::Window& w, const Controls& c, ViewBrowse& list)
{
    auto hide = [&w](int control) {
        if (control)
            w.hide(control);
    };
    const LevelRuleEffect rule = applyLevelRule(w, d.levelRule, c.insert, c.change, c.erase);
    list.RefuseInsertDelete(rule.hideInsertDelete || !d.editButtons);
    if (!d.editButtons) {
        hide(c.insert);
        hide(c.change);
        hide(c.erase);
    }
    if (rule.hideInsertDelete && d.levelHidesExtras) {
        hide(c.showDeleted);
        hide(c.reorder);
    }
    if (!d.reorderRightsArea.empty() && !hasRight(d.reorderRightsArea)) {
        hide(c.reorder);
    }
}

// One step of the record up or down the order the users arrange.
bool reorder(const DictionaryDescription& d, rt::TableCopy& t, bool up)
{
    if (d.reorderSeconds <= 0)
        return !MoveRec(up ? "UP" : "DW", d.table, d.reorderKey, d.reorderField).empty();
    const rt::TableDescription& desc = t.description();
    return ExchangeOrder(t, desc.keyIndex(d.reorderKey), desc.fieldIndex(d.reorderField),
                         up ? OrderStep::Up : OrderStep::Down, d.reorderSeconds);
}

// The browse window's resizer: set up as the window opens, then handed every event first.
class Resizer {
public:
    Resizer(const DictionaryDescription& d, rt::Window& w) : d_(d), w_(w) {}
    ~Resizer()
    {
        if (ready_ && d_.resizer == DictionaryResizer::Window)
            window_.Kill();
        if (ready_ && d_.resizer == DictionaryResizer::Proportional)
            proportional_.Kill();
    }
    Resizer(const Resizer&) = delete;
    Resizer& operator=(const Resizer&) = delete;

    void take(const rt::Event& ev)
    {
        if (d_.resizer == DictionaryResizer::None)
            return;
        if (!ready_ && ev.number == rt::event::OpenWindow)
            setUp();
        if (!ready_)
            return;
        if (d_.resizer == DictionaryResizer::Window)
            window_.TakeEvent(ev.number);
        else
            proportional_.TakeEvent(ev.number);
    }

private:
    void setUp()
    {
        ready_ = true;
        if (d_.resizer == DictionaryResizer::Window) {
            window_.Init(w_, d_.resizerStrategy, true);
            return;
        }
        proportional_.Init(w_, true, true, true, false);
        for (const DictionaryShare& s : d_.shares) {
            const int control = w_.controlNumber(s.control);
            if (control == 0)
                throw std::logic_error("dictionary " + d_.table + " has no control " + s.control);
            proportional_.AddControl(control, s.x, s.y, s.width, s.height);
        }
    }

    const DictionaryDescription& d_;
    rt::Window& w_;
    bool ready_ = false;
    WindowResizer window_;
    ProportionalResizer proportional_;
};

// The dictionary's table opened, with what a killed program added in advance taken away: it would
// stand in the list as rows without their fields.
rt::TableCopy& preparedTable(const DictionaryDescription& d)
{
    rt::TableCopy& t = data::threadTable(data::tableNumber(d.table));
    if (!d.form.numbering.empty())
        removeUnfinishedInserts(t);
    return t;
}

std::vector<std::string> tableLabels(const DictionaryDescription& d)
{
    if (data::tableNumber(d.table) == 0)
        throw std::logic_error("dictionary over an unknown table " + d.table);
    std::vector<std::string> labels{d.table};
    labels.insert(labels.end(), d.lookupTables.begin(), d.lookupTables.end());
    return labels;
}

// The browse window: its controls, its list, and one handler an event it answers.
class DictionaryBrowse {
public:
    DictionaryBrowse(const DictionaryDescription& d, UpdateForm& form);

    void run();

private:
    // Adds the controls, the hooks' own among them; gives the hooks' part of the window.
    std::unique_ptr<BrowsePart> addControls();
    int firstControl() const;
    void take(const rt::Event& ev);
    // "Выбрать" on a row that may not be chosen: the press goes no further.
    bool choiceRefused(const rt::Event& ev);
    // A tab of the sheet chosen: the list in its order.
    void sortByTab();
    void closeWindow();
    void moveUp() { move(true); }
    void moveDown() { move(false); }
    void move(bool up);
    // "Показать удаленные" or the levels box ticked: the list read again.
    void refreshAll();
    void find();

    const DictionaryDescription& d_;
    UpdateForm& form_;
    data::OpenTables tables_;
    rt::TableCopy& t_;
    rt::Window w_;
    Controls c_;
    std::unique_ptr<BrowsePart> part_;
    const bool selectMode_;
    DictionaryList list_;
    const int notSelectable_;
    Resizer resizer_;
    const EventTable<DictionaryBrowse> handlers_{
        {c_.close, &DictionaryBrowse::closeWindow},
        {c_.up, &DictionaryBrowse::moveUp},
        {c_.down, &DictionaryBrowse::moveDown},
        {c_.showDeleted, &DictionaryBrowse::refreshAll},
        {c_.levels, &DictionaryBrowse::refreshAll},
        {c_.find, &DictionaryBrowse::find},
        {c_.sheet, &DictionaryBrowse::sortByTab, rt::event::NewSelection}};
};

DictionaryBrowse::DictionaryBrowse(const DictionaryDescription& d, UpdateForm& form)
    : d_(d), form_(form), tables_(tableLabels(d)), t_(preparedTable(d)), w_(d.browseTitle),
      part_(addControls()), selectMode_(d.selectable && form.RQ == request::Select),
      list_(w_, t_, browseDescription(d, t_, c_, selectMode_), d, c_),
      notSelectable_(describedField(t_.description(), d.notSelectableField)), resizer_(d, w_)
{
    c_.first = firstControl();
}

std::unique_ptr<BrowsePart> DictionaryBrowse::addControls()
{
    std::vector<int> pages;
    if (!d_.pages.empty()) {
        const int sheet = w_.addSheet(dictionaryControl::Pages);
        for (std::size_t i = 0; i < d_.pages.size(); ++i)
            pages.push_back(w_.addTab(sheet, d_.pages[i], "?Page" + std::to_string(i + 1)));
        w_.into(pages.front());
    }
    if (!d_.listText.empty())
        w_.addLabel(d_.listText, dictionaryControl::ListText);
    if (!d_.tabs.empty()) {
        c_.sheet = w_.addSheet(dictionaryControl::Sheet);
        for (std::size_t i = 0; i < d_.tabs.size(); ++i) {
            const std::string name = "?Tab" + std::to_string(i + 1);
            w_.into(w_.addTab(c_.sheet, d_.tabs[i].caption, name));
            w_.addLabel(d_.tabs[i].text, name + "Text");
            w_.into(pages.empty() ? 0 : pages.front());
        }
    }
    std::vector<std::string> headers;
    for (const DictionaryColumn& col : d_.columns)
        headers.push_back(col.header);
    c_.list = w_.addList(headers, dictionaryControl::List);
    for (std::size_t i = 0; i < d_.columns.size(); ++i)
        if (d_.columns[i].hidden)
            w_.setColumnHidden(c_.list, int(i) + 1, true);
    if (d_.locator)
        c_.locator = w_.addLabel("", dictionaryControl::Locator);
    if (d_.counter)
        c_.counter = w_.addLabel("", dictionaryControl::Counter);
    if (!d_.reorderKey.empty()) {
        // The up and down buttons stand in a group that the level and rights rules hide as one.
        c_.reorder = w_.addGroup("", dictionaryControl::Reorder);
        w_.into(c_.reorder);
        c_.up = w_.addButton("", dictionaryControl::Up);
        w_.setIcon(c_.up, d_.upIcon);
        c_.down = w_.addButton("", dictionaryControl::Down);
        w_.setIcon(c_.down, d_.downIcon);
        w_.into(pages.empty() ? 0 : pages.front());
    }
    if (!d_.levelField.empty()) {
        c_.levels = w_.addCheck(d_.levelCaption, dictionaryControl::Levels);
        if (d_.levelCheckHidden)
            w_.hide(c_.levels);
    }
    if (!d_.showDeletedCaption.empty())
        c_.showDeleted = w_.addCheck(d_.showDeletedCaption, dictionaryControl::ShowDeleted);
    if (!d_.findExpression.empty()) {
        c_.find = w_.addButton("Найти", dictionaryControl::Find);
        w_.setIcon(c_.find, "FIND.GIF");
    }
    if (d_.hooks.buildBrowse)
        d_.hooks.buildBrowse(w_);
    std::unique_ptr<BrowsePart> part = d_.hooks.browsePart ? d_.hooks.browsePart(w_) : nullptr;
    w_.into(0);
    c_.select = w_.addButton("Выбрать", dictionaryControl::Select);
    c_.insert = w_.addButton("Добавить", dictionaryControl::Insert);
    c_.change = w_.addButton("Изменить", dictionaryControl::Change);
    c_.erase = w_.addButton("Удалить", dictionaryControl::Delete);
    c_.close = w_.addButton(d_.closeCaption, dictionaryControl::Close);
    // The select button waits hidden until select mode shows it.
    w_.hide(c_.select);
    return part;
}

int DictionaryBrowse::firstControl() const
{
    const int first = d_.firstControl.empty() ? c_.list : w_.controlNumber(d_.firstControl);
    if (first == 0)
        throw std::logic_error("dictionary " + d_.table + " has no control " + d_.firstControl);
    return first;
}

void DictionaryBrowse::run()
{
    form_.Open(w_, c_.first);
    ForgetWindow forget{form_};
    lib::takeEvents(w_, *this, &DictionaryBrowse::take);
    if (list_.REQUEST == 1)
        form_.RS = 1;
}

void DictionaryBrowse::take(const rt::Event& ev)
{
    resizer_.take(ev);
    if (form_.TakeEvent(ev))
        applyLevelRules(d_, w_, c_, list_);
    if (handlers_.take(*this, ev) || choiceRefused(ev))
        return;
    list_.TakeEvent(ev);
    if (d_.hooks.browseEvent)
        d_.hooks.browseEvent(list_, ev);
    if (part_)
        part_->take(list_, ev);
}

bool DictionaryBrowse::choiceRefused(const rt::Event& ev)
{
    return ev.number == rt::event::Accepted && ev.control != 0 && ev.control == c_.select &&
           (notSelectable_ >= 0 || d_.hooks.selectable) && list_.FetchSelected() &&
           ((notSelectable_ >= 0 && fieldIsSet(t_.record(), notSelectable_)) ||
            (d_.hooks.selectable && !d_.hooks.selectable(t_.record())));
}

void DictionaryBrowse::sortByTab()
{
    list_.SetSortOrder(w_.choice(c_.sheet));
}

void DictionaryBrowse::closeWindow()
{
    if (d_.closeAnswersCancelled)
        form_.RS = 2;
    w_.close();
}

void DictionaryBrowse::move(bool up)
{
    if (!list_.rows().empty() && list_.FetchSelected() && reorder(d_, t_, up))
        list_.ResetToCurrent();
    w_.select(c_.list);
}

void DictionaryBrowse::refreshAll()
{
    list_.RefreshAll();
    w_.select(c_.list);
}

void DictionaryBrowse::find()
{
    findInList(list_, c_.find, c_.list, d_.findExpression);
}

} // namespace

int callDictionaryForm(const DictionaryDescription& d, int action)
{
    auto& g = glo::thread();
    g.REQUEST = action;
    g.RESPONSE = 0;
    if (d.hooks.form)
        d.hooks.form();
    else
        runDictionaryForm(d);
    return int(g.RESPONSE);
}

void runDictionaryBrowse(const DictionaryDescription& description)
{
    UpdateForm form;
    form.Init();
    struct End {
        UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    DictionaryBrowse(description, form).run();
}

} // namespace lib

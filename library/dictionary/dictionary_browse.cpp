// The browse procedure of a dictionary: the list of its table on ViewBrowse, the request and
// response protocol on UpdateForm, the level and rights rules of its buttons, select mode, deletion
// marks with the show-deleted box, rows of lower levels, reordering by hand and the search button.
#include "library/dictionary/dictionary.h"
#include "library/dictionary/move_record.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_browse.h"
#include "library/checked/checked_steps.h"
#include "library/dialogs/text_window.h"
#include "library/globals/globals.h"
#include "library/rights/check_right.h"
#include "library/search/search_dialogs.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <exception>
#include <stdexcept>

namespace lib {

namespace {

// Whether the current user's group holds the right of the area (the request is only probed).
bool hasRight(const std::string& area)
{
    long probe = request::Insert;
    return CHECKRIGHT(area, probe) != 0;
}

int fieldOf(const rt::TableDescription& desc, const std::string& label)
{
    if (label.empty())
        return -1;
    const int field = desc.fieldIndex(label);
    if (field < 0)
        throw std::logic_error("dictionary " + desc.label + " has no field " + label);
    return field;
}

// The list column (from 1) showing the field; 0 for none named (the whole row).
int columnOf(const DictionaryDescription& d, const std::string& field)
{
    if (field.empty())
        return 0;
    for (std::size_t i = 0; i < d.columns.size(); ++i)
        if (d.columns[i].field == field)
            return int(i) + 1;
    throw std::logic_error("dictionary " + d.table + " shows no column of " + field);
}

// The controls of the browse window.
struct Controls {
    int list = 0, reorder = 0, up = 0, down = 0, levels = 0, showDeleted = 0, find = 0;
    int select = 0, insert = 0, change = 0, erase = 0, close = 0;
};

class DictionaryList final : public ViewBrowse {
public:
    DictionaryList(rt::Window& w, rt::TableCopy& t, BrowseDescription bd, const DictionaryDescription& d,
                   const Controls& c)
        : ViewBrowse(w, t, std::move(bd)), d_(d), c_(c), mark_(fieldOf(t.description(), d.markField)),
          level_(fieldOf(t.description(), d.levelField))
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
        // The Insert and Delete keys reach here even while their buttons are hidden.
        if (d_.levelTestInCallback && !glo::atCentre() && action != request::Change)
            return 0;
        if (action == request::Delete && d_.deletionMark != DeletionMark::None && mark_ >= 0)
            return markDeleted();
        return callForm(action);
    }

    // The deletion mark instead of a delete: the record stays, marked "1".
    int markDeleted()
    {
        // Marking is a change of the dictionary: it needs the area's right as the form's delete does.
        if (!d_.rightsArea.empty() && !hasRight(d_.rightsArea))
            return 0;
        rt::TableCopy& t = table();
        if (rt::clip(t.record().text(mark_)) == "1")
            return 0;
        const bool orDelete = d_.deletionMark == DeletionMark::MarkOrDelete;
        const std::string question =
            orDelete ? "Вы действительно хотите пометить как удаленное?" : "Вы действительно хотите удалить?";
        if (YesNo(question, "Подтвердите удаление") != "1")
            return orDelete ? callForm(request::Delete) : 0;
        t.record().setText(mark_, "1");
        if (t.put() != 0) {
            StandardWarning(15, checkedTableName(t), "");
            return 0;
        }
        return 1;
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
    for (const DictionaryColumn& col : d.columns)
        bd.columns.push_back({fieldOf(desc, col.field), col.picture, fieldOf(desc, col.level)});
    for (const DictionaryOrder& o : d.orders) {
        BrowseOrder order;
        order.key = desc.keyIndex(o.key);
        if (order.key < 0)
            throw std::logic_error("dictionary " + d.table + " has no key " + o.key);
        order.locatorField = fieldOf(desc, o.locator);
        order.viewOrder = o.viewOrder;
        bd.orders.push_back(std::move(order));
    }
    for (const DictionaryColour& colour : d.colours) {
        const int field = fieldOf(desc, colour.field);
        rt::Record* record = &t.record();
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

// The level rule, run once when the window has opened; then the rights rule of the reorder buttons.
void applyLevelRules(const DictionaryDescription& d, rt::Window& w, const Controls& c)
{
    auto hide = [&w](int control) {
        if (control)
            w.hide(control);
    };
    if (!glo::atCentre()) {
        switch (d.levelRule) {
        case BrowseLevelRule::ViewOnly:
            hide(c.insert);
            hide(c.erase);
            w.setText(c.change, "Просмотр");
            break;
        case BrowseLevelRule::HideEdits:
            hide(c.insert);
            hide(c.change);
            hide(c.erase);
            break;
        case BrowseLevelRule::HideInsertDelete:
            hide(c.insert);
            hide(c.erase);
            break;
        case BrowseLevelRule::None:
            break;
        }
        if (d.levelRule != BrowseLevelRule::None && d.levelHidesExtras) {
            hide(c.showDeleted);
            hide(c.reorder);
        }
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

class TablesOpen {
public:
    explicit TablesOpen(const DictionaryDescription& d) : d_(d)
    {
        data::TableDirectory("", d_.table, 1, 1);
        for (const std::string& t : d_.lookupTables)
            data::TableDirectory("", t, 1, 1);
    }
    ~TablesOpen()
    {
        // A cancelled thread closes its tables as it ends.
        if (std::uncaught_exceptions() != 0)
            return;
        for (const std::string& t : d_.lookupTables)
            data::TableDirectory("", t, 0, 0);
        data::TableDirectory("", d_.table, 0, 0);
    }

private:
    const DictionaryDescription& d_;
};

void browse(const DictionaryDescription& d, UpdateForm& form)
{
    const int number = data::tableNumber(d.table);
    if (number == 0)
        throw std::logic_error("dictionary over an unknown table " + d.table);
    TablesOpen tables(d);
    rt::TableCopy& t = data::threadTable(number);
    // What a killed program added in advance would stand in the list as rows without their fields.
    if (!d.form.numbering.empty())
        removeUnfinishedInserts(t);

    rt::Window w(d.browseTitle);
    Controls c;
    std::vector<std::string> headers;
    for (const DictionaryColumn& col : d.columns)
        headers.push_back(col.header);
    c.list = w.addList(headers, dictionaryControl::List);
    if (!d.reorderKey.empty()) {
        // The up and down buttons stand in a group that the level and rights rules hide as one.
        c.reorder = w.addGroup("", dictionaryControl::Reorder);
        w.into(c.reorder);
        c.up = w.addButton("", dictionaryControl::Up);
        w.setIcon(c.up, d.upIcon);
        c.down = w.addButton("", dictionaryControl::Down);
        w.setIcon(c.down, d.downIcon);
        w.into(0);
    }
    if (!d.levelField.empty()) {
        c.levels = w.addCheck(d.levelCaption, dictionaryControl::Levels);
        if (d.levelCheckHidden)
            w.hide(c.levels);
    }
    if (!d.showDeletedCaption.empty())
        c.showDeleted = w.addCheck(d.showDeletedCaption, dictionaryControl::ShowDeleted);
    if (!d.findExpression.empty()) {
        c.find = w.addButton("Найти", dictionaryControl::Find);
        w.setIcon(c.find, "FIND.GIF");
    }
    if (d.hooks.buildBrowse)
        d.hooks.buildBrowse(w);
    c.select = w.addButton("Выбрать", dictionaryControl::Select);
    c.insert = w.addButton("Добавить", dictionaryControl::Insert);
    c.change = w.addButton("Изменить", dictionaryControl::Change);
    c.erase = w.addButton("Удалить", dictionaryControl::Delete);
    c.close = w.addButton("Закрыть", dictionaryControl::Close);
    // The select button waits hidden until select mode shows it.
    w.hide(c.select);

    const bool selectMode = d.selectable && form.RQ == request::Select;
    DictionaryList list(w, t, browseDescription(d, t, c, selectMode), d, c);
    const int notSelectable = fieldOf(t.description(), d.notSelectableField);
    form.Open(w, c.list);
    struct Forget {
        UpdateForm& form;
        ~Forget() { form.W = nullptr; }
    } forget{form};

    rt::Event ev;
    while (w.next(ev)) {
        if (form.TakeEvent(ev))
            applyLevelRules(d, w, c);
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == c.close) {
                if (d.closeAnswersCancelled)
                    form.RS = 2;
                w.close();
                continue;
            }
            if (ev.control == c.select && notSelectable >= 0 && list.FetchSelected() &&
                fieldIsSet(t.record(), notSelectable))
                continue; // a row that may not be chosen
            if (ev.control == c.up || ev.control == c.down) {
                if (!list.rows().empty() && list.FetchSelected() && reorder(d, t, ev.control == c.up))
                    list.ResetToCurrent();
                w.select(c.list);
                continue;
            }
            if (ev.control == c.showDeleted || ev.control == c.levels) {
                list.RefreshAll();
                w.select(c.list);
                continue;
            }
            if (ev.control == c.find) {
                std::string expression;
                if (SearchExpressionDialog(list.SFND, &expression, d.findExpression) == "1")
                    list.SetSearch(expression, list.SFND, c.find);
                else
                    w.select(c.list);
                continue;
            }
        }
        list.TakeEvent(ev);
        if (d.hooks.browseEvent)
            d.hooks.browseEvent(list, ev);
    }
    if (list.REQUEST == 1)
        form.RS = 1;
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
    browse(description, form);
}

} // namespace lib

// The classifiers that describe an organisation: the forms of ownership (ОКФС, S11KFC) and the legal
// forms (ОКОПФ, S11KOPF), twins shown on two tabs, in the users' own order as a tree and in code
// order; and the government bodies (ОКОГУ, S11OKOGU) with their filters of deleted codes and
// grouping rows. All are edited at the centre under the "CLAS" right.
#include "dictionaries/coded_browse.h"
#include "dictionaries/dictionary_colours.h"
#include "dictionaries/dictionary_procedures.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_browse.h"
#include "library/dictionary/move_record.h"
#include "library/forms/update_form.h"
#include "library/search/search_dialogs.h"
#include "library/windows/event_table.h"
#include "runtime/data/table_copy.h"

#include <memory>

namespace dict {

using lib::FieldKind;

namespace {

// ---- ОКФС and ОКОПФ ---------------------------------------------------------------------------

// The description of a twin, for its table and field prefix.
lib::DictionaryDescription twin(const std::string& table, const std::string& p, const std::string& title)
{
    // Every key and field name is built from the prefix p, so the tables must name their fields
    // alike: with p = "S11K" the order key becomes "S11K:KPP" and the code field "S11K:KOD". The
    // procedure names come from the table in the same way, "BRS11KFC" and "UPS11KFC" for S11KFC.
    lib::DictionaryDescription d;
    d.table = table;
    d.rightsArea = "CLAS";
    d.browseProcedure = "BR" + table;
    d.formProcedure = "UP" + table;
    d.browseTitle = title;
    // The order of the columns matters. The list in code order takes the first three of them by
    // position, and the colour rule in listDescription refers to the code as column 1.
    d.columns = {{"Код", p + ":KOD", "@s3"},
                 {"Наименование", p + ":NAME", "@s128", p + ":LVL"},
                 {"Алгоритм группировки", p + ":AL", "@s50"},
                 {"Комментарий", p + ":COMM", "@s255"},
                 {"LVL", p + ":LVL", "@n1"},
                 {"Не выбирать", p + ":NS", "@n1"},
                 {"П/П", p + ":PP", "@n4"}};
    // Position carries meaning here: entry 0 is the users' order and entry 1 the code order.
    // listDescription and openedAtCaller pick them by these indexes, so swapping them would swap
    // the two lists and break the lookup of the caller's code.
    d.orders = {{p + ":KPP", p + ":PP"}, {p + ":KKOD", p + ":KOD"}};
    d.colours = {{p + ":NS", colour::Black, colour::Grey, colour::Black, colour::Grey, p + ":KOD"}};
    d.notSelectableField = p + ":NS";
    d.findExpression = "clip(" + p + ":NAME) & ' ' & clip(" + p + ":COMM) & ' ' & clip(" + p + ":AL)";
    d.reorderKey = p + ":KPP";
    d.reorderField = p + ":PP";
    d.reorderSeconds = 10;
    d.upIcon = "Up11.ico";
    d.downIcon = "Do11.ico";
    d.form.title = title;
    // Picks the few form details in which the twins differ: for S11KFC the order number starts at
    // 1 and a zero level or order number shows blank; for the other table the order number starts
    // at 0 and zeros are shown.
    const bool ownership = table == "S11KFC";
    // The code is edited in all its three characters.
    d.form.fields = {{"Код:", p + ":KOD", "@s3"},
                     {"Наименование:", p + ":NAME", "@s128"},
                     {"Комментарий:", p + ":COMM", "@s255"},
                     {"Алгоритм группировки:", p + ":AL", "@s50"},
                     {.prompt = "Уровень:",
                      .field = p + ":LVL",
                      .picture = ownership ? "@n2b" : "@n1",
                      .kind = FieldKind::Spin,
                      .high = 9},
                     {.prompt = "не выбирать", .field = p + ":NS", .kind = FieldKind::Check, .beside = true},
                     {.prompt = "П/П:",
                      .field = p + ":PP",
                      .picture = ownership ? "@n4b" : "@n4",
                      .kind = FieldKind::Spin,
                      .beside = true,
                      .low = ownership ? 1 : 0,
                      .high = 9999}};
    d.form.viewHides = {p + ":LVL", p + ":NS", p + ":PP"};
    d.form.numbering = {{p + ":KPP", p + ":PP"}};
    d.form.viewRule = lib::ViewRule::LevelOrView;
    return d;
}

// Control numbers of the twin window, zero until addControls fills them. The first group belongs
// to the tab in the users' order.
struct TwinControls {
    int sheet = 0, groupsTab = 0, groups = 0, find = 0, select = 0, insert = 0, change = 0, erase = 0, up = 0,
        down = 0;
    // The code-order tab has its own list, locator and select button; the close button stands
    // outside both tabs.
    int codesTab = 0, codes = 0, codesLocator = 0, codesSelect = 0, close = 0;
};

// The list in the users' order: it answers the updates, with the level test.
class GroupList final : public lib::ViewBrowse {
public:
    GroupList(rt::Window& w, rt::TableCopy& t, lib::BrowseDescription bd, const lib::DictionaryDescription& d)
        : ViewBrowse(w, t, std::move(bd)), d_(d)
    {
    }
    int CallBack(int code, int argument) override
    {
        // Codes other than Update get 2, the same answer CodeList gives to everything.
        if (code != lib::browseCode::Update)
            return 2;
        // The Insert and Delete keys reach here even while their buttons are hidden.
        if (!glo::atCentre() && argument != lib::request::Change)
            return 0;
        // At the centre any request gets here; elsewhere Change alone does, so a row can still be
        // opened from the list.
        return callDictionaryForm(d_, argument);
    }

private:
    // Held by reference, so the description must outlive the list. Those passed in are
    // function-local statics, which last as long as the program.
    const lib::DictionaryDescription& d_;
};

// The list in code order only shows: every code but the row's colours (the description's) is 2.
class CodeList final : public lib::ViewBrowse {
public:
    using ViewBrowse::ViewBrowse;
    int CallBack(int, int) override { return 2; }
};

// Builds the browse description for one of the two lists. The argument order is an index into
// d.orders and columns says how many leading columns to take: order 1 with 3 columns gives code,
// name and grouping algorithm sorted by code, as a flat list.
lib::BrowseDescription listDescription(const lib::DictionaryDescription& d, rt::TableCopy& t, int order,
                                       int list, std::size_t columns)
{
    const rt::TableDescription& desc = t.description();
    lib::BrowseDescription bd;
    bd.list = list;
    for (std::size_t i = 0; i < columns; ++i) {
        const lib::DictionaryColumn& c = d.columns[i];
        // The level column makes a tree only in the users' order. Sorted by code, neighbouring
        // rows need not be parent and child, so -1 is passed instead.
        bd.columns.push_back({desc.fieldIndex(c.field), c.picture,
                              order == 0 && !c.level.empty() ? desc.fieldIndex(c.level) : -1});
    }
    const lib::DictionaryOrder& o = d.orders[std::size_t(order)];
    bd.orders = {{desc.keyIndex(o.key), desc.fieldIndex(o.locator)}};
    const int ns = desc.fieldIndex(d.notSelectableField);
    // The colour rule keeps this pointer and reads whatever row is in the table's buffer when it
    // is called, so the table copy must live longer than the browse.
    rt::Record* r = &t.record();
    bd.colours = {{[r, ns] { return lib::fieldIsSet(*r, ns); }, colour::Black, colour::Grey, colour::Black,
                   colour::Grey, 1}};
    return bd;
}

// The twin window: the list in the users' order beside the list in code order, and one handler an
// event it answers.
class TwinBrowse {
public:
    TwinBrowse(const lib::DictionaryDescription& d, lib::UpdateForm& form);

    void run();

private:
    // Positions the table's buffer where the first list opens; gives the table.
    rt::TableCopy& openedAtCaller();
    TwinControls addControls();
    lib::BrowseDescription groupsDescription();
    lib::BrowseDescription codesDescription();
    void take(const rt::Event& ev);
    // A row that may not be chosen: "Выбрать" goes no further.
    bool choiceRefused(const rt::Event& ev);
    // A list on a tab that was not shown has not measured its page yet.
    void tabChosen();
    void closeWindow();
    // The event table holds handlers without arguments, so each direction needs a small method of
    // its own in front of move.
    void moveUp() { move(lib::OrderStep::Up); }
    void moveDown() { move(lib::OrderStep::Down); }
    void move(lib::OrderStep step);
    void find();

    // Members are initialised in the order they are declared here, whatever the constructor's list
    // says, and later ones use earlier ones: openedAtCaller reads d_ and selectMode_, addControls
    // needs w_, the lists need t_ and c_. Moving a declaration can make one of them read a member
    // that does not exist yet.
    const lib::DictionaryDescription& d_;
    lib::UpdateForm& form_;
    const bool selectMode_;
    // Must stay ahead of t_, because openedAtCaller may read a row as soon as t_ is initialised.
    OpenTables tables_;
    rt::TableCopy& t_;
    rt::Window w_;
    const TwinControls c_;
    // Both lists work on t_ and its single record buffer. Fetch the row from the list concerned
    // before reading a field, since the buffer may hold a row of the other list.
    GroupList groups_;
    CodeList codes_;
    const int ns_, orderKey_, orderField_;
    // Comes after c_ because it copies the control numbers, which would still be unset if the
    // table were built earlier.
    const lib::EventTable<TwinBrowse> handlers_{{c_.close, &TwinBrowse::closeWindow},
                                                {c_.up, &TwinBrowse::moveUp},
                                                {c_.down, &TwinBrowse::moveDown},
                                                {c_.find, &TwinBrowse::find}};
};

TwinBrowse::TwinBrowse(const lib::DictionaryDescription& d, lib::UpdateForm& form)
    : d_(d), form_(form), selectMode_(form.RQ == lib::request::Select), tables_({d.table}),
      t_(openedAtCaller()), w_(d.browseTitle), c_(addControls()), groups_(w_, t_, groupsDescription(), d),
      codes_(w_, t_, codesDescription()), ns_(t_.description().fieldIndex(d.notSelectableField)),
      orderKey_(t_.description().keyIndex(d.reorderKey)),
      orderField_(t_.description().fieldIndex(d.reorderField))
{
}

rt::TableCopy& TwinBrowse::openedAtCaller()
{
    // In select mode the caller's code is expected in this thread's record buffer. The lookup by
    // the code key brings in the whole row, including its order number, which is what the first
    // list is sorted by. If no row has that code, the buffer is cleared so that no stale values
    // position the list.
    rt::TableCopy& t = data::threadTable(data::tableNumber(d_.table));
    if (selectMode_) {
        // The first list opens at the caller's row although its key is the users' order.
        if (t.get(t.description().keyIndex(d_.orders[1].key)) != 0)
            t.record().clear();
    }
    return t;
}

// Controls land on whatever container the last call of into named, so the order of the calls is
// the layout: first tab, second tab, then the window itself.
TwinControls TwinBrowse::addControls()
{
    TwinControls c;
    std::vector<std::string> headers;
    for (const lib::DictionaryColumn& col : d_.columns)
        headers.push_back(col.header);
    c.sheet = w_.addSheet("?Sheet");
    c.groupsTab = w_.addTab(c.sheet, "По группам", "?GroupsTab");
    w_.into(c.groupsTab);
    // This list gets all the headers, matching the column count that groupsDescription passes. The
    // two must change together.
    c.groups = w_.addList(headers, lib::dictionaryControl::List);
    c.find = w_.addButton("Найти", lib::dictionaryControl::Find);
    w_.setIcon(c.find, "FIND.GIF");
    c.select = w_.addButton("Выбрать", lib::dictionaryControl::Select);
    c.insert = w_.addButton("Добавить", lib::dictionaryControl::Insert);
    c.change = w_.addButton("Изменить", lib::dictionaryControl::Change);
    c.erase = w_.addButton("Удалить", lib::dictionaryControl::Delete);
    c.up = w_.addButton("", lib::dictionaryControl::Up);
    w_.setIcon(c.up, d_.upIcon);
    c.down = w_.addButton("", lib::dictionaryControl::Down);
    w_.setIcon(c.down, d_.downIcon);
    c.codesTab = w_.addTab(c.sheet, "По кодам", "?CodesTab");
    w_.into(c.codesTab);
    // Three headers for the three columns that codesDescription asks for.
    c.codes = w_.addList({headers[0], headers[1], headers[2]}, "?Codes");
    c.codesLocator = w_.addLabel("", "?CodesLocator");
    c.codesSelect = w_.addButton("Выбрать", "?CodesSelect");
    // Back to the window, so that the close button is reachable from either tab.
    w_.into(0);
    c.close = w_.addButton("Закрыть", lib::dictionaryControl::Close);
    // Both select buttons start hidden in either mode. The lists learn their numbers only in
    // select mode; otherwise they are given 0.
    w_.hide(c.select);
    w_.hide(c.codesSelect);
    // The users' order may be changed only at the centre, so the move buttons disappear elsewhere.
    if (!glo::atCentre()) {
        w_.hide(c.up);
        w_.hide(c.down);
    }
    return c;
}

lib::BrowseDescription TwinBrowse::groupsDescription()
{
    // Order 0 with all columns: the tree in the users' order, and the list that the update buttons
    // are tied to.
    lib::BrowseDescription first = listDescription(d_, t_, 0, c_.groups, d_.columns.size());
    first.insertButton = c_.insert;
    first.changeButton = c_.change;
    first.deleteButton = c_.erase;
    first.selectButton = selectMode_ ? c_.select : 0;
    return first;
}

lib::BrowseDescription TwinBrowse::codesDescription()
{
    // Order 1, by code. No insert, change or delete button is passed, and updates are switched off
    // for the list and its popup menu too, so editing goes through the other tab.
    lib::BrowseDescription second = listDescription(d_, t_, 1, c_.codes, 3);
    second.locatorControl = c_.codesLocator;
    second.noUpdate = 1;
    second.popupUpdates = false;
    second.selectButton = selectMode_ ? c_.codesSelect : 0;
    return second;
}

void TwinBrowse::run()
{
    // The events run until the window closes, and only then is the result settled. A REQUEST of 1
    // in either list sets RS to 1, replacing the 2 that closeWindow may have stored.
    form_.Open(w_, c_.groups);
    lib::takeEvents(w_, *this, &TwinBrowse::take);
    if (groups_.REQUEST == 1 || codes_.REQUEST == 1)
        form_.RS = 1;
}

void TwinBrowse::take(const rt::Event& ev)
{
    // No return here: an event the form has taken still goes on to the handlers and the lists.
    if (form_.TakeEvent(ev))
        commonLevelRule(w_, c_.insert, c_.change, c_.erase);
    if (ev.number == rt::event::NewSelection && ev.control == c_.sheet)
        tabChosen();
    // The refusal has to be tested before the lists see the event, or the press of the select
    // button would already have reached them.
    if (handlers_.take(*this, ev) || choiceRefused(ev))
        return;
    // What is left goes to both lists, whichever tab is in front.
    groups_.TakeEvent(ev);
    codes_.TakeEvent(ev);
}

bool TwinBrowse::choiceRefused(const rt::Event& ev)
{
    if (ev.number != rt::event::Accepted || (ev.control != c_.select && ev.control != c_.codesSelect))
        return false;
    // Each select button stands for its own list. The cast gives both branches the common base
    // type, which the conditional expression needs.
    lib::ViewBrowse& list = ev.control == c_.select ? static_cast<lib::ViewBrowse&>(groups_) : codes_;
    // The fetch comes first because it puts the selected row into the buffer that the field test
    // reads. With no row to fetch the answer is false, and the press passes on to the lists.
    return list.FetchSelected() && lib::fieldIsSet(t_.record(), ns_);
}

void TwinBrowse::tabChosen()
{
    // Posted as an event instead of calling the lists here, so they get it through take like any
    // other.
    w_.post(rt::event::AfterResize);
}

void TwinBrowse::closeWindow()
{
    // Marks the window as left without a choice; run still has the last word on RS.
    form_.RS = 2;
    w_.close();
}

void TwinBrowse::move(lib::OrderStep step)
{
    // Each test guards the next: an empty list has no row to fetch, and without a fetched row the
    // buffer would not hold the one to move. The list is reloaded at the current row only if the
    // exchange succeeded.
    if (!groups_.rows().empty() && groups_.FetchSelected() &&
        lib::ExchangeOrder(t_, orderKey_, orderField_, step, d_.reorderSeconds))
        groups_.ResetToCurrent();
    // Focus returns to the list whether or not the row moved, so the arrow keys go on working
    // there.
    w_.select(c_.groups);
}

void TwinBrowse::find()
{
    lib::findInList(groups_, c_.find, c_.groups, d_.findExpression);
}

void twinBrowse(const lib::DictionaryDescription& d)
{
    // The protocol owns the form that TwinBrowse refers to, so it is created first. The browse is
    // a temporary and is gone at the end of the next statement, before the protocol.
    BrowseProtocol protocol;
    TwinBrowse(d, protocol.form()).run();
}

// ---- ОКОГУ ------------------------------------------------------------------------------------

constexpr const char* Ungrouped = "?NV"; // "нв": the grouping rows hidden

// "нв" hides the rows that may not be chosen (the grouping rows).
std::optional<int> hideGroupingRows(lib::ViewBrowse& list, int code, int)
{
    // An empty result leaves the decision to the dictionary browse, while 0 drops the row. With
    // the box ticked, a row with S11U:NS set gives 0 and one without it gives the empty result;
    // unticked, both give the empty result.
    if (code != lib::browseCode::Filter)
        return std::nullopt;
    rt::Window& w = list.window();
    const rt::Record& r = list.table().record();
    if (w.value(w.controlNumber(Ungrouped)) == "1" &&
        lib::fieldIsSet(r, r.description().fieldIndex("S11U:NS")))
        return 0;
    return std::nullopt;
}

void ungroupedSwitched(lib::ViewBrowse& list, const rt::Event& ev)
{
    // The filter is applied as rows are read, so the rows already loaded must be read again from
    // the start when the box changes.
    if (ev.number == rt::event::Accepted && ev.control == list.window().controlNumber(Ungrouped))
        list.ResetToStart();
}

} // namespace

const lib::DictionaryDescription& ownershipForms()
{
    // Built on the first call and shared by later ones, so the reference stays valid for the lists
    // and windows that keep it.
    static const lib::DictionaryDescription d =
        twin("S11KFC", "S11K", "ОКФС - Общероссийский классификатор форм собственности");
    return d;
}

const lib::DictionaryDescription& legalForms()
{
    static const lib::DictionaryDescription d =
        twin("S11KOPF", "S11P", "ОКОПФ - Общероссийский классификатор организационно-правовых форм");
    return d;
}

void BRS11KFC()
{
    twinBrowse(ownershipForms());
}

void BRS11KOPF()
{
    twinBrowse(legalForms());
}

const lib::DictionaryDescription& governmentBodies()
{
    // Unlike the twins, this classifier has no window class of its own: the description and its
    // three browse hooks supply what is special about it.
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "S11OKOGU";
        d.rightsArea = "CLAS";
        d.browseProcedure = "BRS11OKOGU";
        d.formProcedure = "UPS11OKOGU";
        d.browseTitle = "ОКОГУ - Общероссийский классификатор органов государственного управления";
        d.columns = {{"ОКОГУ", "S11U:OKOGU", "@s10"},
                     {"Наименование", "S11U:NAME", "@s250", "S11U:LVL"},
                     {"Краткое наименование", "S11U:SHORT", "@s105"},
                     {"LVL", "S11U:LVL", "@n1"},
                     {"Не выбирать", "S11U:NS", "@n1"},
                     {"Комментарий", "S11U:COMM", "@s255"}};
        d.orders = {{"S11U:KKOD", "S11U:OKOGU"}};
        // Two separate rules: a grouping row is coloured in its code column, a deleted row in its
        // name column, so a row that is both can show both.
        d.colours = {{"S11U:NS", colour::Black, colour::Grey, colour::Black, colour::Grey, "S11U:OKOGU"},
                     {"S11U:DEL", colour::Red, -1, colour::Red, -1, "S11U:NAME"}};
        // "Удален" is a field of the form, not a deletion mark: it only hides the row unless asked.
        d.markField = "S11U:DEL";
        d.showDeletedCaption = "Показать удаленные ";
        d.notSelectableField = "S11U:NS";
        d.findExpression = "clip(S11u:NAME) & ' ' & clip(S11u:SHORT)";
        d.locator = true;
        // The hooks share no state except this check box, which the filter and the event hook look
        // up by its name. It must be added under the same constant they use.
        d.hooks.buildBrowse = [](rt::Window& w) { w.addCheck("нв", Ungrouped); };
        d.hooks.browseCallBack = hideGroupingRows;
        d.hooks.browseEvent = ungroupedSwitched;
        d.form.title = "ОКОГУ - Общероссийский классификатор органов государственного управления";
        d.form.fields = {
            {"Код:", "S11U:OKOGU", "@s10"},
            {"Наименование:", "S11U:NAME", "", FieldKind::Text},
            {"Краткое\nнаименование:", "S11U:SHORT", "@s105"},
            {"Комментарий:", "S11U:COMM", "@s255"},
            {.prompt = "Уровень:", .field = "S11U:LVL", .picture = "@n1", .kind = FieldKind::Spin, .high = 9},
            {.prompt = "не выбирать", .field = "S11U:NS", .kind = FieldKind::Check, .beside = true},
            {.prompt = "Удален", .field = "S11U:DEL", .kind = FieldKind::Check, .beside = true}};
        // The deleted mark is not listed, so it is not among the fields hidden for viewing.
        d.form.viewHides = {"S11U:LVL", "S11U:NS"};
        d.form.viewRule = lib::ViewRule::LevelOrView;
        return d;
    }();
    return d;
}

} // namespace dict

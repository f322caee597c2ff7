// The window "Нормы, ответственные, план развития в ЛПУ" (BRAA133): a tree of hospitals,
// subordinate hospitals and departments sets the place; the tabs list the hospital's maintenance
// norms, the persons who use its devices, the responsible and the attested persons, and its
// development plan; below, the place's devices in use, each marked when it is tied to the item
// selected in the current tab. The tab's tie button (or a double click on a device) ties the
// selected device to the selected item, or unties it (AA132; the plan's own rows, AN22).
#include "operations/operations_procedures.h"
#include "operations/person_list.h"
#include "operations/plan_tab.h"
#include "operations/records.h"

#include "data/directory/open_tables.h"
#include "library/browse/tree_browse.h"
#include "library/browse/view_browse.h"
#include "library/browse/window_resizer.h"
#include "library/forms/record_form.h"
#include "library/forms/update_form.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace operations {

namespace {

// The tabs, numbered as the sheet shows them.
namespace tab {
constexpr int Norms = 1, Users = 2, Responsible = 3, Attested = 4, Plan = 5;
}

// The kinds of tie (AA132:T) of the first four tabs.
constexpr std::array<int, 5> TieKind = {3, 0, 1, 2, -1};

constexpr int LightGrey = rt::colourNumber(224, 224, 224);

using lib::fieldOf;
using lib::keyOf;

lib::BrowseColumn computed(std::function<std::string()> text)
{
    lib::BrowseColumn c;
    c.field = -1;
    c.text = std::move(text);
    return c;
}

std::string hospital()
{
    return bufferText("AA1", "AA1:ID");
}

// The place tree: hospitals, their subordinate hospitals, their departments.
class PlaceTree final : public lib::TreeBrowse {
public:
    PlaceTree(rt::Window& w, int list) : lib::TreeBrowse(w, list, false, false, false, false)
    {
        addPlaceLevels(*this, false);
        NOUPD = 1;
        w.setTreeIcons(list, {"~fold.bmp", "~BUL_R.bmp", "~BUL_B.bmp"});
    }

    int CallBack(int n, int code, int argument) override
    {
        switch (code) {
        case lib::treeCode::Root:
            return 0;
        case lib::treeCode::Read:
            return 0;
        case lib::treeCode::Filter:
            return 1;
        case lib::treeCode::FillRow: {
            rt::TreeRow& row = fillingRow().shown;
            row.cells.assign(1, std::string());
            row.icon = n;
            if (n == 1)
                row.cells[0] = bufferText("AA1", "AA1:NAME");
            else if (n == 2)
                row.cells[0] = bufferText("AA10", "AA10:NAME");
            else
                row.cells[0] = bufferText("AA11", "AA11:PP") + "  " + bufferText("AA11", "AA11:NAME");
            return 0;
        }
        default:
            (void)argument;
            return 2;
        }
    }

    // The level and position of the selected row; level 0 when none.
    std::pair<int, std::string> selected() const
    {
        if (CUR < 1 || CUR > long(rows().size()))
            return {0, {}};
        const lib::TreeBrowseRow& row = rows()[std::size_t(CUR - 1)];
        return {std::abs(row.level), row.position};
    }
};

// The devices of the place: marks by the current tab's selected item, filtered by the place.
class DeviceList final : public lib::ViewBrowse {
public:
    DeviceList(rt::Window& w, lib::BrowseDescription d, std::string& mark)
        : lib::ViewBrowse(w, tableOf("AA15"), std::move(d)), mark_(mark)
    {
        rt::setListIcon(w, description().list, 1, "~MARK.ICO");
    }

    int CallBack(int code, int argument) override
    {
        if (code == lib::browseCode::FillRow) {
            fillingRow().icon(1) = mark_.empty() ? 0 : 1;
            fillingRow().style(1).background = LightGrey;
            fillingRow().style(1).selectedBackground = LightGrey;
        }
        return lib::ViewBrowse::CallBack(code, argument);
    }

private:
    std::string& mark_;
};

class NormsWindow {
public:
    explicit NormsWindow(lib::UpdateForm& form) : form_(form), w_("Нормы, ответственные, план развития в ЛПУ")
    {
        departments_ =
            std::make_unique<rt::TableCopy>(tableOf("AA11").description(), tableOf("AA15").session());
        departments_->open(tableOf("AA11").path(), tableOf("AA11").nameInFile());
        // Norms and records a form added for a program that was killed before it finished them.
        lib::removeUnfinishedInserts(tableOf("AA134"));
        lib::removeUnfinishedInserts(tableOf("AA133"));
        build();
    }

    void run()
    {
        lib::WindowResizer resizer;
        resizer.Init(w_, 0, true);
        w_.alert(rt::key::MouseLeft2, devicesList_);
        form_.Open(w_, treeList_);
        lib::ForgetWindow forget{form_};

        rt::Event ev;
        while (w_.next(ev)) {
            resizer.TakeEvent(ev.number);
            form_.TakeEvent(ev);
            if (handle(ev))
                continue;
            if (tree_->TakeEvent(ev))
                placeChosen();
            for (int t = tab::Norms; t <= tab::Attested; ++t)
                if (lists_[std::size_t(t - 1)]->TakeEvent(ev) && t == tab_)
                    itemChosen();
            if (updateButton(ev))
                itemChosen();
            plan_->takeEvent(ev);
            // A device chosen on the plan tab (the row it moved to, or Enter) shows its line.
            const bool moved = devices_->TakeEvent(ev) != 0;
            // The locator looks in the name column of the order: the device's name or its kind's.
            devices_->TEKLOC = devices_->SORTORDER == 2 ? 4 : 2;
            if (tab_ == tab::Plan && ev.control == devicesList_ &&
                (moved || ev.number == rt::event::Accepted))
                showDeviceLine();
        }
        tree_->Kill();
        resizer.Kill();
    }

private:
    void build();
    lib::BrowseDescription normsList(int list);
    lib::BrowseDescription personRecords(int list, int kind);
    lib::BrowseDescription devicesDescription(int list);

    // The window's own events; true when the event ends here.
    bool handle(const rt::Event& ev)
    {
        if (ev.number == rt::event::NewSelection && ev.control == sheet_) {
            tabChosen(w_.choice(sheet_));
            return true;
        }
        if (ev.number == rt::event::NewSelection && ev.control == orderSheet_) {
            devices_->SetSortOrder(w_.choice(orderSheet_));
            w_.select(devicesList_);
            return true;
        }
        if (ev.number == rt::event::AlertKey && ev.control == devicesList_ &&
            ev.keyCode == rt::key::MouseLeft2) {
            tie();
            return true;
        }
        if (ev.number != rt::event::Accepted)
            return false;
        if (ev.control == close_) {
            w_.close();
            return true;
        }
        if (ev.control == onlyMarked_) {
            devices_->ResetToStart();
            return true;
        }
        for (int button : tieButtons_)
            if (ev.control == button) {
                tie();
                return true;
            }
        return false;
    }

    // An update button of the current tab's list was pressed (the list has handled it).
    bool updateButton(const rt::Event& ev) const
    {
        if (ev.number != rt::event::Accepted || ev.control == 0 || tab_ == tab::Plan || tab_ == tab::Users)
            return false;
        const lib::BrowseDescription& d = lists_[std::size_t(tab_ - 1)]->description();
        return ev.control == d.insertButton || ev.control == d.changeButton || ev.control == d.deleteButton;
    }

    lib::ViewBrowse& itemList()
    {
        return tab_ == tab::Plan ? plan_->lines() : *lists_[std::size_t(tab_ - 1)];
    }

    // The tree's new selection sets the place: the hospital and the filters; the current tab's
    // list starts again and the devices are listed anew.
    void placeChosen()
    {
        const auto selected = tree_->selected();
        if (selected.first == 0 || selected == place_ || !tree_->FetchSelected())
            return;
        place_ = selected;
        switch (selected.first) {
        case 1:
            unitFilter_.clear();
            departmentFilter_.clear();
            break;
        case 2:
            unitFilter_ = bufferText("AA10", "AA10:IDF");
            departmentFilter_.clear();
            setBuffer("AA1", "AA1:ID", bufferText("AA10", "AA10:ID"));
            readByKey("AA1", "AA1:KID");
            break;
        default:
            unitFilter_ = bufferText("AA11", "AA11:IDF");
            departmentFilter_ = bufferText("AA11", "AA11:IDO");
            setBuffer("AA10", "AA10:IDF", unitFilter_);
            readByKey("AA10", "AA10:KIDF");
            setBuffer("AA1", "AA1:ID", bufferText("AA11", "AA11:ID"));
            readByKey("AA1", "AA1:KID");
            break;
        }
        restartTab();
    }

    // With the hourglass: the current tab's list from its start (the plan with its header), its
    // selected item, the devices anew.
    void restartTab()
    {
        w_.setPointer(rt::Window::Pointer::Wait);
        if (tab_ == tab::Plan)
            plan_->setUpHeader();
        itemList().ResetToStart();
        itemChosen();
        w_.setPointer(rt::Window::Pointer::Arrow);
    }

    void tabChosen(int chosen)
    {
        if (chosen < tab::Norms || chosen > tab::Plan)
            return;
        tab_ = chosen;
        restartTab();
    }

    // The current tab's selected item is what the marks are computed by: the devices anew.
    void itemChosen()
    {
        fetchItem();
        devices_->ResetToStart();
    }

    // The current tab's selected item, fetched.
    void fetchItem()
    {
        item_ = {};
        if (tab_ != tab::Plan && !itemList().rows().empty() && itemList().FetchSelected()) {
            switch (tab_) {
            case tab::Norms:
                item_ = {"", bufferText("AA134", "AA134:IDAP"), bufferText("AA134", "AA134:NAME"), true};
                break;
            case tab::Users:
                item_ = {bufferText("AA131", "AA131:IDU"), "", "", true};
                break;
            default:
                item_ = {bufferText("AA133", "AA133:IDU"), bufferText("AA133", "AA133:IDAP"),
                         bufferText("AA133", "AA133:COMM"), true};
                break;
            }
        }
    }

    // The tie of the device (in the AA15 buffer) with the selected item, in the AA132 buffer.
    void tieRecord(const std::string& device)
    {
        rt::TableCopy& ties = tableOf("AA132");
        ties.record().clear();
        setBuffer("AA132", "AA132:IDMT", device);
        setBuffer("AA132", "AA132:IDU", item_.person);
        setBuffer("AA132", "AA132:IDAP", item_.record);
        setBuffer("AA132", "AA132:T", std::to_string(TieKind[std::size_t(tab_ - 1)]));
        setBuffer("AA132", "AA132:COMM", item_.text);
    }

    // The device's mark by the current tab's item (the device in the AA15 buffer).
    std::string markOf(const std::string& device)
    {
        if (tab_ == tab::Plan)
            return PlanTab::holds(device) ? "1" : "";
        if (!item_.present)
            return {};
        tieRecord(device);
        rt::TableCopy& ties = tableOf("AA132");
        return ties.get(keyOf(ties, "AA132:KIDMAT")) == 0 ? "1" : "";
    }

    // The tie button: the selected device tied to the selected item, or untied.
    void tie()
    {
        lib::ViewBrowse& items = itemList();
        if (items.rows().empty() || devices_->rows().empty() || !devices_->FetchSelected())
            return;
        const std::string device = bufferText("AA15", "AA15:IDMT");
        if (tab_ == tab::Plan) {
            if (plan_->tie(device))
                devices_->ResetToCurrent();
            return;
        }
        fetchItem();
        if (!item_.present)
            return;
        tieRecord(device);
        rt::TableCopy& ties = tableOf("AA132");
        // Straight to the table; a failed write shows in the marks.
        if (ties.get(keyOf(ties, "AA132:KIDMAT")) == 0)
            ties.erase();
        else {
            tieRecord(device);
            ties.add();
        }
        devices_->ResetToCurrent();
    }

    // A marked device chosen on the plan tab: the plan list goes to its line. The device that the
    // list shows again after a tie or a refresh leaves the plan list where the user put it, so
    // that the next device goes to the same line and year.
    void showDeviceLine()
    {
        if (devices_->rows().empty() || !devices_->FetchSelected())
            return;
        const std::string device = bufferText("AA15", "AA15:IDMT");
        if (device == announced_)
            return;
        announced_ = device;
        if (markOf(device).empty())
            return;
        plan_->findLine(device);
    }

    struct Item {
        std::string person, record, text;
        bool present = false;
    };

    lib::UpdateForm& form_;
    rt::Window w_;
    std::unique_ptr<rt::TableCopy> departments_; // the devices' departments, apart from the tree's
    int treeList_ = 0, sheet_ = 0, orderSheet_ = 0, devicesList_ = 0, onlyMarked_ = 0, close_ = 0;
    std::vector<int> tieButtons_;
    std::unique_ptr<PlaceTree> tree_;
    std::vector<std::unique_ptr<lib::ViewBrowse>> lists_; // the first four tabs' lists
    std::unique_ptr<PlanTab> plan_;
    std::unique_ptr<DeviceList> devices_;
    int tab_ = tab::Norms;
    std::pair<int, std::string> place_;
    std::string unitFilter_, departmentFilter_;
    Item item_;
    std::string mark_;      // the mark of the device read last
    std::string announced_; // the device the plan tab last looked up the line of
};

lib::BrowseDescription NormsWindow::normsList(int list)
{
    rt::TableCopy& norms = tableOf("AA134");
    lib::BrowseDescription d;
    d.list = list;
    d.columns = {{fieldOf(norms, "AA134:DT"), "@d6.b"},
                 {fieldOf(norms, "AA134:NDOC"), "@s100"},
                 {fieldOf(norms, "AA134:NAME"), "@s255"},
                 {fieldOf(norms, "AA134:NORMA"), "@s255"},
                 computed([] { return bufferText("S7ED", "S7:NAME"); }),
                 computed([] { return bufferText("S4VIDD", "S4:NAME"); }),
                 {fieldOf(norms, "AA134:VR"), "@n_7b"},
                 {fieldOf(norms, "AA134:ED"), "@n_5b"},
                 {fieldOf(norms, "AA134:IDAP"), "@s40"},
                 {fieldOf(norms, "AA134:T"), "@n_3"}};
    lib::BrowseOrder byDate(keyOf(norms, "AA134:KDT"));
    byDate.range = {{fieldOf(norms, "AA134:ID"), hospital}};
    d.orders = {byDate};
    d.lookup = [] {
        tableOf("S7ED").record().clear();
        setBuffer("S7ED", "S7:COD", bufferText("AA134", "AA134:ED"));
        readByKey("S7ED", "S7:KCOD");
        tableOf("S4VIDD").record().clear();
        setBuffer("S4VIDD", "S4:KOD", bufferText("AA134", "AA134:VR"));
        readByKey("S4VIDD", "S4:KKOD");
    };
    d.form = [] { lib::callProcedure("UPAA134"); };
    return d;
}

// The responsible (kind 1) or attested (kind 2) persons of the hospital.
lib::BrowseDescription NormsWindow::personRecords(int list, int kind)
{
    rt::TableCopy& records = tableOf("AA133");
    lib::BrowseDescription d;
    d.list = list;
    const auto surname = computed([] { return bufferText("AA13", "AA13:FIO"); });
    const lib::BrowseColumn id{fieldOf(records, "AA133:ID"), "@s40"}, idu{fieldOf(records, "AA133:IDU"), "@s40"},
        idap{fieldOf(records, "AA133:IDAP"), "@s40"}, vr{fieldOf(records, "AA133:VR"), "@n_7b"},
        type{fieldOf(records, "AA133:T"), "@n_3"}, du{fieldOf(records, "AA133:DU"), "@d6.b"},
        up{fieldOf(records, "AA133:UP"), "@s100"};
    if (kind == 1)
        d.columns = {surname, du, up,  computed([] { return bufferText("S4VIDDOT", "S42:NAME"); }), vr, idu,
                     type,    id, idap};
    else
        d.columns = {surname,
                     {fieldOf(records, "AA133:DT"), "@d6.b"},
                     du,
                     up,
                     {fieldOf(records, "AA133:COMM"), "@s255"},
                     id,
                     idu,
                     idap,
                     vr,
                     type};
    lib::BrowseOrder byPerson(keyOf(records, "AA133:KID"));
    byPerson.range = {{fieldOf(records, "AA133:ID"), hospital}};
    d.orders = {byPerson};
    d.lookup = [kind] {
        if (kind == 1) {
            tableOf("S4VIDDOT").record().clear();
            setBuffer("S4VIDDOT", "S42:KOD", bufferText("AA133", "AA133:VR"));
            readByKey("S4VIDDOT", "S42:KKOD");
        } else {
            tableOf("S4VIDD").record().clear();
            setBuffer("S4VIDD", "S4:KOD", bufferText("AA133", "AA133:VR"));
            readByKey("S4VIDD", "S4:KKOD");
        }
        tableOf("AA13").record().clear();
        setBuffer("AA13", "AA13:IDU", bufferText("AA133", "AA133:IDU"));
        readByKey("AA13", "AA13:KNUM");
    };
    d.filter = [kind] { return bufferText("AA133", "AA133:T") == std::to_string(kind); };
    d.form = [kind] { lib::callProcedure(kind == 1 ? "UPAA133OT" : "UPAA133VD"); };
    return d;
}

lib::BrowseDescription NormsWindow::devicesDescription(int list)
{
    rt::TableCopy& devices = tableOf("AA15");
    rt::TableCopy& departments = *departments_;
    lib::BrowseDescription d;
    d.list = list;
    d.columns = {
        computed([this] { return mark_; }),      {fieldOf(devices, "AA15:NAMEMT"), "@s200"},
        {fieldOf(devices, "AA15:MODEL"), "@s100"}, {fieldOf(devices, "AA15:NAME"), "@s255"},
        {fieldOf(devices, "AA15:SERNUM"), "@s50"}, {fieldOf(devices, "AA15:INVN"), "@s50"},
        {fieldOf(devices, "AA15:IDLPU"), "@s40"},  {fieldOf(devices, "AA15:IDO"), "@s40"},
        {fieldOf(devices, "AA15:IDMT"), "@s40"},   {fieldOf(departments, "AA11:IDF"), "@s40", -1, {}, 1}};
    const lib::BrowseRange range{fieldOf(devices, "AA15:IDLPU"), hospital};
    lib::BrowseOrder byName(keyOf(devices, "AA15:KIDLPU"), fieldOf(devices, "AA15:NAMEMT"));
    byName.range = {range};
    lib::BrowseOrder byKind(keyOf(devices, "AA15:KVN"), fieldOf(devices, "AA15:NAME"));
    byKind.range = {range};
    d.orders = {byName, byKind};
    d.joins = {{&departments,
                0,
                {{fieldOf(departments, "AA11:IDO"), fieldOf(devices, "AA15:IDO")}},
                keyOf(departments, "AA11:KIDO")}};
    d.locatorControl = w_.controlNumber("?L2");
    // The place's devices are read whole, so that the filtered list scrolls as one.
    d.loadAll = true;
    d.noUpdate = 1;
    d.popupUpdates = false;
    d.lookup = [this] { mark_ = markOf(bufferText("AA15", "AA15:IDMT")); };
    d.filter = [this, &devices, &departments] {
        const rt::Record& r = devices.record();
        return textOf(r, "AA15:PR1").empty() && r.integer(fieldOf(devices, "AA15:DSBAL")) == 0 &&
               (!mark_.empty() || w_.value(onlyMarked_) != "1") &&
               (departmentFilter_.empty() || textOf(r, "AA15:IDO") == departmentFilter_) &&
               (unitFilter_.empty() || textOf(departments.record(), "AA11:IDF") == unitFilter_);
    };
    return d;
}

void NormsWindow::build()
{
    rt::Window& w = w_;
    treeList_ = w.addTree({""}, "?Q:BR");
    tree_ = std::make_unique<PlaceTree>(w, treeList_);
    sheet_ = w.addSheet("?SHEET1");
    auto tieButton = [&w, this](const char* name) {
        const int button = w.addButton("", name);
        w.setIcon(button, "CH1.ICO");
        w.setTip(button, "Отметить выбранное изделие или снять отметку");
        tieButtons_.push_back(button);
        return button;
    };
    auto updateButtons = [&w](lib::BrowseDescription& d, const char* suffix) {
        const std::string s = suffix;
        d.insertButton = w.addButton("Добавить", "?BINS" + s);
        w.sameLine();
        d.changeButton = w.addButton("Изменить", "?BCHAN" + (s == ":3" ? std::string(":5") : s));
        w.sameLine();
        d.deleteButton = w.addButton("Удалить", "?BDEL" + s);
    };

    // A tab of items: its list, its update buttons (none without a suffix), its tie button.
    auto itemTab = [&](const char* caption, const char* name, const char* table, const char* updates,
                       const char* tie, const std::function<lib::BrowseDescription()>& describe) {
        w.into(0);
        w.into(w.addTab(sheet_, caption, name));
        lib::BrowseDescription d = describe();
        if (updates)
            updateButtons(d, updates);
        tieButton(tie);
        lists_.push_back(std::make_unique<lib::ViewBrowse>(w, tableOf(table), std::move(d)));
    };
    itemTab("Нормы", "?TAB5", "AA134", ":3", "?BN", [&] {
        return normsList(w.addList({"Дата документа", "Номер документа", "Наименование нормы",
                                    "Норма (периодичность)", "Единица", "Вид нормы", "Вид нормы", "Единица",
                                    "Уник. ид. нормы", "Тип  0-Использует 1-ответственный 2-атестация"},
                                   "?Q:BR:1"));
    });
    itemTab("Используют", "?TAB2", "AA131", nullptr, "?BISP", [&] {
        lib::BrowseDescription users =
            personList(w.addList(personHeaders(PersonColumns::Users), "?Q:BR:3"), PersonColumns::Users);
        users.locatorControl = w.addLabel("", "?L3");
        users.filter = [this] {
            return (unitFilter_.empty() || bufferText("AA131", "AA131:IDF") == unitFilter_) &&
                   (departmentFilter_.empty() || bufferText("AA131", "AA131:IDO") == departmentFilter_);
        };
        return users;
    });
    itemTab("Ответственные", "?TAB3", "AA133", "", "?BOT", [&] {
        return personRecords(
            w.addList({"Фамилия", "Приказа", "N приказа", "Наименование", "Вид  работ", "Уник. код",
                       "Тип  0-Использует 1-ответственный 2-атестация", "Унакальный индекс ЛПУ", "Уник. ид."},
                      "?Q:BR:4"),
            1);
    });
    itemTab("Аттестованные", "?TAB4", "AA133", ":2", "?BAT", [&] {
        return personRecords(w.addList({"Фамилия", "Дата аттестации", "Дата удостоверения", "N удостоверения",
                                        "Наименование", "Унакальный индекс ЛПУ", "Уник. код", "Уник. ид.",
                                        "Вид  работ", "Тип  0-Использует 1-ответственный 2-атестация"},
                                       "?Q:BR:5"),
                             2);
    });

    w.into(0);
    w.into(w.addTab(sheet_, "План развития", "?TAB8"));
    plan_ = std::make_unique<PlanTab>(w);
    tieButtons_.push_back(plan_->tieButton());

    w.into(0);
    orderSheet_ = w.addSheet("?SHEET2");
    w.addTab(orderSheet_, "По наименованию МИ", "?TAB6");
    w.addTab(orderSheet_, "По виду МИ", "?TAB7");
    w.into(0);
    w.addLabel("", "?L2");
    onlyMarked_ = w.addCheck("Только помеченные", "?MRK");
    devicesList_ =
        w.addList({"Марк", "Наименование МИ", "Марка, модель", "Вид", "Заводской номер", "Инвентарный номер",
                   "Уник. код ЛПУ", "Уник. код отделения", "Уник. код МИ", "Уник. код подразделения"},
                  "?Q:BR:2");
    for (int column = 7; column <= 10; ++column)
        w.setColumnHidden(devicesList_, column, true);
    w.setTip(devicesList_, "Двойное нажатие левой кнопки мыши\r\nотмечает строку или снимает отметку !");
    devices_ = std::make_unique<DeviceList>(w, devicesDescription(devicesList_), mark_);
    close_ = w.addButton("Закрыть", "?CANCELBUTTON");
}

} // namespace

void BRAA133()
{
    lib::UpdateForm form;
    form.Init();
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    data::OpenTables tables{"AA1",    "AA10",     "AA11", "AA12",  "AA13",  "AA131", "AA132",
                            "AA133",  "AA134",    "AA15", "AA150", "AA156", "AAA15", "AN2",
                            "AN21",   "AN22",     "BB3",  "BB4",   "BB5",   "DS1",   "R1PROD",
                            "S4VIDD", "S4VIDDOT", "S7ED", "SMU3"};
    NormsWindow window(form);
    window.run();
}

} // namespace operations

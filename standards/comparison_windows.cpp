#include "standards/comparison_windows.h"

#include "standards/kind_windows.h"
#include "standards/standard_comparison.h"

#include "data/directory/open_tables.h"
#include "data/tables/AA15.h"
#include "data/tables/AA15V.h"
#include "data/tables/BB94.h"
#include "library/browse/list_columns.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/windows/event_table.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace standards {

namespace {

const std::vector<std::string> HospitalTables = {"AA_R1", "AA1",   "AA10", "AA11", "AA15", "AA15V", "AA1L",
                                                 "AA1LP", "AA1LV", "AA1V", "BB4",  "BB5",  "BB9",   "BB91",
                                                 "BB92",  "BB93",  "BB94", "BB95", "DS1",  "DV",    "R1PROD"};

std::vector<std::string> regionTables()
{
    std::vector<std::string> tables = HospitalTables;
    tables.push_back("S23OKATOR");
    return tables;
}

// The sheet of the two comparison trees, each on its tab with its row counter below it.
class ComparisonSheet {
public:
    ComparisonSheet(rt::Window& w, ComparisonScope scope) : w_(w)
    {
        sheet_ = w.addSheet("?SHEET1");
        w.into(w.addTab(sheet_, "По виду помощи", "?TAB1"));
        lists_[0] = w.addTree({""}, "?Q:BR");
        counters_[0] = w.addLabel("", "?R");
        w.into(0);
        w.into(w.addTab(sheet_, "По отделениям", "?TAB2"));
        lists_[1] = w.addTree({""}, "?Q:BR:1");
        counters_[1] = w.addLabel("", "?R1");
        w.into(0);
        for (int i = 0; i < 2; ++i)
            w.setTreeIcons(lists_[i], ComparisonTree::icons(scope, i == 1));
        trees_[0] = std::make_unique<ComparisonTree>(w, lists_[0], scope, ComparisonOrder::ByKindOfHelp);
        trees_[1] = std::make_unique<ComparisonTree>(w, lists_[1], scope, ComparisonOrder::ByDepartment);
        // The tree column of the first tab is 221 units wide, room for the rows a user opens; the second
        // tree opens as wide, its rows being as deep.
        for (int list : lists_)
            lib::setColumnUnits(w, list, 1, 221);
    }

    int sheet() const { return sheet_; }
    // The tree of the current tab.
    ComparisonTree& current() { return *trees_[w_.choice(sheet_) == 2 ? 1 : 0]; }
    int currentList() const { return lists_[w_.choice(sheet_) == 2 ? 1 : 0]; }
    // Every event to both trees: true when the current tab's tree took a new row or changed.
    bool take(const rt::Event& ev)
    {
        const int tab = w_.choice(sheet_) == 2 ? 1 : 0;
        bool changed = false;
        for (int i = 0; i < 2; ++i) {
            const int answer = trees_[i]->TakeEvent(ev);
            changed = changed || (i == tab && answer != 0);
            if (w_.text(counters_[i]) != trees_[i]->SREC)
                w_.setText(counters_[i], trees_[i]->SREC);
        }
        return changed;
    }
    void kill()
    {
        for (auto& tree : trees_)
            tree->Kill();
    }

private:
    rt::Window& w_;
    int sheet_ = 0;
    int lists_[2] = {};
    int counters_[2] = {};
    std::unique_ptr<ComparisonTree> trees_[2];
};

// The sheet takes the window's growth (with the device list, half of its height each); the device
// buttons follow the list, "Закрыть" the window's corner.
void resizeAll(lib::ProportionalResizer& resizer, rt::Window& w, int sheet, int group, int list, int close)
{
    resizer.Init(w, true, true, true, false);
    const double sheetShare = list ? 0.5 : 1.0;
    resizer.AddControl(sheet, 0, 0, 1, sheetShare);
    if (list) {
        resizer.AddControl(group, 0, sheetShare, 0, 0);
        resizer.AddControl(list, 0, sheetShare, 1, 1 - sheetShare);
    }
    resizer.AddControl(close, 1, 1, 0, 0);
}

// ---- The hospital's device list ------------------------------------------------------------------

constexpr int Grey = 0x00C0C0C0;

// A device of the list: the columns shown and whether it counts by its own kind ("1") or through a
// link ("0").
struct ListedDevice {
    std::vector<std::string> cells; // name, model, maker, inventory number, its kind, the kind required,
                                    // department, device, requirement
    bool ownKind = false;
};

namespace column {
constexpr std::size_t Device = 7;
}

class DeviceList {
public:
    DeviceList(rt::Window& w, ComparisonSheet& sheet) : w_(w), sheet_(sheet)
    {
        group_ = w.addGroup("", "?GROUP1");
        w.into(group_);
        add_ = w.addButton("", "?BAD");
        w.setTip(add_, "Дабавить в табель\r\nМИ подходящего вида \r\nиз списка всех МИ");
        w.setIcon(add_, "~Insert.ico");
        w.sameLine();
        remove_ = w.addButton("", "?BDL");
        w.setIcon(remove_, "~Delete.ico");
        w.sameLine();
        card_ = w.addButton("Изменить", "?BCH");
        w.setTip(card_, "Карточка МИ\r\nМожно именить вид");
        w.into(0);
        list_ = w.addList({"Наименование МИ", "Модель", "Изготовитель", "Инвентарный №", "Вид выбранный",
                           "Вид табельный", "Отд", "IDMT", "ID"},
                          "?Q");
        clear();
    }

    int list() const { return list_; }
    int group() const { return group_; }

    // Whether the event was one of the list's buttons (handled here).
    bool take(const rt::Event& ev)
    {
        if (ev.number == rt::event::NewSelection && ev.control == list_) {
            setButtons();
            return true;
        }
        if (ev.number != rt::event::Accepted)
            return false;
        if (ev.control == add_)
            addLink();
        else if (ev.control == remove_)
            removeLink();
        else if (ev.control == card_)
            openCard();
        else
            return false;
        return true;
    }

    // The list for the selected row of the current tab's tree: its devices when it is a device-kind
    // row, else empty and disabled.
    void follow()
    {
        ComparisonTree& tree = sheet_.current();
        const long row = w_.choice(sheet_.currentList());
        if (tree.rowLevel(row) != tree.deviceKindLevel() || !tree.FetchSelected()) {
            clear();
            return;
        }
        // The same requirement again (its tree reloaded): the list keeps its selected row.
        const bool same = department_ == tree.rowDepartment(row) && requirement_ == bufferText(BB94::IDV) &&
                          !devices_.empty();
        department_ = tree.rowDepartment(row);
        requirement_ = bufferText(BB94::IDV);
        kind_ = bufferNumber(BB94::V);
        w_.enable(list_);
        w_.enable(group_);
        fill(same ? w_.choice(list_) : 1);
    }

    void clear()
    {
        devices_.clear();
        w_.setRows(list_, {});
        w_.disable(list_);
        w_.disable(group_);
    }

private:
    void fill(int select = 1)
    {
        devices_.clear();
        rt::TableCopy& devices = threadTable(AA15::table);
        devices.record().clear();
        devices.record().setText(AA15::IDO.index, department_);
        if (devices.setAtBuffer(AA15::KIDON.index) == 0)
            while (devices.next() == 0 && bufferText(AA15::IDO) == department_) {
                const rt::Record& r = devices.record();
                if (r.integer(AA15::V.index) == kind_ && bufferText(AA15::IDMTC).empty() &&
                    r.integer(AA15::DSBAL.index) == 0)
                    devices_.push_back(listed(true));
            }
        std::vector<std::string> linked;
        rt::TableCopy& links = threadTable(AA15V::table);
        links.record().clear();
        links.record().setText(AA15V::IDO.index, department_);
        if (links.setAtBuffer(AA15V::KIDO.index) == 0)
            while (links.next() == 0 && bufferText(AA15V::IDO) == department_)
                if (bufferText(AA15V::ID) == requirement_)
                    linked.push_back(bufferText(AA15V::IDMT));
        for (const std::string& id : linked)
            if (readDevice(id) && buffer(AA15::table).integer(AA15::DSBAL.index) == 0)
                devices_.push_back(listed(false));
        std::stable_sort(devices_.begin(), devices_.end(), [](const ListedDevice& a, const ListedDevice& b) {
            return a.cells[0] < b.cells[0];
        });
        std::vector<std::vector<std::string>> rows;
        for (const ListedDevice& d : devices_)
            rows.push_back(d.cells);
        w_.setRows(list_, rows);
        for (std::size_t i = 0; i < devices_.size(); ++i)
            if (devices_[i].ownKind)
                w_.setCellStyle(list_, int(i) + 1, 1, {0, Grey, 0, Grey, 0});
        if (!devices_.empty())
            w_.setChoice(list_, std::clamp(select, 1, int(devices_.size())));
        setButtons();
    }

    ListedDevice listed(bool ownKind) const
    {
        return {{bufferText(AA15::NAMEMT), bufferText(AA15::MODEL), bufferText(AA15::PRNAME),
                 bufferText(AA15::INVN), std::to_string(bufferNumber(AA15::V)), std::to_string(kind_),
                 bufferText(AA15::IDO), bufferText(AA15::IDMT), requirement_},
                ownKind};
    }

    void setButtons()
    {
        if (devices_.empty())
            w_.disable(card_);
        else
            w_.enable(card_);
    }

    // The selected device of the list (from 0), or -1.
    int selected() const
    {
        const int row = w_.choice(list_);
        return row >= 1 && row <= int(devices_.size()) ? row - 1 : -1;
    }

    static bool readDevice(const std::string& id)
    {
        rt::TableCopy& devices = threadTable(AA15::table);
        devices.record().clear();
        devices.record().setText(AA15::IDMT.index, id);
        return devices.get(AA15::KIDMT.index) == 0;
    }

    // The link of the device to the requirement, read into AA15V's buffer.
    bool readLink(const std::string& device) const
    {
        rt::TableCopy& links = threadTable(AA15V::table);
        links.record().clear();
        links.record().setText(AA15V::IDMT.index, device);
        links.record().setText(AA15V::ID.index, requirement_);
        return links.get(AA15V::KIDMTD.index) == 0;
    }

    int rowOf(const std::string& device) const
    {
        for (std::size_t i = 0; i < devices_.size(); ++i)
            if (devices_[i].cells[column::Device] == device)
                return int(i) + 1;
        return 0;
    }

    void reloadTree() { sheet_.current().RefreshCurrent(); }

    // "Добавить": a device of the department chosen in the picker counts towards the requirement.
    void addLink()
    {
        sheet_.current().FetchSelected();
        glo::process().MODE = "1";
        rt::Record& device = buffer(AA15::table);
        device.clear();
        if (const int at = selected(); at >= 0) {
            const auto& cells = devices_[std::size_t(at)].cells;
            device.setText(AA15::IDO.index, cells[6]);
            device.setText(AA15::NAMEMT.index, cells[0]);
            device.setText(AA15::INVN.index, cells[3]);
        }
        lib::keepNamed("IDO", department_);
        if (callWith("BRAA15", glo::request::Select) != 1)
            return;
        const std::string chosen = bufferText(AA15::IDMT);
        if (rowOf(chosen) != 0 || readLink(chosen)) {
            lib::Mes("Уже выбран!");
            return;
        }
        if (!bufferText(AA15::IDMTC).empty()) {
            lib::Mes("Это комплектующее!");
            return;
        }
        rt::TableCopy& links = threadTable(AA15V::table);
        links.record().clear();
        links.record().setText(AA15V::IDO.index, bufferText(AA15::IDO));
        links.record().setText(AA15V::IDMT.index, chosen);
        links.record().setText(AA15V::ID.index, requirement_);
        links.add();
        fill();
        if (const int row = rowOf(chosen))
            w_.setChoice(list_, row);
        reloadTree();
    }

    // "Удалить": a linked device no longer counts; a device of the requirement's own kind stays.
    void removeLink()
    {
        const int at = selected();
        if (at < 0)
            return;
        const ListedDevice& d = devices_[std::size_t(at)];
        if (d.ownKind) {
            lib::Mes("В стандарте оснащения!");
            return;
        }
        if (readLink(d.cells[column::Device]))
            threadTable(AA15V::table).erase();
        fill(at + 1);
        reloadTree();
    }

    // "Изменить": the device card; a linked device whose kind became the requirement's counts by its
    // own kind from now on, and its link goes.
    void openCard()
    {
        const int at = selected();
        if (at < 0)
            return;
        const std::string id = devices_[std::size_t(at)].cells[column::Device];
        if (!readDevice(id))
            return;
        if (callWith("UPAA15", glo::request::Change) == 1 && readDevice(id) &&
            buffer(AA15::table).integer(AA15::V.index) == kind_ && readLink(id)) {
            threadTable(AA15V::table).erase();
            fill(at + 1);
        }
        reloadTree();
        follow();
    }

    rt::Window& w_;
    ComparisonSheet& sheet_;
    int group_ = 0, add_ = 0, remove_ = 0, card_ = 0, list_ = 0;
    std::string department_, requirement_;
    long kind_ = 0;
    std::vector<ListedDevice> devices_;
};

// Both windows: the tables open for the window's life, the sheet of the two trees, the hospital's
// device list, "Закрыть", and the controls following the window's size; one handler an event the
// window answers.
class ComparisonWindow {
public:
    explicit ComparisonWindow(ComparisonScope scope);

    void run();

private:
    void take(const rt::Event& ev);
    void closeWindow();
    // Another tab: the device list follows its tree's current requirement.
    void tabChosen();

    const bool hospital_;
    data::OpenTables open_;
    lib::WindowProtocol protocol_;
    rt::Window w_;
    ComparisonSheet sheet_;
    std::unique_ptr<DeviceList> devices_;
    const int close_;
    lib::ProportionalResizer resizer_;
};

ComparisonWindow::ComparisonWindow(ComparisonScope scope)
    : hospital_(scope == ComparisonScope::Hospital), open_(hospital_ ? HospitalTables : regionTables()),
      w_(hospital_ ? "Стандарты оснащения ЛПУ" : "Стандарты оснащения РЕГИОНА"), sheet_(w_, scope),
      devices_(hospital_ ? std::make_unique<DeviceList>(w_, sheet_) : nullptr),
      close_(w_.addButton("Закрыть", "?CANCELBUTTON"))
{
    w_.setIcon(0, "pick.ico");
    resizeAll(resizer_, w_, sheet_.sheet(), devices_ ? devices_->group() : 0, devices_ ? devices_->list() : 0,
              close_);
}

void ComparisonWindow::run()
{
    protocol_.form().Open(w_, w_.controlNumber("?Q:BR"));
    lib::takeEvents(w_, *this, &ComparisonWindow::take);
    sheet_.kill();
    resizer_.Kill();
}

void ComparisonWindow::take(const rt::Event& ev)
{
    resizer_.TakeEvent(ev.number);
    protocol_.form().TakeEvent(ev);
    if (ev.number == rt::event::Accepted && ev.control == close_) {
        closeWindow();
        return;
    }
    if (devices_ && devices_->take(ev))
        return;
    const bool changed = sheet_.take(ev);
    if (!devices_)
        return; // the region's tabs only show their trees
    if (ev.number == rt::event::NewSelection && ev.control == sheet_.sheet())
        tabChosen();
    else if (changed)
        devices_->follow();
}

void ComparisonWindow::closeWindow()
{
    protocol_.form().RS = 2;
    w_.close();
}

void ComparisonWindow::tabChosen()
{
    devices_->clear();
    ComparisonTree& tree = sheet_.current();
    tree.FetchSelected();
    tree.PCUR = -1;
    tree.RefreshCurrent();
    devices_->follow();
}

void runComparisonWindow(ComparisonScope scope)
{
    ComparisonWindow(scope).run();
}

} // namespace

void TRLPUSTD()
{
    runComparisonWindow(ComparisonScope::Hospital);
}

void TRREGSTD()
{
    runComparisonWindow(ComparisonScope::Region);
}

void registerComparisonWindows()
{
    lib::registerProcedure("TRLPUSTD", TRLPUSTD);
    lib::registerProcedure("TRREGSTD", TRREGSTD);
}

} // namespace standards

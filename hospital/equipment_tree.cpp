// The hospital equipment tree TRLPU1, "Оснащение конкретного ЛПУ": hospitals (AA1), their
// subordinate hospitals (AA10), departments (AA11), devices (AA15) and components (AAA15) as the
// five levels of one tree, loaded as rows are expanded; filters of the device rows, counters of
// hospitals, a search tab fed by the report job "0,5,0", and a picker mode for the act forms.
#include "hospital/equipment_tree_edits.h"
#include "hospital/hospital_procedures.h"
#include "library/equipment/equipment_rows.h"

#include "data/directory/open_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "data/tables/AA1.h"
#include "data/tables/AA10.h"
#include "data/tables/AA11.h"
#include "data/tables/AA15.h"
#include "data/tables/AA150.h"
#include "data/tables/AAA15.h"
#include "data/tables/BB5.h"
#include "data/tables/R1PROD.h"
#include "library/browse/read_error.h"
#include "library/browse/tree_browse.h"
#include "library/browse/window_resizer.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/lists/data_cursor.h"
#include "library/memtables/memory_table.h"
#include "library/recordops/record_access.h"
#include "library/search/hospital_search_tab.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace hospital {

namespace {

using lib::deviceRowShown;
using lib::EquipmentFilters;
using lib::fillDepartmentRow;
using lib::fillDeviceRow;

constexpr std::array<const char*, 14> Tables = {"AA1",   "AA10", "AA11", "AA12", "AA15", "AA150",  "AA156",
                                                "AAA15", "BB3",  "BB4",  "BB5",  "DS1",  "R1PROD", "SMU3"};

// The window's controls, numbered in the order of the window's resource.
namespace control {
constexpr int Sheet = 1, TabTree = 2, Tree = 3, NOOS = 4, RAA1 = 5, PRU = 6, RAA2 = 7, BSEL = 8, BINS = 9,
              BCHAN = 10, BDEL = 11, BMOV = 12, PRS = 13, BUSV = 14, PRF = 15, ZoomIn = 22, ZoomOut = 23,
              Close = 24; // the search tab's six controls stand between them
}

namespace rowField = treeRowField;
namespace level = treeLevel;

rt::TableCopy& table(data::TableHandle t)
{
    return data::threadTable(t.number);
}

// Whether the table has a record whose first key component equals value: one row read.
bool anyWith(rt::TableCopy& t, data::KeyHandle key, data::FieldHandle field, const std::string& value)
{
    rt::Record& r = t.record();
    r.clear();
    for (const auto& c : t.description().keys[key.index].components)
        c.descending ? r.setHighest(c.field) : r.setLowest(c.field);
    r.setText(field.index, value);
    const int ahead = t.readAhead();
    t.setReadAhead(1);
    const bool found =
        t.setAtBuffer(key.index) == 0 && t.next() == 0 && lib::clipped(t.record(), field) == value;
    t.setReadAhead(ahead);
    return found;
}

// The record of the key's value now in the buffer, or a cleared buffer.
void lookUp(rt::TableCopy& t, data::KeyHandle key)
{
    if (t.get(key.index) != 0)
        t.record().clear();
}

class EquipmentTree final : public lib::TreeBrowse {
public:
    explicit EquipmentTree(rt::Window& w) : lib::TreeBrowse(w, control::Tree, false, true, false, false)
    {
        AddLevel(table(AA1::table), AA1::KNAME.index, false, true);
        AddLevel(table(AA10::table), AA10::KID.index, false, true);
        AddRange(AA10::ID.index, AA1::ID.index);
        AddLevel(table(AA11::table), AA11::KPP.index, false, true);
        AddRange(AA11::IDF.index, AA10::IDF.index);
        AddLevel(table(AA15::table), AA15::KIDON.index, false, true);
        AddRange(AA15::IDO.index, AA11::IDO.index);
        AddLevel(table(AAA15::table), AAA15::KIDMTC.index, false, true);
        AddRange(AAA15::IDMTC.index, AA15::IDMT.index);
        // The callbacks read only the tables the window opened.
        readInOneTransaction = true;
    }

    EquipmentFilters filters;
    EquipmentEdits* edits = nullptr; // the window's editing, once it is set up

    int CallBack(int level, int code, int argument) override
    {
        switch (code) {
        case lib::treeCode::Root:
            if (level != 0)
                return 2;
            fillRoot();
            return 1;
        case lib::treeCode::Read:
            readRelated(level);
            return 0;
        case lib::treeCode::Filter:
            if (level == level::Device || level == level::Component)
                return deviceRowShown(levelTable(level).record(), filters.PRS && builtIn(level),
                                      level == level::Component, filters)
                           ? 1
                           : 0;
            return 1;
        case lib::treeCode::FillRow:
            fill(level);
            return 0;
        case lib::treeCode::Update:
            return edits ? edits->update(level, argument) : 0;
        default:
            return 2;
        }
    }

    // Without a filter every component is shown: the tree finds a device's first component by its
    // key alone.
    bool keepsEveryRecord(int level) override { return level == level::Component && !filtered(); }

    // The row's level (0 the root) and its own field, from row 1.
    int rowLevel(long row) const
    {
        return row >= 1 && row <= long(rows().size()) ? std::abs(rows()[std::size_t(row - 1)].level) : -1;
    }

    // The loaded row whose identifiers are these; 0 when none.
    long rowWithIdentifiers(const std::string& id, const std::string& second) const
    {
        for (std::size_t i = 0; i < rows().size(); ++i) {
            const auto& f = rows()[i].fields;
            if (f.size() == rowField::Count && f[rowField::AA15IDMT] == id &&
                f[rowField::AA15IDMTC] == second)
                return long(i) + 1;
        }
        return 0;
    }

private:
    rt::TreeRow& rowToFill()
    {
        lib::TreeBrowseRow& row = fillingRow();
        row.fields.resize(rowField::Count);
        if (row.shown.cells.empty())
            row.shown.cells.resize(1);
        return row.shown;
    }

    void fillRoot()
    {
        rt::TreeRow& row = rowToFill();
        row.cells[0] = "    Л П У";
        row.icon = lib::equipmentIcon::Root;
    }

    // The related records of the record just read (the department's kind, the device's product, the
    // built-in instruments and components).
    void readRelated(int n)
    {
        if (n == level::Department) {
            rt::TableCopy& kinds = table(BB5::table);
            kinds.record().clear();
            kinds.record().setInteger(BB5::KOD.index,
                                      table(AA11::table).record().integer(AA11::CODOID.index));
            lookUp(kinds, BB5::KNUM);
            return;
        }
        if (n != level::Device && n != level::Component)
            return;
        const rt::TableCopy& own = levelTable(n);
        const std::string id = lib::clipped(own.record(), AA15::IDMT);
        builtIn_[std::size_t(n)] = -1; // read when a filter or the row asks for it
        if (n == level::Device) {
            // A device without a product number has no product: the key leaves number 0 out.
            rt::TableCopy& products = table(R1PROD::table);
            products.record().clear();
            const std::int64_t product = own.record().integer(AA15::SYSMT.index);
            if (product != 0) {
                products.record().setInteger(R1PROD::SYSMT.index, product);
                lookUp(products, R1PROD::KSYSMT);
            }
            // Without a filter the tree's own look for the first component answers this (the whole
            // tree loaded open marks every node loaded).
            if (filtered() || LOADALL != 0)
                components_ = anyWith(table(AAA15::table), AAA15::KIDMTC, AAA15::IDMTC, id) ? 1 : 0;
            else
                components_ = -1;
        }
    }

    bool filtered() const { return filters.NOOS || filters.PRU || filters.PRS || filters.PRF; }

    void fill(int n)
    {
        rt::TreeRow& row = rowToFill();
        std::vector<std::string>& f = fillingRow().fields;
        switch (n) {
        case level::Hospital:
            row.cells[0] = lib::clipped(table(AA1::table).record(), AA1::NAME);
            row.background = rt::colourNumber(174, 255, 215);
            row.icon = lib::equipmentIcon::Device;
            f[rowField::AA15IDMT] = lib::clipped(table(AA1::table).record(), AA1::ID);
            break;
        case level::Subordinate:
            row.cells[0] = lib::clipped(table(AA10::table).record(), AA10::NAME);
            row.icon = lib::equipmentIcon::SubordinateHospital;
            f[rowField::AA15IDMT] = lib::clipped(table(AA10::table).record(), AA10::ID);
            f[rowField::AA15IDMTC] = lib::clipped(table(AA10::table).record(), AA10::IDF);
            break;
        case level::Department:
            fillDepartmentRow(table(AA11::table).record(), table(BB5::table).record(), row);
            break;
        case level::Device:
        case level::Component: {
            const rt::TableCopy& own = levelTable(n);
            fillDeviceRow(own.record(), n == level::Component, row);
            f[rowField::AA15IDMT] = lib::clipped(own.record(), AA15::IDMT);
            if (n == level::Component)
                f[rowField::AA15IDMTC] = lib::clipped(own.record(), AA15::IDMTC);
            else
                f[rowField::AAA_15] = hasComponents() ? "1" : "0";
            f[rowField::AAA_150] = builtIn(n) ? "1" : "0";
            break;
        }
        default:
            break;
        }
    }

    // Whether the device being filled has components: read with it, or (-1) as the tree found its
    // first component row (a node with children, or one shown open with them).
    bool hasComponents()
    {
        const lib::TreeBrowseRow& row = fillingRow();
        return components_ < 0 ? row.level < 0 || row.loaded != 0 : components_ != 0;
    }

    // AAA_150 of the record read last at the level (a device or a component): whether it has a
    // built-in measuring instrument. Read once, when the ?PRS filter or its row needs it; a record
    // that the tree only looks at (the first component of a contracted device) needs none.
    bool builtIn(int n)
    {
        int& known = builtIn_[std::size_t(n)];
        if (known < 0)
            known = anyWith(table(AA150::table), AA150::KIDMTPP, AA150::IDMT,
                            lib::clipped(levelTable(n).record(), AA15::IDMT))
                        ? 1
                        : 0;
        return known != 0;
    }

    std::array<int, 6> builtIn_{}; // -1: not read yet
    int components_ = 0;           // AAA_15 of the device read last; -1: as the tree found it
};

// A control of the window's resource.
int add(rt::Window& w, rt::ControlKind kind, const char* name, const std::string& text, int number,
        std::vector<std::string> headers = {}, std::string tip = {})
{
    return w.add({kind, name, text, {}, std::move(headers), number, std::move(tip)});
}

// The tree's tab, as the window's resource lays it out; the search tab follows it.
rt::Window& buildTreeTab(rt::Window& w)
{
    using K = rt::ControlKind;
    add(w, K::Sheet, "?SHEET1", "", control::Sheet);
    w.addTab(control::Sheet, "ЛПУ", "?TAB1");
    w.into(control::TabTree);
    add(w, K::Tree, "?Q:BR", "", control::Tree, {""});
    add(w, K::Check, "?NOOS", "Только изделия, не подлежащие индивидуальному учету", control::NOOS, {},
        "До 1000 рублей");
    add(w, K::Label, "?RAA1", "", control::RAA1);
    add(w, K::Check, "?PRU", "Только изделия, подлежащие индивидуальному учету", control::PRU, {},
        "Основные средства");
    add(w, K::Label, "?RAA2", "", control::RAA2);
    add(w, K::Button, "?BSEL", "Выбрать", control::BSEL);
    add(w, K::Button, "?BINS", "Добавить", control::BINS);
    add(w, K::Button, "?BCHAN", "Изменить", control::BCHAN);
    add(w, K::Button, "?BDEL", "Удалить", control::BDEL);
    add(w, K::Button, "?BMOV", "Переместить", control::BMOV);
    add(w, K::Check, "?PRS", "Только средства измерения", control::PRS);
    add(w, K::Button, "?BUSV", "Интенсивность", control::BUSV, {}, "Интенсивность \r\nэксплуатации");
    add(w, K::Check, "?PRF", "Только имеющие формуляр", control::PRF);
    w.into(0);
    return w;
}

// What follows the search tab: the zoom buttons, "Закрыть" and the tree's icons.
rt::Window& buildButtons(rt::Window& w)
{
    using K = rt::ControlKind;
    add(w, K::Button, "?BP", "", control::ZoomIn);
    w.setIcon(control::ZoomIn, "ZOOMIN.BMP");
    add(w, K::Button, "?BM", "", control::ZoomOut);
    w.setIcon(control::ZoomOut, "ZOOMOUT.BMP");
    add(w, K::Button, "?CANCELBUTTON", "Закрыть", control::Close);
    w.setTreeIcons(control::Tree,
                   {"~BUL_B.BMP", "~BUL_R.bmp", "~DWR.ICO", "~fold.bmp", "~FOLD1.BMP", "~pick.ico"});
    return w;
}

// "Кол-во ЛПУ: 3", cut at 20 characters; the caption alone when the count failed (and was told).
std::string counter(const char* text, data::TableHandle t)
{
    return rt::firstChars(lib::counterText(text, table(t)), 20);
}

class EquipmentWindow {
public:
    EquipmentWindow(lib::UpdateForm& form, const std::string& mode)
        : form_(form), mode_(mode), w_("Оснащение конкретного ЛПУ"),
          search_(buildTreeTab(w_), control::Sheet,
                  {"Полное наименование", "Адрес", "Тип ЛПУ", "ЛПУ", "Филиал"}),
          tree_(buildButtons(w_)), edits_(tree_, control::BMOV)
    {
        tree_.edits = &edits_;
    }

    void run()
    {
        const bool selectMode = form_.RQ == glo::request::Select;
        lib::WindowResizer resizer;
        resizer.Init(w_, 0, true);
        if (glo::level() == glo::Level::LPU)
            w_.hide(search_.tab());
        if (selectMode) {
            for (int c : {control::NOOS, control::PRU, control::PRS})
                w_.hide(c);
        } else {
            w_.hide(control::BSEL);
        }
        tree_.INS = control::BINS;
        tree_.CHA = control::BCHAN;
        tree_.DEL = control::BDEL;
        if (selectMode)
            tree_.SEL = control::BSEL;
        search_.open();
        form_.Open(w_, control::Tree);
        lib::ForgetWindow forget{form_};

        rt::Event ev;
        while (w_.next(ev)) {
            resizer.TakeEvent(ev.number);
            if (form_.TakeEvent(ev)) {
                w_.setText(control::RAA1, counter("Кол-во ЛПУ: ", AA1::table));
                w_.setText(control::RAA2, counter("Обособлен. : ", AA10::table));
            }
            if (edits_.takeEvent(ev) || handle(ev))
                continue;
            if (const auto* found = search_.chosen(ev))
                foundRowChosen(*found);
            if (tree_.TakeEvent(ev))
                rowButtons();
        }
        tree_.Kill();
        search_.close();
        resizer.Kill();
    }

private:
    // The window's own events; true when the event ends here.
    bool handle(const rt::Event& ev)
    {
        if (ev.number != rt::event::Accepted)
            return false;
        switch (ev.control) {
        case control::NOOS:
        case control::PRU:
        case control::PRS:
        case control::PRF:
            readFilters();
            tree_.RefreshCurrent();
            rowButtons();
            return true;
        case control::BSEL:
            choose();
            return true;
        case control::ZoomIn:
            lib::ZOOMLIST(w_, control::Tree, "+");
            return true;
        case control::ZoomOut:
            lib::ZOOMLIST(w_, control::Tree, "-");
            return true;
        case control::BMOV:
            edits_.pressMove();
            return true;
        case control::BUSV:
            edits_.showUsage();
            return true;
        case control::Close:
            w_.close();
            return true;
        default:
            if (ev.control != search_.findButton())
                return false;
            search();
            return true;
        }
    }

    void readFilters()
    {
        auto set = [this](int c) { return w_.value(c) == "1"; };
        tree_.filters = {set(control::NOOS), set(control::PRU), set(control::PRS), set(control::PRF)};
    }

    // "Переместить" and "Интенсивность" belong to device and component rows.
    void rowButtons()
    {
        const int n = tree_.rowLevel(w_.choice(control::Tree));
        for (int c : {control::BMOV, control::BUSV})
            n == level::Device || n == level::Component ? w_.unhide(c) : w_.hide(c);
    }

    // "Выбрать": a row of the level the caller asked for is re-read into its level's buffer (a
    // component also into AA15's) and ends the window with response 1; another row does nothing.
    void choose()
    {
        if (form_.RQ != glo::request::Select)
            return;
        const int n = tree_.rowLevel(w_.choice(control::Tree));
        if (n < 0)
            return;
        const std::string m(rt::clip(mode_));
        const bool permitted = m == "1"   ? n == level::Hospital
                               : m == "2" ? n == level::Subordinate
                               : m == "3" ? n == level::Department
                               : m == "4" ? n == level::Device || n == level::Component
                                          : true;
        if (!permitted || !tree_.FetchSelected())
            return;
        if (n == level::Component) {
            const rt::TableCopy& component = table(AAA15::table);
            if (table(AA15::table).getAt(component.position(-1)) != 0) {
                rt::Record& device = table(AA15::table).record();
                for (int i = 0; i < device.fieldCount(); ++i)
                    device.slot(i) = component.record().slot(i);
            }
        }
        form_.RS = 1;
        w_.close();
    }

    // "Найти": the search job fills M_, the list shows what it found.
    void search()
    {
        if (lib::MemoryRow* buffer = lib::threadMemoryBuffer(0)) {
            buffer->text[3].clear();
            buffer->text[4].clear();
        }
        search_.search();
    }

    // The tree's loaded row of the found hospital or subordinate hospital becomes its selected row.
    void foundRowChosen(const std::vector<std::string>& row)
    {
        const long treeRow =
            tree_.rowWithIdentifiers(std::string(rt::clip(row[3])), std::string(rt::clip(row[4])));
        if (treeRow == 0)
            return;
        tree_.SelectRow(treeRow);
        rowButtons();
    }

    lib::UpdateForm& form_;
    const std::string mode_;
    rt::Window w_;
    lib::HospitalSearchTab search_;
    EquipmentTree tree_;
    EquipmentEdits edits_;
};

} // namespace

void TRLPU1()
{
    // GLO:MODE is process-wide: another window may change it while this one is open.
    const std::string mode = glo::process().MODE;
    lib::UpdateForm form;
    form.Init();
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    data::OpenTables tables(std::vector<std::string>(Tables.begin(), Tables.end()));
    EquipmentWindow window(form, mode);
    window.run();
}

} // namespace hospital

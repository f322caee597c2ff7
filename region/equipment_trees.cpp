#include "region/equipment_trees.h"

#include "region/card_steps.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA1.h"
#include "data/tables/AA10.h"
#include "data/tables/AA11.h"
#include "data/tables/AA15.h"
#include "data/tables/AAA15.h"
#include "data/tables/AA_R1.h"
#include "data/tables/S11OKOGU.h"
#include "data/tables/S23OKATOR.h"
#include "data/tables/S2OKATO.h"
#include "library/equipment/equipment_rows.h"
#include "library/globals/globals.h"
#include "library/recordops/device_components.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <functional>

namespace region {

namespace {

constexpr int Found = 0xFFFF00, FoundSelected = 0xFF8000;
constexpr int Removed = 0xFF;
constexpr int Closed = 0xE5E5E5, ClosedSelected = 0xFFC082;

// The row's own field of a device row: AAA_15, 1 when the device has a component.
constexpr std::size_t AAA_15 = 0;

// The fields cleared for a new device copied from another: its own history, placement and papers.
constexpr data::FieldHandle DeviceFields[] = {
    AA15::GODVYP, AA15::PRNAME, AA15::OKPOV, AA15::DSBAL, AA15::BALS,    AA15::DBAL,     AA15::OBNAME,
    AA15::STAT,   AA15::OTS,    AA15::DOP,   AA15::СPO,   AA15::PONAME,  AA15::NAMEN,    AA15::GDE,
    AA15::MINCLI, AA15::KDAY,   AA15::KSMEN, AA15::FIN,   AA15::NAMEFIN, AA15::TRZ,      AA15::STSTAT,
    AA15::IZN,    AA15::VYRS,   AA15::VYRF,  AA15::NAKTP, AA15::NAKTV,   AA15::CONTRACT, AA15::DLPU,
    AA15::NFORM,  AA15::RUDOC,  AA15::FS,    AA15::NDOC};

// The fields cleared for a new component copied from its device: what makes it a product of its own.
constexpr data::FieldHandle ProductFields[] = {
    AA15::TU,       AA15::V,     AA15::ID,        AA15::SYSPR,     AA15::SYSMT,  AA15::NAMEPR,
    AA15::NAMEMT,   AA15::MODEL, AA15::MOD,       AA15::STRICHKOD, AA15::GODVYP, AA15::AMOSROK,
    AA15::GARANT,   AA15::BALS,  AA15::STAT,      AA15::OTS,       AA15::DOP,    AA15::PERIODP,
    AA15::PERIODOB, AA15::SIMN,  AA15::CLAS,      AA15::DIAP,      AA15::RMNAME, AA15::NAMEN,
    AA15::NAME,     AA15::OKCM,  AA15::GOSREESTR, AA15::SIREESTR,  AA15::MINCLI, AA15::KDAY,
    AA15::KSMEN,    AA15::AU,    AA15::PD,        AA15::AG,        AA15::TRZ,    AA15::STSTAT,
    AA15::ED,       AA15::IZN,   AA15::VYRS,      AA15::VYRF,      AA15::COD,    AA15::OKOF,
    AA15::NFORM,    AA15::RUDOC};

rt::TableCopy& table(data::TableHandle t)
{
    return data::threadTable(t.number);
}

std::string clipped(const rt::Record& r, data::FieldHandle f)
{
    return std::string(rt::clip(r.text(f.index)));
}

void clearField(rt::Record& r, data::FieldHandle f)
{
    rt::Record::Slot& s = r.slot(f.index);
    s = rt::Record::Slot();
    if (r.type(f.index) == rt::FieldType::String)
        s.s.assign(r.description().fields[std::size_t(f.index)].size, ' ');
}

void copyRecord(const rt::Record& from, rt::Record& to)
{
    for (int i = 0; i < to.fieldCount(); ++i)
        to.slot(i) = from.slot(i);
}

void colours(rt::TreeRow& row, int text, int background, int selectedText, int selectedBackground)
{
    row.text = text;
    row.background = background;
    row.selectedText = selectedText;
    row.selectedBackground = selectedBackground;
}

// A row starts with one blank cell and default colours.
rt::TreeRow& blankRow(lib::TreeBrowseRow& row)
{
    row.shown.cells.assign(1, std::string());
    colours(row.shown, rt::DefaultColour, rt::DefaultColour, rt::DefaultColour, rt::DefaultColour);
    row.fields.resize(1);
    return row.shown;
}

// A device or component row: the device text, the icon, and red when removed from the balance sheet.
void fillDevice(const rt::Record& device, rt::TreeRow& row, bool found)
{
    row.cells[0] = lib::deviceRowText(device);
    row.icon = 3;
    if (found)
        colours(row, rt::DefaultColour, Found, rt::DefaultColour, FoundSelected);
    else if (device.integer(AA15::DSBAL.index) != 0)
        colours(row, Removed, rt::DefaultColour, Removed, rt::DefaultColour);
}

} // namespace

void addDepartmentLevels(lib::TreeBrowse& tree)
{
    tree.AddLevel(table(AA11::table), AA11::KPP.index, false, true);
    tree.AddRange(AA11::IDF.index, AA10::IDF.index);
    tree.AddLevel(table(AA15::table), AA15::KIDON.index, false, true);
    tree.AddRange(AA15::IDO.index, AA11::IDO.index);
    tree.AddLevel(table(AAA15::table), AAA15::KIDMTC.index, false, true);
    tree.AddRange(AAA15::IDMTC.index, AA15::IDMT.index);
}

void addHospitalLevels(lib::TreeBrowse& tree)
{
    tree.AddLevel(table(AA1::table), AA1::KREG.index, false, true);
    tree.AddRange(AA1::OKATO1.index, S23OKATOR::OKATO1.index);
    tree.AddRange(AA1::GAI.index, S23OKATOR::GAI.index);
    tree.AddRange(AA1::OKATO2.index, S23OKATOR::OKATO2.index);
    tree.AddLevel(table(AA10::table), AA10::KID.index, false, true);
    tree.AddRange(AA10::ID.index, AA1::ID.index);
    addDepartmentLevels(tree);
}

bool inventoryFilterPasses(const rt::Record& device, bool component, bool onlyInventory)
{
    if (!component && !clipped(device, AA15::IDMTC).empty())
        return false;
    return !onlyInventory || device.integer(AA15::PINV.index) != 0;
}

bool deviceHasComponent(rt::TableCopy& components, const std::string& id)
{
    rt::Record& r = components.record();
    r.clear();
    r.setText(AAA15::IDMTC.index, id);
    const int ahead = components.readAhead();
    components.setReadAhead(1);
    const bool found = components.setAtBuffer(AAA15::KIDMTC.index) == 0 && components.next() == 0 &&
                       clipped(r, AAA15::IDMTC) == id;
    components.setReadAhead(ahead);
    return found;
}

// ---- The tree by regions ---------------------------------------------------------------------

RegionEquipmentTree::RegionEquipmentTree(rt::Window& w, int list, const bool& onlyInventory,
                                         const EquipmentHighlight& highlight)
    : lib::TreeBrowse(w, list, false, false, false, false), onlyInventory_(onlyInventory),
      highlight_(highlight), template_(std::make_unique<rt::Record>(table(AA15::table).description()))
{
    template_->clear();
    AddLevel(table(AA_R1::table), AA_R1::KNAME.index, false, true);
    AddLevel(table(S23OKATOR::table), S23OKATOR::KOKATOG.index, false, true);
    AddRange(S23OKATOR::OKATO1.index, AA_R1::OKATO1.index);
    addHospitalLevels(*this);
    readInOneTransaction = true;
}

RegionEquipmentTree::~RegionEquipmentTree() = default;

int RegionEquipmentTree::rowLevel(long row) const
{
    return row >= 1 && row <= long(rows().size()) ? std::abs(rows()[std::size_t(row - 1)].level) : 0;
}

int RegionEquipmentTree::CallBack(int level, int code, int argument)
{
    switch (code) {
    case lib::treeCode::Root: {
        if (level != 0)
            return 2;
        rt::TreeRow& row = blankRow(fillingRow());
        row.cells[0] = lib::regionRootText(glo::atCentre());
        row.icon = 6;
        return 1;
    }
    case lib::treeCode::Read:
        if (level == regionLevel::Department)
            components_ = 0;
        else if (level == regionLevel::Device)
            components_ =
                deviceHasComponent(table(AAA15::table), clipped(table(AA15::table).record(), AA15::IDMT));
        return 0;
    case lib::treeCode::Filter:
        if (level == regionLevel::District)
            return table(S23OKATOR::table).record().integer(S23OKATOR::LVL.index) > 1 ? 1 : 0;
        if (level == regionLevel::Device || level == regionLevel::Component)
            return inventoryFilterPasses(levelTable(level).record(), level == regionLevel::Component,
                                         onlyInventory_)
                       ? 1
                       : 0;
        return 1;
    case lib::treeCode::FillRow:
        fill(level);
        return 0;
    case lib::treeCode::Update:
        return update(level, argument);
    default:
        return 2;
    }
}

void RegionEquipmentTree::fill(int level)
{
    lib::TreeBrowseRow& r = fillingRow();
    rt::TreeRow& row = blankRow(r);
    const int openIcon = r.loaded ? 4 : 3;
    switch (level) {
    case regionLevel::Region:
        row.cells[0] = clipped(table(AA_R1::table).record(), AA_R1::NAME);
        row.icon = 5;
        break;
    case regionLevel::District: {
        const rt::Record& d = table(S23OKATOR::table).record();
        row.cells[0] = clipped(d, S23OKATOR::NAME);
        const bool closed = d.integer(S23OKATOR::NS.index) != 0;
        row.icon = closed ? 2 : openIcon;
        if (closed)
            colours(row, 0, Closed, 0, ClosedSelected);
        break;
    }
    case regionLevel::Hospital:
        row.cells[0] = clipped(table(AA1::table).record(), AA1::NAME);
        row.icon = openIcon;
        break;
    case regionLevel::Subordinate:
        row.cells[0] = clipped(table(AA10::table).record(), AA10::NAME);
        row.icon = openIcon;
        break;
    case regionLevel::Department:
        row.cells[0] = clipped(table(AA11::table).record(), AA11::NAME);
        row.icon = 1;
        break;
    case regionLevel::Device:
        fillDevice(table(AA15::table).record(), row, highlight_.level == 5);
        r.fields[AAA_15] = components_ ? "1" : "0";
        break;
    case regionLevel::Component:
        fillDevice(table(AAA15::table).record(), row, false);
        break;
    default:
        break;
    }
}

void RegionEquipmentTree::beforeInsert()
{
    if (!FetchSelected())
        return;
    const long row = window().choice(list());
    auto& idmtc = glo::process().IDMTC;
    switch (rowLevel(row)) {
    case regionLevel::Department:
        table(AA15::table).record().clear();
        template_->clear();
        idmtc.clear();
        break;
    case regionLevel::Device: {
        const rt::Record& device = table(AA15::table).record();
        copyRecord(device, *template_);
        table(AA11::table).record().setText(AA11::IDO.index, device.text(AA15::IDO.index));
        idmtc.clear();
        if (clipped(device, AA15::PR1) == "9" || rows()[std::size_t(row - 1)].fields[AAA_15] == "1")
            idmtc = clipped(device, AA15::IDMT);
        break;
    }
    case regionLevel::Component: {
        const rt::Record& component = table(AAA15::table).record();
        copyRecord(component, *template_);
        table(AA11::table).record().setText(AA11::IDO.index, component.text(AA15::IDO.index));
        idmtc = clipped(component, AA15::IDMTC);
        break;
    }
    default:
        break;
    }
}

void RegionEquipmentTree::beforeDelete()
{
    if (!FetchSelected())
        return;
    const long row = window().choice(list());
    auto& idmtc = glo::process().IDMTC;
    idmtc.clear();
    if (rowLevel(row) != regionLevel::Device)
        return;
    const rt::Record& device = table(AA15::table).record();
    if (clipped(device, AA15::PR1) == "9" || rows()[std::size_t(row - 1)].fields[AAA_15] == "1")
        idmtc = clipped(device, AA15::IDMT);
}

bool RegionEquipmentTree::takeDetached()
{
    return std::exchange(detached_, false);
}

// The insert of a device (level 6) or of a component or further device (level 7) from the template.
int RegionEquipmentTree::insertDevice(int level)
{
    rt::Record& device = table(AA15::table).record();
    copyRecord(*template_, device);
    template_->clear();
    const bool component = level == regionLevel::Component && !glo::process().IDMTC.empty();
    if (component) {
        for (data::FieldHandle f : ProductFields)
            clearField(device, f);
    } else {
        for (data::FieldHandle f : DeviceFields)
            clearField(device, f);
    }
    const long response = callWith("UPAA15", glo::request::Insert);
    if (response == 1 && level == regionLevel::Component) {
        // The new record is found again through the component level's buffer (the same records);
        // a new device goes to the device level.
        table(AAA15::table).getAt(table(AA15::table).position(-1));
        if (glo::process().IDMTC.empty())
            NEWITEMLEV = regionLevel::Device;
    }
    return int(response);
}

// A change or delete of a component: the card works on it in component mode.
int RegionEquipmentTree::componentForm(int action)
{
    const rt::Record& component = table(AAA15::table).record();
    rt::TableCopy& devices = table(AA15::table);
    devices.record().setText(AA15::IDMT.index, component.text(AAA15::IDMT.index));
    glo::process().IDMTC = clipped(component, AAA15::IDMTC);
    if (devices.get(AA15::KIDMT.index) != 0)
        return 2;
    return int(callWith("UPAA15", action));
}

int RegionEquipmentTree::update(int level, int action)
{
    using namespace glo::request;
    switch (level) {
    case regionLevel::Region:
        return action == Insert || action == Change || action == Delete ? int(callWith("UPAA_R1", action))
                                                                        : 2;
    case regionLevel::Hospital:
        return action == Change ? int(callWith("UPAA1", action)) : 2;
    case regionLevel::Subordinate:
        return action == Insert || action == Change || action == Delete ? int(callWith("UPAA10", action)) : 2;
    case regionLevel::Device:
        if (action == Insert)
            return insertDevice(level);
        if (action == Change) {
            // A change of a device never opens the card in component mode.
            glo::process().IDMTC.clear();
            return int(callWith("UPAA15", action));
        }
        if (action == Delete) {
            const long response = callWith("UPAA15", action);
            auto& idmtc = glo::process().IDMTC;
            if (response == 1 && !idmtc.empty()) {
                lib::FreeComponents(idmtc);
                detached_ = true;
                idmtc.clear();
            }
            return int(response);
        }
        return 2;
    case regionLevel::Component:
        if (action == Insert)
            return insertDevice(level);
        return action == Change || action == Delete ? componentForm(action) : 2;
    default:
        return 2;
    }
}

// ---- The tree by agencies ---------------------------------------------------------------------

AgencyEquipmentTree::AgencyEquipmentTree(rt::Window& w, int list, const bool& onlyInventory,
                                         const EquipmentHighlight& highlight)
    : lib::TreeBrowse(w, list, false, false, false, false), onlyInventory_(onlyInventory),
      highlight_(highlight)
{
    AddLevel(table(S11OKOGU::table), S11OKOGU::KKOD.index, false, true);
    AddLevel(table(S2OKATO::table), S2OKATO::KKOD.index, false, true);
    AddLevel(table(S23OKATOR::table), S23OKATOR::KOKATOG.index, false, true);
    AddRange(S23OKATOR::OKATO1.index, S2OKATO::OKATO1.index);
    AddRange(S23OKATOR::GAI.index, S2OKATO::GAI.index);
    addHospitalLevels(*this);
}

// Whether a hospital of the agency answers the level's test: any at the agency level, in the region
// at the region level, in the district at the district level. The hospitals are read by agency
// through a copy of their own, so that the tree's reading of its hospitals keeps its place.
bool AgencyEquipmentTree::agencyHasHospital(int level)
{
    rt::TableCopy& hospitals = table(AA1::table);
    rt::TableCopy scan(hospitals.description(), hospitals.session());
    if (scan.open(hospitals.path(), hospitals.nameInFile()) != 0)
        return false;
    const rt::Record& region = table(S2OKATO::table).record();
    const rt::Record& district = table(S23OKATOR::table).record();
    rt::Record& h = scan.record();
    h.clear();
    h.setText(AA1::OKOGU.index, agency_);
    if (scan.setAtBuffer(AA1::KOKOGU.index) != 0)
        return false;
    while (scan.next() == 0 && clipped(h, AA1::OKOGU) == agency_) {
        if (level == agencyLevel::Agency)
            return true;
        const bool inRegion = h.text(AA1::OKATO1.index) == region.text(S2OKATO::OKATO1.index) &&
                              h.integer(AA1::GAI.index) == region.integer(S2OKATO::GAI.index);
        if (level == agencyLevel::Region && inRegion)
            return true;
        if (level == agencyLevel::District &&
            h.text(AA1::OKATO1.index) == district.text(S23OKATOR::OKATO1.index) &&
            h.integer(AA1::GAI.index) == district.integer(S23OKATOR::GAI.index) &&
            h.text(AA1::OKATO2.index) == district.text(S23OKATOR::OKATO2.index))
            return true;
    }
    return false;
}

int AgencyEquipmentTree::CallBack(int level, int code, int argument)
{
    switch (code) {
    case lib::treeCode::Root: {
        if (level != 0)
            return 2;
        rt::TreeRow& row = blankRow(fillingRow());
        row.cells[0] = "Ведомства";
        row.icon = 6;
        return 1;
    }
    case lib::treeCode::Read:
        if (level == agencyLevel::Agency)
            agency_ = clipped(table(S11OKOGU::table).record(), S11OKOGU::OKOGU);
        return 0;
    case lib::treeCode::Filter:
        switch (level) {
        case agencyLevel::Agency:
        case agencyLevel::Region:
        case agencyLevel::District:
            return agencyHasHospital(level) ? 1 : 0;
        case agencyLevel::Hospital:
            return clipped(table(AA1::table).record(), AA1::OKOGU) == agency_ ? 1 : 0;
        case agencyLevel::Device:
        case agencyLevel::Component:
            return inventoryFilterPasses(levelTable(level).record(), level == agencyLevel::Component,
                                         onlyInventory_)
                       ? 1
                       : 0;
        default:
            return 1;
        }
    case lib::treeCode::FillRow:
        fill(level);
        return 0;
    case lib::treeCode::Update:
        return update(level, argument);
    default:
        return 2;
    }
}

void AgencyEquipmentTree::fill(int level)
{
    lib::TreeBrowseRow& r = fillingRow();
    rt::TreeRow& row = blankRow(r);
    const int openIcon = r.loaded ? 5 : 3;
    switch (level) {
    case agencyLevel::Agency:
        row.cells[0] = clipped(table(S11OKOGU::table).record(), S11OKOGU::NAME);
        row.icon = 6;
        r.fields[0] = agency_;
        break;
    case agencyLevel::Region:
        row.cells[0] = clipped(table(S2OKATO::table).record(), S2OKATO::NAME);
        row.icon = 2;
        break;
    case agencyLevel::District: {
        const rt::Record& region = table(S2OKATO::table).record();
        const rt::Record& d = table(S23OKATOR::table).record();
        row.cells[0] = districtText(clipped(d, S23OKATOR::NAME), clipped(d, S23OKATOR::OKATO2),
                                    !clipped(region, S2OKATO::OKATO2).empty());
        row.icon = r.loaded ? 5 : 4;
        break;
    }
    case agencyLevel::Hospital: {
        row.cells[0] = clipped(table(AA1::table).record(), AA1::NAME);
        row.icon = openIcon;
        if (highlight_.level == 4)
            colours(row, rt::DefaultColour, Found, rt::DefaultColour, FoundSelected);
        break;
    }
    case agencyLevel::Subordinate:
        row.cells[0] = clipped(table(AA10::table).record(), AA10::NAME);
        row.icon = openIcon;
        break;
    case agencyLevel::Department:
        row.cells[0] = clipped(table(AA11::table).record(), AA11::NAME);
        row.icon = 1;
        break;
    case agencyLevel::Device:
        fillDevice(table(AA15::table).record(), row, highlight_.level == 7);
        break;
    case agencyLevel::Component:
        fillDevice(table(AAA15::table).record(), row, false);
        break;
    default:
        break;
    }
}

int AgencyEquipmentTree::update(int level, int action)
{
    if (action != glo::request::Change)
        return 2;
    switch (level) {
    case agencyLevel::Hospital:
        return int(callWith("UPAA1", action));
    case agencyLevel::Device:
        glo::process().IDMTC.clear();
        return int(callWith("UPAA15", action));
    case agencyLevel::Component: {
        const rt::Record& component = table(AAA15::table).record();
        glo::process().IDMTC = clipped(component, AAA15::IDMTC);
        rt::TableCopy& devices = table(AA15::table);
        copyRecord(component, devices.record());
        table(AA11::table).record().setText(AA11::IDO.index, component.text(AAA15::IDO.index));
        if (devices.get(AA15::KIDMT.index) != 0)
            return 2;
        return int(callWith("UPAA15", action));
    }
    default:
        return 2;
    }
}

std::string districtText(const std::string& name, const std::string& okato2, bool autonomous)
{
    const std::size_t at = autonomous ? 1 : 0;
    const char digit = okato2.size() > at ? okato2[at] : ' ';
    if (digit == '2')
        return name + " р-н";
    if (digit == '4')
        return "г " + name;
    return "пгт " + name;
}

} // namespace region

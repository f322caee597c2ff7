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
#include "library/recordops/record_access.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <array>
#include <cstdlib>
#include <utility>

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
    if (found)
        colours(row, rt::DefaultColour, Found, rt::DefaultColour, FoundSelected);
    else if (device.integer(AA15::DSBAL.index) != 0)
        colours(row, Removed, rt::DefaultColour, Removed, rt::DefaultColour);
}

// Where the rows of a kind come from: the table, the key it is read by, its links to the level
// above (child field, parent field), the field shown (none for a device: its row has a text of its
// own), and the icons of a closed and an opened row (OpenedIcon: the tree's open folder).
struct RowSource {
    data::TableHandle table;
    data::KeyHandle key;
    std::array<std::pair<data::FieldHandle, data::FieldHandle>, 3> links;
    std::size_t linkCount;
    data::FieldHandle name;
    int icon;
    int loadedIcon;
};

constexpr int OpenedIcon = -1;

// By EquipmentRow, in its order.
const RowSource& sourceOf(EquipmentRow row)
{
    using L = std::pair<data::FieldHandle, data::FieldHandle>;
    static const RowSource sources[] = {
        {AA_R1::table, AA_R1::KNAME, {}, 0, AA_R1::NAME, 5, 5},
        {S23OKATOR::table,
         S23OKATOR::KOKATOG,
         {L{S23OKATOR::OKATO1, AA_R1::OKATO1}},
         1,
         S23OKATOR::NAME,
         3,
         OpenedIcon},
        {S11OKOGU::table, S11OKOGU::KKOD, {}, 0, S11OKOGU::NAME, 6, 6},
        {S2OKATO::table, S2OKATO::KKOD, {}, 0, S2OKATO::NAME, 2, 2},
        {S23OKATOR::table,
         S23OKATOR::KOKATOG,
         {L{S23OKATOR::OKATO1, S2OKATO::OKATO1}, L{S23OKATOR::GAI, S2OKATO::GAI}},
         2,
         S23OKATOR::NAME,
         4,
         5},
        {AA1::table,
         AA1::KREG,
         {L{AA1::OKATO1, S23OKATOR::OKATO1}, L{AA1::GAI, S23OKATOR::GAI}, L{AA1::OKATO2, S23OKATOR::OKATO2}},
         3,
         AA1::NAME,
         3,
         OpenedIcon},
        {AA10::table, AA10::KID, {L{AA10::ID, AA1::ID}}, 1, AA10::NAME, 3, OpenedIcon},
        {AA11::table, AA11::KPP, {L{AA11::IDF, AA10::IDF}}, 1, AA11::NAME, 1, 1},
        {AA15::table, AA15::KIDON, {L{AA15::IDO, AA11::IDO}}, 1, {}, 3, 3},
        {AAA15::table, AAA15::KIDMTC, {L{AAA15::IDMTC, AA15::IDMT}}, 1, {}, 3, 3},
    };
    return sources[std::size_t(row)];
}

void addLevel(lib::TreeBrowse& tree, EquipmentRow row)
{
    const RowSource& s = sourceOf(row);
    tree.AddLevel(table(s.table), s.key.index, false, true);
    for (std::size_t i = 0; i < s.linkCount; ++i)
        tree.AddRange(s.links[i].first.index, s.links[i].second.index);
}

// The levels from a kind of row to the components.
void addLevels(lib::TreeBrowse& tree, EquipmentRow from)
{
    for (int r = int(from); r <= int(EquipmentRow::Component); ++r)
        addLevel(tree, EquipmentRow(r));
}

} // namespace

void addDepartmentLevels(lib::TreeBrowse& tree)
{
    addLevels(tree, EquipmentRow::Department);
}

void addHospitalLevels(lib::TreeBrowse& tree)
{
    addLevels(tree, EquipmentRow::Hospital);
}

bool inventoryFilterPasses(const rt::Record& device, bool component, bool onlyInventory)
{
    if (!component && !lib::clipped(device, AA15::IDMTC).empty())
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
                       lib::clipped(r, AAA15::IDMTC) == id;
    components.setReadAhead(ahead);
    return found;
}

// ---- The two trees ----------------------------------------------------------------------------

const EquipmentTreeShape& regionTreeShape()
{
    using R = EquipmentRow;
    static const EquipmentTreeShape shape{"",
                                          4,
                                          {{R::Region, "UPAA_R1", true},
                                           {R::District},
                                           {R::Hospital, "UPAA1"},
                                           {R::Subordinate, "UPAA10", true},
                                           {R::Department},
                                           {R::Device, "UPAA15", true, 5},
                                           {R::Component, "UPAA15", true}}};
    return shape;
}

const EquipmentTreeShape& agencyTreeShape()
{
    using R = EquipmentRow;
    static const EquipmentTreeShape shape{"Ведомства",
                                          5,
                                          {{R::Agency},
                                           {R::AgencyRegion},
                                           {R::AgencyDistrict},
                                           {R::Hospital, "UPAA1", false, 4},
                                           {R::Subordinate},
                                           {R::Department},
                                           {R::Device, "UPAA15", false, 7},
                                           {R::Component, "UPAA15"}}};
    return shape;
}

EquipmentTree::EquipmentTree(rt::Window& w, int list, const EquipmentTreeShape& shape,
                             const bool& onlyInventory, const EquipmentHighlight& highlight)
    : lib::TreeBrowse(w, list, false, false, false, false), shape_(shape), onlyInventory_(onlyInventory),
      highlight_(highlight), template_(std::make_unique<rt::Record>(table(AA15::table).description()))
{
    template_->clear();
    for (const EquipmentLevel& l : shape_.levels)
        addLevel(*this, l.row);
    // The tree by regions reads each load in one transaction; the tree by agencies reads its
    // hospitals through a copy of their own as it goes.
    readInOneTransaction = !byAgency();
}

EquipmentTree::~EquipmentTree() = default;

EquipmentRow EquipmentTree::rowOf(int level) const
{
    return shape_.levels[std::size_t(level - 1)].row;
}

bool EquipmentTree::byAgency() const
{
    return shape_.levels.front().row == EquipmentRow::Agency;
}

int EquipmentTree::rowLevel(long row) const
{
    return row >= 1 && row <= long(rows().size()) ? std::abs(rows()[std::size_t(row - 1)].level) : 0;
}

int EquipmentTree::CallBack(int level, int code, int argument)
{
    if (code == lib::treeCode::Root) {
        if (level != 0)
            return 2;
        rt::TreeRow& row = blankRow(fillingRow());
        row.cells[0] = *shape_.root ? std::string(shape_.root) : lib::regionRootText(glo::atCentre());
        row.icon = 6;
        return 1;
    }
    if (level < 1 || level > int(shape_.levels.size()))
        return 2;
    switch (code) {
    case lib::treeCode::Read:
        read(rowOf(level));
        return 0;
    case lib::treeCode::Filter:
        return passes(level, rowOf(level)) ? 1 : 0;
    case lib::treeCode::FillRow:
        fill(level);
        return 0;
    case lib::treeCode::Update:
        return update(level, argument);
    default:
        return 2;
    }
}

void EquipmentTree::read(EquipmentRow row)
{
    switch (row) {
    case EquipmentRow::Agency:
        agency_ = lib::clipped(table(S11OKOGU::table).record(), S11OKOGU::OKOGU);
        break;
    // The tree by regions marks the devices that have a component (AAA_15) for its insert and delete.
    case EquipmentRow::Department:
        if (!byAgency())
            components_ = 0;
        break;
    case EquipmentRow::Device:
        if (!byAgency())
            components_ = deviceHasComponent(table(AAA15::table),
                                             lib::clipped(table(AA15::table).record(), AA15::IDMT));
        break;
    default:
        break;
    }
}

bool EquipmentTree::passes(int level, EquipmentRow row)
{
    switch (row) {
    case EquipmentRow::District:
        return table(S23OKATOR::table).record().integer(S23OKATOR::LVL.index) > 1;
    case EquipmentRow::Agency:
    case EquipmentRow::AgencyRegion:
    case EquipmentRow::AgencyDistrict:
        return agencyHasHospital(row);
    case EquipmentRow::Hospital:
        return !byAgency() || lib::clipped(table(AA1::table).record(), AA1::OKOGU) == agency_;
    case EquipmentRow::Device:
    case EquipmentRow::Component:
        return inventoryFilterPasses(levelTable(level).record(), row == EquipmentRow::Component,
                                     onlyInventory_);
    default:
        return true;
    }
}

void EquipmentTree::fill(int level)
{
    const EquipmentLevel& l = shape_.levels[std::size_t(level - 1)];
    const RowSource& source = sourceOf(l.row);
    lib::TreeBrowseRow& r = fillingRow();
    rt::TreeRow& row = blankRow(r);
    const int loadedIcon = source.loadedIcon == OpenedIcon ? shape_.openedIcon : source.loadedIcon;
    row.icon = r.loaded ? loadedIcon : source.icon;
    const bool found = l.foundAt != 0 && highlight_.level == l.foundAt;
    const rt::Record& record = table(source.table).record();
    switch (l.row) {
    case EquipmentRow::Device:
    case EquipmentRow::Component:
        fillDevice(record, row, found);
        if (l.row == EquipmentRow::Device && !byAgency())
            r.fields[AAA_15] = components_ ? "1" : "0";
        return;
    case EquipmentRow::AgencyDistrict:
        row.cells[0] =
            districtText(lib::clipped(record, S23OKATOR::NAME), lib::clipped(record, S23OKATOR::OKATO2),
                         !lib::clipped(table(S2OKATO::table).record(), S2OKATO::OKATO2).empty());
        return;
    default:
        break;
    }
    row.cells[0] = lib::clipped(record, source.name);
    if (found)
        colours(row, rt::DefaultColour, Found, rt::DefaultColour, FoundSelected);
    if (l.row == EquipmentRow::Agency)
        r.fields[0] = agency_;
    if (l.row == EquipmentRow::District && record.integer(S23OKATOR::NS.index) != 0) {
        row.icon = 2;
        colours(row, 0, Closed, 0, ClosedSelected);
    }
}

bool EquipmentTree::deviceHoldsComponents(long row) const
{
    const rt::Record& device = table(AA15::table).record();
    return lib::clipped(device, AA15::PR1) == "9" || rows()[std::size_t(row - 1)].fields[AAA_15] == "1";
}

void EquipmentTree::beforeInsert()
{
    if (!FetchSelected())
        return;
    const long row = window().choice(list());
    auto& idmtc = glo::process().IDMTC;
    const int level = rowLevel(row);
    if (level == 0)
        return;
    switch (rowOf(level)) {
    case EquipmentRow::Department:
        table(AA15::table).record().clear();
        template_->clear();
        idmtc.clear();
        break;
    case EquipmentRow::Device: {
        const rt::Record& device = table(AA15::table).record();
        copyRecord(device, *template_);
        table(AA11::table).record().setText(AA11::IDO.index, device.text(AA15::IDO.index));
        idmtc.clear();
        if (deviceHoldsComponents(row))
            idmtc = lib::clipped(device, AA15::IDMT);
        break;
    }
    case EquipmentRow::Component: {
        const rt::Record& component = table(AAA15::table).record();
        copyRecord(component, *template_);
        table(AA11::table).record().setText(AA11::IDO.index, component.text(AA15::IDO.index));
        idmtc = lib::clipped(component, AA15::IDMTC);
        break;
    }
    default:
        break;
    }
}

void EquipmentTree::beforeDelete()
{
    if (!FetchSelected())
        return;
    const long row = window().choice(list());
    auto& idmtc = glo::process().IDMTC;
    idmtc.clear();
    const int level = rowLevel(row);
    if (level != 0 && rowOf(level) == EquipmentRow::Device && deviceHoldsComponents(row))
        idmtc = lib::clipped(table(AA15::table).record(), AA15::IDMT);
}

bool EquipmentTree::takeDetached()
{
    return std::exchange(detached_, false);
}

// The insert of a device (its own level) or of a component or further device (the component level)
// from the template.
int EquipmentTree::insertDevice(int level)
{
    rt::Record& device = table(AA15::table).record();
    copyRecord(*template_, device);
    template_->clear();
    const bool atComponents = rowOf(level) == EquipmentRow::Component;
    const bool component = atComponents && !glo::process().IDMTC.empty();
    if (component) {
        for (data::FieldHandle f : ProductFields)
            clearField(device, f);
    } else {
        for (data::FieldHandle f : DeviceFields)
            clearField(device, f);
    }
    const long response = callWith("UPAA15", glo::request::Insert);
    if (response == 1 && atComponents) {
        // The new record is found again through the component level's buffer (the same records);
        // a new device goes to the device level.
        table(AAA15::table).getAt(table(AA15::table).position(-1));
        if (glo::process().IDMTC.empty())
            NEWITEMLEV = level - 1;
    }
    return int(response);
}

// The delete of a device: the components of a deleted set are detached from it.
int EquipmentTree::deleteDevice()
{
    const long response = callWith("UPAA15", glo::request::Delete);
    auto& idmtc = glo::process().IDMTC;
    if (response == 1 && !idmtc.empty()) {
        lib::FreeComponents(idmtc);
        detached_ = true;
        idmtc.clear();
    }
    return int(response);
}

// A change or delete of a component: the card works on it in component mode. The tree by agencies
// reads no department of its own above a component, so the component's is set.
int EquipmentTree::componentForm(int action)
{
    const rt::Record& component = table(AAA15::table).record();
    rt::TableCopy& devices = table(AA15::table);
    glo::process().IDMTC = lib::clipped(component, AAA15::IDMTC);
    if (byAgency()) {
        copyRecord(component, devices.record());
        table(AA11::table).record().setText(AA11::IDO.index, component.text(AAA15::IDO.index));
    } else {
        devices.record().setText(AA15::IDMT.index, component.text(AAA15::IDMT.index));
    }
    if (devices.get(AA15::KIDMT.index) != 0)
        return 2;
    return int(callWith("UPAA15", action));
}

// A press on a level opens its card: a change on any level that has one, an insert and a delete
// only where the level's card writes.
int EquipmentTree::update(int level, int action)
{
    using namespace glo::request;
    const EquipmentLevel& l = shape_.levels[std::size_t(level - 1)];
    const bool allowed = action == Change || (l.writes && (action == Insert || action == Delete));
    if (l.card == nullptr || !allowed)
        return 2;
    switch (l.row) {
    case EquipmentRow::Device:
        if (action == Insert)
            return insertDevice(level);
        if (action == Delete)
            return deleteDevice();
        // A change of a device never opens the card in component mode.
        glo::process().IDMTC.clear();
        return int(callWith(l.card, action));
    case EquipmentRow::Component:
        return action == Insert ? insertDevice(level) : componentForm(action);
    default:
        return int(callWith(l.card, action));
    }
}

// Whether a hospital of the agency answers the level's test: any at the agency level, in the region
// at the region level, in the district at the district level. The hospitals are read by agency
// through a copy of their own, so that the tree's reading of its hospitals keeps its place.
bool EquipmentTree::agencyHasHospital(EquipmentRow row)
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
    while (scan.next() == 0 && lib::clipped(h, AA1::OKOGU) == agency_) {
        if (row == EquipmentRow::Agency)
            return true;
        const bool inRegion = h.text(AA1::OKATO1.index) == region.text(S2OKATO::OKATO1.index) &&
                              h.integer(AA1::GAI.index) == region.integer(S2OKATO::GAI.index);
        if (row == EquipmentRow::AgencyRegion && inRegion)
            return true;
        if (row == EquipmentRow::AgencyDistrict &&
            h.text(AA1::OKATO1.index) == district.text(S23OKATOR::OKATO1.index) &&
            h.integer(AA1::GAI.index) == district.integer(S23OKATOR::GAI.index) &&
            h.text(AA1::OKATO2.index) == district.text(S23OKATOR::OKATO2.index))
            return true;
    }
    return false;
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

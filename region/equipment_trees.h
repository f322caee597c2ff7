// The two equipment trees of the region's window "Оснащение": the tree by regions (region > district >
// hospital > subordinate hospital > department > device > component), which opens the cards of the
// region, the hospitals and the devices for insert, change and delete, and the tree by governing
// agencies (agency > region > district > hospital > ...), which only opens them for a change.
#pragma once

#include "library/browse/tree_browse.h"

#include <memory>
#include <string>
#include <vector>

namespace rt {
class Record;
class TableCopy;
} // namespace rt

namespace region {

// The highlight level of the window: which rows a search colours (0 none; 3 the hospital search of
// the tree by regions, which colours nothing; 5 the devices of the tree by regions; 4 the hospitals
// and 7 the devices of the tree by agencies).
struct EquipmentHighlight {
    int level = 0;
};

// The levels of the tree by regions.
namespace regionLevel {
constexpr int Region = 1, District = 2, Hospital = 3, Subordinate = 4, Department = 5, Device = 6,
              Component = 7;
}

// The levels of the tree by agencies.
namespace agencyLevel {
constexpr int Agency = 1, Region = 2, District = 3, Hospital = 4, Subordinate = 5, Department = 6, Device = 7,
              Component = 8;
}

// The levels below a subordinate hospital (AA10): its departments, their devices and the devices'
// components, each limited to its parent.
void addDepartmentLevels(lib::TreeBrowse& tree);
// The levels below a district (S23OKATOR): its hospitals, their subordinate hospitals and the levels
// below those.
void addHospitalLevels(lib::TreeBrowse& tree);

// Whether the device (component false) or component in the record passes the inventory filter of
// a tree: a device only when it is no component, and with the filter on only an individually
// accounted record.
bool inventoryFilterPasses(const rt::Record& device, bool component, bool onlyInventory);

// Whether a component of the device with this id exists: one keyed read of the component table.
bool deviceHasComponent(rt::TableCopy& components, const std::string& id);

// A district's text in the tree by agencies, by its type digit (the second character of its OKATO2
// code when its region's OKATO2 is not blank, else the first): "2" a district, "4" a town, any
// other an urban settlement.
std::string districtText(const std::string& name, const std::string& okato2, bool autonomous);

// What a row of an equipment tree shows: the record of one table at one place in the hierarchy.
enum class EquipmentRow {
    Region,         // AA_R1, the top of the tree by regions
    District,       // S23OKATOR under a region, grey when closed
    Agency,         // S11OKOGU, the top of the tree by agencies
    AgencyRegion,   // S2OKATO under an agency
    AgencyDistrict, // S23OKATOR under an agency's region, its name with its type
    Hospital,       // AA1
    Subordinate,    // AA10
    Department,     // AA11
    Device,         // AA15
    Component,      // AAA15
};

// One level of an equipment tree, from level 1 down: what its rows are, the card a press opens on
// them (none: the level opens nothing), whether the card also adds and deletes (else it only
// changes), and the highlight level whose search colours its rows (0 none).
struct EquipmentLevel {
    EquipmentRow row;
    const char* card = nullptr;
    bool writes = false;
    int foundAt = 0;
};

// An equipment tree: its root row's text (empty: the region's or the centre's), the icon of an open
// folder in its icon list, and its levels.
struct EquipmentTreeShape {
    const char* root;
    int openedIcon;
    std::vector<EquipmentLevel> levels;
};

// The tree by regions and the tree by agencies.
const EquipmentTreeShape& regionTreeShape();
const EquipmentTreeShape& agencyTreeShape();

class EquipmentTree final : public lib::TreeBrowse {
public:
    EquipmentTree(rt::Window& w, int list, const EquipmentTreeShape& shape, const bool& onlyInventory,
                  const EquipmentHighlight& highlight);
    ~EquipmentTree() override;

    int CallBack(int level, int code, int argument) override;

    // The steps of "Добавить" and "Удалить" before the tree handles the press: the selected row's
    // record is re-read and the device template, the department and GLO:IDMTC are set by its level.
    void beforeInsert();
    void beforeDelete();
    // The components of a deleted device were detached: the tree is to be refreshed.
    bool takeDetached();

    int rowLevel(long row) const;

private:
    EquipmentRow rowOf(int level) const;
    bool byAgency() const;
    void read(EquipmentRow row);
    bool passes(int level, EquipmentRow row);
    void fill(int level);
    int update(int level, int action);
    int insertDevice(int level);
    int deleteDevice();
    int componentForm(int action);
    bool agencyHasHospital(EquipmentRow row);
    // Whether the device row read last is marked as having a component (AAA_15 "1") or is a set.
    bool deviceHoldsComponents(long row) const;

    const EquipmentTreeShape& shape_;
    const bool& onlyInventory_;
    const EquipmentHighlight& highlight_;
    int components_ = 0; // AAA_15 of the device read last
    bool detached_ = false;
    std::string agency_; // the agency code of the rows being read
    // The device template: the record "Добавить" copies, kept from the press to the insert.
    std::unique_ptr<rt::Record> template_;
};

} // namespace region

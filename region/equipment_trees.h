// The two equipment trees of the region's window "Оснащение": the tree by regions (region > district >
// hospital > subordinate hospital > department > device > component), which opens the cards of the
// region, the hospitals and the devices for insert, change and delete, and the tree by governing
// agencies (agency > region > district > hospital > ...), which only opens them for a change.
#pragma once

#include "library/browse/tree_browse.h"

#include <memory>
#include <string>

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

class RegionEquipmentTree final : public lib::TreeBrowse {
public:
    RegionEquipmentTree(rt::Window& w, int list, const bool& onlyInventory,
                        const EquipmentHighlight& highlight);
    ~RegionEquipmentTree() override;

    int CallBack(int level, int code, int argument) override;

    // The steps of "Добавить" and "Удалить" before the tree handles the press: the selected row's
    // record is re-read and the device template, the department and GLO:IDMTC are set by its level.
    void beforeInsert();
    void beforeDelete();
    // The components of a deleted device were detached: the tree is to be refreshed.
    bool takeDetached();

    int rowLevel(long row) const;

private:
    int update(int level, int action);
    int insertDevice(int level);
    int componentForm(int action);
    void fill(int level);

    const bool& onlyInventory_;
    const EquipmentHighlight& highlight_;
    int components_ = 0; // AAA_15 of the device read last
    bool detached_ = false;
    // The device template: the record "Добавить" copies, kept from the press to the insert.
    std::unique_ptr<rt::Record> template_;
};

class AgencyEquipmentTree final : public lib::TreeBrowse {
public:
    AgencyEquipmentTree(rt::Window& w, int list, const bool& onlyInventory,
                        const EquipmentHighlight& highlight);

    int CallBack(int level, int code, int argument) override;

private:
    bool agencyHasHospital(int level);
    void fill(int level);
    int update(int level, int action);

    const bool& onlyInventory_;
    const EquipmentHighlight& highlight_;
    std::string agency_; // the agency code of the rows being read
};

} // namespace region

// What the equipment trees of a hospital and of the region show for a department, a device and a
// component: the row's text, colours and icon, and whether the filter check boxes let a device or
// component through; the root text of the region's trees.
// A device's record is AA15's, a component's the alias AAA15's; both have AA15's layout, so the
// functions read either through AA15's field handles.
#pragma once

#include <string>
#include <string_view>

namespace rt {
class Record;
struct TreeRow;
} // namespace rt

namespace lib {

// The tree's icon numbers (its icon list, from 1).
namespace equipmentIcon {
constexpr int Department = 1;            // "~BUL_B.BMP"
constexpr int SubordinateHospital = 2;   // "~BUL_R.bmp"
constexpr int SubordinateDepartment = 3; // "~DWR.ICO"
constexpr int Device = 4;                // "~fold.bmp"; also a hospital
constexpr int DeviceWithStatus = 5;      // "~FOLD1.BMP"
constexpr int Root = 6;                  // "~pick.ico"
} // namespace equipmentIcon

// The four filter check boxes of the tree, set or not.
struct EquipmentFilters {
    bool NOOS = false; // only devices outside individual accounting (no fixed-asset code)
    bool PRU = false;  // only individually accounted devices
    bool PRS = false;  // only measuring instruments
    bool PRF = false;  // only devices with a formular
};

// The status digit AA15:PR1 above 0 ("1" to "9").
bool statusAboveZero(std::string_view status);

// The name of a device's status (AA15:PR1): "Нет в наличии" (1), "Заявлено" (2), "Заявка
// подтверждена" (3), "Группа/Набор/Комплект" (9); blank for any other.
std::string deviceStatusText(std::string_view status);

// Name, two blanks, model and the suffix of the status or the accounting kind; at most 255
// characters.
std::string deviceRowText(const rt::Record& device);

// Text, colours and icon of a device row (component false) or a component row.
void fillDeviceRow(const rt::Record& device, bool component, rt::TreeRow& row);

// Text, colours and icon of a department row; kind is the BB5 record read for it (cleared when
// the department's kind was not found).
void fillDepartmentRow(const rt::Record& department, const rt::Record& kind, rt::TreeRow& row);

// Whether the filters show the record as a device row (component false) or a component row;
// builtIn: the record has at least one built-in measuring instrument (AA150).
bool deviceRowShown(const rt::Record& device, bool builtIn, bool component, const EquipmentFilters& filters);

// The root text of the region's equipment trees: the federal centre at exactly "CENTER", the
// regional centre at every other level.
std::string regionRootText(bool centre);

} // namespace lib

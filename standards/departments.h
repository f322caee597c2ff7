// The hospital departments (BB5), the dictionary every hospital's departments, the equipment
// standards and the hospital-type tables refer to by code: the browse "BRBB5" with its hand-made
// tree, the form "UPBB5" and the picker "BRABB5" of a replacing department (over ABB5).
#pragma once

namespace lib {
struct DictionaryDescription;
}

namespace standards {

const lib::DictionaryDescription& departments();      // BB5: "BRBB5", "UPBB5"
const lib::DictionaryDescription& departmentPicker(); // ABB5: "BRABB5"
void registerDepartments();

// Control names of the browse's tree group, beside the shape's up and down buttons.
namespace departmentControl {
inline constexpr const char* LevelLeft = "?LevelLeft";
inline constexpr const char* LevelRight = "?LevelRight";
inline constexpr const char* Move = "?Move";
// The form's button that enables the protected fields, and the replacing department's picker.
inline constexpr const char* Unlock = "?Unlock";
inline constexpr const char* PickReplacement = "?PickReplacement";
} // namespace departmentControl

} // namespace standards

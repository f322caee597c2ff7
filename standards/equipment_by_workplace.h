// "Оснащение" ("BROCN"): the equipment standard by workplace, started from the centre's menu.
#pragma once

namespace standards {

// Opens its own tables and returns once the window is closed, so a caller needs to prepare
// nothing.
void BROCN();
// Has to run before "BROCN" is called by name.
void registerEquipmentByWorkplace();

namespace equipmentControl {
// Controls are created under these names, and the code also finds some by name, as with Workplaces
// and Sheet through controlNumber(). Use the constant on both sides so that the two cannot drift
// apart.
inline constexpr const char* Workplaces = "?Workplaces";
inline constexpr const char* InsertWorkplace = "?InsertWorkplace";
inline constexpr const char* ChangeWorkplace = "?ChangeWorkplace";
inline constexpr const char* DeleteWorkplace = "?DeleteWorkplace";
inline constexpr const char* FindWorkplace = "?FindWorkplace";
inline constexpr const char* Kinds = "?Kinds";
inline constexpr const char* KindCount = "?KindCount";
inline constexpr const char* InsertKind = "?InsertKind";
inline constexpr const char* ChangeKind = "?ChangeKind";
inline constexpr const char* DeleteKind = "?DeleteKind";
inline constexpr const char* Sheet = "?Sheet";
inline constexpr const char* ProductsTab = "?ProductsTab";
inline constexpr const char* TypesTab = "?TypesTab";
inline constexpr const char* Products = "?Products";
inline constexpr const char* ProductCount = "?ProductCount";
inline constexpr const char* TypeCount = "?TypeCount";
} // namespace equipmentControl

} // namespace standards

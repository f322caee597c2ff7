// "Отделение - вид и РМ", BRBB5PR: the department kinds with the device kinds, medical services and
// workplaces linked to each, every link written at once by a press. With request 4 "Выбрать" picks
// the current department into the BB5 buffer.
#pragma once

namespace standards {

void BRBB5PR();
void registerDepartmentLinks();

namespace departmentLinkControl {
inline constexpr const char* Departments = "?Q:BR";
inline constexpr const char* ShowDeletedDepartments = "?DOT";
inline constexpr const char* Find = "?BFIND";
inline constexpr const char* Select = "?BSEL";
inline constexpr const char* Close = "?Close";
inline constexpr const char* Sheet = "?SHEET";
// Tab "Вид".
inline constexpr const char* Kinds = "?Q:BR:5";
inline constexpr const char* AllKinds = "?Q:BR:6";
inline constexpr const char* AddKind = "?BA5";
inline constexpr const char* RemoveKind = "?BD5";
inline constexpr const char* ShowDeletedKinds = "?DL";
inline constexpr const char* FindKind = "?BFIND:4";
inline constexpr const char* KindCount = "?KindCount";
// Tab "ПМУ".
inline constexpr const char* ServiceTree = "?Q:BR:3";
inline constexpr const char* Services = "?Q:BR:4";
inline constexpr const char* AddService = "?BAD";
inline constexpr const char* RemoveService = "?BDL";
inline constexpr const char* FindService = "?BFIND:3";
inline constexpr const char* ServiceCount = "?COUNT1";
// Tab "РМ".
inline constexpr const char* Workplaces = "?Q:BR:1";
inline constexpr const char* AllWorkplaces = "?Q:BR:2";
inline constexpr const char* AddWorkplace = "?BA";
inline constexpr const char* RemoveWorkplace = "?BD";
inline constexpr const char* FindWorkplace = "?BFIND:2";
inline constexpr const char* WorkplaceCount = "?WorkplaceCount";
} // namespace departmentLinkControl

} // namespace standards

// "ЛПУ - отделение - вид", BRPOWER: the standard equipment table of a department in a hospital
// type, the device kinds it holds (LOV) and their quantities at each capacity level (LM), now and in
// perspective; kinds are taken over from the department's kinds for all types (LV). The workplaces
// of the department that use the kind in the type are listed beside; "..." hands the selection to
// the report job. Answers 2.
#pragma once

namespace standards {

void BRPOWER();
void registerTypeEquipment();

namespace typeEquipmentControl {
inline constexpr const char* Types = "?Q:BR:1";
inline constexpr const char* Departments = "?Q:BR:2";
inline constexpr const char* ShowDeleted = "?DL";
inline constexpr const char* ChangeDepartments = "?BCH";
inline constexpr const char* Kinds = "?Q:BR:3";
inline constexpr const char* Levels = "?Q:BR:4";
inline constexpr const char* AllKinds = "?Q:BR:6";
inline constexpr const char* Quantity = "?KOL";
inline constexpr const char* Perspective = "?KOL1";
inline constexpr const char* TakeOne = "?BA2";
inline constexpr const char* TakeAll = "?BADALL2";
inline constexpr const char* RemoveOne = "?BD2";
inline constexpr const char* RemoveAll = "?BDELKALL";
inline constexpr const char* ChangeKinds = "?BCH6";
inline constexpr const char* Report = "?BJOB";
inline constexpr const char* Workplaces = "?Q";
inline constexpr const char* Count = "?SREC";
} // namespace typeEquipmentControl

} // namespace standards

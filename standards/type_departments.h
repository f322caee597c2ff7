// "ЛПУ - отделение - мощность", BRB2P: the departments linked to each hospital type and the capacity
// levels of each link, written at once by the buttons; "..." hands the chosen type, link and level
// to the report job. Answers 2.
#pragma once

namespace standards {

void BRB2P();
void registerTypeDepartments();

namespace typeDepartmentControl {
inline constexpr const char* Types = "?Q:BR:1";
inline constexpr const char* TypeCount = "?TypeCount";
inline constexpr const char* Departments = "?Q:BR:2";
inline constexpr const char* DepartmentCount = "?DepartmentCount";
inline constexpr const char* Locator = "?LOC";
inline constexpr const char* ShowDeleted = "?DL";
inline constexpr const char* Find = "?BFIND";
inline constexpr const char* Link = "?BA";
inline constexpr const char* Unlink = "?BD";
inline constexpr const char* Linked = "?Q:BR:3";
inline constexpr const char* TypesOfDepartment = "?Q:BR:4";
inline constexpr const char* Levels = "?Q:BR:5";
inline constexpr const char* Level = "?MX";
inline constexpr const char* AddLevel = "?B1";
inline constexpr const char* ChangeLevel = "?B2";
inline constexpr const char* DeleteLevel = "?B3";
inline constexpr const char* Report = "?BJOB";
} // namespace typeDepartmentControl

} // namespace standards

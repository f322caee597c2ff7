// "Врачебные должности", BRDS1: the staff positions with the workplaces (DS2) and medical services
// (DP3) linked to each, every link written at once by a press; the positions themselves through
// the form "UPDS1". With request 4 "Выбрать" picks the current position into the DS1 buffer.
#pragma once

namespace standards {

void BRDS1();
void registerPositionLinks();

namespace positionLinkControl {
inline constexpr const char* Positions = "?Q:BR";
inline constexpr const char* Insert = "?BINS";
inline constexpr const char* Change = "?BCHAN";
inline constexpr const char* Delete = "?BDEL";
inline constexpr const char* Find = "?BFIND";
inline constexpr const char* Select = "?BSEL";
inline constexpr const char* Close = "?Close";
inline constexpr const char* Sheet = "?SHEET";
inline constexpr const char* Workplaces = "?Q:BR:1";
inline constexpr const char* AllWorkplaces = "?Q:BR:2";
inline constexpr const char* AddWorkplace = "?BA";
inline constexpr const char* RemoveWorkplace = "?BD";
inline constexpr const char* FindWorkplace = "?BFIND:2";
inline constexpr const char* ServiceTree = "?Q:BR:3";
inline constexpr const char* Services = "?Q:BR:4";
inline constexpr const char* AddService = "?BAD";
inline constexpr const char* RemoveService = "?BDL";
inline constexpr const char* FindService = "?BFIND:3";
} // namespace positionLinkControl

} // namespace standards

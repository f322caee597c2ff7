// The workplaces of one device kind, "BRBB4V": which workplaces require the kind, linked and
// unlinked with a press, and their quantities per hospital type. The kinds dictionary calls it by
// name with the kind in the BB4 buffer.
#pragma once

namespace standards {

void BRBB4V();
void registerKindWorkplaces();

namespace kindWorkplaceControl {
inline constexpr const char* KindName = "?KindName";
inline constexpr const char* Requirements = "?Requirements";
inline constexpr const char* FreeWorkplaces = "?FreeWorkplaces";
inline constexpr const char* Link = "?Link";
inline constexpr const char* Unlink = "?Unlink";
inline constexpr const char* Find = "?FindWorkplace";
} // namespace kindWorkplaceControl

} // namespace standards

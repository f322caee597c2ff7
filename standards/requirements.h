// The requirements of the equipment standard by workplace (D1): the form "UPD1" of one device kind
// a workplace requires, with the quantities per hospital type (D1T) in its quantity editor.
#pragma once

namespace standards {

void UPD1();
void registerRequirements();

namespace requirementControl {
inline constexpr const char* ChooseKind = "?ChooseKind";
}

} // namespace standards

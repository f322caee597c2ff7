// The workplaces (BB3) of the equipment standard: the workplace form "UPBB3", whose code the user
// types; a changed code is carried into the requirements, quantities, department and position links
// of the workplace, and a workplace in use is not deleted.
#pragma once

namespace lib {
struct DictionaryDescription;
}

namespace standards {

const lib::DictionaryDescription& workplaceForm(); // BB3: "UPBB3"
void registerWorkplaces();

} // namespace standards

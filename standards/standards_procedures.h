// The equipment standards: their windows, each registered by its name for the frame's menu, the
// call by name and the windows of other subsystems.
#pragma once

namespace lib {
struct InstallationPart;
}

namespace standards {

// Registers every window of this folder in the procedure registry.
void registerStandardsProcedures();
// The folder's share of the program's installation: the registrations.
lib::InstallationPart installationPart();

} // namespace standards

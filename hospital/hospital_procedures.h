// Hospital device accounting: its procedures, registered by name for the frame's menu, the call by
// name and the windows of other subsystems; the program's installation registers them
// (installationPart).
#pragma once

namespace lib {
struct InstallationPart;
} // namespace lib

namespace hospital {

// Registers every procedure of this folder by its name.
void registerHospitalProcedures();
// The folder's share of the program's installation: the registrations.
lib::InstallationPart installationPart();

} // namespace hospital

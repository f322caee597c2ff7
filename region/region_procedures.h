// The region's administration: its organisations (card, trees, licences) and the hospital list,
// registered by name for the frame's menu, the call by name and the windows of other subsystems;
// the program's installation registers them (installationPart).
#pragma once

namespace lib {
struct InstallationPart;
} // namespace lib

namespace region {

// The organisation card and the form of one of its OKVED codes.
void UPAA_RO1();
void UPAA_RO1OKV();
// The organisation trees of the healthcare, insurance and other organisations (GLO:MODE the kind)
// and of the service organisations and suppliers; the list of hospitals.
void TRAA_RO11();
void TRAA_RO11REM();
void BRAAA1();
// An organisation's licence and a suspension of it.
void UPAA_RO1LIZ();
void UPAA_RO1LIZD();
// The regional and agency procurement programmes: their tree, the form of a programme and of one
// of its items, and the choice of a programme of any kind.
void TRFIN3();
void UPFIN3();
void UPFIN3V();
void BRFIN3R();
// The card of a service organisation, a supplier or a hospital registered as an organisation.
void UPAA_RO1REM();
// A service contract of that organisation with the kinds of works it covers.
void UPAA17REM();
// The equipment of the region's hospitals by region and by governing agency, with the list of the
// hospitals subordinate to each healthcare organisation.
void TRREG();
// The card of a region of the federation.
void UPAA_R1();
// The region's hospitals as a list, with the equipment of the selected one as a tree.
void BRLPU1();
// The administrative actions taken on the adverse events of the region's devices.
void BRAA_RO2();
// The equipment tables of the regions and of the governing agencies: the trees of all of them, an
// owner's hospital types, a type's departments with their capacity levels, a department's device
// kinds with their quantities, and an agency department's norm items with their linked kinds.
void TRRTABF();
void TRRTABFN();
void UPBRF11();
void UPBRF12();
void UPBRF13();
void UPBRF13VVN();
// A hospital's devices against its equipment table (regional, or by agencies when GLO:MODE is not
// blank), the list of a department's devices that picks one for a kind of a table or a standard,
// and the analysis of the hospitals' requests against the regional table.
void TRLTABF();
void BRAA15();
void TRPLAN();

// Registers every procedure of this folder by its name.
void registerRegionProcedures();
// The folder's share of the program's installation: the registrations.
lib::InstallationPart installationPart();

} // namespace region

// The device catalogue and its registers: the enterprises (card, twin card, OKVED codes, the
// selection list) and the spheres of application of the register of medical devices, registered by
// name for the frame's menu, the call by name and the lookups of other windows. The program's
// installation registers them (installationPart).
#pragma once

namespace lib {
struct DictionaryDescription;
struct InstallationPart;
} // namespace lib

namespace catalogue {

// Registers the folder's procedures by name.
void registerCatalogueProcedures();
// The folder's share of the program's installation.
lib::InstallationPart installationPart();

// The enterprise card UPP1PRED (P1PRED) and its twin UPAPRED (APRED, without the deletion mark and
// the replacing enterprise), the form of an enterprise's OKVED code UPP5OKVED, and the selection
// list BRAPRED "Все предприятия" of the enterprises not marked deleted.
const lib::DictionaryDescription& enterpriseForm();
const lib::DictionaryDescription& enterpriseTwinForm();
const lib::DictionaryDescription& okvedForm();
const lib::DictionaryDescription& enterpriseSelection();

// The state register of medical devices BRR1REG "Госреестр МИ"; its entry form UPR1REG is called
// by name.
const lib::DictionaryDescription& registerOfDevices();
// The entry form UPR1REG of the register, called by name.
const lib::DictionaryDescription& registerEntryForm();

// The forms of what belongs to an enterprise, called by name: its licences UPP1LIZ with their
// suspensions UPP1LIZD, its description files UPP2IMAGE and its yearly turnover UPP4GOBOROT.
const lib::DictionaryDescription& licenceForm();
const lib::DictionaryDescription& suspensionForm();
const lib::DictionaryDescription& descriptionFileForm();
const lib::DictionaryDescription& turnoverForm();

// The enterprises window BRPREDSERT "Предприятия" (GLO:REQUEST 4: choose an enterprise into P1PRED).
void BRPREDSERT();

// The spheres of application: the list BRR1CP "Сферы применения" and the form UPR1CP.
const lib::DictionaryDescription& spheres();

} // namespace catalogue

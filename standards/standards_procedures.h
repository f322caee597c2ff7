// The equipment standards: the windows of the device kinds, their groups and subgroups and their
// description documents, of departments, workplaces, staff positions and the device kinds a
// workplace requires. Other subsystems open them by name through the procedure registry; the
// program's installation registers them (installationPart).
#pragma once

namespace lib {
struct DictionaryDescription;
struct InstallationPart;
} // namespace lib

namespace standards {

// Registers every procedure of this folder by its name.
void registerStandardsProcedures();
// The folder's share of the program's installation: the registrations.
lib::InstallationPart installationPart();

// The pickers of a kind: the lists of BB4 and of its alias ABB4, and the tree of kinds under their
// groups and subgroups (also the menu's "Виды изделий").
void BRBB4();
void BRABB4();
void TRBB4S();

// The forms of a kind ("UPBB4"), of a group ("UPBB4G") and of a subgroup ("UPBB4P"), and of a kind's
// description document ("UPK1").
const lib::DictionaryDescription& kindForm();
const lib::DictionaryDescription& groupForm();
const lib::DictionaryDescription& subgroupForm();
const lib::DictionaryDescription& documentForm();
void UPK1();

// The group tree that picks a subgroup, and the working window of the classification (the menu's
// "Дерево видов МИ").
void TRBB4SEL();
void TRBB4N();

} // namespace standards

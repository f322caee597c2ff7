// The dictionaries and classifiers: their browse and form procedures, each a description of the
// library's dictionary shape. Other windows open them by name through the procedure registry;
// the program's installation registers them (installationPart).
#pragma once

namespace lib {
struct DictionaryDescription;
struct InstallationPart;
} // namespace lib

namespace dict {

// Registers every dictionary of this folder by its description (its browse and its form).
void registerDictionaries();
// The folder's share of the program's installation: the registrations.
lib::InstallationPart installationPart();

// Risk classes, table S5RISK; the browse procedures are also callable directly.
const lib::DictionaryDescription& riskClasses();
void BRS5RISK();

// Activity kinds S4VIDD, responsibility kinds S4VIDDOT, document kinds S4VIDDOC.
const lib::DictionaryDescription& activityKinds();
const lib::DictionaryDescription& responsibilityKinds();
const lib::DictionaryDescription& documentKinds();
void BRS4VIDD();
void BRS4VIDDOT();
void BRS4VIDDOC();

// The classifier of works and services (SMU0..SMU3): its tree window, also the lookup of a kind.
void TRSMU1();

} // namespace dict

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

// The forms of the works and services classifier's levels: sections SMU0 ("UPSMU0"), types SMU1
// ("UPSMU1"), classes SMU2 ("UPSMU2") and kinds SMU3 ("UPSMU3"); its tree calls them by name.
const lib::DictionaryDescription& worksSectionForm();
const lib::DictionaryDescription& worksTypeForm();
const lib::DictionaryDescription& worksClassForm();
const lib::DictionaryDescription& worksKindForm();

// The classifier of works and services (SMU0..SMU3): its tree window, also the lookup of a kind.
void TRSMU1();

} // namespace dict

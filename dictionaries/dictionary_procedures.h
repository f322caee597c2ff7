// The dictionaries and classifiers: their browse and form procedures, each a description of the
// library's dictionary shape. Other windows open them by name through the procedure registry; the
// program registers them at start-up.
#pragma once

namespace lib {
struct DictionaryDescription;
}

namespace dict {

// Registers every dictionary procedure of this folder under its name; call once at start-up.
void registerDictionaryProcedures();

// Risk classes, table S5RISK.
const lib::DictionaryDescription& riskClasses();
void BRS5RISK();
void UPS5RISK();

// Activity kinds S4VIDD, responsibility kinds S4VIDDOT, document kinds S4VIDDOC.
const lib::DictionaryDescription& activityKinds();
const lib::DictionaryDescription& responsibilityKinds();
const lib::DictionaryDescription& documentKinds();
void BRS4VIDD();
void UPS4VIDD();
void BRS4VIDDOT();
void UPS4VIDDOT();
void BRS4VIDDOC();
void UPS4VIDDOC();

} // namespace dict

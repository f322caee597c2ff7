// The hospital's accounting acts on fixed assets: the signatory list and the acts drawn up from the
// device cards, registered by name for the menu "Акты" and the call by name.
#pragma once

namespace lib {
struct DictionaryDescription;
class RecordForm;
} // namespace lib

namespace operations::acts {

// Registers the lists and forms of the acts by name.
void registerActs();

// The signatory list "Фамилии и должности" (BRAOD, UPAOD).
const lib::DictionaryDescription& signatories();

// The act OS-1 (BRAOC1, UPAOC1) and its line form (UPAOC11).
const lib::DictionaryDescription& os1Acts();
const lib::DictionaryDescription& os1Lines();
// The act OS-1b (BRAOC1B, UPAOC1B) and its line form (UPAOC11B).
const lib::DictionaryDescription& os1bActs();
const lib::DictionaryDescription& os1bLines();
// The commissioning act (BRAKT, UPAKT) and its two item forms (UPAKT1, UPAKT2).
const lib::DictionaryDescription& commissioningActs();
const lib::DictionaryDescription& accessories();
const lib::DictionaryDescription& consumables();
// The write-off certificates (BRAKTS, UPAKTS).
const lib::DictionaryDescription& writeOffCertificates();
// The act OS-2 (BRAOC2, UPAOC2) and its line form (UPAOC21).
const lib::DictionaryDescription& os2Acts();
const lib::DictionaryDescription& os2Lines();
// The act OS-3 (BRAOC3, UPAOC3) and its line form (UPAOC31).
const lib::DictionaryDescription& os3Acts();
const lib::DictionaryDescription& os3Lines();
// The inventory lists of precious metals, form 8a (BRAO8A, UPAO8A).
const lib::DictionaryDescription& metalsInventories();

// The OS-1 form's pickers: the receiver from the department of a chosen device, the sender from an
// organisation of the region, and the whole act from a chosen device card with its components.
void os1Receiver(lib::RecordForm& form);
void os1Sender(lib::RecordForm& form);
void os1Object(lib::RecordForm& form);

} // namespace operations::acts

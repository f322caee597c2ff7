// The parties of an act filled from the hospital's records and the region's organisations: the
// fields are the act's prefix with the party's letter ("AOC1:NAMEP", "AOC1B:NAMEC").
#pragma once

#include <functional>
#include <string>

namespace lib {
class RecordForm;
}

namespace operations::acts {

// From the department in the AA11 buffer: its subordinate hospital (AA10 by AA11:IDF) gives the
// party's OKPO, name, head, address (index, address, telephone and fax joined) and, only while the
// act's is blank, the bank of the hospital (AA1 by AA11:ID); without a subordinate hospital these
// stay. The party's subdivision is the department's name in every case.
void hospitalParty(lib::RecordForm& form, const std::string& prefix, char side);

// The device in the AA15 buffer into an act that takes one device (prefix "AKT", "AKTS"): its
// identifier, inventory number, serial number (20), name, model and maker with its country (MkEXP
// with ","). A device already written off is refused with "Уже списан!" and nothing is copied:
// false.
bool deviceIdentity(lib::RecordForm& form, const std::string& prefix);

// From the organisation in the AA_RO1 buffer into the act's sender (OKPOC, NAMEC, ATFC, BANKC).
void organisationSender(lib::RecordForm& form, const std::string& prefix);

// The organisation of that OKPO into the act's sender; false (nothing changed) when the OKPO is
// blank or names no organisation of the region.
bool supplierSender(lib::RecordForm& form, const std::string& prefix, const std::string& okpo);

// The organisation tree (TRAA_RO11REM) in select mode with GLO:MODE set, opened on the organisation
// of that name (by the first 125 characters; the AA_RO1 buffer cleared when there is none); whether
// one was chosen (it is in the AA_RO1 buffer).
bool pickOrganisation(const std::string& name, const char* mode);

// The sender button: the organisation tree (GLO:MODE "3") opened on the act's current sender.
void chooseOrganisationSender(lib::RecordForm& form, const std::string& prefix);

// The subordinate hospital of the department in the AA11 buffer read into AA10 (by AA10:KIDF);
// false when the department names none or it is not found.
bool subordinateHospital();

// The records of the table from the key's first component equal to value on (the further
// components from their lowest), while that component keeps the value; each is handed to the
// function in the table's buffer, which may erase it.
void eachRecord(const char* table, const char* key, const std::string& value,
                const std::function<void()>& each);

} // namespace operations::acts

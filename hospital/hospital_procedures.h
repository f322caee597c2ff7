// Hospital device accounting: its procedures, opened by name through the procedure registry (the
// frame's menu, the call by name, the act forms' pickers), and the report jobs it ships. The
// program's installation registers them (installationPart).
#pragma once

namespace lib {
struct InstallationPart;
struct JobSource;
} // namespace lib

namespace hospital {

// Registers the folder's procedures by name and ships its report jobs.
void registerHospitalProcedures();
// The folder's share of the program's installation: the registrations, taken back at its end.
lib::InstallationPart installationPart();

// The hospital equipment tree "Оснащение конкретного ЛПУ": hospitals, their subordinate hospitals,
// departments, devices and components; with GLO:REQUEST 4 a picker of the level GLO:MODE names.
void TRLPU1();

// The usage and downtime entry form of the device in the AA15 buffer; keeps the device's running
// operating time AA15:SUMALL in step with its log.
void UPAA156();
// The usage log "Интенсивность эксплуатации" of the device in the AA15 buffer: its entries, the
// average applications per shift and the operating times; raises the device's running total to
// the entries' sum when they add up to more.
void BRAA156();
// The service-life extensions of the device in the AA15 buffer with their total, edited through
// their form.
void BRAA15S();
// The average number of one service the device in the AA15 buffer gives per shift; a new record
// takes the service standing in the SMU3 buffer.
void UPAA16();
// The staff permitted to use the device in the AA15 buffer, by surname; with GLO:REQUEST 4 a
// picker leaving the chosen person in the AA13 buffer.
void SELAA13();
// The card of one adverse event with the device in the AA15 buffer (insert) or the incident in the
// AA3 buffer; OK only with all four kinds of incident code.
void UPAA3();
// The device card over the AA15 buffer's device (GLO:REQUEST 1, 2, 3 or 0); a new device goes under
// the department in the AA11 buffer, as a component of GLO:IDMTC's device when that is not blank.
void UPAA15();

// The hospital card over the AA1 buffer's hospital (GLO:REQUEST 1, 2, 3 or 0), and the form of one
// of its OKVED codes, called by the card's OKVED list.
void UPAA1();
void UPAA1OKV();
// The card of the subordinate hospital in the AA10 buffer (a new one: of the head hospital in the
// AA1 buffer); moving it to another head hospital moves its records with it.
void UPAA10();
// The form of one department of the subordinate hospital in the AA10 buffer (a new one: of the kind
// in the BB5 buffer).
void UPAA11();
// The departments of the subordinate hospital whose AA10:IDF the caller left; always answers 1.
void UPBRAA11();
// The quick device list "Быстрый просмотр" of every device of the data (GLO:REQUEST 4: a picker).
void BRAA15X1();

// The service contract in the AA17 buffer (a new one: of the hospital in the AA1 buffer), with
// the kinds of work of its organisation marked at once.
void UPAA17();
// The item of the contract in the AA17 buffer standing in the AA18 buffer: the device's maintenance
// cost, coefficient, justification and whether it was taken off maintenance.
void UPAA18();
// The licence or attestation in the AA1L buffer (a new one: of the hospital in the AA1 buffer), with
// the hospital's kinds of work it covers, marked at once, and its suspensions.
void UPAA1L();
// A suspension of the licence in the AA1L buffer, standing in the AA1LP buffer.
void UPAA1LP();
// A works journal entry of the device in the AA15 buffer (change, delete: the entry in the AA151
// buffer), whose contract is chosen through "BRAA18"; and a unit (UPAA153) or spare part (UPAA152)
// of the entry in the AA151 buffer.
void UPAA151();
void UPAA153();
void UPAA152();
// "Действующие договора": the contract items of the works entry's device in the AA151 buffer, one
// row per kind of work of each contract; with GLO:REQUEST 4 a picker.
void BRAA18();
// A consumable of the device in the AA15 buffer (change, delete: the consumable in the AA155 buffer;
// an insert starts from the AA155 buffer as the caller left it, cleared or a copy).
void UPAA1551();
// A measuring instrument of the device in the AA15 buffer (change, delete, view: the instrument in the
// AA150 buffer), numbered within the device; and the instruments the catalogue records for the
// device's product, a chosen one left in the R2CIZM and R1REGCI buffers.
void UPAA150();
void SELR2CIZM();
// "Неблагоприятные события (инциденты), связанные с МИ": every incident of the data with its device,
// edited through "UPAA3RO2"; and the incident in the AA3 buffer with its administrative actions.
void BRAA3();
void UPAA3RO2();

// The hospital search "0,5,1" that the tree's search tab runs from the job list of "0,5,0": asks
// for a part of a name and puts a row per matching hospital and subordinate hospital into the
// memory table M_ (full name, address, type, the head hospital's identifier, the subordinate
// hospital's own identifier).
lib::JobSource hospitalSearchJob();

} // namespace hospital

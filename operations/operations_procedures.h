// Hospital operations: the staff schedule of a department, the medical personnel and their
// appointments, opened by name through the procedure registry (the frame's menu, the call by name,
// the schedule tree). The program's installation registers them (installationPart).
#pragma once

namespace lib {
struct InstallationPart;
} // namespace lib

namespace operations {

// Registers the folder's procedures by name.
void registerOperationsProcedures();
// The folder's share of the program's installation.
lib::InstallationPart installationPart();

// The hospitals' staff schedule "Штатное расписание ЛПУ": hospitals down to the persons of each
// position with posts, rates held and shifts; opens a department's schedule and the appointment
// form, moves a person to another position.
void TRLPU2();

// The staff schedule "Штатное расписание" of the department in the AA11 buffer (of the subordinate
// hospital whose AA10:IDF the caller left): its positions beside the position dictionary, a new
// row taking the position selected there. Always answers 1 when it closes.
void UPBRAA12();
// The form of one schedule row (AA12): the position, its posts and shifts.
void UPAA12();

// The medical personnel "Медицинский персонал": registers the frame's window (BRAA13X), the person
// picker of the appointment form (BRAA13; with GLO:REQUEST 4 "Выбрать" leaves the person in the
// AA13 buffer and answers 1) and the person form (UPAA13).
void registerPersonnel();
// The form of one appointment (AA131) of a person to the schedule row in the AA12 buffer.
void UPAA131();

// "Нормы, ответственные, план развития в ЛПУ": a hospital's devices tied to its maintenance norms,
// to the persons who use them, are responsible for them or are attested for work on them, and to
// the lines of its development plan.
void BRAA133();
// The forms of a hospital's norm (AA134), a responsibility (AA133 of type 1) and an attestation
// (AA133 of type 2), the hospital in the AA1 buffer.
void UPAA134();
void UPAA133OT();
void UPAA133VD();

} // namespace operations

// The service commands that copy whole data files out of the working base: the backup of the
// settings window, the full copy for the centre, the transport disk and the mail. Every copy goes
// through the data layer's backup copy and is checked; a failure is shown naming the file.
#pragma once

#include <string>
#include <vector>

namespace shell {

// "Сохранить БАЗУ": the data files into "SAVE/yyyymmdd" of the data folder (the dictionaries and
// users files first at the level "CENTER" when they share the data folder). A file the station has
// not made yet is not there to copy. False when a copy failed, or the dated folder leads back to the
// working base (shown).
bool backUpDataFiles();

// "ALL": the three data files into a folder the user chooses that does not lead to the working base
// (leadsToWorkingBase); a file the station has not made yet is not there to copy.
void fullCopy();

// "MKLPU", "MKDISK": the region file into a folder the user chooses.
void transportDisk();

// "MAILLPU" (the region file) and "MAILDISK" (with the hospital file): copies into the temporary
// folder, sent by the mail program, then removed. False when the mail was not sent (shown).
bool sendByMail(bool withHospitalFile);

// The local setting that names the mail program; when it is empty the program "ZULAP.EXE" is looked
// for on PATH.
inline constexpr const char* MailProgramSetting = "MAILPROGRAM";

} // namespace shell

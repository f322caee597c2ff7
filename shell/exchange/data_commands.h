// The service commands that copy whole data files out of the working base: the backup of the
// settings window, the full copy for the centre, the transport disk and the mail. Every copy goes
// through the data layer's backup copy and is checked; the files of one command take their places
// as one set (copyDataSet); a failure is shown naming the file.
#pragma once

#include <string>
#include <vector>

namespace shell {

// "Сохранить БАЗУ": the data files into "SAVE/yyyymmdd" of the data folder (the dictionaries and
// users files first at the level "CENTER" when they share the data folder), as one set: a second
// backup of the day replaces the first whole. Only INV_MT.TPS, made when first needed, may be
// missing. False when a copy failed or a file is missing, or the dated folder leads back to the
// working base (shown).
bool backUpDataFiles();

// "ALL": the three data files into a folder the user chooses that does not lead to the working base
// (leadsToWorkingBase), as one set; only INV_MT.TPS, made when first needed, may be missing.
void fullCopy();
// Its copy into the chosen folder; false when it was refused or failed (shown).
bool copyAllData(const std::string& target);

// "MKLPU", "MKDISK": the region file into a folder the user chooses.
void transportDisk();

// "MAILLPU" (the region file) and "MAILDISK" (with the hospital file): copies into a folder of the
// mail's own made new inside the temporary folder, sent by the mail program, then removed with that
// folder. A temporary folder that leads to the working base is refused. False when the mail was not
// sent (shown).
bool sendByMail(bool withHospitalFile);

// The local setting that names the mail program; when it is empty the program "ZULAP.EXE" is looked
// for on PATH.
inline constexpr const char* MailProgramSetting = "MAILPROGRAM";

} // namespace shell

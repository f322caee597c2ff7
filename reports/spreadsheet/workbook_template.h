// The running job's spreadsheet template: the blob ZSQ:BOBJ of the job's record, present when
// NAME_XLS of the run's settings is not blank.
#pragma once

#include <string>

namespace reports::spreadsheet {

// Writes the template into the run's next output file with ".XLS" and keeps that name as the
// temporary string "SAVEXLS": the file's name. '' with ERR "Нет шаблона!" when the running job
// has no template (or none runs), '' with the file's error in ERR when it cannot be written.
std::string writeJobTemplate();

// Writes the template into the file: false with ERR "Нет шаблона!" when the running job has no
// template (or none runs), false with the file's error in ERR when it cannot be written.
bool writeJobTemplateTo(const std::string& file);

// Stores the file as the running job's template: the job's record read again, the file's content
// into its ZSQ:BOBJ, the record written back, and NAME_XLS of the run's settings (in memory only)
// the size stored. Nothing without a running job or when NAME_XLS is blank; false when nothing
// was stored.
bool storeJobTemplate(const std::string& file);

} // namespace reports::spreadsheet

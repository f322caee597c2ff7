// The job record of the format editor, in the job table its caller handed it: numbering a new job
// and adding it at once, writing a new or changed job, deleting one. Each write runs in a
// transaction of its own on the table's session; failures are told in the editor's messages.
#pragma once

#include <string>

namespace rt {
class Record;
class TableCopy;
} // namespace rt

namespace reports::format_editor {

// The Excel template of the current job record (its blob), byte for byte.
std::string readTemplate(rt::TableCopy& jobs);

// Numbers the job in the buffer after the highest number of its group and subgroup and adds it
// with the template, trying three times and then asking whether to try again. False when the
// insert is given up (a read error closes the editor as well); the buffer then holds what it held.
bool numberNewJob(rt::TableCopy& jobs, const std::string& templateBytes);

// Writes the buffer over the stored job (and the template when given). checked: through the checked
// write, which tells its own failure (a collision with another station's change among them);
// otherwise a plain write whose failure the caller tells. 0 done, else the data error.
int writeJob(rt::TableCopy& jobs, const std::string* templateBytes, bool checked);

// Deletes the stored job of the buffer with its template. 0 done, else the data error.
int eraseJob(rt::TableCopy& jobs);

// The job's place by its key: the buffer's GR, PGR and NUM read into the buffer. 0 or the error.
int readJobByKey(rt::TableCopy& jobs);

} // namespace reports::format_editor

// What the job window and the job list both do with a job: its password kind, the output buttons,
// the password before running or editing, and the format editor's call.
#pragma once

#include "library/registry/job_starts.h"

#include <array>
#include <initializer_list>
#include <string>

namespace rt {
class TableCopy;
class Window;
} // namespace rt

namespace reports::job_window {

// A job's password: none, one guarding editing, or one guarding running as well ("!" first).
enum class Guard { None, Edit, Run };
Guard guardOf(rt::TableCopy& jobs);
// What the list's password column shows for it: never the password itself.
std::string guardText(Guard guard);

// One output button: its name, caption, tip, letter and the program it needs (EDITNAMEn, 0: none).
struct OutputButton {
    const char* name;
    const char* caption;
    const char* tip;
    const char* letter;
    int program;
};
inline constexpr std::array<OutputButton, 4> OutputButtons = {{
    {"?HTML", "Вывод в HTML", "", "H", 3},
    {"?Excel", "Вывод в Excel", "Вывод HTML в Excel, или в шаблон Excel задания", "E", 1},
    {"?Word", "Вывод в Winword", "", "W", 2},
    {"?Text", "Вывод TXT редактор", "", "T", 4},
}};
// Whether the program the button needs is configured (GLO:EDITNAMEn).
bool programConfigured(const OutputButton& button);
// Adds buttons on one line of the window: each its control's number into *target (when not null),
// its caption and its name.
struct LineButton {
    int* target;
    const char* caption;
    const char* name;
};
void addButtonLine(rt::Window& w, std::initializer_list<LineButton> buttons);
// Adds the output buttons and "Выполнить" (?Run) to the window, on one line.
void addRunButtons(rt::Window& w);
// Shows "Выполнить" alone for a job with NOREPORT, else the configured output buttons; nothing
// with no job.
void offerRunButtons(rt::Window& w, bool job, bool noReport);
// The letter of an output button or "Выполнить" by its control; nullptr for any other control.
const char* letterOf(rt::Window& w, int control);

// Whether the job's NOREPORT is set (its settings block).
bool noReport(rt::TableCopy& jobs);
// Whether the job has an Excel template (NAME_XLS not blank).
bool hasTemplate(rt::TableCopy& jobs);

// The job's password before running it (only one beginning with "!") or editing it (any): true when
// there is none or it was given.
bool passesToRun(rt::TableCopy& jobs);
bool passesToEdit(rt::TableCopy& jobs);

// The format editor with the request on the tables; GLO:RESPONSE afterwards (2 without an editor,
// which the run-time log then tells).
long editJob(long request, const lib::JobTables& tables);

// GLO:YESEDIT switched, the frame's check item brought in step with it.
void switchEditing();

// The region of the job window that switches it shows by its colour whether editing is allowed, and
// is named (its tip, and what a screen reader says) as the frame's check item is.
inline constexpr int EditingColour = 65280;    // green
inline constexpr int ReadingColour = 12757920; // grey-blue
inline constexpr const char* EditingTip = "Разрешить редактирование отчетов";

} // namespace reports::job_window

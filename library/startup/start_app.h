// The library start-up: the program folder and name, the three settings stores and the local
// folder, the temporary folder, the job file with its three tables, the programs that open
// spreadsheet, word-processor, HTML and text output, and the SQL connection setting.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lib {

// Process-wide values the start-up sets besides those of glo::process() (GLO:PATHTEMP,
// GLO:PATHFORM, GLO:EDITNAME1..4 live there).
struct StartupGlobals {
    std::string SERVER;        // STRING(300): the SQL connection description (global SERVER)
    unsigned char SQLMODE = 2; // 0 a connection is configured, 2 none
    unsigned char FONT = 0;    // the global parameter FONT as a number
};
StartupGlobals& startupGlobals();

// operation (upper-cased, a whole word): "INIT" the start-up; "NEWFM" asks for a job file and keeps
// it as the application's; "APPFM" the application's default job file (global base & ".J");
// "SYSJOB" / "GLOJOB" the system / global store as job file; "APPJOB" the job file of the local
// parameter PATHFORM; "OFFICE" / "SOFFICE" look for the office programs and load the four program
// settings. Returns ''; any other word returns "Err: StartAPP " followed by the word.
std::string StartAPP(std::string_view operation);

// The start-up proper ("INIT"). False when the system store is missing: the message "Нет файла "
// with the store's name has been shown, the program stop has been asked for, and the caller must
// end its start-up at once.
bool InitSystemFiles();

// What stops the program when the system store is missing (the text is the message shown). By
// default the application's event loop is asked to end. Tests install their own.
using ProgramStop = std::function<void(const std::string& text)>;
void setProgramStop(ProgramStop stop);

// The local folder the start-up chose (with its closing separator); '' before it.
const std::string& localFolder();

// Candidates searched on PATH for the office programs, in order.
struct OfficePrograms {
    std::vector<std::string> spreadsheet{"localc"};
    std::vector<std::string> wordProcessor{"lowriter"};
    std::vector<std::string> browser{"x-www-browser", "firefox", "chromium", "xdg-open"};
    std::vector<std::string> textViewer{"mousepad", "gedit", "kate", "xdg-open"};
    std::vector<std::string> office{"soffice", "libreoffice"};
};
OfficePrograms& officePrograms();

} // namespace lib

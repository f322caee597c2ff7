// The program's global variables. Per-thread globals live in the program thread's context, one
// copy per thread, zero when the thread starts; process-wide globals are shared by every thread.
// A name "GLO:X" of the system is the member X here.
//
// All program threads share one OS thread, so the process-wide globals need no lock; a thread
// that must keep a value another window may change copies it at its start.
#pragma once

#include <string>
#include <string_view>

namespace glo {

// What a form, a list or a procedure called by name is asked to do: the values of GLO:REQUEST and
// of a form's RQ and ORQ, and the actions a list hands to its form. A form takes any other value
// as a view.
namespace request {
enum Request : long {
    View = 0,
    Insert = 1,
    Change = 2,
    Delete = 3,
    Select = 4,
};
} // namespace request
using request::Request;

// Per-thread globals.
struct ThreadGlobals {
    long REQUEST = 0;  // a Request
    long RESPONSE = 0; // 1 completed, 2 cancelled
    long VC = 0;       // handed by every form to its rights set-up
    short DUPREC = 0;  // 1: the caller left a copy of a record in the buffer for an insert
};

// The current program thread's globals (must be called on a program thread).
ThreadGlobals& thread();

// Process-wide globals. Texts are kept as the system keeps them, at most the declared number of
// characters; readers compare them blank-padded (rt::clip).
struct ProcessGlobals {
    std::string LEVEL;            // STRING(10): "LPU", "REGION", "REGION1", "CENTER", "CENTER1"
    long MENU = 0;                // not 0: the departmental menu variant
    std::string VERSIA;           // STRING(10): the program's data version
    std::string MODE;             // STRING(1): a variant code set just before a procedure starts
    std::string PATHBASE;         // the data folder
    std::string PATHBASE1;        // the dictionaries folder
    std::string PATHIMAGE;        // the descriptions folder
    std::string PATHTEMP;         // CSTRING(260): the temporary folder
    std::string PATHFORM;         // CSTRING(260): the job file
    std::string EDITNAME1;        // CSTRING(260): the program that opens spreadsheet output
    std::string EDITNAME2;        // CSTRING(260): the program that opens word-processor output
    std::string EDITNAME3;        // CSTRING(260): the HTML viewer
    std::string EDITNAME4;        // CSTRING(260): the text viewer
    std::string MAIL;             // STRING(80): mail server
    std::string MAIL1;            // STRING(80): recipient
    std::string MAIL2;            // STRING(80): sender
    unsigned char YESEDIT = 0;    // BYTE: report jobs may be edited (a check item of the frame)
    unsigned char YESEDITLPU = 0; // BYTE: the region may edit its hospitals (a check item of the frame)
    unsigned char HEADALWAYS = 0; // BYTE: reports always print their header and footer
    std::string SJOB; // CSTRING(250): the batch's job, group,subgroup,number, a blank and its name
    std::string SDIR; // CSTRING(250): the folder whose sub-folders the batch runs the job in
    // STRING(60): the parent device whose components the device card works on, blank for an
    // ordinary device; an equipment tree sets it just before it calls the card, the card never
    // changes it.
    std::string IDMTC;
    // BYTE: 1 while a hospital's contract form has the service organisations open to choose its
    // organisation; the service organisation's card reads it.
    unsigned char FROMCONTRACT = 0;
};

ProcessGlobals& process();

// The installation level. GLO:LEVEL keeps it as the system's text; the code reads and sets it as
// this type. None: blank (before the first-run choice) or a text that names no level.
enum class Level { None, LPU, REGION, REGION1, CENTER, CENTER1 };

// The level a text names, compared blank-padded: "REGION  " is REGION, "REGION1" is not.
Level levelNamed(std::string_view text);
// The level's text as GLO:LEVEL and the local setting LEVEL keep it; '' for None.
const char* levelName(Level level);

// GLO:LEVEL.
Level level();
void setLevel(Level level);

// Exactly "CENTER": where dictionaries and users are edited ("CENTER1" counts as another level).
inline bool atCentre()
{
    return level() == Level::CENTER;
}
// The centre's levels, "CENTER" and its demonstration variant "CENTER1".
constexpr bool centreLevel(Level level)
{
    return level == Level::CENTER || level == Level::CENTER1;
}
// The first three letters of GLO:LEVEL are "REG" (the region's levels, and any other text so
// beginning): where hospital windows only show.
bool levelBeginsWithReg();
// The region's levels, "REGION" and "REGION1" (the region editing its hospitals).
constexpr bool regionLevel(Level level)
{
    return level == Level::REGION || level == Level::REGION1;
}

// GLO:LASTTHREAD, the thread whose window last gained the focus, is kept by the window layer:
// rt::lastFocusedThread().

// The current user's group record (ZGUSER), set by the login and cleared by a level change: the
// rights of the logged-in user. Blank fields grant nothing.
struct CurrentGroup {
    std::string PROD; // STRING(6): "1" when the group has the administrative functions
    std::string DICT; // STRING(6): first character not blank: the group may edit the dictionaries
    std::string CL;   // STRING(6): the same for the classifiers
    std::string SERT; // STRING(6): the same for the activity kinds and certificates
    long NUM = 0;     // the group's number (ZGU:NUM)
    std::string NAME; // STRING(50)
    std::string CR;   // STRING(6): kept with the record; no check reads it
    std::string PRED; // STRING(6): kept with the record; no check reads it
};
CurrentGroup& currentGroup();

// The current user's record, set by the login and cleared by a level change; a record of its own,
// so that browsing the user table does not change it. No password is kept here.
struct CurrentUser {
    long NUM = 0;       // ZUS:NUM, the user's group
    long PP = 0;        // ZUS:PP
    std::string USERID; // STRING(20): the user's name
};
CurrentUser& currentUser();

// The program thread the main frame runs on, 0 while the frame is not open: where the close-down
// of a failed start and the menu refresh are posted. The frame sets it.
int frameThread();
void setFrameThread(int number);

// Program start: blanks the process-wide texts and zeroes the numbers.
void MainProgramStart();
// Thread start: sets REQUEST, RESPONSE and VC of the current thread to 0.
void MainThreadStart();
// Registers the thread start and end routines with the program-thread runtime; call once at
// program start, before the first thread.
void installThreadRoutines();

} // namespace glo

// UpdateForm: the request and response protocol, rights, titles, OK / Cancel / close handling,
// Enter as Tab and the program events that every record form and browse window of the system
// shares. A procedure derives its own object, overrides CallBack and calls the operations at fixed
// points of its life:
//
//   Init -> SetRights (forms) -> TakeDelete(1) -> Open -> SetTitle -> for every event:
//   TakeEvent, then TakeCloseEvent -> Kill
//
// Browses use Init, Open, TakeEvent and Kill only. A window that is not an rt::Window (the main
// frame) uses Init, TakeEvent and Kill without Open: TakeEvent then still reports the window-opened
// event, names the thread in GLO:LASTTHREAD when its window gains the focus (GainFocus) and answers
// 1023 with 1122. The frame posts 1114 (rt::event::SpellCheck) to rt::lastFocusedThread().
// RecordForm (record_form.h) is the whole form procedure built on these steps from a description.
#pragma once

#include "library/globals/globals.h"
#include "runtime/threads/events.h"

#include <QPointer>

namespace rt {
class TableCopy;
class Window;
} // namespace rt

class QObject;

namespace lib {

// Window events of the record forms that the window layer does not raise by itself.
namespace formEvent {
constexpr int Completed = rt::event::Completed;
constexpr int Rejected = rt::event::Rejected;
} // namespace formEvent

// Requests in GLO:REQUEST and the form's RQ / ORQ.
namespace request = glo::request;

class UpdateForm {
public:
    UpdateForm() = default;
    virtual ~UpdateForm();
    UpdateForm(const UpdateForm&) = delete;
    UpdateForm& operator=(const UpdateForm&) = delete;

    // ---- The procedure's own request variables; read and written by the procedure directly.
    long RQ = 0;  // current request: 1 insert, 2 change, 3 delete, any other view
    long ORQ = 0; // the request as it came in GLO:REQUEST
    long RS = 0;  // response: 1 completed, 2 cancelled, 0 none
    long VC = 0;  // kept for the procedure

    rt::Window* W = nullptr;
    long CTRL = 0;                              // the control that had the focus when Enter was pressed
    long FRST = 0;                              // selected when the window opens and after a failed add
    unsigned char YESI = 0, YESU = 0, YESD = 0; // insert, change, delete allowed
    unsigned char VIDI = 0;                     // kept for the procedure
    unsigned char VIDD = 0;    // delete mode: 0 ask and delete, 1 delete without asking, 2 show, delete on OK
    unsigned char DUP_REC = 0; // the caller left a copy of a record for an insert
    unsigned char YESPUSH = 0; // Init opened a binding level
    long EVENTPRE = 0;         // kept for the procedure

    // The record callback: CallBack(0, 0) nonzero when the record changed since the form opened;
    // CallBack(1, 2) writes it, CallBack(1, 3) deletes it: 0 done, nonzero failed (and reported).
    // The default changes nothing and can write nothing.
    virtual int CallBack(int write, int action);
    // Adds an insert's record on OK: 0 added; 1 refused, the form shows warning 14; 2 refused and
    // already told. By default the table's add.
    virtual int AddRecord(rt::TableCopy* table);

    // RQ := ORQ := GLO:REQUEST; GLO:REQUEST := GLO:RESPONSE := RS := 0; opens a binding level for
    // the names the procedure binds.
    void Init();
    // Rights and modes; takes GLO:DUPREC over into DUP_REC and clears it.
    void SetRights(long vc, int yesi, int yesu, int yesd, int vidi, int vidd);
    // The refusals and the delete. mode 1 at set-up, 0 at Completed. true: the form must end.
    bool TakeDelete(int mode);
    // The procedure's window; Enter becomes its alert key.
    void Open(rt::Window& window, int first);
    // The title by ORQ; hides the OK control when the request is not allowed.
    void SetTitle(int ok);
    // Called first for every event; true only for the window-opened event.
    bool TakeEvent(const rt::Event& event);
    // Called for every event after TakeEvent: Completed adds, writes or deletes; a close removes a
    // record added in advance. false: the procedure ignores the event (a refused close is kept
    // open here already).
    bool TakeCloseEvent(const rt::Event& event, int mode, rt::TableCopy* table);
    // GLO:RESPONSE := RS; closes the window when still open and the binding level of Init.
    void Kill();

    // What the OK and Cancel buttons of a form do: a change or insert validates every control and
    // ends in Completed; any other request completes at once. Cancel answers 2 and asks to close.
    void Accept();
    void CancelForm();
    // Asks the window to close (the close then goes through TakeCloseEvent).
    void AskClose();
    // Selects a control; a prompt selects the control after it.
    void SelectControl(long control);

    // The check every control passes on Accept before Completed; 0 when all pass, else the control
    // that refused (the form then stays on it). The default accepts everything.
    virtual long ValidateControls() { return 0; }
    // Before it, on Accept: the first entry that shows a text it cannot take (typed and not left,
    // or left and refused), told to the user unless the window told it just before; 0 when none.
    long RefusedEntry();

private:
    void pressEnter(const rt::Event& event);
    int focusedControl() const;
    bool opened_ = false;
    bool killed_ = false;
    QPointer<QObject> resizeWatch_;
};

// Makes the form forget its window when the scope that opened the form on it ends (the window goes
// with that scope): a window loop declares it right after UpdateForm::Open.
struct ForgetWindow {
    UpdateForm& form;
    ~ForgetWindow() { form.W = nullptr; }
};

// The request and response protocol of a window written as code on the library's classes (a browse
// or tree of its own): an UpdateForm that takes GLO:REQUEST at once and at the end hands RS to
// GLO:RESPONSE. Declared before the window, so that it outlives it.
class WindowProtocol {
public:
    WindowProtocol() { form_.Init(); }
    ~WindowProtocol()
    {
        form_.W = nullptr; // the window has closed by now
        form_.Kill();
    }
    WindowProtocol(const WindowProtocol&) = delete;
    WindowProtocol& operator=(const WindowProtocol&) = delete;
    UpdateForm& form() { return form_; }
    bool selectMode() const { return form_.RQ == request::Select; }

private:
    UpdateForm form_;
};

// Marks a button as its window's default: Enter in a list presses it.
void setDefaultButton(rt::Window& window, int button);
bool isDefaultButton(const rt::Window& window, int button);

} // namespace lib

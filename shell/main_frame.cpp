#include "shell/main_frame.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>
#include <string>

#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/globals/program_control.h"
#include "library/registry/procedure_registry.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"
#include "shell/frame_status.h"
#include "shell/frame_window.h"
#include "shell/menu_rules.h"
#include "shell/service.h"

namespace shell {
namespace {

// The layout gives the frame no timer of its own; the normalisation makes it one second.
constexpr int LayoutTimer = 0;
// How long the threads that did not close down get to unwind after their cancel, when the frame
// closes.
constexpr int CloseDownMilliseconds = 3000;

QMainWindow* openFrame = nullptr;

std::string programFolder()
{
    return QCoreApplication::applicationDirPath().toStdString() + "/";
}

// Marks the frame busy while its thread waits in a call of its own (a message box, a service
// function): the frame's menus take no command meanwhile, so that the waiting call ends first.
class Busy {
public:
    explicit Busy(FrameWindow& window) : window_(window) { window_.setBusy(true); }
    ~Busy() { window_.setBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    FrameWindow& window_;
};

class Frame {
public:
    Frame();
    ~Frame();
    void run();

private:
    MenuInputs inputs() const;
    void reapplyMenus();
    void redraw();
    void setStatus();
    void command(int number);
    void carryOut(const MenuCommand& command);
    bool closeAllAllowed();
    void closeOtherThreadsForGood();

    std::unique_ptr<FrameWindow> window_;
    MenuStates states_ = MenuStates::layout();
    int self_;
};

Frame::Frame() : self_(rt::threadNumber())
{
    window_ = std::make_unique<FrameWindow>(self_);
    openFrame = window_.get();
    glo::setFrameThread(self_);
}

Frame::~Frame()
{
    openFrame = nullptr;
    glo::setFrameThread(0);
}

MenuInputs Frame::inputs() const
{
    const glo::ProcessGlobals& g = glo::process();
    return {glo::level(), g.MENU, g.VERSIA, g.EDITNAME1, glo::currentGroup().PROD};
}

void Frame::reapplyMenus()
{
    shell::reapplyMenus(states_, inputs());
    redraw();
}

void Frame::redraw()
{
    window_->applyStates(states_);
    window_->refreshFromGlobals();
}

void Frame::setStatus()
{
    window_->setStatusText(frameStatusText(rt::today()));
}

void Frame::run()
{
    window_->show();
    window_->startTimer(normalisedTimerInterval(LayoutTimer));
    setStatus();
    // The window-opened event comes from the event loop, once the frame's thread waits.
    QMetaObject::invokeMethod(
        window_.get(), [self = self_] { rt::post(rt::event::OpenWindow, self); }, Qt::QueuedConnection);
    // The frame's own window handling is the form class's: it reports the window opened once,
    // names this thread the last focused one when the frame becomes active, and answers the
    // layout event. The frame is no rt::Window, so the form is never opened over it.
    lib::UpdateForm form;
    form.Init();
    for (;;) {
        const rt::Event ev = rt::waitEvent();
        if (ev.number == rt::event::MenuRefresh) {
            reapplyMenus();
        }
        if (form.TakeEvent(ev)) {
            redraw();
            rt::start([] { SERVICE("INIT"); });
        }
        if (ev.number == rt::event::Timer) {
            window_->timerEventTaken();
            setStatus();
            window_->refreshFromGlobals();
        }
        if (ev.number == rt::event::CloseWindow || ev.number == rt::event::CloseDown) {
            break;
        }
        if (ev.number == rt::event::Accepted) {
            command(ev.control);
        }
    }
    form.Kill();
    SERVICE("KILL");
    closeOtherThreadsForGood();
    window_->hide();
}

void Frame::command(int number)
{
    const MenuEntry* entry = menuEntry(number);
    if (entry == nullptr) {
        return; // menu titles and items without a command
    }
    const MenuCommand& c = entry->command;
    const bool allowed = !c.asks || closeAllAllowed();
    if (allowed) {
        carryOut(c);
    }
    if (c.asks && std::string_view(c.target) != "RQZ") {
        redraw();
    }
}

void Frame::carryOut(const MenuCommand& c)
{
    glo::ProcessGlobals& g = glo::process();
    switch (c.kind) {
    case CommandKind::None:
    case CommandKind::ToggleYesEdit: // the check item's global is all it does
        break;
    case CommandKind::Start:
        if (c.mode != nullptr) {
            g.MODE = rt::fixedString(c.mode, 1);
        }
        lib::startProcedure(c.target);
        break;
    case CommandKind::StartService:
        rt::start([code = std::string(c.target)] { SERVICE(code); });
        break;
    case CommandKind::FrameService: {
        Busy busy(*window_);
        SERVICE(c.target);
        break;
    }
    case CommandKind::HospitalEditing:
        glo::setLevel(switchHospitalEditing(states_, glo::level()));
        redraw();
        break;
    case CommandKind::Batch: {
        Busy busy(*window_);
        glo::CloseOtherThreads();
        lib::startProcedure(c.target);
        break;
    }
    case CommandKind::SpellCheck:
        if (const int thread = rt::lastFocusedThread(); thread != 0) {
            rt::post(rt::event::SpellCheck, thread);
        }
        break;
    case CommandKind::Help: {
        // The description is a file the installation may lack: the user is told so instead of
        // seeing nothing happen.
        const std::string help = programFolder() + "HLP/My_HELP.HLP";
        if (QFileInfo::exists(QString::fromStdString(help))) {
            glo::RUNEXE(help, glo::ShowNormal);
        } else {
            Busy busy(*window_);
            rt::message("Описание программы не установлено.", "Описание", rt::MessageIcon::Information);
        }
        break;
    }
    case CommandKind::Documentation: {
        std::string file;
        {
            Busy busy(*window_);
            file = rt::fileDialog("Выберите документ", "* (*)", rt::FileDialogMode::Open,
                                  programFolder() + "DOC/");
        }
        if (!file.empty()) {
            glo::RUNEXE(file, glo::ShowMaximized);
        }
        break;
    }
    }
}

// The close-all question: asked only when the active window belongs to another thread. Yes closes
// every other thread's windows and lets the command run; No refuses it.
bool Frame::closeAllAllowed()
{
    QMdiSubWindow* sub = window_->area()->currentSubWindow();
    if (sub == nullptr) {
        return true;
    }
    rt::Window* active = rt::windowOf(sub);
    if (active == nullptr) {
        active = rt::windowOf(sub->widget());
    }
    if (active == nullptr || active->thread() == nullptr || active->thread()->number() == self_) {
        return true;
    }
    int answer = 0;
    {
        Busy busy(*window_);
        answer = rt::message("Все окна будут закрыты!", "Выбор", rt::MessageIcon::Question,
                             rt::button::Yes | rt::button::No, rt::button::No);
    }
    if (answer != rt::button::Yes) {
        return false;
    }
    Busy busy(*window_);
    glo::CloseOtherThreads();
    return true;
}

// The frame's window area goes with the frame: every other thread closes its windows first, and a
// thread that does not is cancelled.
void Frame::closeOtherThreadsForGood()
{
    auto othersLeft = [this] {
        for (int n : rt::threadNumbers()) {
            if (n != self_) {
                return true;
            }
        }
        return false;
    };
    glo::CloseOtherThreads();
    if (!othersLeft()) {
        return;
    }
    for (int n : rt::threadNumbers()) {
        if (n != self_) {
            rt::cancel(n);
        }
    }
    // A cancelled thread unwinds at its next turn.
    for (int waited = 0; waited < CloseDownMilliseconds && othersLeft(); waited += 10) {
        rt::wake(rt::currentThread());
        rt::suspend();
        if (othersLeft()) {
            rt::sleep(10);
        }
    }
}

} // namespace

void MAINFRAME()
{
    Frame frame;
    frame.run();
}

QMainWindow* frameWindow()
{
    return openFrame;
}

} // namespace shell

// Program threads: every started procedure runs on a fiber of its own (256 KiB stack with a guard
// page), scheduled from the one Qt event loop of the GUI thread. Code on a program thread is written
// synchronously: it opens a window, waits for the window's events, calls a form as a plain function
// and reads its response when it returns. Waiting (for an event, a message box, Sleep, a time-out)
// suspends only the waiting program thread; every other thread and window stays live.
//
// Rules for code that runs on a program thread:
// - A procedure started on a thread takes its parameters by value (the starter's locals are gone).
// - All program threads share one OS thread: thread_local and function statics are shared by all of
//   them. Per-thread data lives in the thread: ProgramThread::local<T>().
// - A wait throws ThreadCancelled when the thread is being cancelled. Let it pass: a catch(...) must
//   rethrow; a swallowed cancel is thrown again at the next wait.
// - Destructors must not wait; no thread waits inside a data transaction.
// - No nested event loop (QDialog::exec, QMessageBox::exec, QMenu::exec, the static QFileDialog
//   functions) on a program thread: use the open-and-wait calls of runtime/windows/dialogs.h.
#pragma once

#include "runtime/threads/events.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rt {

// Thrown from a wait to cancel the waiting thread. Deliberately not a std::exception, so that
// catch (const std::exception&) in procedure code lets it pass.
struct ThreadCancelled {};

using Procedure = std::function<void()>;
struct FiberState;

class ProgramThread {
public:
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;
    ~ProgramThread();

    // The thread's number: the lowest number no live thread holds, from 1.
    int number() const { return number_; }
    bool finished() const { return state_ == State::Finished; }
    bool waiting() const { return state_ == State::Waiting; }
    bool cancelRequested() const { return cancelRequested_; }
    // For end hooks (the thread object goes when the thread ends): whether the procedure was ended by
    // a cancel, and the text of an exception that escaped it (the thread ended, the others go on).
    bool wasCancelled() const { return cancelled_; }
    const std::string& error() const { return error_; }

    // Per-thread state owned by higher layers (request globals, table copies, bindings, message
    // log): one object of each type T per thread, default-constructed on first use and destroyed
    // when the thread ends, in reverse order of creation, while the thread is still the current one.
    template <class T> T& local();
    // The thread's T when it was created, else nullptr.
    template <class T> T* findLocal() const;

    // Events posted to the thread and not yet taken by a window or waitEvent().
    bool hasPosted() const { return !posted_.empty(); }
    bool hasPostedEvent(int eventNumber) const;
    bool takePosted(Event& event);

    std::size_t stackSize() const { return stackSize_; }

private:
    friend class Scheduler;
    enum class State { Ready, Running, Waiting, Finished };
    struct Slot {
        std::size_t index;
        void* object;
        void (*destroy)(void*);
    };
    ProgramThread(int number, Procedure procedure, std::size_t stackSize);
    // A type's slot number, the same in every thread: given out in the order the types are first
    // used, so that a thread finds its object by index (code reaches its locals hundreds of times
    // per event).
    static std::size_t newSlotIndex();
    template <class T> static std::size_t slotIndex()
    {
        static const std::size_t index = newSlotIndex();
        return index;
    }
    void* findSlot(std::size_t index) const { return index < byIndex_.size() ? byIndex_[index] : nullptr; }
    void* addSlot(std::size_t index, void* object, void (*destroy)(void*));
    void destroySlots();

    int number_;
    State state_ = State::Ready;
    Procedure procedure_;
    std::unique_ptr<FiberState> fiber_;
    std::vector<Event> posted_;
    std::vector<Slot> slots_;    // in the order of creation, for destruction
    std::vector<void*> byIndex_; // the objects by slot number
    std::string error_;
    bool cancelRequested_ = false;
    bool cancelled_ = false;
    bool queued_ = false;
    int cancelThrows_ = 0;
    std::size_t stackSize_;
    char* stackLow_ = nullptr;
    void* stackBase_ = nullptr; // whole mapping, guard page included (for the sanitizer)
};

// ---- Starting, posting, cancelling --------------------------------------------------------------

// Starts procedure on a new program thread and runs it at once, until its first wait, so that values
// handed over in process-wide globals just before the start are read in time. Works from a program
// thread and from the GUI stack (a menu command, a test). Returns the new thread's number.
int start(Procedure procedure);

namespace detail {
// Set by the scheduler only; read through currentThread().
extern ProgramThread* runningThread;
} // namespace detail

// The running program thread, or nullptr on the GUI stack (outside every program thread).
inline ProgramThread* currentThread()
{
    return detail::runningThread;
}
// The current thread's number, 0 on the GUI stack.
int threadNumber();
// The live thread with that number, or nullptr.
ProgramThread* findThread(int number);
// Numbers of the live threads, ascending.
std::vector<int> threadNumbers();
// The highest live thread number, 0 when none.
int highestThreadNumber();

// Queues event for the thread (0: the current thread); it reaches the window the thread waits on,
// or waitEvent(). Returns false when no such thread lives.
bool post(int eventNumber, int threadNumber = 0, int control = 0);
bool post(const Event& event, int threadNumber);
// Queues the event for every live thread.
void postToAll(int eventNumber);

// Asks the thread to stop: its current or next wait throws ThreadCancelled, its destructors run on
// the thread, its windows close. Cancelling the current thread takes effect at its next wait.
void cancel(int threadNumber);
// Close-down: posts CloseDown to every live thread, lets them finish by themselves, then cancels
// what is still alive. Returns when no program thread is left.
void closeDownAll();

// ---- Waiting (on a program thread; each wait yields to the other threads) -----------------------

// Waits for the next event posted to the current thread.
Event waitEvent();
// Suspends the current thread for the given milliseconds; on the GUI stack it blocks.
void sleep(int milliseconds);
// Waits until ready() is true; ready() is asked again whenever the thread is woken (wake()) and at
// the time-out. Returns false when the time-out (milliseconds, < 0: none) passed first.
bool waitUntil(const std::function<bool()>& ready, int timeoutMilliseconds = -1);
// Marks a waiting thread ready: its wait looks again at its condition on the scheduler's next pass.
void wake(ProgramThread* thread);
// The low-level wait used by all of the above: yields until something wakes the thread.
void suspend();

// ---- The scheduler from the GUI side ------------------------------------------------------------

// Runs the Qt event loop until no thread is ready to run and no queued event is pending (timers
// that are still running do not count). For tests and close-down.
void processUntilIdle();
// Runs the event loop until done() or the time-out (milliseconds) passed; returns done().
bool processUntil(const std::function<bool()>& done, int timeoutMilliseconds);
// Number of live threads and of fiber stacks still allocated (tests check both reach 0).
int liveThreadCount();
std::size_t allocatedStacks();

// ---- Hooks for higher layers --------------------------------------------------------------------

// Called on each new thread before its procedure, and at its end (also after a cancel or an error)
// before its locals are destroyed, on that thread; end hooks run in reverse order of registration.
// Register them at program start, before the first thread.
void addThreadHooks(std::function<void(ProgramThread&)> onStart, std::function<void(ProgramThread&)> onEnd);
// Called when an exception (other than a cancel) escaped a thread's procedure, after the thread ended:
// on the GUI stack, or on the starting thread when the new one failed before its first wait. It must
// not wait; to show the text, start a thread that does. Without a handler the text goes to the Qt
// warning log.
void setThreadErrorHandler(std::function<void(int threadNumber, const std::string& text)> handler);

// ---- Process-wide state -------------------------------------------------------------------------

// The thread whose window last gained the focus (0 before any). The window layer updates it.
int lastFocusedThread();
void setLastFocusedThread(int threadNumber);

// ------------------------------------------------------------------------------------------------

template <class T> T& ProgramThread::local()
{
    const std::size_t index = slotIndex<T>();
    if (void* found = findSlot(index))
        return *static_cast<T*>(found);
    return *static_cast<T*>(addSlot(index, new T(), [](void* p) { delete static_cast<T*>(p); }));
}

template <class T> T* ProgramThread::findLocal() const
{
    return static_cast<T*>(findSlot(slotIndex<T>()));
}

// The current thread's T; must be called on a program thread.
template <class T> T& threadLocal()
{
    ProgramThread* thread = currentThread();
    if (!thread)
        throw std::logic_error("threadLocal() outside a program thread");
    return thread->local<T>();
}

} // namespace rt

// The scheduler: program threads are Boost.Context fibers resumed from the Qt event loop of the GUI
// thread. A fiber is resumed only from the scheduler's queued pass (never from inside a Qt signal
// handler, whose widget the fiber might delete) or, once, by start() to run a new thread up to its
// first wait.
#include "runtime/threads/program_thread.h"

#include "runtime/threads/guarded_stack.h"
#include "runtime/values/gui_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <boost/context/fiber.hpp>

#include <algorithm>
#include <deque>
#include <exception>

namespace ctx = boost::context;

// Debian's Boost.Context is built for fcontext, which has no sanitizer hooks: the switch points
// are annotated here so that ASan knows which stack is live.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define RT_ASAN_START(save, bottom, size) __sanitizer_start_switch_fiber(save, bottom, size)
#define RT_ASAN_FINISH(fake, bottomOld, sizeOld) __sanitizer_finish_switch_fiber(fake, bottomOld, sizeOld)
#else
#define RT_ASAN_START(save, bottom, size) ((void)0)
#define RT_ASAN_FINISH(fake, bottomOld, sizeOld) ((void)0)
#endif

namespace rt {

constexpr std::size_t StackSize = 256 * 1024;

struct FiberState {
    ctx::fiber fiber;  // the suspended fiber (empty while it runs)
    ctx::fiber caller; // whoever resumed it: the GUI stack or the thread that started it
    void* fake = nullptr;
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
};

namespace {

// The queued pass runs from an event of its own, so that fibers are resumed from the top of the event
// loop with no widget handler below them.
class PassEvent : public QEvent {
public:
    static QEvent::Type type()
    {
        static const QEvent::Type t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    PassEvent() : QEvent(type()) {}
};

class PassReceiver : public QObject {
public:
    bool event(QEvent* e) override;
};

} // namespace

ProgramThread* detail::runningThread = nullptr;

// The one scheduler of the process. All program threads and the scheduler run on the GUI OS thread.
class Scheduler {
public:
    // Every entry point of the scheduler comes through here.
    static Scheduler& instance()
    {
        assertGuiThread();
        static Scheduler scheduler;
        return scheduler;
    }

    int start(Procedure procedure);
    void wake(ProgramThread* thread);
    void post(ProgramThread* thread, const Event& event)
    {
        thread->posted_.push_back(event);
        // A running thread finds its own posts before it next waits: waking it would only cost a
        // pass through the event loop.
        if (thread != current)
            wake(thread);
    }
    void runReady();
    void suspend();
    void cancel(ProgramThread* thread);
    void destroy(ProgramThread* thread);
    bool passPending() const { return passScheduled_ || !ready_.empty() || !batch_.empty(); }
    // Threads still alive at exit are left alone: unwinding fibers while the process tears down
    // statics would run procedure code against half-destroyed state.
    ~Scheduler()
    {
        for (auto& t : threads)
            (void)t.release();
    }

    static ProgramThread*& current;                      // detail::runningThread
    std::vector<std::unique_ptr<ProgramThread>> threads; // live threads, by number
    std::vector<std::pair<std::function<void(ProgramThread&)>, std::function<void(ProgramThread&)>>> hooks;
    std::function<void(int, const std::string&)> errorHandler;
    int lastFocused = 0;

private:
    void schedulePass();
    void resume(ProgramThread* thread);
    void reap(ProgramThread* thread);
    static void switchToCaller(ProgramThread* thread);
    static void runOnFiber(ProgramThread* thread);

    std::deque<ProgramThread*> ready_;
    std::deque<ProgramThread*> batch_; // the threads of the pass now running
    bool passScheduled_ = false;
    PassReceiver* receiver_ = nullptr;
};

ProgramThread*& Scheduler::current = detail::runningThread;

bool PassReceiver::event(QEvent* e)
{
    if (e->type() != PassEvent::type())
        return QObject::event(e);
    Scheduler::instance().runReady();
    return true;
}

// ---- ProgramThread ------------------------------------------------------------------------------

ProgramThread::ProgramThread(int number, Procedure procedure, std::size_t stackSize)
    : number_(number), procedure_(std::move(procedure)), fiber_(std::make_unique<FiberState>()),
      stackSize_(stackSize)
{
}

ProgramThread::~ProgramThread() = default;

bool ProgramThread::takePosted(Event& event)
{
    if (posted_.empty())
        return false;
    event = posted_.front();
    posted_.erase(posted_.begin());
    return true;
}

bool ProgramThread::hasPostedEvent(int eventNumber) const
{
    return std::any_of(posted_.begin(), posted_.end(),
                       [eventNumber](const Event& e) { return e.number == eventNumber; });
}

std::size_t ProgramThread::newSlotIndex()
{
    assertGuiThread();
    static std::size_t next = 0;
    return next++;
}

void* ProgramThread::addSlot(std::size_t index, void* object, void (*destroy)(void*))
{
    if (index >= byIndex_.size())
        byIndex_.resize(index + 1, nullptr);
    byIndex_[index] = object;
    slots_.push_back({index, object, destroy});
    return object;
}

void ProgramThread::destroySlots()
{
    // A destructor may create another slot (a log written on the way out): take them from the end.
    while (!slots_.empty()) {
        Slot slot = slots_.back();
        slots_.pop_back();
        byIndex_[slot.index] = nullptr;
        slot.destroy(slot.object);
    }
}

// ---- Scheduler ----------------------------------------------------------------------------------

int Scheduler::start(Procedure procedure)
{
    int number = 1;
    auto place = threads.begin();
    for (; place != threads.end() && (*place)->number() == number; ++place)
        ++number;
    auto owned = std::unique_ptr<ProgramThread>(new ProgramThread(number, std::move(procedure), StackSize));
    ProgramThread* thread = owned.get();
    FiberState& f = *thread->fiber_;
    f.fiber = ctx::fiber(std::allocator_arg, GuardedStack(thread->stackSize_, &thread->stackLow_),
                         [thread](ctx::fiber&& caller) {
                             FiberState& fs = *thread->fiber_;
                             RT_ASAN_FINISH(nullptr, &fs.callerBottom, &fs.callerSize);
                             fs.caller = std::move(caller);
                             runOnFiber(thread);
                             thread->state_ = ProgramThread::State::Finished;
                             // This stack goes away: no fake stack to keep.
                             RT_ASAN_START(nullptr, fs.callerBottom, fs.callerSize);
                             return std::move(fs.caller);
                         });
    threads.insert(place, std::move(owned)); // only now: the stack could not be had, say
    resume(thread);                          // at once, up to the first wait
    if (!ready_.empty() && !current)
        schedulePass();
    return number;
}

void Scheduler::runOnFiber(ProgramThread* thread)
{
    auto guarded = [thread](auto&& step) {
        try {
            step();
        } catch (const ctx::detail::forced_unwind&) {
            throw; // the fiber is being destroyed: Boost's entry frame must see it
        } catch (const ThreadCancelled&) {
            thread->cancelled_ = true;
        } catch (const std::exception& e) {
            if (thread->error_.empty())
                thread->error_ = e.what();
        } catch (...) {
            if (thread->error_.empty())
                thread->error_ = "unknown exception";
        }
    };
    // The end of every thread, on the thread: end hooks, then its locals, then the procedure's captures.
    auto finish = [thread, &guarded] {
        auto& hooks = Scheduler::instance().hooks;
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
            if (it->second)
                guarded([&] { it->second(*thread); });
        guarded([thread] { thread->destroySlots(); });
        guarded([thread] { thread->procedure_ = nullptr; });
    };
    try {
        guarded([thread] {
            if (thread->cancelRequested_)
                throw ThreadCancelled{}; // cancelled before it ever ran
            for (auto& hook : Scheduler::instance().hooks)
                if (hook.first)
                    hook.first(*thread);
            thread->procedure_();
        });
    } catch (const ctx::detail::forced_unwind&) {
        // Unwound by force (a thread that kept swallowing its cancel): its end still runs, here.
        finish();
        RT_ASAN_START(nullptr, thread->fiber_->callerBottom, thread->fiber_->callerSize);
        throw;
    }
    finish();
}

void Scheduler::switchToCaller(ProgramThread* thread)
{
    FiberState& f = *thread->fiber_;
    RT_ASAN_START(&f.fake, f.callerBottom, f.callerSize);
    try {
        f.caller = std::move(f.caller).resume();
    } catch (const ctx::detail::forced_unwind&) {
        RT_ASAN_FINISH(f.fake, &f.callerBottom, &f.callerSize);
        throw;
    }
    RT_ASAN_FINISH(f.fake, &f.callerBottom, &f.callerSize);
}

void Scheduler::resume(ProgramThread* thread)
{
    ProgramThread* saved = current;
    current = thread;
    thread->state_ = ProgramThread::State::Running;
    FiberState& f = *thread->fiber_;
    [[maybe_unused]] void* fake = nullptr;
    RT_ASAN_START(&fake, thread->stackLow_, thread->stackSize_);
    f.fiber = std::move(f.fiber).resume(); // back when the thread waits or ends
    RT_ASAN_FINISH(fake, nullptr, nullptr);
    current = saved;
    if (!f.fiber)
        thread->state_ = ProgramThread::State::Finished;
    if (thread->finished())
        reap(thread);
}

void Scheduler::reap(ProgramThread* thread)
{
    const int number = thread->number();
    const std::string error = thread->error_;
    std::erase(ready_, thread);
    std::erase(batch_, thread);
    std::erase_if(threads, [thread](const auto& t) { return t.get() == thread; });
    if (!error.empty()) {
        if (errorHandler)
            errorHandler(number, error);
        else
            qWarning("program thread %d ended with an error: %s", number, error.c_str());
    }
}

void Scheduler::suspend()
{
    ProgramThread* thread = current;
    if (!thread)
        throw std::logic_error("a wait outside a program thread");
    if (std::uncaught_exceptions() > 0)
        qFatal("program thread %d waits while unwinding (a destructor waits)", thread->number());
    if (!thread->fiber_->caller)
        qFatal("program thread %d waits after its forced unwind (a catch(...) kept it)", thread->number());
    // A thread that swallows its cancel again and again would spin here for ever: after many tries
    // the wait really yields, and close-down unwinds the fiber by force.
    constexpr int CancelTries = 100;
    if (thread->cancelRequested_ && ++thread->cancelThrows_ <= CancelTries)
        throw ThreadCancelled{};
    thread->state_ = ProgramThread::State::Waiting;
    switchToCaller(thread);
    thread->state_ = ProgramThread::State::Running;
    if (thread->cancelRequested_ && ++thread->cancelThrows_ <= CancelTries)
        throw ThreadCancelled{};
}

void Scheduler::wake(ProgramThread* thread)
{
    if (!thread || thread->finished() || thread->queued_)
        return;
    thread->queued_ = true;
    ready_.push_back(thread);
    schedulePass();
}

void Scheduler::schedulePass()
{
    if (passScheduled_)
        return;
    if (!QCoreApplication::instance())
        qFatal("program threads need a QApplication");
    if (!receiver_) {
        receiver_ = new PassReceiver;
        receiver_->setParent(QCoreApplication::instance()); // goes with the application
        QObject::connect(receiver_, &QObject::destroyed, [] { Scheduler::instance().receiver_ = nullptr; });
    }
    passScheduled_ = true;
    QCoreApplication::postEvent(receiver_, new PassEvent);
}

void Scheduler::runReady()
{
    passScheduled_ = false;
    if (current) {
        // A program thread runs a nested event loop (QDialog::exec and the like). Resuming others
        // from on top of its stack would tie their order to its own; they stay queued until it ends.
        qWarning("nested event loop inside program thread %d: other threads wait", current->number());
        return;
    }
    // Only the threads that were ready when the pass began: one that wakes itself (a busy wait for a
    // timer, say) runs again in the next pass, after the event loop had its turn.
    batch_.swap(ready_);
    while (!batch_.empty()) {
        ProgramThread* thread = batch_.front();
        batch_.pop_front();
        thread->queued_ = false;
        if (thread->state_ == ProgramThread::State::Waiting)
            resume(thread);
    }
    if (!ready_.empty()) // left by a pass that a nested event loop turned away
        schedulePass();
}

void Scheduler::cancel(ProgramThread* thread)
{
    thread->cancelRequested_ = true;
    wake(thread);
}

void Scheduler::destroy(ProgramThread* thread)
{
    // Last resort for a thread that swallows its cancel: Boost unwinds the suspended fiber.
    if (thread->state_ != ProgramThread::State::Waiting)
        return;
    ProgramThread* saved = current;
    current = thread; // destructors that run during the unwind still see their own thread
    thread->cancelRequested_ = true;
    [[maybe_unused]] void* fake = nullptr;
    RT_ASAN_START(&fake, thread->stackLow_, thread->stackSize_);
    thread->fiber_->fiber = {};
    RT_ASAN_FINISH(fake, nullptr, nullptr);
    current = saved;
    thread->state_ = ProgramThread::State::Finished;
    reap(thread);
}

// ---- Public functions ---------------------------------------------------------------------------

int start(Procedure procedure)
{
    return Scheduler::instance().start(std::move(procedure));
}

int threadNumber()
{
    ProgramThread* t = currentThread();
    return t ? t->number() : 0;
}

ProgramThread* findThread(int number)
{
    for (auto& t : Scheduler::instance().threads)
        if (t->number() == number && !t->finished())
            return t.get();
    return nullptr;
}

std::vector<int> threadNumbers()
{
    std::vector<int> numbers;
    for (auto& t : Scheduler::instance().threads)
        if (!t->finished())
            numbers.push_back(t->number());
    return numbers;
}

int highestThreadNumber()
{
    auto numbers = threadNumbers();
    return numbers.empty() ? 0 : numbers.back();
}

bool post(const Event& event, int number)
{
    ProgramThread* thread = number == 0 ? currentThread() : findThread(number);
    if (!thread)
        return false;
    Scheduler::instance().post(thread, event);
    return true;
}

bool post(int eventNumber, int number, int control)
{
    Event event;
    event.number = eventNumber;
    event.control = control;
    return post(event, number);
}

void postToAll(int eventNumber)
{
    for (int number : threadNumbers())
        post(eventNumber, number);
}

void cancel(int number)
{
    if (ProgramThread* thread = findThread(number))
        Scheduler::instance().cancel(thread);
}

void closeDownAll()
{
    Scheduler& s = Scheduler::instance();
    if (s.current)
        throw std::logic_error("closeDownAll() on a program thread");
    postToAll(event::CloseDown);
    processUntilIdle();
    // What did not end by itself is cancelled; a thread that swallows the cancel again and again is
    // unwound by force.
    for (int round = 0; round < 10 && !s.threads.empty(); ++round) {
        for (int number : threadNumbers())
            cancel(number);
        processUntilIdle();
    }
    while (!s.threads.empty()) {
        ProgramThread* thread = s.threads.front().get();
        if (thread->waiting())
            s.destroy(thread);
        else
            qFatal("program thread %d cannot be stopped", thread->number());
    }
    processUntilIdle();
}

Event waitEvent()
{
    ProgramThread* thread = currentThread();
    if (!thread)
        throw std::logic_error("waitEvent() outside a program thread");
    Event event;
    while (!thread->takePosted(event))
        suspend();
    return event;
}

void suspend()
{
    Scheduler::instance().suspend();
}

void wake(ProgramThread* thread)
{
    Scheduler::instance().wake(thread);
}

bool waitUntil(const std::function<bool()>& ready, int timeoutMilliseconds)
{
    ProgramThread* thread = currentThread();
    if (!thread)
        throw std::logic_error("waitUntil() outside a program thread");
    if (ready())
        return true;
    bool timedOut = false;
    QTimer timer;
    if (timeoutMilliseconds >= 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&timedOut, thread] {
            timedOut = true;
            wake(thread);
        });
        timer.start(timeoutMilliseconds);
    }
    for (;;) {
        suspend();
        if (ready())
            return true;
        if (timedOut)
            return false;
    }
}

void sleep(int milliseconds)
{
    if (!currentThread()) {
        QThread::msleep(static_cast<unsigned long>(std::max(milliseconds, 0)));
        return;
    }
    waitUntil([] { return false; }, std::max(milliseconds, 0));
}

void processUntilIdle()
{
    Scheduler& s = Scheduler::instance();
    if (s.current)
        throw std::logic_error("processUntilIdle() on a program thread");
    // A pass may post further passes (a thread posts to another): go on until none is left, then let
    // Qt finish what the last pass queued (deferred deletes, layout requests).
    for (int round = 0; round < 100000; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!s.passPending())
            break;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // What that last round of the toolkit posted (a layout request from a label's new text) is
    // delivered too, not left for whatever runs next.
    QCoreApplication::sendPostedEvents();
}

bool processUntil(const std::function<bool()>& done, int timeoutMilliseconds)
{
    QElapsedTimer clock;
    clock.start();
    processUntilIdle();
    while (!done()) {
        if (clock.elapsed() >= timeoutMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        processUntilIdle();
    }
    return true;
}

int liveThreadCount()
{
    return static_cast<int>(Scheduler::instance().threads.size());
}

std::size_t allocatedStacks()
{
    return GuardedStack::allocated();
}

void addThreadHooks(std::function<void(ProgramThread&)> onStart, std::function<void(ProgramThread&)> onEnd)
{
    Scheduler::instance().hooks.emplace_back(std::move(onStart), std::move(onEnd));
}

void setThreadErrorHandler(std::function<void(int, const std::string&)> handler)
{
    Scheduler::instance().errorHandler = std::move(handler);
}

int lastFocusedThread()
{
    return Scheduler::instance().lastFocused;
}

void setLastFocusedThread(int number)
{
    Scheduler::instance().lastFocused = number;
}

} // namespace rt

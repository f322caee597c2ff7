#include "library/sql/worker_call.h"

#include "runtime/threads/program_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace lib::sql {
namespace {

struct Job {
    std::function<void()> work;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
};

// The workers still running, and the application they wake their callers through. The application
// goes away before the process's statics; when it does, it waits here for the workers still running,
// so that no worker posts to it, or runs its work against statics, once it is gone.
struct Workers {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    QCoreApplication* application = nullptr;
};

Workers& workers()
{
    static Workers* w = new Workers; // never destroyed: a worker may still be ending at exit
    return *w;
}

// Calls not yet seen to their end on the GUI thread: counted down when the waiting thread has been
// woken there, so that a count of 0 read on the GUI thread leaves no wake still to come.
int unfinishedCalls = 0;

void forgetApplication()
{
    Workers& w = workers();
    std::unique_lock lock(w.mutex);
    w.application = nullptr;
    w.ended.wait(lock, [&w] { return w.running == 0; });
}

// The application the workers wake callers through, registered once per application.
void watchApplication(QCoreApplication* application)
{
    Workers& w = workers();
    std::lock_guard lock(w.mutex);
    if (w.application != application) {
        w.application = application;
        qAddPostRoutine(forgetApplication);
    }
}

} // namespace

void runWaiting(std::function<void()> work)
{
    rt::ProgramThread* thread = rt::currentThread();
    QCoreApplication* application = QCoreApplication::instance();
    if (!thread || !application) {
        work();
        return;
    }
    watchApplication(application);
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    const int number = thread->number();
    ++unfinishedCalls;
    {
        std::lock_guard lock(workers().mutex);
        ++workers().running;
    }
    std::thread([job, number] {
        try {
            job->work();
        } catch (...) {
            job->failure = std::current_exception();
        }
        job->work = nullptr; // what the work held is released here, not on a cancelled caller
        job->done = true;
        Workers& w = workers();
        std::lock_guard lock(w.mutex);
        // The scheduler is the GUI thread's: the waiting thread is woken from there.
        if (w.application)
            QMetaObject::invokeMethod(
                w.application,
                [number] {
                    --unfinishedCalls;
                    if (rt::ProgramThread* waiting = rt::findThread(number))
                        rt::wake(waiting);
                },
                Qt::QueuedConnection);
        --w.running;
        w.ended.notify_all();
    }).detach();
    rt::waitUntil([&job] { return job->done.load(); });
    if (job->failure)
        std::rethrow_exception(job->failure);
}

int callsInFlight()
{
    return unfinishedCalls;
}

} // namespace lib::sql

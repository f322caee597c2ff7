#include "library/sql/worker_call.h"

#include "runtime/threads/program_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

namespace lib::sql {
namespace {

std::atomic<int> inFlight{0};

struct Job {
    std::function<void()> work;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
};

} // namespace

void runWaiting(std::function<void()> work)
{
    rt::ProgramThread* thread = rt::currentThread();
    QCoreApplication* application = QCoreApplication::instance();
    if (!thread || !application) {
        work();
        return;
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    const int number = thread->number();
    ++inFlight;
    std::thread([job, number, application] {
        try {
            job->work();
        } catch (...) {
            job->failure = std::current_exception();
        }
        job->work = nullptr; // what the work held is released here, not on a cancelled caller
        job->done = true;
        --inFlight;
        // The scheduler is the GUI thread's: the waiting thread is woken from there.
        QMetaObject::invokeMethod(
            application,
            [number] {
                if (rt::ProgramThread* waiting = rt::findThread(number))
                    rt::wake(waiting);
            },
            Qt::QueuedConnection);
    }).detach();
    rt::waitUntil([&job] { return job->done.load(); });
    if (job->failure)
        std::rethrow_exception(job->failure);
}

int callsInFlight()
{
    return inFlight.load();
}

} // namespace lib::sql

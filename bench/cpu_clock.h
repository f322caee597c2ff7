// The CPU time of the calling OS thread, which runs every program thread and the plain side alike:
// a step that does no waiting is timed by it, as the plain side it is set against is, so that
// another process on the same core moves neither.
#pragma once

#include <time.h>

namespace bench {

// Seconds of CPU time this OS thread has used.
inline double threadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The CPU seconds this OS thread has used since start (a threadCpuSeconds() figure).
inline double cpuSince(double start)
{
    return threadCpuSeconds() - start;
}

// The CPU seconds of `times` calls of step() on this OS thread, or -1 where a call answered false:
// a side whose single step is too short to time alone is timed by such a batch.
template <class Step> double cpuSecondsOf(int times, Step&& step)
{
    const double start = threadCpuSeconds();
    for (int i = 0; i < times; ++i)
        if (!step())
            return -1;
    return cpuSince(start);
}

} // namespace bench

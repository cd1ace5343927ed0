#pragma once
// What the calling thread has spent so far: its processor time and its minor page faults. Read before and
// after the work a benchmark times, so that the sound's threads on other cores are not counted.

#include <sys/resource.h>
#include <time.h>

namespace bench {

inline double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

} // namespace bench

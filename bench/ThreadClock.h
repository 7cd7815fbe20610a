#pragma once

#include <time.h>

namespace VEN::bench
{

// The calling thread's own CPU time in seconds: a block's cost without the
// time other programs on the (shared) machine took the core away.
inline double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

} // namespace VEN::bench

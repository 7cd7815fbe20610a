#include "memory/WakeSignal.h"

#include <cerrno>
#include <ctime>

namespace VEN::fftconvolver
{

WakeSignal::WakeSignal()
{
    sem_init (&count, 0, 0);
}

WakeSignal::~WakeSignal()
{
    sem_destroy (&count);
}

void WakeSignal::post()
{
    sem_post (&count);
}

void WakeSignal::wait (int milliseconds)
{
    // On the monotonic clock, so that setting the wall clock neither wakes
    // the thread early nor keeps it asleep.
    timespec until {};
    clock_gettime (CLOCK_MONOTONIC, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += (long) (milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L)
    {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    while (sem_clockwait (&count, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR)
    {
    }
    // Posts that came together need one look, not one each.
    while (sem_trywait (&count) == 0)
    {
    }
}

} // namespace VEN::fftconvolver

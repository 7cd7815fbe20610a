// Wakes a thread that sleeps until it has work, from any thread, the audio
// thread included: post() is an atomic increment and, only while the thread
// sleeps, one futex wake; never a lock or an allocation.
#pragma once

#include <semaphore.h>

namespace VEN::fftconvolver
{

class WakeSignal
{
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;

    void post();
    // The sleeping thread: returns after a post (taking every post made
    // since the last wait) or after `milliseconds`, whichever comes first.
    void wait (int milliseconds);

private:
    sem_t count;
};

} // namespace VEN::fftconvolver

#pragma once

#include "memory/PageAllocation.h"
#include "memory/SpectrumPool.h"
#include "memory/WakeSignal.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace VEN::DSP
{

// Faults in, on a thread of its own, the memory preparation mapped but left
// for later (fftconvolver::DeferredFaultIn): huge page by huge page, taking
// the ranges in turn, so that the start of every range, which is used first,
// comes first. Until stopped it also keeps each of `pools` resident as far
// as it asks (SpectrumPool::residentWanted), looking whenever a pool asks
// for more, and runs `tidy` when asked to (tidySoon), for work that must stay
// off the audio thread; in between it sleeps. Its owner stops it before the
// memory goes away.
class BackgroundFaultIn
{
public:
    BackgroundFaultIn() = default;
    ~BackgroundFaultIn();
    BackgroundFaultIn (const BackgroundFaultIn&) = delete;
    BackgroundFaultIn& operator= (const BackgroundFaultIn&) = delete;

    // Message thread (preparation).
    void start (std::vector<fftconvolver::DeferredFaultIn::Range> ranges,
                std::vector<fftconvolver::SpectrumPool*> pools = {}, std::function<void()> tidy = {});
    // Audio thread: `tidy` runs on the thread at once.
    void tidySoon()
    {
        tidyWanted.store (true, std::memory_order_relaxed);
        wakeUp.post();
    }
    // Message thread. Returns once the thread has ended; what it has not
    // reached faults in at first use.
    void stop();

    // While any engine of the process prepares, every background fault-in
    // waits once it has done the first huge page of each range: fresh memory
    // is faulted in at a fixed rate, and a host preparing one instance after
    // another should not wait for the last one's later memory.
    class PreparationScope
    {
    public:
        PreparationScope();
        ~PreparationScope();
        PreparationScope (const PreparationScope&) = delete;
        PreparationScope& operator= (const PreparationScope&) = delete;
    };

private:
    void run (std::vector<fftconvolver::DeferredFaultIn::Range> ranges, std::vector<fftconvolver::SpectrumPool*> pools,
              const std::function<void()>& tidy);
    bool waitOrStop (int milliseconds);

    std::thread worker;
    std::vector<fftconvolver::SpectrumPool*> watched;
    std::atomic<bool> stopping { false };
    std::atomic<bool> tidyWanted { false };
    fftconvolver::WakeSignal wakeUp;
};

} // namespace VEN::DSP

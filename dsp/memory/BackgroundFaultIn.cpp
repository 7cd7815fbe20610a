#include "memory/BackgroundFaultIn.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace VEN::DSP
{

namespace
{
    std::atomic<int> preparations { 0 };
}

BackgroundFaultIn::PreparationScope::PreparationScope()
{
    preparations.fetch_add (1);
}

BackgroundFaultIn::PreparationScope::~PreparationScope()
{
    preparations.fetch_sub (1);
}

BackgroundFaultIn::~BackgroundFaultIn()
{
    stop();
}

void BackgroundFaultIn::start (std::vector<fftconvolver::DeferredFaultIn::Range> ranges,
                               std::vector<fftconvolver::SpectrumPool*> pools, std::function<void()> tidy)
{
    stop();
    if (ranges.empty() && pools.empty() && ! tidy)
        return;

    stopping.store (false);
    tidyWanted.store (false);
    watched = pools;
    for (auto* pool : watched)
        pool->wakeOnGrowth (&wakeUp);
    worker = std::thread ([this, ranges = std::move (ranges), pools = std::move (pools), tidy = std::move (tidy)]() mutable {
        run (std::move (ranges), std::move (pools), tidy);
    });
}

void BackgroundFaultIn::run (std::vector<fftconvolver::DeferredFaultIn::Range> ranges,
                             std::vector<fftconvolver::SpectrumPool*> pools, const std::function<void()>& tidy)
{
    constexpr std::size_t step = std::size_t { 2 } << 20;
    std::vector<std::size_t> done (ranges.size(), 0);
    std::vector<std::size_t> resident (pools.size(), 0);

    // What the pools lend is needed sooner than the rest: they come first in
    // every round.
    const auto keepPoolsAhead = [&] {
        if (tidy && tidyWanted.exchange (false, std::memory_order_relaxed))
            tidy();
        for (std::size_t p = 0; p < pools.size(); ++p)
        {
            const std::size_t wanted = pools[p]->bytesOf (pools[p]->residentWanted());
            if (wanted > resident[p])
            {
                fftconvolver::populate (static_cast<char*> (pools[p]->storageStart()) + resident[p], wanted - resident[p]);
                resident[p] = wanted;
            }
        }
    };

    for (bool any = true, firstRound = true; any && ! stopping.load (std::memory_order_relaxed); firstRound = false)
    {
        any = false;
        for (std::size_t r = 0; r < ranges.size() && ! stopping.load (std::memory_order_relaxed); ++r)
        {
            keepPoolsAhead();
            if (done[r] >= ranges[r].bytes)
                continue;
            // The start of every range (what the first blocks and loads
            // use) comes first whatever else happens.
            while (! firstRound && preparations.load() > 0 && ! stopping.load (std::memory_order_relaxed))
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            const std::size_t n = std::min (step, ranges[r].bytes - done[r]);
            fftconvolver::populate (static_cast<char*> (ranges[r].start) + done[r], n);
            done[r] += n;
            any = true;
        }
    }

    // A load asks for its memory while its control rests, half a second at
    // least before it takes any, and a pool asks for more while it still
    // lends four spectra ahead, a tail block each (43 ms at 192 kHz); both
    // wake the thread. Every wake-up costs a host's processor more than the
    // look itself (tens of microseconds on a virtual machine), so in between
    // it sleeps, looking once a second only in case.
    if (pools.empty() && ! tidy)
        return;
    do
        keepPoolsAhead();
    while (! waitOrStop (1000));
}

// True once stop() has been called.
bool BackgroundFaultIn::waitOrStop (int milliseconds)
{
    if (! stopping.load())
        wakeUp.wait (milliseconds);
    return stopping.load();
}

void BackgroundFaultIn::stop()
{
    stopping.store (true);
    wakeUp.post();
    if (worker.joinable())
        worker.join();
    for (auto* pool : watched)
        pool->wakeOnGrowth (nullptr);
    watched.clear();
}

} // namespace VEN::DSP

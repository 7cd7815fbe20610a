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

void BackgroundFaultIn::start (std::vector<fftconvolver::DeferredFaultIn::Range> ranges)
{
    stop();
    if (ranges.empty())
        return;

    stopping.store (false);
    worker = std::thread ([this, ranges = std::move (ranges)] {
        constexpr std::size_t step = std::size_t { 2 } << 20;
        std::vector<std::size_t> done (ranges.size(), 0);

        for (bool any = true, firstRound = true; any && ! stopping.load (std::memory_order_relaxed); firstRound = false)
        {
            any = false;
            for (std::size_t r = 0; r < ranges.size() && ! stopping.load (std::memory_order_relaxed); ++r)
            {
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
    });
}

void BackgroundFaultIn::stop()
{
    stopping.store (true);
    if (worker.joinable())
        worker.join();
}

} // namespace VEN::DSP

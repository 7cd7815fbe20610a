// Worst single block and mean load of the engine with the longest response,
// steady and across a spring change, with and without its real-time
// safeguards (spread work, flushed denormals), in one run; with "played",
// the tank is driven (Dwell 100 %) and knocked every half second.
//
//   zervb_dropout_bench [seconds] [played]

#include "ZERVBDsp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ThreadClock.h"
#include "ZERVBDspProbe.h"

#include <sys/resource.h>

namespace
{

using VEN::bench::threadSeconds;

struct Figures
{
    double meanLoad = 0.0;   // CPU time per audio time
    double worstBlock = 0.0; // longest call, as a fraction of the block period
    double p999Block = 0.0;  // 99.9th percentile call: what the shared machine's noise does not reach
};

class Bench
{
public:
    Bench (double rate, int block, bool safeguards, bool playedTank)
        : sampleRate (rate), blockSize (block), left ((size_t) block), right ((size_t) block), played (playedTank)
    {
        dsp.prepareToPlay (rate, block, 2, 2);
        VEN::ZERVBDspProbe (dsp).setRealtimeSafeguards (safeguards);
        // The longest response there is: Spring F, size "2", decay 1.
        dsp.parameterChanged (VEN::paramSpring, 5.0f);
        dsp.parameterChanged (VEN::paramSpringSize, 6.0f);
        dsp.parameterChanged (VEN::paramMix, 1.0f);
        if (played)
            dsp.parameterChanged (VEN::paramDwell, 1.0f);
        run (3.0); // the load, the fades and the mode duck are over
    }

    Figures run (double seconds)
    {
        const int blocks = (int) std::ceil (seconds * sampleRate / blockSize);
        double total = 0.0, worst = 0.0;
        worstAt = -1;
        faults = 0;
        std::vector<double> times;
        times.reserve ((size_t) blocks);

        const int knockEvery = std::max (1, (int) std::lround (0.5 * sampleRate / blockSize));

        for (int b = 0; b < blocks; ++b)
        {
            fill();
            float* channels[2] = { left.data(), right.data() };
            if (played && b % knockEvery == 0)
                dsp.pressed (VEN::paramKnock);
            rusage before {}, after {};
            getrusage (RUSAGE_THREAD, &before);
            const double start = threadSeconds();
            dsp.processFloat (blockSize, channels, channels);
            const double elapsed = threadSeconds() - start;
            getrusage (RUSAGE_THREAD, &after);
            faults += after.ru_minflt - before.ru_minflt;
            total += elapsed;
            times.push_back (elapsed);
            if (elapsed > worst)
            {
                worst = elapsed;
                worstAt = b;
                worstFaults = after.ru_minflt - before.ru_minflt;
            }
        }

        const double period = blockSize / sampleRate;
        std::sort (times.begin(), times.end());
        const double p999 = times[std::min (times.size() - 1, (size_t) (0.999 * (double) times.size()))];
        return { total / (blocks * period), worst / period, p999 / period };
    }

    // What the slots' pools lend: a page fault in a block above means the
    // keeper thread was not ahead of them.
    void printPools()
    {
        VEN::ZERVBDspProbe probe (dsp);
        for (auto* pool : { &probe.tailInputPools()[0], &probe.tailInputPools()[1], &probe.tailResponsePool() })
            std::printf ("    pool: %zu spectra, %zu lent, %zu at most, %zu wanted resident\n", pool->size(),
                         pool->size() - pool->available(), pool->mostLentAtOnce(), pool->residentWanted());
    }

    // Alternates between Spring F and Spring E, both at size "2".
    void changeSpring()
    {
        springF = ! springF;
        dsp.parameterChanged (VEN::paramSpring, springF ? 5.0f : 4.0f);
    }

private:
    // Guitar-like bursts that die away, so the tail decays towards
    // denormal range between them.
    void fill()
    {
        for (int i = 0; i < blockSize; ++i, ++position)
        {
            const double phase = (double) (position % (long) (2.0 * sampleRate));
            const double envelope = phase < sampleRate * 0.3 ? std::exp (-phase / (0.05 * sampleRate)) : 0.0;
            left[(size_t) i] = (float) (0.3 * envelope * noise (random));
            right[(size_t) i] = (float) (0.3 * envelope * noise (random));
        }
    }

    VEN::ZERVBDsp dsp { nullptr };
    double sampleRate;
    int blockSize;
    std::vector<float> left, right;
    std::mt19937 random { 7 };
    std::uniform_real_distribution<double> noise { -1.0, 1.0 };
    long position = 0;
    bool springF = true;
    bool played;

public:
    int worstAt = -1; // block index of the worst call of the last run
    long worstFaults = 0, faults = 0;
};

} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 10.0;
    const bool played = argc > 2 && std::string (argv[2]) == "played";
    if (played)
        std::printf ("Dwell 100 %%, a knock every 0.5 s\n");

    std::printf ("%-8s %-6s %-7s | %-36s | %-26s\n", "rate", "block", "work", "steady: mean   worst block   p99.9",
                 "spring change: worst block");

    for (const double rate : { 48000.0, 96000.0 })
    {
        for (const int block : { 64, 512 })
        {
            for (const bool safeguards : { false, true })
            {
                Bench bench (rate, block, safeguards, played);
                const auto steady = bench.run (seconds);
                if (std::getenv ("ZERVB_BENCH_VERBOSE") != nullptr)
                {
                    std::printf ("  worst steady block at block %d (%ld page faults; %ld in all)\n", bench.worstAt, bench.worstFaults, bench.faults);
                    bench.printPools();
                }

                // Changes far enough apart for each load to finish ringing.
                Figures change;
                for (int i = 0; i < 3; ++i)
                {
                    bench.changeSpring();
                    const auto f = bench.run (3.0);
                    change.worstBlock = std::max (change.worstBlock, f.worstBlock);
                    if (std::getenv ("ZERVB_BENCH_VERBOSE") != nullptr)
                        std::printf ("  change %d: worst %.1f %% at block %d (%ld page faults)\n", i, 100.0 * f.worstBlock, bench.worstAt, bench.worstFaults);
                }

                std::printf ("%-8.0f %-6d %-7s | %6.2f %%  %8.1f %%   %8.1f %%     | %8.1f %%\n", rate, block,
                             safeguards ? "spread" : "at once", 100.0 * steady.meanLoad, 100.0 * steady.worstBlock,
                             100.0 * steady.p999Block, 100.0 * change.worstBlock);
                std::fflush (stdout);
            }
        }
    }

    return 0;
}

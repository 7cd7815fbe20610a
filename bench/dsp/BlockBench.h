// Shared set-up of the convolver benchmarks: the response, the host rate and
// the per-block timing.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <time.h>
#include <vector>

namespace VEN::bench
{

constexpr double SAMPLE_RATE = 48000.0;
constexpr size_t RESPONSE_LENGTH = 524288;

inline std::vector<float> decayingNoise (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = d (rng) * static_cast<float> (std::exp (-6.0 * static_cast<double> (i) / static_cast<double> (n)));
    return v;
}

inline double cpuSeconds (clockid_t clock)
{
    timespec ts {};
    clock_gettime (clock, &ts);
    return static_cast<double> (ts.tv_sec) + 1e-9 * static_cast<double> (ts.tv_nsec);
}

inline double threadSeconds() { return cpuSeconds (CLOCK_THREAD_CPUTIME_ID); }

// Times every block on the calling thread's CPU clock, so that time taken
// by other programs on this shared machine does not count; reports the mean
// and the worst block as fractions of the block's real-time duration, and the
// worst and 99th-percentile block in microseconds (worst_wall_us: the worst
// on the wall clock), and the
// CPU time of all the process's threads as a fraction of real time
// (all_threads_rt_fraction). With paced set, blocks are issued at the rate
// real audio would arrive.
template <typename RunBlock>
void measureBlocks (benchmark::State& state, size_t block, RunBlock& runBlock, bool paced = false)
{
    double worst = 0.0, total = 0.0, worstWall = 0.0;
    size_t blocks = 0;
    std::vector<double> times;
    times.reserve (static_cast<size_t> (state.max_iterations));
    const double blockSeconds = static_cast<double> (block) / SAMPLE_RATE;
    const double processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        if (paced)
        {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                std::chrono::duration<double> (blockSeconds));
            std::this_thread::sleep_until (next);
        }
        const auto wallStart = std::chrono::steady_clock::now();
        const double start = threadSeconds();
        runBlock();
        const double elapsed = threadSeconds() - start;
        const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        state.SetIterationTime (elapsed);
        worst = std::max (worst, elapsed);
        times.push_back (elapsed);
        worstWall = std::max (worstWall, wall);
        total += elapsed;
        ++blocks;
    }
    const double processCpu = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart;
    state.counters["all_threads_rt_fraction"] = processCpu / (static_cast<double> (blocks) * blockSeconds);
    state.counters["rt_fraction"] = (total / static_cast<double> (blocks)) / blockSeconds;
    state.counters["worst_rt_fraction"] = worst / blockSeconds;
    state.counters["worst_us"] = worst * 1e6;
    // The worst block on a shared machine includes other programs' cache and
    // core contention; the 99th percentile shows the blocks' own spread.
    std::sort (times.begin(), times.end());
    if (! times.empty())
        state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
    state.counters["worst_wall_us"] = worstWall * 1e6;
}

} // namespace VEN::bench

// The dwell driver and the knock per 64-sample stereo block at 48 kHz: time
// per block, per sample and channel (per_sample), and as a fraction of the
// block's real-time period (rt_fraction).
//
//   zervb_bench_units [--benchmark_filter=...]

#include "DwellDriver.h"
#include "KnockSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr double rate = 48000.0;
constexpr int block = 64;
constexpr int channels = 2;

// A -6 dBFS sine on both channels (a second of it, cycled, computed
// beforehand), a new block each time.
struct Signal
{
    Signal()
    {
        for (std::size_t i = 0; i < sine.size(); ++i)
            sine[i] = (float) (0.5 * std::sin (6.283185307179586 * 440.0 * (double) i / rate));
    }

    float* const* next()
    {
        const auto from = sine.begin() + position;
        std::copy (from, from + block, left.begin());
        std::transform (from, from + block, right.begin(), [] (float v) { return -v; });
        position = (position + block) % (long) (sine.size() - block);
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }

    std::vector<float> sine = std::vector<float> ((std::size_t) rate);
    std::vector<float> left = std::vector<float> (block), right = std::vector<float> (block);
    long position = 0;
    float* pointers[channels] {};
};

void addCounters (benchmark::State& state)
{
    state.counters["per_sample"] = benchmark::Counter ((double) (block * channels),
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["rt_fraction"] = benchmark::Counter (block / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Steady at `dwell`: 0 is the bypass, anything above it the driven path.
void dwellDriver (benchmark::State& state, float dwell)
{
    VEN::DSP::DwellDriver driver;
    driver.prepare (rate, block);
    driver.setDwell (dwell);
    driver.reset();
    Signal signal;
    for (auto _ : state)
    {
        driver.process (signal.next(), channels, block);
        benchmark::DoNotOptimize (signal.left.data());
    }
    addCounters (state);
}

void BM_DwellDriverDriven (benchmark::State& state) { dwellDriver (state, 1.0f); }
void BM_DwellDriverBypassed (benchmark::State& state) { dwellDriver (state, 0.0f); }

// A knock triggered every 50 ms (while it rings: all its blocks cost the same).
void BM_Knock (benchmark::State& state)
{
    VEN::DSP::KnockSource knock;
    knock.prepare (rate);
    Signal signal;
    long blocks = 0;
    for (auto _ : state)
    {
        if (blocks++ % 37 == 0)
            knock.trigger();
        knock.addTo (signal.next()[0], block);
        benchmark::DoNotOptimize (signal.left.data());
    }
    state.counters["per_sample"] = benchmark::Counter ((double) block, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK (BM_DwellDriverDriven);
BENCHMARK (BM_DwellDriverBypassed);
BENCHMARK (BM_Knock);

} // namespace

// Stereo pair of two-stage convolvers with a 524,288-sample response at
// 48 kHz, sized as the engine sizes them (head = block rounded up to a power
// of two, tail = twice that but at least 8192). Reports the mean cost of a
// host block as a fraction of the block's real-time duration and the worst
// single block (the one that runs the second tail stage).
#include "fftconvolver/TwoStageFFTConvolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr double SAMPLE_RATE = 48000.0;
constexpr size_t RESPONSE_LENGTH = 524288;

std::vector<float> decayingNoise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = d(rng) * static_cast<float>(std::exp(-6.0 * static_cast<double>(i) / static_cast<double>(n)));
    return v;
}

size_t engineHeadSize(size_t block)
{
    size_t h = 1;
    while (h < block)
        h *= 2;
    return h;
}

size_t engineTailSize(size_t block) { return std::max<size_t>(2 * engineHeadSize(block), 8192); }

void BM_TwoStageStereo(benchmark::State& state)
{
    const size_t block = static_cast<size_t>(state.range(0));
    const size_t head = engineHeadSize(block);
    const size_t tail = engineTailSize(block);
    const auto irLeft = decayingNoise(RESPONSE_LENGTH, 1);
    const auto irRight = decayingNoise(RESPONSE_LENGTH, 2);
    fftconvolver::TwoStageFFTConvolver left, right;
    left.init(head, tail, irLeft.data(), irLeft.size());
    right.init(head, tail, irRight.data(), irRight.size());

    const auto input = decayingNoise(block * 64, 3);
    std::vector<float> outL(block), outR(block);
    size_t cursor = 0;
    auto runBlock = [&] {
        const float* in = input.data() + (cursor % 64) * block;
        left.process(in, outL.data(), block);
        right.process(in, outR.data(), block);
        ++cursor;
    };
    // Touch every tail block once before measuring.
    for (size_t i = 0; i < 4 * tail / block; ++i)
        runBlock();

    double worst = 0.0, total = 0.0;
    size_t blocks = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        runBlock();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        worst = std::max(worst, elapsed);
        total += elapsed;
        ++blocks;
        benchmark::DoNotOptimize(outL[0]);
    }
    const double blockSeconds = static_cast<double>(block) / SAMPLE_RATE;
    state.counters["rt_fraction"] = (total / static_cast<double>(blocks)) / blockSeconds;
    state.counters["worst_us"] = worst * 1e6;
    state.counters["worst_rt_fraction"] = worst / blockSeconds;
}

} // namespace

// Iteration counts cover several tail periods (8192 samples each).
BENCHMARK(BM_TwoStageStereo)->Arg(64)->Iterations(128 * 24)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoStageStereo)->Arg(512)->Iterations(16 * 24)->UseManualTime()->Unit(benchmark::kMicrosecond);

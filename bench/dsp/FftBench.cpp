// Forward plus inverse real transform, ours against FFTW 3 (double r2c/c2r,
// measured plans) at the same lengths. The "ratio" counter of our runs is
// our time over FFTW's, measured in the same process.
#include "audiofft/AudioFFT.h"
#include "audiofft/OouraFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{

std::vector<float> noise(size_t n)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

// Seconds per forward+inverse pair of FFTW, filled by its benchmark and read
// by ours (ours is registered after it for each length).
std::map<size_t, double>& fftwSeconds()
{
    static std::map<size_t, double> s;
    return s;
}

void BM_FftwForwardInverse(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    double* in = fftw_alloc_real(n);
    fftw_complex* spec = fftw_alloc_complex(n / 2 + 1);
    const unsigned flags = n <= 16384 ? FFTW_PATIENT : FFTW_MEASURE;
    fftw_plan forward = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, spec, flags);
    fftw_plan inverse = fftw_plan_dft_c2r_1d(static_cast<int>(n), spec, in, flags);
    const auto x = noise(n);
    for (size_t i = 0; i < n; ++i)
        in[i] = x[i];

    size_t iterations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        fftw_execute(forward);
        fftw_execute(inverse);
        benchmark::DoNotOptimize(in[0]);
        ++iterations;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fftwSeconds()[n] = elapsed / static_cast<double>(iterations);

    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(in);
    fftw_free(spec);
}

template <typename MakeFft>
void runOurs(benchmark::State& state, MakeFft make)
{
    const size_t n = static_cast<size_t>(state.range(0));
    auto fft = make();
    fft->init(n);
    const auto x = noise(n);
    std::vector<float> re(n / 2 + 1), im(n / 2 + 1), out(n);

    size_t iterations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        fft->fft(x.data(), re.data(), im.data());
        fft->ifft(out.data(), re.data(), im.data());
        benchmark::DoNotOptimize(out[0]);
        ++iterations;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto it = fftwSeconds().find(n);
    if (it != fftwSeconds().end())
        state.counters["ratio"] = (elapsed / static_cast<double>(iterations)) / it->second;
}

void BM_OursForwardInverse(benchmark::State& state)
{
    runOurs(state, [] { return std::make_unique<audiofft::OouraFFT>(); });
}

void BM_OursBaselineForwardInverse(benchmark::State& state)
{
    runOurs(state, [] { return std::make_unique<audiofft::OouraFFT>(audiofft::detail::baselineFftKernels()); });
}

} // namespace

BENCHMARK(BM_FftwForwardInverse)->Arg(1024)->Arg(16384)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursForwardInverse)->RangeMultiplier(2)->Range(256, 1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursBaselineForwardInverse)->Arg(1024)->Arg(16384)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

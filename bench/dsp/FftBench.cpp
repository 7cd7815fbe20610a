// Forward plus inverse real transform, ours against FFTW 3 in the same
// single precision (r2c/c2r, measured or patient plans) at the same lengths;
// also FFTW with the plans a preparation has time for (FFTW_ESTIMATE),
// interleaved and into split real and imaginary arrays as the convolvers keep
// their spectra, and how long each kind of plan took. The machine is shared, so
// each benchmark iteration times a batch of each transform back to back and
// the counters report the fastest batch of each: the ratio compares the two
// under the same conditions.
#include "audiofft/AudioFFT.h"
#include "audiofft/OouraFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{

std::vector<float> noise (size_t n)
{
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> v (n);
    for (float& x : v)
        x = d (rng);
    return v;
}

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

class FftwPair
{
public:
    FftwPair (size_t n, unsigned flags)
        : in (fftwf_alloc_real (n)), spec (fftwf_alloc_complex (n / 2 + 1))
    {
        const auto start = std::chrono::steady_clock::now();
        forward = fftwf_plan_dft_r2c_1d (static_cast<int> (n), in, spec, flags);
        inverse = fftwf_plan_dft_c2r_1d (static_cast<int> (n), spec, in, flags);
        planSeconds = secondsSince (start);
        const auto x = noise (n);
        std::copy (x.begin(), x.end(), in);
    }
    ~FftwPair()
    {
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
        fftwf_free (in);
        fftwf_free (spec);
    }
    void run()
    {
        fftwf_execute (forward);
        fftwf_execute (inverse);
        benchmark::DoNotOptimize (in[0]);
    }

    double planSeconds = 0.0;

private:
    float* in;
    fftwf_complex* spec;
    fftwf_plan forward, inverse;
};

// Split real and imaginary output through the guru interface, on arrays of
// no particular alignment (as the convolvers' would be to FFTW).
class FftwSplitPair
{
public:
    explicit FftwSplitPair (size_t n) : x (noise (n)), re (n / 2 + 1), im (n / 2 + 1)
    {
        fftw_iodim dims { static_cast<int> (n), 1, 1 };
        const unsigned flags = FFTW_ESTIMATE | FFTW_UNALIGNED;
        const auto start = std::chrono::steady_clock::now();
        forward = fftwf_plan_guru_split_dft_r2c (1, &dims, 0, nullptr, x.data(), re.data(), im.data(), flags);
        inverse = fftwf_plan_guru_split_dft_c2r (1, &dims, 0, nullptr, re.data(), im.data(), x.data(), flags);
        planSeconds = secondsSince (start);
    }
    ~FftwSplitPair()
    {
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
    }
    void run()
    {
        fftwf_execute_split_dft_r2c (forward, x.data(), re.data(), im.data());
        fftwf_execute_split_dft_c2r (inverse, re.data(), im.data(), x.data());
        benchmark::DoNotOptimize (x[0]);
    }

    double planSeconds = 0.0;

private:
    std::vector<float> x, re, im;
    fftwf_plan forward, inverse;
};

class OurPair
{
public:
    OurPair (size_t n, std::unique_ptr<VEN::audiofft::OouraFFT> f)
        : fft (std::move (f)), x (noise (n)), re (n / 2 + 1), im (n / 2 + 1), out (n)
    {
        fft->init (n);
    }
    void run()
    {
        fft->fft (x.data(), re.data(), im.data());
        fft->ifft (out.data(), re.data(), im.data());
        benchmark::DoNotOptimize (out[0]);
    }

private:
    std::unique_ptr<VEN::audiofft::OouraFFT> fft;
    std::vector<float> x, re, im, out;
};

template <typename Pair>
double timeBatch (Pair& pair, size_t batch)
{
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < batch; ++i)
        pair.run();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / static_cast<double> (batch);
}

void BM_FftForwardInverse (benchmark::State& state)
{
    const size_t n = static_cast<size_t> (state.range (0));
    FftwPair fftw (n, n <= 16384 ? FFTW_PATIENT : FFTW_MEASURE);
    OurPair ours (n, std::make_unique<VEN::audiofft::OouraFFT>());
    OurPair baseline (n, std::make_unique<VEN::audiofft::OouraFFT> (VEN::audiofft::detail::baselineFftKernels()));
    const size_t batch = std::max<size_t> (1, (size_t { 1 } << 16) / n);

    double bestFftw = std::numeric_limits<double>::max(), bestOurs = bestFftw, bestBaseline = bestFftw;
    for (auto _ : state)
    {
        bestFftw = std::min (bestFftw, timeBatch (fftw, batch));
        bestOurs = std::min (bestOurs, timeBatch (ours, batch));
        bestBaseline = std::min (bestBaseline, timeBatch (baseline, batch));
    }
    state.counters["fftw_us"] = bestFftw * 1e6;
    state.counters["ours_us"] = bestOurs * 1e6;
    state.counters["ratio"] = bestOurs / bestFftw;
    state.counters["sse2_us"] = bestBaseline * 1e6;
    state.counters["sse2_ratio"] = bestBaseline / bestFftw;
    state.counters["fftw_plan_ms"] = fftw.planSeconds * 1e3;
}

// FFTW as a convolver's backend could have: plans made within a
// preparation's time, from no wisdom (forgotten first: plans made earlier in
// the process, even of other kinds, would lend theirs).
void BM_FftwEstimatedPlans (benchmark::State& state)
{
    const size_t n = static_cast<size_t> (state.range (0));
    fftwf_forget_wisdom();
    FftwPair estimated (n, FFTW_ESTIMATE);
    fftwf_forget_wisdom();
    FftwSplitPair split (n);
    OurPair ours (n, std::make_unique<VEN::audiofft::OouraFFT>());
    const size_t batch = std::max<size_t> (1, (size_t { 1 } << 16) / n);

    double bestEstimated = std::numeric_limits<double>::max(), bestSplit = bestEstimated, bestOurs = bestEstimated;
    for (auto _ : state)
    {
        bestEstimated = std::min (bestEstimated, timeBatch (estimated, batch));
        bestSplit = std::min (bestSplit, timeBatch (split, batch));
        bestOurs = std::min (bestOurs, timeBatch (ours, batch));
    }
    state.counters["ours_us"] = bestOurs * 1e6;
    state.counters["estimate_us"] = bestEstimated * 1e6;
    state.counters["estimate_plan_ms"] = estimated.planSeconds * 1e3;
    state.counters["split_estimate_us"] = bestSplit * 1e6;
    state.counters["split_plan_ms"] = split.planSeconds * 1e3;
}

} // namespace

BENCHMARK (BM_FftwEstimatedPlans)->Arg (128)->Arg (2048)->Arg (16384)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FftForwardInverse)->Arg (128)->Arg (1024)->Arg (2048)->Arg (16384)->Arg (1 << 20)->Unit (benchmark::kMillisecond);

// Independent references for the kernel tests: seeded signals and a direct
// double-precision convolution.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace VEN::test
{

inline std::vector<float> randomSignal (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (n);
    for (float& x : v)
        x = dist (rng);
    return v;
}

// A decaying random response, shaped like a reverb tail so errors in late
// segments are not hidden by a loud head.
inline std::vector<float> randomResponse (size_t n, unsigned seed)
{
    std::vector<float> v = randomSignal (n, seed);
    for (size_t i = 0; i < n; ++i)
        v[i] *= static_cast<float> (std::exp (-3.0 * static_cast<double> (i) / static_cast<double> (n + 1)));
    return v;
}

inline std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t t = 0; t < x.size(); ++t)
    {
        double acc = 0.0;
        const size_t kMax = std::min (h.size(), t + 1);
        for (size_t k = 0; k < kMax; ++k)
            acc += static_cast<double> (h[k]) * x[t - k];
        y[t] = acc;
    }
    return y;
}

// Largest absolute difference, relative to the reference's RMS level.
template <typename A, typename B>
double relativeError (const A& actual, const B& expected, size_t from = 0)
{
    double rms = 0.0, worst = 0.0;
    for (size_t i = from; i < expected.size(); ++i)
    {
        rms += static_cast<double> (expected[i]) * expected[i];
        worst = std::max (worst, std::fabs (static_cast<double> (actual[i]) - static_cast<double> (expected[i])));
    }
    const size_t count = expected.size() > from ? expected.size() - from : 1;
    rms = std::sqrt (rms / static_cast<double> (count));
    return rms > 0.0 ? worst / rms : worst;
}

// Feeds the signal through process() in chunks of the given sizes (cycled);
// a size of 0 in the pattern stands for a random size in [1, 2 * maxRandom].
template <typename Convolver>
std::vector<float> processInChunks (Convolver& conv, const std::vector<float>& x, const std::vector<size_t>& pattern,
                                    size_t maxRandom = 300, unsigned seed = 7)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<size_t> randomSize (1, 2 * maxRandom);
    std::vector<float> y (x.size(), 0.0f);
    size_t pos = 0, k = 0;
    while (pos < x.size())
    {
        size_t n = pattern[k++ % pattern.size()];
        if (n == 0)
            n = randomSize (rng);
        n = std::min (n, x.size() - pos);
        conv.process (x.data() + pos, y.data() + pos, n);
        pos += n;
    }
    return y;
}

} // namespace VEN::test

/*
 * Iterative radix-2 FFT. The constructor precomputes the twiddle factors and the bit-reversal
 * permutation once. Each transform reorders the data and then runs butterfly stages in place. The
 * inverse reuses the same pass with conjugated twiddles, then scales by 1/n.
 */
#include "Fft.h"

#include "ven_dsp/MathConstants.h"

#include <cmath>

namespace VEN::SpringGen
{
Fft::Fft (std::size_t size) : n (size), twiddles (size / 2), reversed (size)
{
    for (std::size_t k = 0; k < n / 2; ++k)
        twiddles[k] = std::polar (1.0, -2.0 * DSP::PI * double (k) / double (n));
    int bits = 0;
    // log2 of n; e.g. n=8 gives 3 bits, and index 1 (001) maps to 4 (100).
    while ((std::size_t (1) << bits) < n)
        ++bits;
    for (std::size_t i = 0; i < n; ++i)
    {
        std::size_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1u) << (bits - 1 - b);
        reversed[i] = r;
    }
}

void Fft::forward (Spectrum& data) const { transform (data, false); }

void Fft::inverse (Spectrum& data) const
{
    transform (data, true);
    for (auto& x : data)
        x /= double (n);
}

void Fft::transform (Spectrum& data, bool inverse) const
{
    for (std::size_t i = 0; i < n; ++i)
        if (i < reversed[i])
            std::swap (data[i], data[reversed[i]]);
    for (std::size_t half = 1; half < n; half *= 2)
    {
        // A stage with blocks of 2*half uses every stride-th twiddle; for n=8 and half=2 these are
        // twiddles 0 and 2.
        const std::size_t stride = n / (2 * half);
        for (std::size_t start = 0; start < n; start += 2 * half)
            for (std::size_t k = 0; k < half; ++k)
            {
                const auto w = inverse ? std::conj (twiddles[k * stride]) : twiddles[k * stride];
                const auto t = w * data[start + k + half];
                data[start + k + half] = data[start + k] - t;
                data[start + k] += t;
            }
    }
}
} // namespace VEN::SpringGen

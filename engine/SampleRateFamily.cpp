/*
 * Chooses the family (44100 or 48000 Hz) and the factors U / D that take it to a host rate. The
 * exact ratio comes from the greatest common divisor of the rate's whole part with each base rate.
 * When that ratio needs a factor above resamplerMaxFactor, both families are searched for a close
 * ratio, and the simpler or closer one wins. The two base rates themselves need no resampling.
 */
#include "SampleRateFamily.h"

#include <cmath>

namespace VEN
{

namespace
{
    long long gcd (long long a, long long b)
    {
        while (b != 0)
        {
            const long long r = a % b;
            a = b;
            b = r;
        }
        return a;
    }

    struct Approximation
    {
        int interpolation = 1;
        int decimation = 1;
        double error = HUGE_VAL;
    };

    // The simplest U / D from `baseRate` within the tolerance, or failing
    // that the closest the tables can hold.
    Approximation approximate (int baseRate, double sampleRate)
    {
        const double ratio = sampleRate / baseRate;
        Approximation best;

        // d rises from 1, so the first ratio within the tolerance is the one with the smallest D.
        for (int d = 1; d <= DSP::resamplerMaxFactor; ++d)
        {
            const long long u = std::llround (ratio * d);

            if (u < 1 || u > DSP::resamplerMaxFactor)
                continue;

            const double error = std::abs ((double) u / d - ratio) / ratio;

            if (error <= approximateRatioTolerance)
                return { (int) u, d, error };

            if (error < best.error)
                best = { (int) u, d, error };
        }

        // If no d gives a U in range, this is the default 1 / 1 with an infinite error.
        return best;
    }

    // Both families are tried: the one the common factors pointed to may need
    // a far larger ratio than the other (48001 Hz: 123 / 113 from 44100, but
    // 1 / 1 from 48000), and the resampler's work grows with U.
    void approximate (SampleRateFamily& family, double sampleRate)
    {
        const auto from44 = approximate (44100, sampleRate);
        const auto from48 = approximate (48000, sampleRate);
        const bool within44 = from44.error <= approximateRatioTolerance;
        const bool within48 = from48.error <= approximateRatioTolerance;
        // Ties go to 44100, both here and when both ratios fit with the same U and D.
        bool use48 = from48.error < from44.error;

        if (within44 && within48)
            use48 = from48.interpolation < from44.interpolation
                 || (from48.interpolation == from44.interpolation && from48.decimation < from44.decimation);

        const auto& chosen = use48 ? from48 : from44;
        family.baseRate = use48 ? 48000 : 44100;
        family.interpolation = chosen.interpolation;
        family.decimation = chosen.decimation;
    }
}

SampleRateFamily chooseSampleRateFamily (double sampleRate)
{
    SampleRateFamily family;

    if (sampleRate == 44100.0 || sampleRate == 48000.0)
    {
        family.baseRate = (int) sampleRate;
        return family;
    }

    family.resample = true;
    const long long n = (long long) sampleRate;
    const long long g44 = gcd (44100, n);
    const long long g48 = gcd (48000, n);
    // The family sharing the larger divisor gives the smaller factors; equal divisors choose
    // 44100.
    family.baseRate = g44 < g48 ? 48000 : 44100;
    const long long g = g44 > g48 ? g44 : g48;
    // For 32000 Hz the divisors are 100 with 44100 and 16000 with 48000, so the family is 48000, D
    // = 48000 / 16000 = 3 and U = 32000 / 16000 = 2.
    const long long d = family.baseRate / g;
    const long long u = (long long) (sampleRate / (double) g);

    if (u >= 1 && u <= DSP::resamplerMaxFactor && d <= DSP::resamplerMaxFactor)
    {
        family.interpolation = (int) u;
        family.decimation = (int) d;
    }
    else
    {
        approximate (family, sampleRate);
    }

    return family;
}

} // namespace VEN

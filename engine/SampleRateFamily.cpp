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

    void approximate (SampleRateFamily& family, double sampleRate)
    {
        const double ratio = sampleRate / family.baseRate;
        double bestError = HUGE_VAL;

        for (int d = 1; d <= maxResamplingFactor; ++d)
        {
            const long long u = std::llround (ratio * d);

            if (u < 1 || u > maxResamplingFactor)
                continue;

            const double error = std::abs ((double) u / d - ratio) / ratio;

            if (error <= approximateRatioTolerance)
            {
                family.interpolation = (int) u;
                family.decimation = d;
                return;
            }

            if (error < bestError)
            {
                bestError = error;
                family.interpolation = (int) u;
                family.decimation = d;
            }
        }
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
    family.baseRate = g44 < g48 ? 48000 : 44100;
    const long long g = g44 > g48 ? g44 : g48;
    const long long d = family.baseRate / g;
    const long long u = (long long) (sampleRate / (double) g);

    if (u >= 1 && u <= maxResamplingFactor && d <= maxResamplingFactor)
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

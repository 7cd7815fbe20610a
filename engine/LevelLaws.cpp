#include "LevelLaws.h"

#include "BankLayout.h"

#include <algorithm>
#include <cmath>

namespace VEN
{

double level (double x)
{
    const double v = x > 1.0 ? 10.0 : 10.0 * std::max (x, 0.0);
    const int i = (int) v;
    const int j = std::min (i, 9);
    const double f = v - i;
    const double t = AUDIOTAPER[i] + (AUDIOTAPER[j + 1] - AUDIOTAPER[i]) * f;
    const double r = 10000.0 * t;
    return (10000.0 / (10000.0 - r + 1000.0) + 1.0) * r / (r + 3300.0);
}

double sampleRateGain (double sampleRate)
{
    struct Step
    {
        double fromRate;
        double gain; // 10^(dB / 20)
    };

    // From the highest rate down; below 48 kHz the gain is 1.
    static constexpr Step steps[] = {
        { 192000.0, 0.34276778654645035 }, // -9.3 dB
        { 176400.0, 0.3589219346450052 },  // -8.9 dB
        { 96000.0, 0.436515832240166 },    // -7.2 dB
        { 88200.0, 0.47315125896148047 },  // -6.5 dB
        { 48000.0, 0.8413951416451951 },   // -1.5 dB
    };

    for (const auto& step : steps)
        if (sampleRate >= step.fromRate)
            return step.gain;

    return 1.0;
}

double springGain (int springIndex)
{
    return std::pow (10.0, GAINSPRINGDB[std::clamp (springIndex, 0, DSP::numSprings - 1)] / 20.0);
}

} // namespace VEN

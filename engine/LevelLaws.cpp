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

double familyRateGain (int baseRate)
{
    // -1.5 dB: the 24000 family is stored hotter than the 22050 one.
    return baseRate == 48000 ? 0.8413951416451951 : 1.0;
}

double sampleRateGain (int baseRate, int interpolation, int decimation)
{
    // A response resampled by U / D keeps its samples' size but has U / D
    // times as many of them for the same sound, so the convolution comes out
    // U / D times louder: scaled back, every rate is as wet as the family's
    // own.
    return familyRateGain (baseRate) * (double) decimation / (double) interpolation;
}

double springGain (int springIndex)
{
    return std::pow (10.0, GAINSPRINGDB[std::clamp (springIndex, 0, DSP::numSprings - 1)] / 20.0);
}

double knockGain (int springIndex)
{
    return std::pow (10.0, KNOCKLEVELDB[std::clamp (springIndex, 0, DSP::numSprings - 1)] / 20.0);
}

} // namespace VEN

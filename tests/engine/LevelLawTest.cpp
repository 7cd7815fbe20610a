// Level law, spring make-up gains and the sample-rate gain table against
// hand-computed values.
#include "LevelLaws.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct LevelCase
{
    double x;
    double expected;
};

// The output gain of a level control: the taper table interpolated, then
// turned into a gain by the law's resistor network. Values outside 0..1 act
// as the nearest end.
const LevelCase levelCases[] = {
    { 0.0, 0.0 },
    { 0.1, 0.06187979501762493 },
    { 0.25, 0.2637425617698878 },
    { 0.5, 0.6182352798230905 },
    { 0.75, 1.9023889212417526 },
    { 1.0, 8.270676691729323 },
    { -0.3, 0.0 },
    { 1.7, 8.270676691729323 },
    // Between and at the taper points: r = 10000 t, then
    // (10000 / (11000 - r) + 1) * r / (r + 3300).
    { 0.05, (10000.0 / 10945.0 + 1.0) * 55.0 / 3355.0 },   // t = 0.0055
    { 0.3, (10000.0 / 10320.0 + 1.0) * 680.0 / 3980.0 },   // t = 0.068
    { 0.4, (10000.0 / 9990.0 + 1.0) * 1010.0 / 4310.0 },   // t = 0.101
    { 0.6, (10000.0 / 8420.0 + 1.0) * 2580.0 / 5880.0 },   // t = 0.258
    { 0.9, (10000.0 / 1910.0 + 1.0) * 9090.0 / 12390.0 },  // t = 0.909
    { 0.95, (10000.0 / 1455.0 + 1.0) * 9545.0 / 12845.0 }, // t = 0.9545
};

TEST (LevelLaw, ReferenceValues)
{
    for (const auto& c : levelCases)
    {
        SCOPED_TRACE (c.x);
        EXPECT_NEAR (VEN::level (c.x), c.expected, 1e-14 * std::max (1.0, c.expected));
    }

    // Inputs are 2.618... times hotter than outputs at the same position.
    EXPECT_NEAR (VEN::level (1.0) * VEN::inputLevelScale, 21.654145180758523, 1e-12);
    EXPECT_NEAR (VEN::level (0.5) * VEN::inputLevelScale, 1.618653104714325, 1e-14);
}

TEST (SpringGain, MakeUpGainPerSpring)
{
    const double decibels[6] = { 14.4, 14.6, 15.6, 11.7, 12.6, 12.0 };

    for (int spring = 0; spring < 6; ++spring)
        EXPECT_NEAR (VEN::springGain (spring), std::pow (10.0, decibels[spring] / 20.0), 1e-12) << spring;
}

struct RateGainCase
{
    int baseRate;
    int interpolation;
    int decimation;
    double decibels;
};

// The families as stored (0 and -1.5 dB), and resampled: U / D times as many
// taps, so 20 log10 (U / D) dB less gain.
const RateGainCase rateGainCases[] = {
    { 44100, 1, 1, 0.0 },
    { 48000, 1, 1, -1.5 },
    { 44100, 1, 2, 6.020599913279624 },             // 22.05 kHz
    { 48000, 2, 3, -1.5 + 3.521825181113625 },      // 32 kHz
    { 44100, 2, 1, -6.020599913279624 },            // 88.2 kHz
    { 48000, 2, 1, -1.5 - 6.020599913279624 },      // 96 kHz
    { 48000, 4, 1, -1.5 - 12.041199826559248 },     // 192 kHz
    { 48000, 8, 1, -1.5 - 18.061799739838872 },     // 384 kHz
};

TEST (SampleRateGain, FamilyGainLessTheResamplingRatio)
{
    for (const auto& c : rateGainCases)
        EXPECT_NEAR (VEN::sampleRateGain (c.baseRate, c.interpolation, c.decimation), std::pow (10.0, c.decibels / 20.0), 1e-14)
            << c.baseRate << " * " << c.interpolation << " / " << c.decimation;
}

} // namespace

// What each parameter value does to the engine: smoothed-value targets,
// routing and the duck, and the coefficients of the bass cut, the duck and
// meter low-passes and the three tone bands, checked through their magnitude
// responses.
#include "EngineTestSupport.h"

#include "LevelLaws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace
{

using namespace VEN::enginetest;
using VEN::ZERVBDsp;

constexpr double fs = 48000.0;

struct TargetCase
{
    int index;
    float value;
    int slot;
    double expected;
};

// Each row changes one parameter on the same engine; only the named slot may
// move. Exactly 0.5 counts as off for the switches.
const TargetCase targetCases[] = {
    { VEN::paramPower, 0.0f, slotPower, 0.0 },
    { VEN::paramPower, 0.5f, slotPower, 0.0 },
    { VEN::paramPower, 0.50001f, slotPower, 1.0 },
    { VEN::paramInputA, 1.0f, slotInputA, 21.654145180758523 },
    { VEN::paramInputB, 0.25f, slotInputB, 0.2637425617698878 * 2.6181830082189852 },
    { VEN::paramOutputA, 0.75f, slotOutputA, 1.9023889212417526 },
    { VEN::paramOutputB, 0.0f, slotOutputB, 0.0 },
    { VEN::paramOutputB, 0.5f, slotOutputB, 0.6182352798230905 },
    { VEN::paramSpring, 5.0f, slotSpringGain, 3.9810717055349722 }, // 12 dB
    { VEN::paramSpring, 2.7f, slotSpringGain, 6.0255958607435780 }, // 15.6 dB
    { VEN::paramDecay, 0.0f, slotDecay, 0.1 },
    { VEN::paramDecay, 0.5f, slotDecay, 0.55 },
    { VEN::paramDecay, 1.0f, slotDecay, 1.0 },
    // Pre-delay in samples at 48 kHz: 40 ms per unit up to the middle, then
    // 0.8 ms * exp (6.4378 v), and 500 ms once above 499 ms.
    { VEN::paramPreDelay, 0.0f, slotPreDelay, 0.0 },
    { VEN::paramPreDelay, 0.25f, slotPreDelay, 480.0 },
    { VEN::paramPreDelay, 0.5f, slotPreDelay, 960.0 },
    { VEN::paramPreDelay, 0.75f, slotPreDelay, 4800.174064104955 },
    { VEN::paramPreDelay, 0.99f, slotPreDelay, 22504.70147905783 },
    { VEN::paramPreDelay, 1.0f, slotPreDelay, 24000.0 },
    { VEN::paramMix, 0.3f, slotMix, (double) 0.3f },
    { VEN::paramMix, 0.0f, slotMix, 0.0 },
    { VEN::paramLink, 0.5f, slotLink, 0.0 },
    { VEN::paramLink, 1.0f, slotLink, 1.0 },
    { VEN::paramDryMute, 1.0f, slotDry, 0.0 },
    { VEN::paramDryMute, 0.5f, slotDry, 1.0 },
    { VEN::paramDryMute, 0.0f, slotDry, 1.0 },
};

class Dispatch : public ::testing::Test
{
protected:
    void SetUp() override { dsp = makeEngine (fs, 512); }
    std::unique_ptr<ZERVBDsp> dsp;
};

TEST_F (Dispatch, TargetOfEveryParameter)
{
    const auto currentBefore = currentSlots (*dsp);

    for (const auto& c : targetCases)
    {
        SCOPED_TRACE ("parameter " + std::to_string (c.index) + " = " + std::to_string (c.value));
        const auto before = targetSlots (*dsp);
        dsp->parameterChanged (c.index, c.value);
        const auto after = targetSlots (*dsp);

        for (int slot = 0; slot < numSlots; ++slot)
        {
            if (slot == c.slot)
                EXPECT_NEAR (after[(size_t) slot], c.expected, 1e-12 * std::max (1.0, c.expected));
            else
                EXPECT_EQ (after[(size_t) slot], before[(size_t) slot]) << "slot " << slot;
        }
    }

    // Targets only: the smoothed values carry every change into the audio
    // (decay and link, never smoothed, are their own current values).
    auto currentAfter = currentSlots (*dsp);
    currentAfter[slotDecay] = currentBefore[slotDecay];
    currentAfter[slotLink] = currentBefore[slotLink];
    EXPECT_EQ (currentAfter, currentBefore);

    // Indices beyond the table change nothing.
    const auto before = targetSlots (*dsp);
    const auto routing = probe (*dsp).routing();
    for (int index : { -1, (int) VEN::numZERVBParameters, 40 })
        dsp->parameterChanged (index, 1.0f);
    EXPECT_EQ (targetSlots (*dsp), before);
    EXPECT_EQ (probe (*dsp).routing().numPaths, routing.numPaths);
}

TEST_F (Dispatch, OutOfRangeValuesActAsTheNearestValidOne)
{
    // The parameter set never sends these, but the engine takes any float: a
    // negative pre-delay would read outside its line, a corner below 0 Hz
    // makes an unstable bass cut, a NaN level indexes outside the taper and a
    // NaN decay asks for a response of no sensible length.
    struct Case
    {
        int index;
        float value;
        float nearest;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { VEN::paramPreDelay, -0.3f, 0.0f },
        { VEN::paramPreDelay, 1.7f, 1.0f },
        { VEN::paramPreDelay, nan, 0.0f },
        { VEN::paramBassCut, -1.0f, 0.0f },
        { VEN::paramBassCut, 2.0f, 1.0f },
        { VEN::paramBassCut, nan, 0.0f },
        { VEN::paramInputA, -2.0f, 0.0f },
        { VEN::paramOutputB, 3.0f, 1.0f },
        { VEN::paramInputB, nan, 0.0f },
        { VEN::paramDecay, -1.0f, 0.0f },
        { VEN::paramDecay, 2.0f, 1.0f },
        { VEN::paramDecay, nan, 0.0f },
        { VEN::paramMix, 1.5f, 1.0f },
        { VEN::paramMix, nan, 0.0f },
        { VEN::paramLow, nan, 0.0f },
        { VEN::paramHigh, -4.0f, 0.0f },
        { VEN::paramMid, 9.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("parameter " + std::to_string (c.index) + " = " + std::to_string (c.value));
        dsp->parameterChanged (c.index, c.nearest);
        const auto targets = targetSlots (*dsp);
        const auto bassCut = probe (*dsp).bassCutCoefficients();

        dsp->parameterChanged (c.index, c.value);
        EXPECT_EQ (targetSlots (*dsp), targets);
        EXPECT_EQ (probe (*dsp).bassCutCoefficients(), bassCut);

        dsp->parameterChanged (VEN::paramMix, 1.0f);
        settle (*dsp);
        const auto output = run (*dsp, { noise (4800, 30), noise (4800, 31) }, 512);
        for (const auto& channel : output)
            for (float x : channel)
                ASSERT_TRUE (std::isfinite (x) && std::abs (x) < 10.0f);
    }

    // A choice that is not a number is ignored, the duck included.
    const auto before = probe (*dsp).targetValues();
    const auto routing = probe (*dsp).routing();
    for (int index : { VEN::paramMode, VEN::paramSpring, VEN::paramSpringSize })
        dsp->parameterChanged (index, nan);
    EXPECT_EQ (probe (*dsp).targetValues(), before);
    EXPECT_EQ (probe (*dsp).routing().numPaths, routing.numPaths);
    EXPECT_EQ (probe (*dsp).springIndex(), 0);
    EXPECT_EQ (probe (*dsp).sizeIndex(), 3);
}

TEST_F (Dispatch, SwitchesAndSelectorsBesideTheTargets)
{
    struct Case
    {
        int index;
        float value;
        bool powerOn;
        int springIndex;
        int sizeIndex;
    };

    const Case cases[] = {
        { VEN::paramPower, 0.5f, false, 0, 3 },
        { VEN::paramPower, 0.7f, true, 0, 3 },
        { VEN::paramSpring, 4.0f, true, 4, 3 },
        { VEN::paramSpring, 1.99f, true, 1, 3 },
        { VEN::paramSpringSize, 6.0f, true, 1, 6 },
        { VEN::paramSpringSize, 0.4f, true, 1, 0 },
        { VEN::paramPower, 0.0f, false, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("parameter " + std::to_string (c.index) + " = " + std::to_string (c.value));
        dsp->parameterChanged (c.index, c.value);
        EXPECT_EQ (probe (*dsp).powerOn(), c.powerOn);
        EXPECT_EQ (probe (*dsp).springIndex(), c.springIndex);
        EXPECT_EQ (probe (*dsp).sizeIndex(), c.sizeIndex);
    }
}

TEST_F (Dispatch, ModeSwitchesRoutingAtOnceAndStartsTheDuck)
{
    struct Case
    {
        float value;
        int column; // -1: routing left as it was
    };

    // Truncated to an integer; anything outside 0..2 keeps the routing but
    // still ducks.
    const Case cases[] = { { 0.0f, 0 }, { 2.0f, 2 }, { 1.0f, 1 }, { 2.9f, 2 }, { 3.0f, -1 }, { -1.0f, -1 }, { 0.99f, 0 }, { 7.0f, -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto before = probe (*dsp).routing();
        probe (*dsp).targetValues().duck = 0.0;
        probe (*dsp).duckCountdown() = 7;

        dsp->parameterChanged (VEN::paramMode, c.value);

        const auto& expected = c.column >= 0 ? VEN::MODEROUTING[c.column] : before;
        EXPECT_EQ (probe (*dsp).routing().pathOfOutput1, expected.pathOfOutput1);
        EXPECT_EQ (probe (*dsp).routing().numStageChannels, expected.numStageChannels);
        EXPECT_EQ (probe (*dsp).routing().numAveraged, expected.numAveraged);
        EXPECT_EQ (probe (*dsp).routing().numPaths, expected.numPaths);
        EXPECT_EQ (probe (*dsp).routing().stageOfPath1, expected.stageOfPath1);
        EXPECT_EQ (probe (*dsp).targetValues().duck, 1.0);
        EXPECT_EQ (probe (*dsp).duckCountdown(), 48000);
    }
}

TEST_F (Dispatch, SpringSizeAndDecayRequestALoadOnlyOutsidePreparation)
{
    EXPECT_EQ (probe (*dsp).reloadCountdown(), 0) << "preparation requests no load";

    // While a full preparation applies its defaults the values are recorded
    // but no load is asked for.
    probe (*dsp).initialising() = true;
    for (int index : { VEN::paramSpring, VEN::paramSpringSize, VEN::paramDecay })
        dsp->parameterChanged (index, 2.0f);
    EXPECT_EQ (probe (*dsp).reloadCountdown(), 0);
    EXPECT_EQ (probe (*dsp).springIndex(), 2);
    EXPECT_EQ (probe (*dsp).sizeIndex(), 2);
    probe (*dsp).initialising() = false;

    for (int index : { VEN::paramSpring, VEN::paramSpringSize, VEN::paramDecay })
    {
        probe (*dsp).reloadCountdown() = 9;
        dsp->parameterChanged (index, 1.0f);
        EXPECT_EQ (probe (*dsp).reloadCountdown(), 1) << "a change restarts the wait, parameter " << index;
    }
}

//==============================================================================
class Filters : public Dispatch
{
};

TEST_F (Filters, BassCutCornerDcAndNyquist)
{
    // Corner 10 Hz to 1000 Hz, linear in the value: an RBJ high-pass with
    // Q = 1/sqrt 2 is 3 dB down at its corner, silent at DC, 1 at Nyquist.
    const std::pair<float, double> cases[] = { { 0.0f, 10.0 }, { 0.1f, 109.0 }, { 0.5f, 505.0 }, { 1.0f, 1000.0 } };

    for (const auto& [value, corner] : cases)
    {
        SCOPED_TRACE (value);
        dsp->parameterChanged (VEN::paramBassCut, value);
        const auto c = asArray (probe (*dsp).bassCutCoefficients());
        EXPECT_NEAR (magnitude (c.data(), corner, fs), std::sqrt (0.5), 1e-9);
        EXPECT_NEAR (magnitude (c.data(), 0.0, fs), 0.0, 1e-12);
        EXPECT_NEAR (magnitude (c.data(), fs / 2.0, fs), 1.0, 1e-9);
        EXPECT_NEAR (magnitude (c.data(), 0.5 * corner, fs), 1.0 / std::sqrt (17.0), 2e-3) << "12 dB per octave";
        EXPECT_EQ (c[0], c[3]);
    }

    // The limit 0.995 fs / 2 only bites below 2010 Hz, a rate no host runs;
    // the design reads nothing but the rate, so it is checked there directly.
    const double lowRate = 1600.0;
    dsp->sampleRate = lowRate;
    dsp->parameterChanged (VEN::paramBassCut, 1.0f);
    dsp->sampleRate = fs;
    EXPECT_NEAR (magnitude (probe (*dsp).bassCutCoefficients(), 0.995 * lowRate / 2.0, lowRate), std::sqrt (0.5), 1e-6);
    EXPECT_TRUE (std::isfinite (probe (*dsp).bassCutCoefficients().a2));
}

TEST_F (Filters, DuckAndMeterLowPasses)
{
    // The duck: 20 Hz, Q 0.71, 40 dB down; a second-order RBJ low-pass has
    // gain Q at its corner and none at Nyquist.
    const auto duck = probe (*dsp).duckFilterCoefficients();
    EXPECT_NEAR (magnitude (duck, 0.0, fs), 0.01, 1e-12);
    EXPECT_NEAR (magnitude (duck, 20.0, fs), 0.01 * 0.71, 1e-9);
    EXPECT_NEAR (magnitude (duck, fs / 2.0, fs), 0.0, 1e-12);

    // The meters: 2 Hz, Q 0.45, unity at DC.
    const auto meter = probe (*dsp).meterFilterCoefficients();
    EXPECT_NEAR (magnitude (meter, 0.0, fs), 1.0, 1e-7); // 1 + a1 + a2 is tiny at 2 Hz
    EXPECT_NEAR (magnitude (meter, 2.0, fs), 0.45, 1e-7);
    EXPECT_NEAR (magnitude (meter, fs / 2.0, fs), 0.0, 1e-12);
}

// Analog prototypes the mid and high bands are matched to.
double analogPeak (double f, double f0, double q, double g)
{
    const std::complex<double> s (0.0, f / f0);
    return std::abs ((s * s + (g / q) * s + 1.0) / (s * s + s / q + 1.0));
}

double analogHighShelf (double f, double f0, double q, double g)
{
    const std::complex<double> s (0.0, f / f0);
    return std::abs ((g * s * s + (std::sqrt (g) / q) * s + 1.0) / (s * s + s / q + 1.0));
}

TEST_F (Filters, ToneBands)
{
    const int firstSlot[3] = { slotLow, slotMid, slotHigh };
    const int parameter[3] = { VEN::paramLow, VEN::paramMid, VEN::paramHigh };
    const double g = std::pow (10.0, 15.0 / 20.0);

    std::vector<double> grid;
    for (double f = 10.0; f < fs / 2.0; f *= 1.05)
        grid.push_back (f);
    grid.push_back (fs / 2.0);

    auto design = [&] (int band, float value) {
        dsp->parameterChanged (parameter[band], value);
        const auto slots = targetSlots (*dsp);
        std::array<double, 5> c;
        std::copy_n (slots.begin() + firstSlot[band], 5, c.begin());
        return c;
    };

    for (int band = 0; band < 3; ++band)
    {
        SCOPED_TRACE ("band " + std::to_string (band));
        const auto flat = design (band, 0.5f);
        const auto boost = design (band, 1.0f);
        const auto cut = design (band, 0.0f);
        const auto halfBoost = design (band, 0.75f);
        const auto halfCut = design (band, 0.25f);

        for (double f : grid)
        {
            SCOPED_TRACE (f);
            EXPECT_NEAR (magnitude (flat.data(), f, fs), 1.0, 1e-5);
            // A cut is the exact reciprocal of the boost of the same size.
            EXPECT_NEAR (magnitude (boost.data(), f, fs) * magnitude (cut.data(), f, fs), 1.0, 1e-9);
            EXPECT_NEAR (magnitude (halfBoost.data(), f, fs) * magnitude (halfCut.data(), f, fs), 1.0, 1e-9);
        }

        // Where the boost sits: the low shelf is the engine's own
        // first-order design (bilinear of (s + g W) / (s + W) with W
        // prewarped to 200 Hz), the others follow their analog prototypes
        // below a few kHz.
        if (band == 0)
        {
            EXPECT_NEAR (magnitude (boost.data(), 0.0, fs), g, 1e-9);
            EXPECT_NEAR (magnitude (boost.data(), 200.0, fs), std::sqrt ((1.0 + g * g) / 2.0), 1e-9);
            EXPECT_NEAR (magnitude (boost.data(), fs / 2.0, fs), 1.0, 1e-9);
        }
        else
        {
            for (double f : { 50.0, 200.0, 400.0, 900.0, 2000.0 })
            {
                const double expected = band == 1 ? analogPeak (f, 400.0, 0.3, g) : analogHighShelf (f, 900.0, 0.14, g);
                EXPECT_NEAR (20.0 * std::log10 (magnitude (boost.data(), f, fs) / expected), 0.0, 0.25) << f << " Hz";
            }
        }
    }
}

} // namespace

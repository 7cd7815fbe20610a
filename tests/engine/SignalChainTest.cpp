// The per-block chain: routing per mode and channel layout, pre-delay with
// the second path's 12 ms, the dry, mix, mute and power paths, the duck, the
// meters, float against double, oversized blocks, and the whole chain
// against a naive per-sample reference.
#include "EngineTestSupport.h"
#include "ReferenceChain.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace
{

using namespace VEN::enginetest;
using VEN::ZERVBDsp;

constexpr double fs = 48000.0;
constexpr int block = 512;
constexpr double pathOffset = 576.0; // 12 ms at 48 kHz
constexpr float scale = 0.014f;

// Expected output of a transparent engine with a unit-impulse response: each
// contribution is an input impulse (at `time`, of `amount` after averaging
// and input gain) that reaches the output through wet path `path`, delayed by
// the pre-delay (plus 12 ms on path 1) and split linearly between the two
// neighbouring samples of a fractional delay.
struct Contribution
{
    std::size_t time;
    double amount;
    int path;
};

std::vector<double> expectedOutput (std::size_t length, const std::vector<Contribution>& contributions, double preDelay)
{
    std::vector<double> out (length, 0.0);

    for (const auto& c : contributions)
    {
        const double delay = preDelay + (c.path == 1 ? pathOffset : 0.0);
        const auto whole = (std::size_t) delay;
        const double fraction = delay - (double) whole;
        const double value = (double) ((float) c.amount * scale);
        out[c.time + whole] += value * (1.0 - fraction);
        out[c.time + whole + 1] += value * fraction;
    }

    return out;
}

void expectSignal (const std::vector<float>& actual, const std::vector<double>& expected, double tolerance)
{
    std::size_t failures = 0;

    for (std::size_t i = 0; i < expected.size() && failures < 5; ++i)
        if (std::abs (actual[i] - expected[i]) > tolerance)
        {
            ADD_FAILURE() << "sample " << i << ": " << actual[i] << ", expected " << expected[i];
            ++failures;
        }
}

//==============================================================================
struct RoutingCase
{
    const char* name;
    int numInputs;
    int numOutputs;
    int mode;
    // Input impulses: 1.0 at sample 100 on input 0 and 0.5 at sample 3000 on
    // input 1 (when there is one); Input A gain 1, Input B gain 2.
    std::vector<Contribution> outputs[2];
};

const RoutingCase routingCases[] = {
    { "Stereo2in2out", 2, 2, 1, { { { 100, 1.0, 0 } }, { { 3000, 1.0, 1 } } } },
    { "Mono2in2out", 2, 2, 0, { { { 100, 0.5, 0 }, { 3000, 0.25, 0 } }, { { 100, 0.5, 0 }, { 3000, 0.25, 0 } } } },
    { "Mono2Stereo2in2out", 2, 2, 2, { { { 100, 0.5, 0 }, { 3000, 0.25, 0 } }, { { 100, 0.5, 1 }, { 3000, 0.25, 1 } } } },
    // One input, two outputs: both read channels carry input 0.
    { "Stereo1in2out", 1, 2, 1, { { { 100, 1.0, 0 } }, { { 100, 2.0, 1 } } } },
    { "Mono1in2out", 1, 2, 0, { { { 100, 1.0, 0 } }, { { 100, 1.0, 0 } } } },
    { "Mono2Stereo1in2out", 1, 2, 2, { { { 100, 1.0, 0 } }, { { 100, 1.0, 1 } } } },
    // One output: only path 0 and output 0, whatever the mode.
    { "Stereo1in1out", 1, 1, 1, { { { 100, 1.0, 0 } }, {} } },
    { "Mono1in1out", 1, 1, 0, { { { 100, 1.0, 0 } }, {} } },
    { "Mono2Stereo1in1out", 1, 1, 2, { { { 100, 1.0, 0 } }, {} } },
};

void PrintTo (const RoutingCase& c, std::ostream* os)
{
    *os << c.name;
}

class Routing : public ::testing::TestWithParam<RoutingCase>
{
};

TEST_P (Routing, InputsReachTheirOutputsThroughTheirPaths)
{
    const auto& c = GetParam();
    auto dsp = makeEngine (fs, block, c.numInputs, c.numOutputs);
    dsp->parameterChanged (VEN::paramMode, (float) c.mode);
    dsp->parameterChanged (VEN::paramPreDelay, 0.31f); // 12.4 ms: 595.2 samples, a fractional delay
    const double preDelay = probe (*dsp).targetValues().preDelay;
    makeTransparent (*dsp);
    probe (*dsp).targetValues().preDelay = preDelay;
    probe (*dsp).targetValues().inputGain[1] = 2.0;
    settle (*dsp);
    installResponse (*dsp, 0, sparseResponse (16, { { 0, 1.0f } }));

    const std::size_t length = 5000;
    auto input = silence (c.numInputs, length);
    input[0][100] = 1.0f;
    if (c.numInputs > 1)
        input[1][3000] = 0.5f;

    const auto output = run (*dsp, input, block);
    ASSERT_NEAR (preDelay, 595.2, 1e-5);

    for (int ch = 0; ch < c.numOutputs; ++ch)
    {
        SCOPED_TRACE ("output " + std::to_string (ch));
        expectSignal (output[(std::size_t) ch], expectedOutput (length, c.outputs[ch], preDelay), 1e-7);
    }
}

INSTANTIATE_TEST_SUITE_P (ModesAndLayouts, Routing, ::testing::ValuesIn (routingCases),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST (PreDelay, DelaysPathZeroAndPathOneTwelveMillisecondsMore)
{
    auto dsp = makeEngine (fs, block);
    makeTransparent (*dsp);
    installResponse (*dsp, 0, sparseResponse (16, { { 0, 1.0f } }));

    // Knob value to delay in samples at 48 kHz: 0 ms, 20 ms, 500 ms.
    const std::pair<float, double> cases[] = { { 0.0f, 0.0 }, { 0.5f, 960.0 }, { 1.0f, 24000.0 } };
    const std::size_t length = 25000;

    for (const auto& [value, samples] : cases)
    {
        SCOPED_TRACE (value);
        dsp->parameterChanged (VEN::paramPreDelay, value);
        settle (*dsp);

        auto input = silence (2, length);
        input[0][10] = 1.0f;
        input[1][20] = 1.0f;
        const auto output = run (*dsp, input, block);

        expectSignal (output[0], expectedOutput (length, { { 10, 1.0, 0 } }, samples), 1e-7);
        expectSignal (output[1], expectedOutput (length, { { 20, 1.0, 1 } }, samples), 1e-7);
    }
}

//==============================================================================
TEST (OutputPaths, MixDryMuteAndPower)
{
    // Wet = 0.014 * input * input gain (unit response, no pre-delay on path 0);
    // output = ((wet - dry) * mix + dry) * output gain, dry = input * input
    // gain * dry gain; with power off the untouched input.
    struct Case
    {
        float mix;
        float dryMute;
        float power;
    };

    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f },
        { 0.0f, 1.0f, 1.0f },
        { 0.25f, 1.0f, 1.0f },
        { 0.25f, 0.0f, 1.0f },
        { 1.0f, 0.0f, 1.0f },
        { 0.6f, 0.0f, 0.0f },
        { 0.6f, 1.0f, 0.0f },
    };

    const double inputGain = 1.5, outputGain = 0.8;
    auto dsp = makeEngine (fs, block, 1, 1);
    makeTransparent (*dsp);
    installResponse (*dsp, 0, sparseResponse (16, { { 0, 1.0f } }));
    const auto input = Channels { noise (4000, 1) };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mix " + std::to_string (c.mix) + ", dry mute " + std::to_string (c.dryMute) + ", power "
                      + std::to_string (c.power));
        dsp->parameterChanged (VEN::paramMix, c.mix);
        dsp->parameterChanged (VEN::paramDryMute, c.dryMute);
        dsp->parameterChanged (VEN::paramPower, c.power);
        probe (*dsp).targetValues().inputGain[0] = inputGain;
        probe (*dsp).targetValues().outputGain[0] = outputGain;
        settle (*dsp);

        const auto output = run (*dsp, input, block);
        std::vector<double> expected (input[0].size());

        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            const double r = input[0][i];
            const double wet = (double) ((float) (r * inputGain) * scale);
            const double dry = c.dryMute > 0.5f ? 0.0 : r * inputGain;
            expected[i] = c.power > 0.5f ? ((wet - dry) * c.mix + dry) * outputGain : r;
        }

        expectSignal (output[0], expected, 2e-7);
    }
}

TEST (OutputPaths, DefaultsWithMixZeroAndThePowerSwitch)
{
    auto dsp = makeEngine (fs, block);
    const auto length = (std::size_t) (1.5 * fs);
    const auto input = Channels { noise (length, 3), noise (length, 4) };

    // Mix 0 at the default knob positions: input gain times output gain,
    // once the preparation's duck has passed (half a second, then the 50 ms
    // glide back).
    dsp->parameterChanged (VEN::paramMix, 0.0f);
    auto output = run (*dsp, input, block);
    const double unity = 1.618653104714325 * 0.6182352798230905;

    for (int ch = 0; ch < 2; ++ch)
        for (std::size_t i = (std::size_t) (1.25 * fs); i < length; ++i)
            ASSERT_NEAR (output[(std::size_t) ch][i], input[(std::size_t) ch][i] * unity, 1e-6) << ch << ", " << i;

    // Power off: within about 50 ms the output glides to the untouched input,
    // and meters read 0 at once.
    dsp->parameterChanged (VEN::paramMix, 1.0f);
    dsp->parameterChanged (VEN::paramPower, 0.0f);
    EXPECT_EQ (dsp->getMeterValue (0), 0.0);
    EXPECT_EQ (dsp->getMeterValue (1), 0.0);
    output = run (*dsp, input, block);

    for (int ch = 0; ch < 2; ++ch)
        for (std::size_t i = length / 2; i < length; ++i)
            ASSERT_NEAR (output[(std::size_t) ch][i], input[(std::size_t) ch][i], 1e-6) << ch << ", " << i;

    // The engine kept running: switching on in the silence after the noise
    // brings back a live tail rather than starting from nothing.
    const auto quiet = silence (2, (std::size_t) (0.2 * fs));
    run (*dsp, quiet, block);
    dsp->parameterChanged (VEN::paramPower, 1.0f);
    output = run (*dsp, quiet, block);

    double energy = 0.0;
    for (std::size_t i = quiet[0].size() / 2; i < quiet[0].size(); ++i)
        energy += output[0][i] * output[0][i];
    EXPECT_GT (std::sqrt (energy / (double) (quiet[0].size() / 2)), 1e-3);
}

//==============================================================================
TEST (Duck, ModeChangeDipsAndReturnsAfterHalfASecondWithTwoOutputs)
{
    struct Case
    {
        int numOutputs;
        std::size_t framesUntilRelease;
    };

    // The countdown is one second of samples and runs once per output
    // channel per sample frame.
    for (const auto& c : { Case { 2, 24000 }, Case { 1, 48000 } })
    {
        SCOPED_TRACE (c.numOutputs);
        auto dsp = makeEngine (fs, block, c.numOutputs, c.numOutputs);
        dsp->parameterChanged (VEN::paramMix, 0.0f);
        run (*dsp, silence (c.numOutputs, 2 * (std::size_t) fs), block);
        ASSERT_EQ (probe (*dsp).targetValues().duck, 0.0);

        // A 1 kHz tone, dry only: the duck's 20 Hz low-pass, 40 dB down,
        // leaves nothing of it once the glide is done.
        std::vector<float> tone (c.framesUntilRelease - 1);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = (float) (0.5 * std::sin (2.0 * M_PI * 1000.0 * (double) i / fs));

        dsp->parameterChanged (VEN::paramMode, 1.0f);
        const auto ducked = run (*dsp, Channels ((std::size_t) c.numOutputs, tone), 500);
        EXPECT_EQ (probe (*dsp).targetValues().duck, 1.0) << "one frame before the release";

        double peak = 0.0;
        for (std::size_t i = (std::size_t) (0.45 * fs); i < tone.size(); ++i)
            peak = std::max (peak, (double) std::abs (ducked[0][i]));
        EXPECT_LT (peak, 0.5 * 1e-3);

        run (*dsp, silence (c.numOutputs, 1), 1);
        EXPECT_EQ (probe (*dsp).targetValues().duck, 0.0) << "released after the countdown";
    }
}

//==============================================================================
TEST (Meters, SteadyOutputReadsItsScaledLevelClampedToOne)
{
    auto dsp = makeEngine (fs, block);
    dsp->parameterChanged (VEN::paramMix, 0.0f);
    const auto length = (std::size_t) (3.0 * fs);
    const double unity = 1.618653104714325 * 0.6182352798230905;
    const double meterScale = 5.3088444423098835; // +14.5 dB

    auto steady = [&] (float left, float right) {
        return Channels { std::vector<float> (length, left), std::vector<float> (length, right) };
    };

    run (*dsp, steady (0.1f, -0.05f), block);
    EXPECT_NEAR (dsp->getMeterValue (0), 0.1f * unity * meterScale, 1e-5);
    EXPECT_NEAR (dsp->getMeterValue (1), 0.05f * unity * meterScale, 1e-5);

    // With Mono routing both meters follow output channel 0.
    dsp->parameterChanged (VEN::paramMode, 0.0f);
    run (*dsp, steady (0.1f, -0.05f), block);
    EXPECT_NEAR (dsp->getMeterValue (1), 0.1f * unity * meterScale, 1e-5);

    // Hot outputs read full scale, whatever the filter itself holds.
    run (*dsp, steady (0.5f, 0.5f), block);
    EXPECT_EQ (dsp->getMeterValue (0), 1.0);
    EXPECT_GT (probe (*dsp).meters().value (0), 1.0);

    dsp->parameterChanged (VEN::paramPower, 0.0f);
    EXPECT_EQ (dsp->getMeterValue (0), 0.0);
    EXPECT_EQ (dsp->getHostMeterValue (0), 0.0);
    EXPECT_EQ (dsp->getMeterValue (2), 0.0);
}

//==============================================================================
TEST (Precision, FloatAndDoubleAgreeWithinSingleRounding)
{
    auto single = makeEngine (fs, block);
    auto twice = makeEngine (fs, block);
    const std::size_t blocks = 300; // 3.2 s: a load and the start of its ring-out
    const auto left = noise (blocks * block, 5), right = noise (blocks * block, 6);

    std::vector<float> f[2] = { left, right };
    std::vector<double> d[2] = { { left.begin(), left.end() }, { right.begin(), right.end() } };

    auto changes = [] (ZERVBDsp& dsp, std::size_t b) {
        if (b == 0)
        {
            dsp.parameterChanged (VEN::paramMix, 0.8f);
            dsp.parameterChanged (VEN::paramPreDelay, 0.31f);
            dsp.parameterChanged (VEN::paramLow, 0.7f);
        }
        if (b == 40)
            dsp.parameterChanged (VEN::paramSpring, 3.0f);
        if (b == 150)
            dsp.parameterChanged (VEN::paramMode, 2.0f);
    };

    for (std::size_t b = 0; b < blocks; ++b)
    {
        changes (*single, b);
        changes (*twice, b);
        float* fp[2] = { f[0].data() + b * block, f[1].data() + b * block };
        double* dp[2] = { d[0].data() + b * block, d[1].data() + b * block };
        single->processFloat (block, fp, fp);
        twice->processDouble (block, dp, dp);
    }

    ASSERT_EQ (probe (*single).slotCounter(), 0) << "the spring change loaded";

    for (int ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < f[ch].size(); ++i)
        {
            const float a = std::abs (f[ch][i]);
            const double halfUlp = 0.5 * std::max (std::nextafter (a, INFINITY) - a, FLT_MIN);
            ASSERT_LE (std::abs (f[ch][i] - d[ch][i]), halfUlp) << ch << ", " << i;
        }

    // Double input is read exactly and the output is not rounded: Mix 0
    // passes 0.1 times the two gains at full double precision.
    twice->parameterChanged (VEN::paramMix, 0.0f);
    twice->parameterChanged (VEN::paramMode, 1.0f);
    std::vector<double> tenth (block * 300, 0.1);
    double* tp[2] = { tenth.data(), tenth.data() };
    for (std::size_t b = 0; b < 300; ++b, tp[0] += block, tp[1] += block)
        twice->processDouble (block, tp, tp);
    EXPECT_NEAR (tenth.back(), 0.1 * 1.618653104714325 * 0.6182352798230905, 1e-14);
}

//==============================================================================
TEST (Blocks, LargerThanPreparedIsProcessedInPreparedPieces)
{
    const int prepared = 256, handed = 1000;
    auto whole = makeEngine (fs, prepared);
    auto pieces = makeEngine (fs, prepared);
    whole->parameterChanged (VEN::paramSpring, 2.0f);
    pieces->parameterChanged (VEN::paramSpring, 2.0f);

    const std::size_t calls = 120, guard = 64;
    const auto left = noise (calls * handed, 7), right = noise (calls * handed, 8);
    std::vector<float> buffer[2];

    for (std::size_t k = 0; k < calls; ++k)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& from = ch == 0 ? left : right;
            buffer[ch].assign (handed + guard, 12345.0f);
            std::copy_n (from.begin() + (long) (k * handed), handed, buffer[ch].begin());
        }

        float* io[2] = { buffer[0].data(), buffer[1].data() };
        whole->processFloat (handed, io, io);

        std::vector<float> expected[2] = { { left.begin() + (long) (k * handed), left.begin() + (long) ((k + 1) * handed) },
                                           { right.begin() + (long) (k * handed), right.begin() + (long) ((k + 1) * handed) } };
        for (int start = 0; start < handed; start += prepared)
        {
            float* p[2] = { expected[0].data() + start, expected[1].data() + start };
            pieces->processFloat (std::min (prepared, handed - start), p, p);
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < handed; ++i)
                ASSERT_EQ (buffer[ch][(std::size_t) i], expected[ch][(std::size_t) i]) << "call " << k << ", " << i;
            for (std::size_t i = handed; i < handed + guard; ++i)
                ASSERT_EQ (buffer[ch][i], 12345.0f) << "written past the block";
        }
    }

    // The wait for the load counts pieces, as the processor's blocks would.
    EXPECT_EQ (probe (*whole).slotCounter(), 0);
    EXPECT_EQ (probe (*whole).slotCounter(), probe (*pieces).slotCounter());
    EXPECT_EQ (probe (*whole).headSize(), 256u);
    EXPECT_EQ (probe (*whole).tailSize(), 8192u);
}

//==============================================================================
// The glide is skipped once it stops moving anything; every value must still
// come out as a glide run every sample would leave it, through targets
// changed between blocks and within one (the duck's release), and a current
// value set from outside (as a preparation does).
TEST (Glide, SkippingAStoppedGlideChangesNoValue)
{
    using VEN::DSP::SmoothedControls;
    const double coefficient = 1.0 - std::exp (-1.0 / (0.05 * fs));

    SmoothedControls target;
    target.power = 1.0;
    target.mix = 0.7;
    target.preDelay = 123.4;
    target.springGain = 0.8;
    target.low = { 1.01, -1.9, -1.91, 0.9, 0.92 };
    SmoothedControls plain, skipped;
    VEN::DSP::ControlGlide glide;

    // Values come to rest within a couple of seconds of a change.
    constexpr int blockLength = 256;
    const auto blockAt = [] (double seconds) { return (int) (seconds * fs) / blockLength; };
    const int blocks = blockAt (12.0);
    bool plainStopped = false;
    for (int b = 0; b < blocks; ++b)
    {
        if (b == blockAt (2.0))
            target.mix = 0.2;
        if (b == blockAt (8.0))
            plain.springGain = skipped.springGain = 0.5;
        glide.checkForChanges (skipped, target, coefficient);
        for (int i = 0; i < blockLength; ++i)
        {
            if (b == blockAt (5.0) && i == 100)
            {
                target.duck = 1.0;
                glide.targetChanged();
            }
            plainStopped = ! plain.glideTowards (target, coefficient);
            glide.step (skipped, target, coefficient);
            ASSERT_TRUE (plain == skipped) << "block " << b << ", sample " << i;
        }
    }
    // The skip only pays if a glide does come to rest.
    EXPECT_TRUE (plainStopped);
}

// Blocks take the faster steady path only once the glide stops: a glide
// towards 0 (a released duck, Mix or the power turned down) must come to rest
// as soon as one towards any other value, exactly at 0.
TEST (Glide, ComesToRestTowardsZeroWithinTwoSeconds)
{
    using VEN::DSP::SmoothedControls;
    const double coefficient = 1.0 - std::exp (-1.0 / (0.05 * fs));

    SmoothedControls current;
    current.power = 1.0;
    current.duck = 1.0;
    current.mix = 1.0;
    current.preDelay = 4800.0;
    current.high = { 1.2, -1.7, -1.8, 0.7, 0.8 };
    SmoothedControls target;
    target.preDelay = 4799.0;

    int steps = 0;
    while (current.glideTowards (target, coefficient) && steps < (int) (10.0 * fs))
        ++steps;

    EXPECT_LT (steps, (int) (2.0 * fs));
    EXPECT_EQ (current.duck, 0.0);
    EXPECT_EQ (current.mix, 0.0);
    EXPECT_EQ (current.power, 0.0);
    EXPECT_TRUE (current.high == target.high);
    // A large value stops where a step no longer moves it, a few ulps away.
    EXPECT_NEAR (current.preDelay, target.preDelay, 1.0e-6);
}

//==============================================================================
struct ChainScenario
{
    const char* name;
    int numInputs;
    int numOutputs;
    float firstMode;
    float secondMode;
};

void PrintTo (const ChainScenario& s, std::ostream* os)
{
    *os << s.name;
}

class Chain : public ::testing::TestWithParam<ChainScenario>
{
};

// The engine against the naive model, with parameter changes in flight:
// gains that apply at block starts, tone coefficients gliding between boost
// and cut, a pre-delay gliding through fractional delays, mode changes with
// their duck, dry mute and the power cross-fade; outputs and meters; then
// with every control at rest, where blocks take the steady path.
TEST_P (Chain, MatchesTheNaivePerSampleModel)
{
    const auto& s = GetParam();
    const int blockSize = 256;
    auto dsp = makeEngine (fs, blockSize, s.numInputs, s.numOutputs);

    auto response = noise (300, 9, 1.0f);
    for (std::size_t i = 0; i < response.size(); ++i)
        response[i] *= (float) std::exp (-(double) i / 60.0);
    installResponse (*dsp, 0, response);

    ReferenceChain reference (*dsp, response);

    struct Change
    {
        int block;
        int index;
        float value;
    };

    const Change changes[] = {
        { 0, VEN::paramMode, s.firstMode },
        { 0, VEN::paramMix, 0.7f },
        { 0, VEN::paramPreDelay, 0.31f },
        { 0, VEN::paramLow, 0.8f },
        { 0, VEN::paramMid, 0.2f },
        { 0, VEN::paramHigh, 0.65f },
        { 0, VEN::paramBassCut, 0.3f },
        { 30, VEN::paramInputA, 0.75f },
        { 30, VEN::paramInputB, 0.6f },
        { 30, VEN::paramOutputA, 0.55f },
        { 30, VEN::paramOutputB, 0.3f },
        { 30, VEN::paramPreDelay, 0.62f },
        { 70, VEN::paramMode, s.secondMode },
        { 70, VEN::paramLow, 0.1f },
        { 100, VEN::paramDryMute, 1.0f },
        { 130, VEN::paramPower, 0.0f },
        { 150, VEN::paramPower, 1.0f },
        { 150, VEN::paramMix, 1.0f },
    };

    // The last change glides out within 2 s (375 blocks); the rest of the
    // blocks run at rest.
    const int blocks = 600;
    int steadyBlocks = 0;
    const auto length = (std::size_t) (blocks * blockSize);
    Channels input;
    for (int ch = 0; ch < s.numInputs; ++ch)
    {
        input.push_back (noise (length, 20 + (unsigned) ch));
        for (std::size_t i = 0; i < length; ++i)
            input.back()[i] += (float) (0.3 * std::sin (2.0 * M_PI * (150.0 + 500.0 * ch) * (double) i / fs));
    }

    Channels expected ((std::size_t) std::max (s.numInputs, s.numOutputs), std::vector<float> (length, 0.0f));
    std::copy (input.begin(), input.end(), expected.begin());
    double worstMeter = 0.0;

    const auto output = run (*dsp, input, blockSize, [&] (int b) {
        if (b > 0)
        {
            for (int k = 0; k < 2; ++k)
                worstMeter = std::max (worstMeter, std::abs (probe (*dsp).meters().value (k) - reference.meters[k]));
            steadyBlocks += probe (*dsp).ranSteady() ? 1 : 0;
        }

        for (const auto& c : changes)
            if (c.block == b)
            {
                dsp->parameterChanged (c.index, c.value);
                reference.parameterChanged (*dsp, c.index, c.value);
            }

        reference.process (expected, (std::size_t) b * blockSize, blockSize);
    });

    for (int ch = 0; ch < s.numOutputs; ++ch)
    {
        SCOPED_TRACE ("output " + std::to_string (ch));
        double worst = 0.0, peak = 0.0;
        std::size_t where = 0;

        for (std::size_t i = 0; i < length; ++i)
        {
            const double e = std::abs ((double) output[(std::size_t) ch][i] - expected[(std::size_t) ch][i]);
            peak = std::max (peak, (double) std::abs (expected[(std::size_t) ch][i]));
            if (e > worst)
                worst = e, where = i;
        }

        EXPECT_LT (worst, 2e-6 * peak) << "at sample " << where << " of " << length;
    }

    EXPECT_LT (worstMeter, 1e-5);
    EXPECT_GT (steadyBlocks, 50);
}

const ChainScenario chainScenarios[] = {
    { "Stereo2in2outToMono2Stereo", 2, 2, 1.0f, 2.0f },
    { "Mono2in2outToStereo", 2, 2, 0.0f, 1.0f },
    { "Mono2Stereo1in2outToMono", 1, 2, 2.0f, 0.0f },
    { "Stereo1in2outToMono2Stereo", 1, 2, 1.0f, 2.0f },
    { "Mono1in1outToStereo", 1, 1, 0.0f, 1.0f },
};

INSTANTIATE_TEST_SUITE_P (Scenarios, Chain, ::testing::ValuesIn (chainScenarios),
                          [] (const auto& test) { return std::string (test.param.name); });

} // namespace

// The knock and the dwell inside the engine: a knock rings the tank in use
// (its level, its decay and band are the tank's), never the dry path or a
// tank ringing out; the dwell drives the tank's input only.
#include "EngineTestSupport.h"
#include "LevelLaws.h"
#include "PowerSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace VEN::enginetest;

constexpr int block = 64;

// An engine at `rate` playing `spring`, every other control at its default
// but Mix (and the bass cut, when given), the spring loaded and faded in
// and the controls at their targets.
std::unique_ptr<Engine> tankEngine (double rate, int spring, float mix = 1.0f, float bassCut = -1.0f)
{
    auto dsp = makeEngine (rate, block);
    dsp->parameterChanged (VEN::paramSpring, (float) spring);
    dsp->parameterChanged (VEN::paramMix, mix);
    if (bassCut >= 0.0f)
        dsp->parameterChanged (VEN::paramBassCut, bassCut);
    blocksUntilLoad (*dsp, block);
    run (*dsp, silence (2, (std::size_t) (1.2 * rate)), block);
    settle (*dsp);
    return dsp;
}

// `seconds` of the engine's output for `input` (silence when empty), with
// the Knock pressed `presses` times before each block listed in `knockBlocks`.
Channels knocked (Engine& dsp, double seconds, std::vector<int> knockBlocks = { 0 }, int presses = 1, Channels input = {})
{
    if (input.empty())
        input = silence (2, (std::size_t) (seconds * dsp.sampleRate));
    return run (dsp, input, block, [&] (int b) {
        if (std::find (knockBlocks.begin(), knockBlocks.end(), b) != knockBlocks.end())
            for (int k = 0; k < presses; ++k)
                dsp.pressed (VEN::paramKnock);
    });
}

double peakOf (const Channels& out, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    double peak = 0.0;
    for (const auto& channel : out)
    {
        const auto at = [&channel] (std::size_t i) { return channel.begin() + (long) std::min (i, channel.size()); };
        for (auto it = at (from); it < at (to); ++it)
            peak = std::max (peak, (double) std::abs (*it));
    }
    return peak;
}

double decibels (double x) { return 20.0 * std::log10 (std::max (x, 1.0e-30)); }

// Seconds for the backward-integrated energy of both channels to fall from
// -5 dB to -25 dB, times three: the decay time to -60 dB.
double t60Of (const Channels& out, double rate)
{
    std::vector<double> remaining (out[0].size() + 1, 0.0);
    for (std::size_t i = out[0].size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + (double) out[0][i] * out[0][i] + (double) out[1][i] * out[1][i];

    const auto timeAt = [&] (double dB) {
        const double level = remaining[0] * std::pow (10.0, dB / 10.0);
        std::size_t i = 0;
        while (i + 1 < remaining.size() && remaining[i] > level)
            ++i;
        return (double) i / rate;
    };
    return 3.0 * (timeAt (-25.0) - timeAt (-5.0));
}

// The power spectrum of the first `n` samples of both channels.
std::vector<double> spectrumOf (const Channels& out, std::size_t n)
{
    std::vector<double> sum (n / 2 + 1, 0.0);
    for (const auto& channel : out)
    {
        const auto power = powerSpectrum (std::vector<double> (channel.begin(), channel.begin() + (long) n), false);
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += power[k];
    }
    return sum;
}

//==============================================================================
// A knock on silence on every tank, and at the other rates' families on
// two of them: the tank answering near -12 dBFS at Mix 100 % and default
// levels.
TEST (TankKnock, EveryTankAnswersNearMinus12dBFS)
{
    struct Case
    {
        double rate;
        int spring;
    };
    std::vector<Case> cases { { 44100.0, 1 }, { 96000.0, 4 } };
    for (int spring = 0; spring < 6; ++spring)
        cases.push_back ({ 48000.0, spring });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "spring " << c.spring << " at " << c.rate << " Hz");
        auto dsp = tankEngine (c.rate, c.spring);
        EXPECT_NEAR (decibels (peakOf (knocked (*dsp, 0.2))), -12.0, 1.0);
    }
}

// The knock is heard through the tank: the output decays as the tank's
// response to an impulse does and lies within that response's band, which
// a knock heard on its own (a few milliseconds, no tail) would not.
TEST (TankKnock, RingsWithTheTanksDecayAndBand)
{
    constexpr double rate = 48000.0;
    constexpr std::size_t spectrumLength = 4096;

    for (int spring = 0; spring < 6; ++spring)
    {
        SCOPED_TRACE (testing::Message() << "spring " << spring);
        // The bass cut at its lowest, so the impulse meets the tank alone.
        auto knockedTank = tankEngine (rate, spring, 1.0f, 0.0f);
        const auto knock = knocked (*knockedTank, 5.0);

        auto impulsedTank = tankEngine (rate, spring, 1.0f, 0.0f);
        auto impulse = silence (2, (std::size_t) (5.0 * rate));
        impulse[0][0] = impulse[1][0] = 1.0f;
        const auto response = run (*impulsedTank, impulse, block);

        const double knockT60 = t60Of (knock, rate), tankT60 = t60Of (response, rate);
        EXPECT_NEAR (knockT60 / tankT60, 1.0, 0.15) << knockT60 << " s against the tank's " << tankT60 << " s";
        EXPECT_GT (knockT60, 0.5);

        // The band holding all but 1 % of the tank's response energy.
        const auto tank = spectrumOf (response, spectrumLength);
        const auto heard = spectrumOf (knock, spectrumLength);
        double total = 0.0;
        for (const double p : tank)
            total += p;
        std::size_t low = 0, high = tank.size() - 1;
        for (double below = 0.0; below + tank[low] < 0.005 * total; ++low)
            below += tank[low];
        for (double above = 0.0; above + tank[high] < 0.005 * total; --high)
            above += tank[high];

        double inBand = 0.0, all = 0.0;
        for (std::size_t k = 0; k < heard.size(); ++k)
        {
            all += heard[k];
            if (k >= low && k <= high)
                inBand += heard[k];
        }
        RecordProperty ("spring" + std::to_string (spring), std::to_string (knockT60) + " s against " + std::to_string (tankT60)
                                                                + " s, " + std::to_string (100.0 * inBand / all) + " % in band");
        EXPECT_GT (inBand / all, 0.97) << "band " << (double) low * rate / spectrumLength << " to "
                                       << (double) high * rate / spectrumLength << " Hz";
    }
}

// Presses add: two presses before one block are one knock twice as loud,
// and a press while a knock rings adds a second one, as input to a linear
// tank would.
TEST (TankKnock, EachPressKnocksOnceAndKnocksAdd)
{
    const auto render = [] (std::vector<int> blocks, int presses) {
        auto dsp = tankEngine (48000.0, 2);
        return knocked (*dsp, 2.0, std::move (blocks), presses);
    };
    const auto one = render ({ 0 }, 1);
    const auto twice = render ({ 0 }, 2);
    const auto apart = render ({ 0, 10 }, 1);
    const std::size_t later = 10 * block;

    double doubled = 0.0, added = 0.0;
    for (std::size_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < one[ch].size(); ++i)
        {
            doubled = std::max (doubled, std::abs ((double) twice[ch][i] - 2.0 * one[ch][i]));
            const double second = i >= later ? one[ch][i - later] : 0.0;
            added = std::max (added, std::abs ((double) apart[ch][i] - one[ch][i] - second));
        }

    const double peak = peakOf (one);
    EXPECT_LT (doubled, 1.0e-4 * peak);
    EXPECT_LT (added, 1.0e-4 * peak);
}

// The dry path gets nothing: at Mix 0 a knock is not heard at all, dry
// muted or not.
TEST (TankKnock, NeverReachesTheDryPath)
{
    for (const float dryMute : { 0.0f, 1.0f })
    {
        auto dsp = tankEngine (48000.0, 0, 0.0f);
        dsp->parameterChanged (VEN::paramDryMute, dryMute);
        EXPECT_EQ (peakOf (knocked (*dsp, 1.0)), 0.0) << "dry mute " << dryMute;
    }
}

// After a spring change the tank left behind still takes the input while
// its input fades out; a knock then goes only into the tank in use. The
// slot left answers 0.5 s late, the new slot at once: a pulse of input is heard from
// both, a knock only at once.
TEST (TankKnock, OnlyTheTankInUseIsKnocked)
{
    constexpr double rate = 48000.0;
    const auto lateTap = (std::size_t) (0.5 * rate);

    const auto render = [&] (bool knock) {
        auto dsp = makeEngine (rate, block);
        makeTransparent (*dsp);
        // The first load takes the slot the engine started in.
        loadNow (*dsp);
        run (*dsp, silence (2, (std::size_t) (1.2 * rate)), block);
        const int left = probe (*dsp).slotCounter();
        installResponse (*dsp, left, sparseResponse (lateTap + 1000, { { lateTap, 1.0f } }));
        loadNow (*dsp);
        const int active = probe (*dsp).slotCounter();
        EXPECT_NE (active, left);
        installResponse (*dsp, active, sparseResponse (1000, { { 0, 1.0f } }));
        // Past the new slot's silent start and fade-in, well within the old
        // one's input fade.
        run (*dsp, silence (2, (std::size_t) (0.3 * rate)), block);

        auto input = silence (2, (std::size_t) (2.0 * rate));
        if (! knock)
            input[0][0] = input[1][0] = 1.0f;
        return knocked (*dsp, 2.0, knock ? std::vector<int> { 0 } : std::vector<int> {}, 1, input);
    };

    const auto window = [&] (const Channels& out) { return peakOf (out, lateTap - 100, lateTap + (std::size_t) (0.06 * rate)); };
    const auto pulse = render (false);
    const auto knock = render (true);
    ASSERT_GT (window (pulse), 1.0e-4) << "the tank left behind takes the input";
    EXPECT_GT (peakOf (knock, 0, 2400), 1.0e-3) << "the tank in use is knocked";
    EXPECT_EQ (window (knock), 0.0) << "the tank left behind is not";
}

//==============================================================================
// The dwell drives the tank's input, after the input gain, and nothing else:
// measured through a tank that passes its input as it is (a single tap).
class TankDwell : public testing::Test
{
protected:
    static constexpr double rate = 48000.0;

    // The output for a sine at `dBFS` with the dwell at `dwell`, the level
    // controls at their defaults and Mix at `mix`.
    std::vector<double> sineThrough (float dwell, double dBFS, float mix)
    {
        auto dsp = makeEngine (rate, block);
        makeTransparent (*dsp);
        const double inputGain = VEN::level (0.5) * VEN::inputLevelScale;
        probe (*dsp).targetValues().inputGain[0] = probe (*dsp).targetValues().inputGain[1] = inputGain;
        probe (*dsp).targetValues().mix = mix;
        installResponse (*dsp, 0, sparseResponse (1000, { { 0, 1.0f / VEN::DSP::SpringSlots::convolverScale } }));
        settle (*dsp);
        dsp->parameterChanged (VEN::paramDwell, dwell);
        settle (*dsp);

        const double amplitude = std::pow (10.0, dBFS / 20.0);
        std::vector<float> x ((std::size_t) rate / 2);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = (float) (amplitude * std::sin (6.283185307179586 * 1000.0 * (double) i / rate));
        lastInput = x;
        const auto out = run (*dsp, { x, x }, block);
        return { out[0].end() - (long) measured, out[0].end() };
    }

    std::vector<double> input() const { return { lastInput.end() - (long) measured, lastInput.end() }; }

    static constexpr std::size_t measured = 4800;
    std::vector<float> lastInput;
};

TEST_F (TankDwell, DistortsTheWetPathAtFullDwell)
{
    const auto figures = sineFigures (input(), sineThrough (1.0f, -6.0, 1.0f), 1000.0, rate);
    EXPECT_GE (figures.thd, 0.03);
    RecordProperty ("wet_thd_percent", std::to_string (100.0 * figures.thd));
    EXPECT_LT (sineFigures (input(), sineThrough (0.0f, -6.0, 1.0f), 1000.0, rate).thd, 1.0e-4);
}

TEST_F (TankDwell, KeepsQuietLevelsAndLeavesTheDryPath)
{
    const double undriven = sineFigures (input(), sineThrough (0.0f, -30.0, 1.0f), 1000.0, rate).gainDb;
    for (const float dwell : { 0.25f, 0.5f, 1.0f })
        EXPECT_NEAR (sineFigures (input(), sineThrough (dwell, -30.0, 1.0f), 1000.0, rate).gainDb, undriven, 1.0) << dwell;

    // Mix 0: the dry signal at the default input level, untouched however hard the tank is driven.
    const auto dry = sineThrough (1.0f, -6.0, 0.0f);
    const auto in = input();
    const double inputGain = VEN::level (0.5) * VEN::inputLevelScale;
    double largest = 0.0;
    for (std::size_t i = 0; i < dry.size(); ++i)
        largest = std::max (largest, std::abs (dry[i] - inputGain * in[i]));
    EXPECT_LT (largest, 1.0e-6);
}

} // namespace

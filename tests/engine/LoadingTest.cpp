// Loading responses into the rotating slots: the wait before a load, the
// slot rotation, the fades of the incoming and outgoing slots, and the decay
// shaping of the loaded response.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace
{

using namespace VEN::enginetest;
using VEN::ZERVBDsp;

struct WaitCase
{
    double sampleRate;
    int blockSize;
    int blocksUntilLoad; // counting the block in which the change arrives
    std::size_t headSize;
    std::size_t tailSize;
};

// The load follows when the count of blocks since the change reaches
// L / blockSize, L = 24576 samples up to 50 kHz (49152 up to 100 kHz).
// The convolvers' block sizes follow the prepared block size.
const WaitCase waitCases[] = {
    { 48000.0, 512, 48, 512, 8192 },
    { 44100.0, 100, 245, 128, 8192 },
    { 44100.0, 8192, 3, 8192, 16384 },
    { 48000.0, 64, 384, 64, 8192 },
};

void PrintTo (const WaitCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz, " << c.blockSize << " samples";
}

class Wait : public ::testing::TestWithParam<WaitCase>
{
};

TEST_P (Wait, LoadsAtTheEndOfTheBlockThatCompletesTheWait)
{
    const auto& c = GetParam();
    auto dsp = makeEngine (c.sampleRate, c.blockSize);
    EXPECT_EQ (probe (*dsp).headSize(), c.headSize);
    EXPECT_EQ (probe (*dsp).tailSize(), c.tailSize);

    dsp->parameterChanged (VEN::paramSpring, 2.0f);

    // Empty blocks carry no time and leave the wait where it is.
    std::vector<float> buffer ((std::size_t) c.blockSize);
    float* io[2] = { buffer.data(), buffer.data() };
    dsp->processFloat (c.blockSize, io, io);
    const int counted = probe (*dsp).reloadCountdown();
    for (int k = 0; k < 5; ++k)
        dsp->processFloat (0, io, io);
    EXPECT_EQ (probe (*dsp).reloadCountdown(), counted);

    EXPECT_EQ (blocksUntilLoad (*dsp, c.blockSize), c.blocksUntilLoad - 1);
    EXPECT_EQ (probe (*dsp).slotCounter(), 0);
    EXPECT_EQ (probe (*dsp).reloadCountdown(), 0);
    EXPECT_EQ (probe (*dsp).irLength(), (int) probe (*dsp).bank()[2 * 7 + 3].size());
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, Wait, ::testing::ValuesIn (waitCases));

TEST (Wait, TwoChangesWithinTheWaitLoadOnceWithTheSecondValue)
{
    auto dsp = makeEngine (48000.0, 512);
    dsp->parameterChanged (VEN::paramSpring, 1.0f);
    run (*dsp, silence (2, 19 * 512), 512);
    ASSERT_EQ (probe (*dsp).slotCounter(), -1);

    // The second change, 20th block: the wait starts again from there.
    dsp->parameterChanged (VEN::paramSpring, 4.0f);
    EXPECT_EQ (blocksUntilLoad (*dsp, 512), 48);
    EXPECT_EQ (probe (*dsp).irLength(), (int) probe (*dsp).bank()[4 * 7 + 3].size());

    EXPECT_EQ (blocksUntilLoad (*dsp, 512, 300), 0) << "only one load";
    EXPECT_EQ (probe (*dsp).slotCounter(), 0);
}

TEST (Slots, EachLoadTakesTheNextSlotAndTheRotationComesBackToZero)
{
    constexpr int slots = VEN::DSP::SpringSlots::numSlots;
    // Mono: one wet path, yet both convolvers of every slot get the response.
    auto dsp = makeEngine (48000.0, 512);
    dsp->parameterChanged (VEN::paramMode, 0.0f);
    const auto response = sparseResponse (3000, { { 0, 0.5f }, { 1234, -0.25f }, { 2999, 0.125f } });
    probe (*dsp).bankEntry (3) = response;

    const int h = 4800;
    int previous = 0;

    for (int load = 0; load < slots + 1; ++load)
    {
        SCOPED_TRACE ("load " + std::to_string (load));
        const int lengthBefore = probe (*dsp).irLength();
        loadNow (*dsp);

        const int slot = load % slots;
        EXPECT_EQ (probe (*dsp).slotCounter(), slot);
        EXPECT_EQ (probe (*dsp).activeConvolverIndex (0), 2 * slot);
        EXPECT_EQ (probe (*dsp).activeConvolverIndex (1), 2 * slot + 1);
        EXPECT_EQ (probe (*dsp).fadeInPosition (0), -h);
        EXPECT_EQ (probe (*dsp).fadeInPosition (1), -h);
        EXPECT_EQ (probe (*dsp).fadeOutPosition (2 * previous), -1.2 * h);
        EXPECT_EQ (probe (*dsp).fadeOutPosition (2 * previous + 1), -1.2 * h);
        // The outgoing slot rings for its fade-out delay, the longer response
        // and one second.
        EXPECT_EQ (probe (*dsp).tailRemaining (previous), (int) (1.2 * h + std::max (lengthBefore, 3000) + 48000.0));
        EXPECT_EQ (probe (*dsp).tailsActive(), 1);
        previous = slot;
    }

    // Both convolvers of the last slot hold the response.
    for (int c : { 0, 1 })
    {
        std::vector<float> impulse (4096, 0.0f), out (4096, 0.0f);
        impulse[0] = 1.0f;
        probe (*dsp).convolver (c).process (impulse.data(), out.data(), impulse.size());

        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], i < response.size() ? response[i] : 0.0f, 1e-6) << "convolver " << c << ", " << i;
    }
}

// After a load the new slot is silent for h = 100 ms and then fades in over
// one second; the outgoing slot's input fades out from 1.2 h over one second
// while its output rings on unfaded. Measured on a transparent engine with
// impulse trains on both inputs: the old response has taps at 0 and 700, the
// new one, as long as the longest bank entry so that the load has all its
// work to do, has taps at 500 and in both later stages of the convolver;
// path 1 repeats path 0 12 ms later. The load's work is spread over the
// blocks after it, which may come in any size.
//
// No seam is allowed: every segment of the new response must be in place
// before it first convolves input from after the load into output that is
// heard (the late stage's tail section, delays T to 2T, computes its output a tail
// block ahead; at 96 kHz the silent 100 ms are longer than a tail block).
struct FadeCase
{
    const char* name;
    double rate;
    int preparedBlock;
    int loadBlock; // the block size up to and including the load
    std::function<int (std::mt19937&)> nextBlock;
};

void PrintTo (const FadeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Fades : public ::testing::TestWithParam<FadeCase>
{
};

TEST_P (Fades, AfterALoad)
{
    const auto& c = GetParam();
    const double fs = c.rate;
    const int block = c.preparedBlock, h = (int) (0.1 * fs), offset = (int) (0.012 * fs);
    auto dsp = makeEngine (fs, block);
    makeTransparent (*dsp);

    probe (*dsp).bankEntry (3) = sparseResponse (800, { { 0, 1.0f }, { 700, 0.5f } });
    loadNow (*dsp);
    run (*dsp, silence (2, (std::size_t) (7.5 * fs)), block);
    ASSERT_EQ (probe (*dsp).tailsActive(), 0);

    // The second load through the real wait.
    const std::size_t newLength = probe (*dsp).maxIrLength();
    probe (*dsp).bankEntry (3) = sparseResponse (newLength, { { 500, 1.0f }, { 10000, -0.5f }, { 20000, 0.25f } });
    dsp->parameterChanged (VEN::paramSpring, 0.0f);
    probe (*dsp).targetValues().springGain = probe (*dsp).currentValues().springGain = 1.0;
    ASSERT_GT (blocksUntilLoad (*dsp, c.loadBlock), 0);
    ASSERT_EQ (probe (*dsp).slotCounter(), 1);
    const int tail = (int) (1.2 * h + (double) newLength + fs);
    EXPECT_EQ (probe (*dsp).tailRemaining (0), tail);

    const int blocks = (tail + block - 1) / block + 1;
    const auto length = (std::size_t) (blocks * block);
    auto input = silence (2, length);
    std::vector<double> expected (length + 20000, 0.0);

    auto fadeIn = [&] (double j) { return std::min (std::max ((j - h) / fs, 0.0), 1.0); };
    auto fadeOut = [&] (double j) { return (j - 1.2 * h) / fs > 1.0 ? 0.0 : 1.0 - std::max ((j - 1.2 * h) / fs, 0.0); };

    for (std::size_t t = 250; t + 1000 < length; t += 1000)
    {
        input[0][t] = input[1][t] = 1.0f;
        const float old = (float) fadeOut ((double) t);
        expected[t] += (double) (old * 0.014f);
        expected[t + 700] += (double) (old * 0.5f * 0.014f);
        for (const auto& [k, gain] : { std::pair (500, 1.0f), std::pair (10000, -0.5f), std::pair (20000, 0.25f) })
            expected[t + (std::size_t) k] += (double) (gain * 0.014f) * fadeIn ((double) (t + (std::size_t) k));
    }

    auto output = silence (2, length);
    std::vector<int> tailsActive;
    std::vector<float> buffer[2];
    std::mt19937 rng (17);

    for (std::size_t start = 0; start < length;)
    {
        const auto n = std::min ((std::size_t) c.nextBlock (rng), length - start);
        for (int ch = 0; ch < 2; ++ch)
            buffer[ch].assign (input[(std::size_t) ch].begin() + (long) start, input[(std::size_t) ch].begin() + (long) (start + n));
        float* io[2] = { buffer[0].data(), buffer[1].data() };
        dsp->processFloat ((int) n, io, io);
        for (int ch = 0; ch < 2; ++ch)
            std::copy (buffer[ch].begin(), buffer[ch].end(), output[(std::size_t) ch].begin() + (long) start);
        tailsActive.push_back (probe (*dsp).tailsActive());
        start += n;
    }

    auto tolerance = [] (std::size_t) { return 1e-7; };

    for (std::size_t i = 0; i < length; ++i)
    {
        ASSERT_NEAR (output[0][i], expected[i], tolerance (i)) << "path 0, sample " << i << " after the load";
        if (i >= (std::size_t) offset)
            ASSERT_NEAR (output[1][i], expected[i - (std::size_t) offset], tolerance (i - (std::size_t) offset))
                << "path 1, sample " << i;
        else
            ASSERT_NEAR (output[1][i], 0.0, 1e-7) << "path 1, sample " << i;
    }

    // In whole blocks: the ring-out pass stops in the block after the
    // outgoing slot's time has run out, and the active slot plays alone.
    if (tailsActive.size() == (std::size_t) blocks)
    {
        for (int b = 0; b + 1 < blocks; ++b)
            EXPECT_GT (tailsActive[(std::size_t) b], 0) << "block " << b;
        EXPECT_EQ (tailsActive.back(), 0);
    }
}

const FadeCase fadeCases[] = {
    { "PreparedBlocks", 48000.0, 512, 512, [] (std::mt19937&) { return 512; } },
    { "SmallLoadBlockThenAnySize", 48000.0, 512, 64, [] (std::mt19937& rng) { return std::uniform_int_distribution<int> (1, 512) (rng); } },
    { "LargerThanPrepared", 48000.0, 512, 512, [] (std::mt19937&) { return 1500; } },
    { "At96kHzSmallBlocks", 96000.0, 64, 64, [] (std::mt19937&) { return 64; } },
    { "At96kHzAnySize", 96000.0, 64, 64, [] (std::mt19937& rng) { return std::uniform_int_distribution<int> (1, 100) (rng); } },
};

INSTANTIATE_TEST_SUITE_P (BlockSizes, Fades, ::testing::ValuesIn (fadeCases),
                          [] (const auto& test) { return std::string (test.param.name); });

// A fast series of loads: the load that takes the last free slot fades the
// oldest ring-out out over the new slot's silent time, so the slot is silent
// before the next load takes it. Here only the oldest slot ever had input (an
// impulse), so the output is its response, cut by that fade alone.
TEST (Slots, AFastSeriesOfLoadsFadesTheOldestRingOutEarly)
{
    constexpr int slots = VEN::DSP::SpringSlots::numSlots;
    const double fs = 48000.0;
    const int h = 4800;
    auto dsp = makeEngine (fs, 512);
    makeTransparent (*dsp);

    const auto response = [&] {
        std::vector<float> r (60000, 0.0f);
        for (std::size_t k = 0; k < r.size(); k += 997)
            r[k] = 1.0f - (float) k / 120000.0f;
        return r;
    }();
    probe (*dsp).bankEntry (3) = response;
    loadNow (*dsp);
    run (*dsp, silence (2, (std::size_t) (7.5 * fs)), 512);
    ASSERT_EQ (probe (*dsp).tailsActive(), 0);

    // The impulse, then a load every 0.2 s until every slot is in use.
    std::vector<float> output;
    const auto play = [&] (std::size_t n, bool impulse) {
        auto input = silence (2, n);
        if (impulse)
            input[0][0] = input[1][0] = 1.0f;
        const auto out = run (*dsp, input, 512);
        output.insert (output.end(), out[0].begin(), out[0].end());
    };
    const std::size_t step = (std::size_t) (0.2 * fs);
    play (step, true);
    for (int load = 1; load < slots; ++load)
    {
        loadNow (*dsp);
        play (step, false);
    }
    const std::size_t fadeStart = (std::size_t) (slots - 1) * step;
    EXPECT_LE (probe (*dsp).tailRemaining (0), 0) << "the oldest slot has stopped";
    play (response.size(), false);

    for (std::size_t t = 0; t < output.size(); ++t)
    {
        const float tap = t < response.size() ? response[t] : 0.0f;
        const double fade = t < fadeStart ? 1.0 : std::max (1.0 - (double) (t - fadeStart) / h, 0.0);
        ASSERT_NEAR (output[t], (double) (tap * 0.014f) * fade, 1e-7) << "sample " << t;
    }

    // Its response spectra went back for the next loads.
    EXPECT_EQ (probe (*dsp).tailResponsePool().missCount(), 0u);
}

//==============================================================================
// The response weight w(u) = (1 - u) / (1 + p^2 u) + u (1 - u)^p, u = k / (l - 1),
// p = 5 - 5 d; the response is cut to l = N d samples.
double weight (double u, double p)
{
    return (1.0 - u) / (1.0 + p * p * u) + u * std::pow (1.0 - u, p);
}

TEST (Decay, ShortensAndShapesTheLoadedResponse)
{
    auto dsp = makeEngine (48000.0, 512);

    struct Case
    {
        float decay;
        int spring;
        int size;
    };

    for (const auto& c : { Case { 1.0f, 0, 3 }, Case { 0.0f, 0, 3 }, Case { 0.5f, 5, 6 }, Case { 0.0f, 1, 0 } })
    {
        SCOPED_TRACE ("decay " + std::to_string (c.decay) + ", spring " + std::to_string (c.spring) + ", size "
                      + std::to_string (c.size));
        dsp->parameterChanged (VEN::paramSpring, (float) c.spring);
        dsp->parameterChanged (VEN::paramSpringSize, (float) c.size);
        dsp->parameterChanged (VEN::paramDecay, c.decay);
        loadNow (*dsp);

        const auto& entry = probe (*dsp).bank()[(std::size_t) (c.spring * 7 + c.size)];
        const double d = 0.1 + 0.9 * c.decay;
        const auto l = (std::size_t) ((double) entry.size() * d);
        ASSERT_EQ (probe (*dsp).irLength(), (int) l);

        if (c.decay == 1.0f)
        {
            // Decay 1 loads the entry untouched.
            for (std::size_t k = 0; k < l; ++k)
                ASSERT_EQ (probe (*dsp).shapedIr()[k], entry[k]) << k;
            continue;
        }

        const double p = 5.0 - 5.0 * d;
        for (std::size_t k = 0; k < l; ++k)
            ASSERT_EQ (probe (*dsp).shapedIr()[k], (float) (weight ((double) k / (double) (l - 1), p) * entry[k])) << k;

        EXPECT_EQ (probe (*dsp).shapedIr()[l - 1], 0.0f) << "the last sample is faded out";
    }

    // The reference weight itself against hand values: at decay 0.1 (p = 4.5) halfway,
    // 0.5 / 11.125 + 0.5 * 0.5^4.5; at decay 0.55 (p = 2.25) a quarter in,
    // 0.75 / 2.265625 + 0.25 * 0.75^2.25.
    EXPECT_NEAR (weight (0.5, 4.5), 0.5 / 11.125 + 0.5 * 0.04419417382415922, 1e-15);
    EXPECT_NEAR (weight (0.25, 2.25), 0.75 / 2.265625 + 0.25 * 0.523465233244931, 1e-15);
}

// A response made shorter by Decay, loaded while nothing plays: the first
// note after it rings through the whole response, not only through the
// convolver's first tail blocks (the ring of past input was turned by the
// shorter segment count and lost the note's blocks until it came round).
TEST (Decay, TheFirstNoteAfterAShorterLoadRingsThroughTheWholeResponse)
{
    auto dsp = makeEngine (48000.0, 512);
    makeTransparent (*dsp);
    dsp->parameterChanged (VEN::paramDecay, 0.6f);
    probe (*dsp).targetValues().springGain = 1.0;
    settle (*dsp);
    ASSERT_GT (blocksUntilLoad (*dsp, 512), 0);
    const int length = probe (*dsp).irLength();
    ASSERT_EQ (length, 167772); // 0.64 of 262144

    // Just past the fade-in (h + 1 s).
    run (*dsp, silence (2, 110 * 512), 512);

    auto input = silence (2, (std::size_t) length + 512);
    input[0][0] = 1.0f;
    const auto output = run (*dsp, input, 512);

    const auto& shaped = probe (*dsp).shapedIr();
    float peak = 0.0f;
    for (int i = 0; i < length; ++i)
        peak = std::max (peak, std::abs (shaped[(std::size_t) i] * 0.014f));

    // Within the float convolution's rounding of the peak; a lost block is
    // the response itself.
    for (int i = 0; i < length; ++i)
        ASSERT_NEAR (output[0][(std::size_t) i], shaped[(std::size_t) i] * 0.014f, 1e-5 * peak) << i;
}

TEST (Decay, ShortResponseSilencesTheRestOfTheSlot)
{
    // Slot 0 starts with Spring A, 262144 samples; a load of Spring B, size
    // "1/2", decay 0.1 (6553 samples) into the same slot must leave nothing
    // of the longer response behind.
    auto dsp = makeEngine (48000.0, 512);
    makeTransparent (*dsp);
    dsp->parameterChanged (VEN::paramSpring, 1.0f);
    dsp->parameterChanged (VEN::paramSpringSize, 0.0f);
    dsp->parameterChanged (VEN::paramDecay, 0.0f);
    probe (*dsp).targetValues().springGain = 1.0;
    settle (*dsp);
    ASSERT_GT (blocksUntilLoad (*dsp, 512), 0);
    ASSERT_EQ (probe (*dsp).irLength(), 6553);

    // Past the fade-in (h + 1 s).
    run (*dsp, silence (2, 120 * 512), 512);

    const std::size_t length = 280000;
    auto input = silence (2, length);
    input[0][0] = 1.0f;
    const auto output = run (*dsp, input, 512);

    for (std::size_t i = 0; i < length; ++i)
    {
        const double expected = i < 6553 ? (double) (probe (*dsp).shapedIr()[i] * 0.014f) : 0.0;
        ASSERT_NEAR (output[0][i], expected, 1e-8) << i;
    }
}

} // namespace

namespace
{

using namespace VEN::enginetest;

double rmsDbfs (const Channels& channels, std::size_t from)
{
    double sum = 0.0;
    std::size_t n = 0;
    for (const auto& channel : channels)
        for (std::size_t i = from; i < channel.size(); ++i, ++n)
            sum += (double) channel[i] * channel[i];
    return n == 0 || sum == 0.0 ? -400.0 : 10.0 * std::log10 (sum / (double) n);
}

// A slot that is loaded again with a longer response than it held last must
// not convolve input it took long ago: once the input has been silent for
// longer than any response, the output is silent after any sequence of loads.
TEST (SlotReuse, SilenceInGivesSilenceOutAfterAnySequenceOfLoads)
{
    struct Step
    {
        double seconds;
        bool noise;
        std::function<void (Engine&)> change;
    };

    const auto set = [] (VEN::ZERVBParameterId id, float value) {
        return [id, value] (Engine& dsp) { dsp.parameterChanged (id, value); };
    };

    std::vector<Step> steps {
        { 3.0, true, nullptr },
        { 1.5, true, set (VEN::paramDecay, 0.0f) },
        { 15.0, false, nullptr },
    };
    for (int k = 0; k < 9; ++k)
        steps.push_back ({ 1.0, false, set (VEN::paramSpring, k % 2 == 0 ? 1.0f : 2.0f) });
    steps.push_back ({ 0.0, false, set (VEN::paramSpring, 0.0f) });
    steps.push_back ({ 6.0, false, set (VEN::paramDecay, 1.0f) });

    for (const double rate : { 48000.0, 44100.0 })
    {
        auto dsp = makeEngine (rate, 512);
        dsp->parameterChanged (VEN::paramDryMute, 1.0f);
        dsp->parameterChanged (VEN::paramMix, 1.0f);

        Channels last;
        unsigned seed = 1;
        for (const auto& step : steps)
        {
            if (step.change)
                step.change (*dsp);
            const auto n = (std::size_t) (step.seconds * rate);
            Channels input = silence (2, n);
            if (step.noise)
                input = { noise (n, seed++), noise (n, seed++) };
            last = run (*dsp, input, 512);
        }

        // The last 6 s follow 24.5 s of silence: more than the longest
        // response plus the pre-delay.
        EXPECT_LT (rmsDbfs (last, 0), -140.0) << rate << " Hz";
    }
}

} // namespace

namespace
{

using namespace VEN::enginetest;

// The tail stages' shared input history is sized for the worst a player can
// do: changing the spring again as soon as each load happens, with the
// longest responses, while input plays. No block may find it empty.
TEST (SlotReuse, SharedTailHistoryNeverRunsOutUnderConstantSpringChanges)
{
    for (const double rate : { 48000.0, 96000.0 })
    {
        auto dsp = makeEngine (rate, 512);
        dsp->parameterChanged (VEN::paramSpringSize, 6.0f);
        const auto n = (std::size_t) (16.0 * rate);
        const Channels input { noise (n, 21), noise (n, 22) };
        int loads = 0, lastSlot = probe (*dsp).slotCounter();

        run (*dsp, input, 512, [&] (int) {
            if (probe (*dsp).slotCounter() != lastSlot)
            {
                lastSlot = probe (*dsp).slotCounter();
                ++loads;
                dsp->parameterChanged (VEN::paramSpring, loads % 2 == 0 ? 5.0f : 2.0f);
            }
        });

        EXPECT_GT (loads, 20) << rate;
        for (const auto& pool : probe (*dsp).tailInputPools())
            EXPECT_EQ (pool.missCount(), 0u) << rate << " Hz, " << pool.size() - pool.available() << " of " << pool.size() << " in use";
        EXPECT_EQ (probe (*dsp).tailResponsePool().missCount(), 0u) << rate;
    }
}

} // namespace

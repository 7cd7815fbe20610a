#include "AllocationCounter.h"
#include "DenormalGuard.h"
#include "DwellDriver.h"
#include "KnockSource.h"
#include "ZERVBDsp.h"
#include "ZERVBDspProbe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using VEN::ZERVBDsp;

constexpr double rate = 48000.0;

// Stereo test signal: decaying noise bursts, so the reverb has work to do.
struct Signal
{
    explicit Signal (int blockSize)
        : left ((size_t) blockSize), right ((size_t) blockSize), leftDouble ((size_t) blockSize), rightDouble ((size_t) blockSize)
    {
    }

    void fill (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const double envelope = std::exp (-(double) (position++ % 9600) / 2000.0);
            left[(size_t) i] = (float) (0.3 * envelope * dist (random));
            right[(size_t) i] = (float) (0.3 * envelope * dist (random));
        }
    }

    std::vector<float> left, right;
    std::vector<double> leftDouble, rightDouble;
    std::mt19937 random { 1234 };
    std::uniform_real_distribution<double> dist { -1.0, 1.0 };
    long position = 0;
};

// Runs one block in place through the engine, as the processor does.
void runBlock (ZERVBDsp& dsp, Signal& signal, int n)
{
    signal.fill (n);
    float* channels[2] = { signal.left.data(), signal.right.data() };
    dsp.processFloat (n, channels, channels);
}

void runDoubleBlock (ZERVBDsp& dsp, Signal& signal, int n)
{
    signal.fill (n);
    for (int i = 0; i < n; ++i)
    {
        signal.leftDouble[(size_t) i] = signal.left[(size_t) i];
        signal.rightDouble[(size_t) i] = signal.right[(size_t) i];
    }
    double* channels[2] = { signal.leftDouble.data(), signal.rightDouble.data() };
    dsp.processDouble (n, channels, channels);
}

// Blocks until a pending spring load has been triggered (with a block as
// long as the silent window, it also completes in that same call).
void runUntilLoadStarts (ZERVBDsp& dsp, Signal& signal, int n)
{
    const int slot = VEN::ZERVBDspProbe (dsp).slotCounter();
    for (int guard = 0; guard < 1000 && VEN::ZERVBDspProbe (dsp).slotCounter() == slot; ++guard)
        runBlock (dsp, signal, n);
    ASSERT_NE (VEN::ZERVBDspProbe (dsp).slotCounter(), slot) << "no load was triggered";
}

TEST (Realtime, ProcessingFlushesDenormalsAndRestoresTheCallersMode)
{
    ZERVBDsp dsp (nullptr);
    dsp.prepareToPlay (rate, 256, 2, 2);
    Signal signal (256);

    const unsigned int flush = VEN::DSP::DenormalGuard::flushBits;
    const unsigned int callers = VEN::DSP::DenormalGuard::currentMode();
    ASSERT_EQ (callers & flush, 0u) << "the test expects a default floating-point mode";

    runBlock (dsp, signal, 256);
    EXPECT_EQ (VEN::ZERVBDspProbe (dsp).processingFloatMode() & flush, flush);
    EXPECT_EQ (VEN::DSP::DenormalGuard::currentMode() & ~0x3fu, callers & ~0x3fu); // status flags may differ

    runDoubleBlock (dsp, signal, 256);
    EXPECT_EQ (VEN::ZERVBDspProbe (dsp).processingFloatMode() & flush, flush);
    EXPECT_EQ (VEN::DSP::DenormalGuard::currentMode() & ~0x3fu, callers & ~0x3fu);
}

TEST (Realtime, ProcessingAllocatesNothingAfterPreparation)
{
    ZERVBDsp dsp (nullptr);
    dsp.prepareToPlay (rate, 512, 2, 2);
    Signal signal (512);
    runBlock (dsp, signal, 512); // outside the count: the first block after preparation

    VEN::test::AllocationCounter allocations;

    // Every parameter over its range, in single and double precision.
    for (int index = 0; index < VEN::numZERVBParameters; ++index)
    {
        for (float value : { 0.0f, 0.37f, 1.0f, 2.0f })
        {
            dsp.parameterChanged (index, value);
            runBlock (dsp, signal, 512);
            runDoubleBlock (dsp, signal, 512);
        }
    }

    // A spring change and a mode change, through the load and its ring-out.
    dsp.parameterChanged (VEN::paramSpring, 5.0f);
    dsp.parameterChanged (VEN::paramSpringSize, 6.0f);
    dsp.parameterChanged (VEN::paramMode, 2.0f);
    runUntilLoadStarts (dsp, signal, 512);
    EXPECT_TRUE (VEN::ZERVBDspProbe (dsp).loading().active);
    EXPECT_EQ (VEN::ZERVBDspProbe (dsp).reloadCountdown(), 0);

    // Driven, and knocked now and then, through the load.
    dsp.parameterChanged (VEN::paramDwell, 0.8f);
    for (int block = 0; block < 200; ++block)
    {
        if (block % 20 == 0)
            dsp.pressed (VEN::paramKnock);
        runBlock (dsp, signal, 512);
    }

    EXPECT_FALSE (VEN::ZERVBDspProbe (dsp).loading().active);
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_EQ (allocations.releases(), 0u);
}

// Without a spring bank the engine passes the signal dry: that path, too,
// whatever the controls do.
TEST (Realtime, WithoutASpringBankProcessingAllocatesNothing)
{
    const auto springs = VEN::IR::SpringBankFile::open (testing::TempDir() + "no-such-folder/zervb-springs.bank");
    ZERVBDsp dsp (nullptr);
    VEN::ZERVBDspProbe (dsp).useSprings (*springs);
    dsp.prepareToPlay (rate, 512, 2, 2);
    ASSERT_NE (dsp.getLimitation(), nullptr);
    Signal signal (512);
    runBlock (dsp, signal, 512);

    VEN::test::AllocationCounter allocations;
    for (int index = 0; index < VEN::numZERVBParameters; ++index)
        for (float value : { 0.0f, 1.0f, 5.0f })
        {
            dsp.parameterChanged (index, value);
            for (int block = 0; block < 60; ++block)
                runBlock (dsp, signal, 512);
            runDoubleBlock (dsp, signal, 512);
        }
    EXPECT_EQ (allocations.count(), 0u);
}

// The dwell driver and the knock, on their own: the dwell up, back to the
// bypass and up again mid-fade, blocks longer than prepared; knocks
// triggered, re-triggered and rung out.
TEST (Realtime, DwellAndKnockAllocateNothingAfterPreparation)
{
    VEN::DSP::DwellDriver driver;
    driver.prepare (rate, 256);
    VEN::DSP::KnockSource knock;
    knock.prepare (rate);
    Signal signal (1024);

    VEN::test::AllocationCounter allocations;
    for (int block = 0; block < 400; ++block)
    {
        if (block % 100 == 0)
            driver.setDwell (block % 200 == 0 ? 1.0f : 0.0f);
        if (block == 350)
            driver.setDwell (0.3f);
        if (block % 3 == 0)
            knock.trigger();
        if (block == 200)
            knock.setGain (0.5f);

        const int n = block % 7 == 0 ? 1024 : 100;
        signal.fill (n);
        float* channels[2] = { signal.left.data(), signal.right.data() };
        knock.addTo (signal.left.data(), n);
        driver.process (channels, 2, n);
    }
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_EQ (allocations.releases(), 0u);
}

struct LoadCase
{
    int preparedBlockSize;
    int callSize; // 0: irregular sizes up to the prepared size
};

void PrintTo (const LoadCase& c, std::ostream* os)
{
    *os << "prepared " << c.preparedBlockSize << ", calls of " << (c.callSize > 0 ? std::to_string (c.callSize) : "any size");
}

class SpreadLoad : public testing::TestWithParam<LoadCase>
{};

// The load's work is shared out over the calls of the silent window: no
// call does more than its even share plus one indivisible piece (a segment
// transform), and all of it is done before the new slot can be heard.
TEST_P (SpreadLoad, FinishesInTheSilentWindowInEvenShares)
{
    const auto c = GetParam();
    ZERVBDsp dsp (nullptr);
    dsp.prepareToPlay (rate, c.preparedBlockSize, 2, 2);
    Signal signal (c.preparedBlockSize);
    std::mt19937 sizes (99);
    auto nextSize = [&] { return c.callSize > 0 ? c.callSize : (int) (sizes() % (unsigned) c.preparedBlockSize) + 1; };

    // The longest response there is: Spring F, size "2".
    dsp.parameterChanged (VEN::paramSpring, 5.0f);
    dsp.parameterChanged (VEN::paramSpringSize, 6.0f);
    runUntilLoadStarts (dsp, signal, c.callSize > 0 ? c.callSize : 64);

    const int silentWindow = (int) (0.1 * rate);
    const std::size_t indivisible = 2 * VEN::ZERVBDspProbe (dsp).tailSize();
    const std::size_t total = VEN::ZERVBDspProbe (dsp).loading().workLeft + VEN::ZERVBDspProbe (dsp).loading().lastSliceWork;
    int samplesSinceLoad = 0;
    std::size_t done = VEN::ZERVBDspProbe (dsp).loading().lastSliceWork;

    while (VEN::ZERVBDspProbe (dsp).loading().active)
    {
        const int n = nextSize();
        const std::size_t before = VEN::ZERVBDspProbe (dsp).loading().workLeft;
        runBlock (dsp, signal, n);
        samplesSinceLoad += n;
        done += VEN::ZERVBDspProbe (dsp).loading().lastSliceWork;

        // This call's share of what was left, spread over the calls that
        // could still come before the window ends.
        const int margin = std::max (c.preparedBlockSize, n);
        const int callsLeft = std::max (1, (silentWindow - samplesSinceLoad - margin + n) / n);
        EXPECT_LE (VEN::ZERVBDspProbe (dsp).loading().lastSliceWork, before / (std::size_t) callsLeft + indivisible + 64)
            << "after " << samplesSinceLoad << " samples";
        ASSERT_LE (samplesSinceLoad, silentWindow) << "the load ran into the audible part";
    }

    EXPECT_GE (done, total);
    EXPECT_FALSE (VEN::ZERVBDspProbe (dsp).slots().activeConvolver (0).responseUpdate().isRunning());
    EXPECT_FALSE (VEN::ZERVBDspProbe (dsp).slots().activeConvolver (1).responseUpdate().isRunning());
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, SpreadLoad, testing::Values (LoadCase { 64, 64 }, LoadCase { 512, 512 }, LoadCase { 512, 64 }, LoadCase { 512, 0 }, LoadCase { 4096, 4096 }),
                          [] (const auto& test) {
                              const auto& c = test.param;
                              return "Prepared" + std::to_string (c.preparedBlockSize) + "Calls" + (c.callSize > 0 ? std::to_string (c.callSize) : std::string ("AnySize"));
                          });

// Spreading changes when the work is done, not what is heard: the slot
// bookkeeping and the fades start at the load as before, and the stages whose
// output computed during the silent window is heard after it take the new
// response at the load itself.
TEST (Realtime, SpreadLoadSoundsLikeALoadDoneAtOnce)
{
    constexpr int block = 128;
    ZERVBDsp spread (nullptr), atOnce (nullptr);
    spread.prepareToPlay (rate, block, 2, 2);
    atOnce.prepareToPlay (rate, block, 2, 2);
    Signal signalA (block), signalB (block);

    for (auto* dsp : { &spread, &atOnce })
    {
        dsp->parameterChanged (VEN::paramSpring, 2.0f);
        dsp->parameterChanged (VEN::paramMix, 1.0f);
    }

    double largest = 0.0, difference = 0.0;
    long loadAt = -1, position = 0;

    for (int b = 0; b < (int) (4.0 * rate) / block; ++b)
    {
        runBlock (spread, signalA, block);
        runBlock (atOnce, signalB, block);
        position += block;

        if (VEN::ZERVBDspProbe (atOnce).loading().active)
        {
            atOnce.finishLoad();
            loadAt = position;
        }

        for (int i = 0; i < block; ++i)
        {
            largest = std::max (largest, (double) std::abs (signalB.left[(size_t) i]));
            difference = std::max (difference, (double) std::abs (signalA.left[(size_t) i] - signalB.left[(size_t) i]));
        }
    }

    ASSERT_GE (loadAt, 0);
    EXPECT_GT (largest, 0.01);
    EXPECT_LE (difference, 1.0e-7);
}

} // namespace

// The knock on its own: silent unless triggered, its level, spectrum and
// length at several rates, the same shape at every rate, and a trigger
// while a knock rings adding a second one.
#include "KnockSource.h"
#include "PowerSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using VEN::DSP::KnockSource;
using VEN::enginetest::powerSpectrum;

// `length` samples of what the source adds, in blocks of `blockSize`;
// `beforeBlock (start)` may trigger before the block from `start`.
template <typename BeforeBlock>
std::vector<float> render (KnockSource& knock, std::size_t length, int blockSize, BeforeBlock beforeBlock)
{
    std::vector<float> out (length, 0.0f);
    for (std::size_t start = 0; start < length; start += (std::size_t) blockSize)
    {
        beforeBlock (start);
        knock.addTo (out.data() + start, (int) std::min ((std::size_t) blockSize, length - start));
    }
    return out;
}

// One knock of gain `gain` at `rate`, from the first sample.
std::vector<float> oneKnock (double rate, std::size_t length, float gain = 1.0f, int blockSize = 64)
{
    KnockSource knock;
    knock.prepare (rate);
    knock.setGain (gain);
    knock.trigger();
    return render (knock, length, blockSize, [] (std::size_t) {});
}

double peakOf (const std::vector<float>& x)
{
    double peak = 0.0;
    for (const float v : x)
        peak = std::max (peak, (double) std::abs (v));
    return peak;
}

//==============================================================================
TEST (Knock, NothingSoundsUnlessTriggered)
{
    KnockSource knock;
    knock.prepare (48000.0);
    const auto silent = [&knock] {
        return render (knock, 4800, 64, [] (std::size_t) {}) == std::vector<float> (4800, 0.0f);
    };
    EXPECT_TRUE (silent());

    // A trigger that a preparation or a reset comes after is dropped.
    knock.trigger();
    knock.prepare (48000.0);
    EXPECT_TRUE (silent());
    knock.trigger();
    knock.reset();
    EXPECT_TRUE (silent());

    // And what a block holds is added to, not replaced.
    std::vector<float> block (64, 0.5f);
    knock.addTo (block.data(), 64);
    EXPECT_EQ (block, std::vector<float> (64, 0.5f));
}

TEST (Knock, IsAShortHitInTheLowMidsAtEveryRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        // 100 ms: the knock, its letting go at 50 ms and silence after.
        const auto length = (std::size_t) std::lround (0.1 * rate);
        const auto x = oneKnock (rate, length);

        EXPECT_NEAR (peakOf (x), 1.0, 0.02);

        // All but a percent of its energy within 10 ms, and nothing after
        // it has been let go.
        double total = 0.0, first10ms = 0.0;
        const auto tenMs = (std::size_t) std::lround (0.01 * rate);
        const auto ringEnd = (std::size_t) std::lround (KnockSource::ringSeconds * rate);
        for (std::size_t i = 0; i < length; ++i)
        {
            total += (double) x[i] * x[i];
            if (i < tenMs)
                first10ms += (double) x[i] * x[i];
        }
        EXPECT_GT (first10ms / total, 0.99);
        EXPECT_EQ (peakOf (std::vector<float> (x.begin() + (long) ringEnd, x.end())), 0.0);

        // Its spectrum (the first 50 ms, 20 Hz bins): strongest between
        // 100 Hz and 1 kHz, where most of its energy is, and everywhere
        // above 5 kHz at least 20 dB under that peak.
        const std::vector<double> head (x.begin(), x.begin() + (long) ringEnd);
        const auto power = powerSpectrum (head, false);
        const double binHz = rate / (double) head.size();
        std::size_t peakBin = 0;
        double lowMids = 0.0, all = 0.0, above5k = 0.0;
        for (std::size_t k = 0; k < power.size(); ++k)
        {
            const double hertz = (double) k * binHz;
            if (power[k] > power[peakBin])
                peakBin = k;
            all += power[k];
            if (hertz >= 100.0 && hertz <= 1000.0)
                lowMids += power[k];
            if (hertz >= 5000.0)
                above5k = std::max (above5k, power[k]);
        }
        EXPECT_GE ((double) peakBin * binHz, 100.0);
        EXPECT_LE ((double) peakBin * binHz, 1000.0);
        EXPECT_GT (lowMids / all, 0.5);
        EXPECT_LT (10.0 * std::log10 (above5k / power[peakBin]), -20.0);
    }
}

TEST (Knock, HasTheSameShapeAtEveryRate)
{
    // A rate and twice it: every other sample of the faster knock is the
    // slower one's.
    for (const double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        const auto slow = oneKnock (rate, 2400);
        const auto fast = oneKnock (2.0 * rate, 4800);
        double worst = 0.0;
        for (std::size_t i = 0; i < slow.size(); ++i)
            worst = std::max (worst, (double) std::abs (fast[2 * i] - slow[i]));
        EXPECT_LT (worst, 1.0e-5);
    }
}

TEST (Knock, TheGainSetsALaterKnocksLevelAndNotARingingOnes)
{
    const auto full = oneKnock (48000.0, 4800);
    const auto quarter = oneKnock (48000.0, 4800, 0.25f);
    for (std::size_t i = 0; i < full.size(); ++i)
        ASSERT_NEAR (quarter[i], 0.25f * full[i], 1.0e-7) << "sample " << i;

    KnockSource knock;
    knock.prepare (48000.0);
    knock.trigger();
    const auto changedWhileRinging = render (knock, 4800, 64, [&knock] (std::size_t start) {
        if (start == 640)
            knock.setGain (0.1f);
    });
    EXPECT_EQ (changedWhileRinging, full);
}

TEST (Knock, ATriggerWhileAKnockRingsAddsASecondKnock)
{
    // The second knock 3 ms after the first, while it is at its loudest:
    // the sum of the two, nothing of the first cut off.
    constexpr std::size_t length = 4800, later = 144;
    const auto single = oneKnock (48000.0, length, 1.0f, 48);

    KnockSource knock;
    knock.prepare (48000.0);
    const auto twice = render (knock, length, 48, [&knock] (std::size_t start) {
        if (start == 0 || start == later)
            knock.trigger();
    });

    for (std::size_t i = 0; i < length; ++i)
    {
        const double expected = (double) single[i] + (i >= later ? (double) single[i - later] : 0.0);
        ASSERT_NEAR (twice[i], expected, 1.0e-6) << "sample " << i;
    }
}

TEST (Knock, BlockSizesDoNotChangeTheKnock)
{
    const auto expected = oneKnock (48000.0, 3000, 1.0f, 64);
    for (const int blockSize : { 1, 7, 500, 3000 })
    {
        SCOPED_TRACE (blockSize);
        EXPECT_EQ (oneKnock (48000.0, 3000, 1.0f, blockSize), expected);
    }
}

} // namespace

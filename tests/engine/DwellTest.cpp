// The dwell driver on its own: untouched at 0, tanh against the library's,
// harmonics, aliases and level made up, measured on a plain DFT; the driven
// path's delay; glides and the way back to the bypass without a step.
#include "DwellDriver.h"
#include "PowerSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

using VEN::DSP::DwellDriver;
using VEN::enginetest::SineFigures;
using VEN::enginetest::sineFigures;

constexpr double fs = 48000.0;
constexpr int block = 64;
constexpr double twoPi = 6.283185307179586476925;

std::vector<float> sine (std::size_t length, double dBFS, double hertz)
{
    const double amplitude = std::pow (10.0, dBFS / 20.0);
    std::vector<float> x (length);
    for (std::size_t i = 0; i < length; ++i)
        x[i] = (float) (amplitude * std::sin (twoPi * hertz * (double) i / fs));
    return x;
}

// One channel through the driver in place, in blocks of `blockSize`;
// `beforeBlock (start)` may change the dwell before the block from `start`.
template <typename BeforeBlock>
void run (DwellDriver& driver, std::vector<float>& x, int blockSize, BeforeBlock beforeBlock)
{
    for (std::size_t start = 0; start < x.size(); start += (std::size_t) blockSize)
    {
        beforeBlock (start);
        float* channel = x.data() + start;
        driver.process (&channel, 1, (int) std::min ((std::size_t) blockSize, x.size() - start));
    }
}

void run (DwellDriver& driver, std::vector<float>& x, int blockSize = block)
{
    run (driver, x, blockSize, [] (std::size_t) {});
}

// A driver prepared at 48 kHz and already at `dwell`, with no glide.
DwellDriver driverAt (float dwell)
{
    DwellDriver driver;
    driver.prepare (fs, block);
    driver.setDwell (dwell);
    driver.reset();
    return driver;
}

double largestStep (const std::vector<float>& x, std::size_t from = 1)
{
    double step = 0.0;
    for (std::size_t i = std::max<std::size_t> (from, 1); i < x.size(); ++i)
        step = std::max (step, std::abs ((double) x[i] - x[i - 1]));
    return step;
}

//==============================================================================
// A steady sine through the driver, measured over 4800 samples (10 Hz bins,
// so every test frequency sits on a bin) once the filters hold only signal.
SineFigures measureSine (float dwell, double dBFS, double hertz)
{
    constexpr std::size_t n = 4800;
    constexpr std::size_t settle = 2 * DwellDriver::latency + 1000;
    auto driver = driverAt (dwell);
    auto x = sine (settle + n, dBFS, hertz);
    const auto input = x;
    run (driver, x);

    const std::vector<double> in (input.end() - (long) n, input.end()), out (x.end() - (long) n, x.end());
    return sineFigures (in, out, hertz, fs);
}

//==============================================================================
TEST (Dwell, AtZeroEveryFloatPassesUntouched)
{
    DwellDriver driver;
    driver.prepare (fs, block);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    std::vector<float> left (5000), right (5000);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = noise (random);
        right[i] = 4.0f * noise (random); // well past full scale
    }
    const auto leftIn = left, rightIn = right;

    // As prepared, then set to 0 explicitly; blocks of odd sizes, and one
    // longer than the prepared size.
    driver.setDwell (0.0f);
    for (std::size_t start = 0, size = 1; start < left.size(); start += size, size = size * 3 + 1)
    {
        const int n = (int) std::min (size, left.size() - start);
        float* channels[2] = { left.data() + start, right.data() + start };
        driver.process (channels, 2, n);
        EXPECT_TRUE (driver.isBypassed());
    }

    EXPECT_EQ (std::memcmp (left.data(), leftIn.data(), left.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (right.data(), rightIn.data(), right.size() * sizeof (float)), 0);
}

TEST (Dwell, SaturationIsTanhWithItsDriveTakenOff)
{
    // Against the library's tanh in double precision, over drives from
    // nearly 0 to the most and inputs from quiet to far past full scale,
    // both signs, across the two forms the saturation switches between.
    double worst = 0.0;
    for (const float drive : { 1.0e-4f, 0.01f, 0.3f, 1.0f, 2.5f, DwellDriver::maxDrive })
        for (double x = -8.0; x <= 8.0; x += 1.0 / 1024.0 + 1.0e-7)
        {
            const double expected = std::tanh ((double) drive * (double) (float) x) / drive;
            const double actual = DwellDriver::saturated ((float) x, drive);
            worst = std::max (worst, std::abs (actual - expected) / std::max (std::abs (expected), 1.0e-30));
        }
    EXPECT_LT (worst, 1.0e-6);

    // No drive: the input itself, to the bit.
    for (const float x : { 0.0f, 1.0e-30f, -0.25f, 0.999f, 3.0f })
        EXPECT_EQ (DwellDriver::saturated (x, 0.0f), x);
}

TEST (Dwell, AtFullDwellAMinusSixDbSineHasAtLeastThreePercentDistortion)
{
    const auto figures = measureSine (1.0f, -6.0, 1000.0);
    EXPECT_GE (figures.thd, 0.03);
    RecordProperty ("thd_percent", std::to_string (100.0 * figures.thd));
}

TEST (Dwell, MoreDwellMoreDistortionAndMoreCompression)
{
    double lastThd = 0.0, lastGain = 0.0;
    for (const float dwell : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (dwell);
        const auto figures = measureSine (dwell, -6.0, 1000.0);
        EXPECT_GT (figures.thd, lastThd);
        EXPECT_LT (figures.gainDb, lastGain);
        lastThd = figures.thd;
        lastGain = figures.gainDb;
    }
}

TEST (Dwell, AQuietSignalKeepsItsLevelAtEveryDwell)
{
    for (const float dwell : { 0.001f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (dwell);
        const auto figures = measureSine (dwell, -30.0, 1000.0);
        EXPECT_LT (std::abs (figures.gainDb), 1.0);
    }
}

TEST (Dwell, HarmonicsDoNotFoldBackAsAliases)
{
    // A 5 kHz sine: its harmonics from 25 kHz up would fold back to 23, 13,
    // 3, 7, 17 ... kHz at 48 kHz, between the harmonics below Nyquist.
    struct Case
    {
        float dwell;
        double dBFS;
    };
    for (const auto& c : { Case { 0.5f, -6.0 }, Case { 1.0f, -6.0 }, Case { 0.5f, 0.0 }, Case { 1.0f, 0.0 } })
    {
        SCOPED_TRACE (testing::Message() << "dwell " << c.dwell << ", " << c.dBFS << " dBFS");
        const auto figures = measureSine (c.dwell, c.dBFS, 5000.0);
        EXPECT_GT (figures.thd, 0.01); // driven hard enough to have harmonics to fold
        EXPECT_LT (figures.aliasDb, -80.0);
    }
}

TEST (Dwell, AtTheSmallestDwellTheDrivenPathIsTheInputDelayed)
{
    // Ten sines from 60 Hz to 18 kHz, within the filters' flat band:
    // what comes out is what went in, `latency` samples later.
    auto driver = driverAt (1.0e-6f);
    std::vector<float> x (6000, 0.0f);
    std::mt19937 random (3);
    std::uniform_real_distribution<double> phase (0.0, twoPi);
    for (const double hertz : { 60.0, 190.0, 440.0, 1000.0, 2300.0, 4100.0, 7000.0, 10500.0, 14000.0, 18000.0 })
    {
        const double offset = phase (random);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += (float) (0.05 * std::sin (twoPi * hertz * (double) i / fs + offset));
    }
    const auto input = x;
    run (driver, x);

    double worst = 0.0;
    for (std::size_t i = 2 * DwellDriver::latency; i < x.size(); ++i)
        worst = std::max (worst, std::abs ((double) x[i] - input[i - DwellDriver::latency]));
    EXPECT_LT (worst, 1.0e-4);
}

TEST (Dwell, BlockSizesDoNotChangeTheOutput)
{
    // Driven hard, in blocks of the prepared size, of one sample, of odd
    // sizes and longer than prepared: the same floats.
    const auto reference = [] (int blockSize) {
        auto driver = driverAt (0.8f);
        auto x = sine (3000, 0.0, 3100.0);
        run (driver, x, blockSize);
        return x;
    };
    const auto expected = reference (block);
    for (const int blockSize : { 1, 13, 63, 200 })
    {
        SCOPED_TRACE (blockSize);
        EXPECT_EQ (reference (blockSize), expected);
    }
}

TEST (Dwell, ChangesGlideWithoutAStep)
{
    // A 100 Hz sine, where a step would stand out far above the sine's own
    // slope: the dwell goes up from 0, back to 0, up again while the driven
    // path fades out, and back to 0 to the bypass.
    constexpr std::size_t length = 36000;
    auto x = sine (length, -6.0, 100.0);
    const auto input = x;
    DwellDriver driver;
    driver.prepare (fs, block);
    bool bypassedAtEnd = false;
    run (driver, x, block, [&driver, &bypassedAtEnd] (std::size_t start) {
        if (start == 640)
            driver.setDwell (1.0f);
        if (start == 9600)
            driver.setDwell (0.0f);
        if (start == 9600 + 2624) // 54.7 ms later: the fade-out has begun
            driver.setDwell (0.5f);
        if (start == 19200)
            driver.setDwell (0.0f);
        bypassedAtEnd = driver.isBypassed();
    });

    // The fade between the input and its driven, later copy adds a little
    // slope of its own (a step of 1/480 of their difference at most).
    EXPECT_LT (largestStep (x), 1.5 * largestStep (input));
    double driven = 0.0;
    for (std::size_t i = 0; i < length; ++i)
        driven = std::max (driven, std::abs ((double) x[i] - input[i]));
    EXPECT_GT (driven, 0.1); // it was driven (and delayed) in between
    EXPECT_TRUE (bypassedAtEnd);
}

TEST (Dwell, TheBypassWaitsForTheDriveToGlideToZeroAndFadeOut)
{
    auto driver = driverAt (1.0f);
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    const auto nextBlock = [&] {
        std::vector<float> x ((std::size_t) block);
        for (float& v : x)
            v = noise (random);
        return x;
    };
    for (int k = 0; k < 100; ++k)
    {
        auto x = nextBlock();
        float* channel = x.data();
        driver.process (&channel, 1, block);
    }
    ASSERT_FALSE (driver.isBypassed());

    const int glide = (int) std::lround (DwellDriver::glideSeconds * fs);
    const int fade = (int) std::lround (DwellDriver::fadeSeconds * fs);
    driver.setDwell (0.0f);
    int bypassedAfter = -1; // samples since the change when the bypass engaged
    for (int done = 0; done < glide + fade + 20 * block; done += block)
    {
        auto x = nextBlock();
        const auto input = x;
        float* channel = x.data();
        driver.process (&channel, 1, block);
        const bool untouched = x == input;

        if (done + block <= glide)
        {
            // Still gliding: driven, not bypassed.
            EXPECT_FALSE (untouched) << "block from " << done;
            EXPECT_FALSE (driver.isBypassed()) << "block from " << done;
        }
        if (bypassedAfter >= 0)
        {
            EXPECT_TRUE (untouched) << "block from " << done;
        }
        if (bypassedAfter < 0 && driver.isBypassed())
            bypassedAfter = done + block;
    }

    EXPECT_GE (bypassedAfter, glide + fade);
    EXPECT_LE (bypassedAfter, glide + fade + block);
}

} // namespace

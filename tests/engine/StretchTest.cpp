#include "Stretcher.h"
#include "Reference.h"
#include "ven_dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using VEN::DSP::Stretcher;

namespace
{

using VEN::DSP::TWO_PI;

TEST (Stretch, RatioOneReturnsTheInputFollowedByZeros)
{
    const auto ir = VEN::test::randomResponse (1000, 31);
    Stretcher stretcher;
    const float* out = stretcher.stretch (ir.data(), ir.size(), 1.0);
    ASSERT_EQ (stretcher.getStretchLength(), 2048u);
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_NEAR (out[i], i < ir.size() ? ir[i] : 0.0f, 1e-6) << i;
}

TEST (Stretch, Lengths)
{
    struct Case
    {
        size_t irLen;
        double ratio;
        size_t length;
    };
    // clang-format off
    const Case cases[] = { { 1000, 2.0, 4096 }, { 1024, 2.0, 4096 }, { 1025, 2.0, 8192 }, { 1, 2.0, 4 },
                           { 0, 2.0, 2 },       { 0, 1.0, 2 },       { 3, 1.0, 8 },       { 1000, 0.5, 1024 } };
    // clang-format on
    const auto ir = VEN::test::randomResponse (1025, 32);
    for (const Case& c : cases)
    {
        Stretcher stretcher;
        stretcher.stretch (ir.data(), c.irLen, c.ratio);
        EXPECT_EQ (stretcher.getStretchLength(), c.length) << c.irLen << " x " << c.ratio;
    }
}

TEST (Stretch, EmptyInputGivesTwoZeros)
{
    Stretcher stretcher;
    const float* out = stretcher.stretch (nullptr, 0, 2.0);
    ASSERT_EQ (stretcher.getStretchLength(), 2u);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], 0.0f);
}

// Amplitude and phase of the component at a given frequency (cycles per
// sample), fitted by least squares over [from, to).
struct Fit
{
    double amplitude, residual;
};

Fit fitSine (const float* y, size_t from, size_t to, double freq)
{
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < to; ++i)
    {
        const double phase = TWO_PI * freq * static_cast<double> (i);
        const double s = std::sin (phase), c = std::cos (phase);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y[i] * s;
        yc += y[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    double residual = 0;
    for (size_t i = from; i < to; ++i)
    {
        const double phase = TWO_PI * freq * static_cast<double> (i);
        const double r = y[i] - a * std::sin (phase) - b * std::cos (phase);
        residual += r * r;
    }
    return { std::hypot (a, b), std::sqrt (residual / static_cast<double> (to - from)) };
}

TEST (Stretch, RatioTwoHalvesFrequencyAndAmplitude)
{
    const size_t n = 1024;
    const double freq = 1.0 / 32.0;
    std::vector<float> ir (n);
    for (size_t i = 0; i < n; ++i)
        ir[i] = static_cast<float> (std::sin (TWO_PI * freq * static_cast<double> (i)));

    Stretcher stretcher;
    const float* out = stretcher.stretch (ir.data(), ir.size(), 2.0);
    ASSERT_EQ (stretcher.getStretchLength(), 4 * n);

    // The stretched sine spans 2n samples; stay clear of its two ends.
    const Fit half = fitSine (out, 256, 2 * n - 256, freq / 2);
    const Fit original = fitSine (out, 256, 2 * n - 256, freq);
    EXPECT_NEAR (half.amplitude, 0.5, 0.02);
    EXPECT_LT (half.residual, 0.02);
    EXPECT_LT (original.amplitude, 0.01);
}

// The stretch by its definition, in double precision with direct DFTs: the
// half spectrum of the response zero-padded to A = 2N, Z zeros opened
// between bin h - 1 and bin h, and the real inverse DFT of length B = 2M of
// bins 0 .. M.
std::vector<double> referenceStretch (const std::vector<float>& ir, size_t irLen, double ratio)
{
    size_t n = 1;
    while (n < irLen)
        n *= 2;
    const size_t a = 2 * n;
    double mDouble = 1.0;
    while (static_cast<double> (irLen) * ratio > mDouble)
        mDouble *= 2.0;
    const size_t m = static_cast<size_t> (mDouble), b = 2 * m;

    std::vector<double> re (n + 1), im (n + 1);
    for (size_t k = 0; k <= n; ++k)
        for (size_t t = 0; t < irLen; ++t)
        {
            const double phase = TWO_PI * static_cast<double> ((k * t) % a) / static_cast<double> (a);
            re[k] += ir[t] * std::cos (phase);
            im[k] -= ir[t] * std::sin (phase);
        }

    const size_t bins = n + 1, h = bins / 2;
    size_t zeros = 0;
    if (ratio > 1.0)
        zeros = static_cast<size_t> (std::ceil (static_cast<double> (bins) * (ratio - 1.0)));
    std::vector<double> newRe (std::max (bins + zeros, m + 1)), newIm (newRe.size());
    for (size_t k = 0; k < bins; ++k)
    {
        newRe[k < h ? k : k + zeros] = re[k];
        newIm[k < h ? k : k + zeros] = im[k];
    }

    std::vector<double> y (b);
    for (size_t t = 0; t < b; ++t)
    {
        double sum = newRe[0] + ((t % 2) ? -newRe[m] : newRe[m]);
        for (size_t k = 1; k < m; ++k)
        {
            const double phase = TWO_PI * static_cast<double> ((k * t) % b) / static_cast<double> (b);
            sum += 2.0 * (newRe[k] * std::cos (phase) - newIm[k] * std::sin (phase));
        }
        y[t] = sum / static_cast<double> (b);
    }
    return y;
}

// One stretcher through longer and shorter lengths and other ratios, its
// storage kept from call to call, against the definition.
TEST (Stretch, MatchesTheDefinitionThroughLengthsAndRatios)
{
    struct Case
    {
        size_t irLen;
        double ratio;
    };
    const Case cases[] = { { 300, 2.0 }, { 100, 2.0 }, { 200, 0.5 }, { 77, 3.0 }, { 300, 1.0 }, { 64, 2.0 } };
    const auto ir = VEN::test::randomResponse (300, 34);
    Stretcher stretcher;
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.irLen << " x " << c.ratio);
        const auto expected = referenceStretch (ir, c.irLen, c.ratio);
        const float* out = stretcher.stretch (ir.data(), c.irLen, c.ratio);
        ASSERT_EQ (stretcher.getStretchLength(), expected.size());
        EXPECT_LT (VEN::test::relativeError (std::vector<float> (out, out + expected.size()), expected), 1e-5);
    }
}

// One stretcher keeps its storage from call to call, through longer and
// shorter lengths and other ratios: every result is bit for bit what a
// stretcher used for nothing else returns.
TEST (Stretch, ReusedStretcherGivesWhatAFreshOneGives)
{
    struct Case
    {
        size_t irLen;
        double ratio;
    };
    // clang-format off
    const Case cases[] = { { 40000, 2.0 }, { 9000, 2.0 }, { 40000, 2.0 }, { 3000, 0.5 }, { 1, 2.0 }, { 0, 2.0 },
                           { 2500, 1.0 }, { 5000, 3.0 }, { 60000, 0.25 }, { 700, 2.0 }, { 16384, 2.0 } };
    // clang-format on
    const auto ir = VEN::test::randomResponse (60000, 33);
    Stretcher reused;
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.irLen << " x " << c.ratio);
        Stretcher fresh;
        const float* expected = fresh.stretch (ir.data(), c.irLen, c.ratio);
        const float* got = reused.stretch (ir.data(), c.irLen, c.ratio);
        ASSERT_EQ (reused.getStretchLength(), fresh.getStretchLength());
        EXPECT_EQ (std::memcmp (got, expected, fresh.getStretchLength() * sizeof (float)), 0);
    }

    // After a reset it starts over.
    reused.reset();
    EXPECT_EQ (reused.getStretchLength(), 0u);
    Stretcher fresh;
    const float* expected = fresh.stretch (ir.data(), 9000, 2.0);
    const float* got = reused.stretch (ir.data(), 9000, 2.0);
    EXPECT_EQ (std::memcmp (got, expected, fresh.getStretchLength() * sizeof (float)), 0);
}

} // namespace

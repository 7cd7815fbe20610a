/*
 * Tests TwoStageFFTConvolver::stretch, which resamples a response by a ratio and returns a pointer
 * to the result, with getStretchLength giving that buffer's length. The tests check the length for
 * a table of input lengths and ratios, that ratio 1 copies the input and pads it with zeros, and
 * that empty input gives two zeros. They also use least-squares sine fits to check that ratio 2
 * halves both a sine's frequency and its amplitude.
 */
#include "fftconvolver/TwoStageFFTConvolver.h"
#include "Reference.h"
#include "ven_dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using fftconvolver::TwoStageFFTConvolver;

namespace
{

using VEN::DSP::TWO_PI;

TEST (Stretch, RatioOneReturnsTheInputFollowedByZeros)
{
    const auto ir = zervb::test::randomResponse (1000, 31);
    TwoStageFFTConvolver conv;
    const float* out = conv.stretch (ir.data(), ir.size(), 1.0);
    // At ratio 1 the 1000 samples are padded to 2048, the same length rule the Lengths table
    // exercises.
    ASSERT_EQ (conv.getStretchLength(), 2048u);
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
    const auto ir = zervb::test::randomResponse (1025, 32);
    // Every expected length is the smallest power of two at least twice irLen × ratio, and never
    // below 2. For example, 1025 × 2 = 2050, doubled to 4100, gives 8192; 3 × 1 gives 8; 1000 ×
    // 0.5 gives 1024.
    for (const Case& c : cases)
    {
        // A fresh convolver per case, so no earlier stretch length can carry over.
        TwoStageFFTConvolver conv;
        conv.stretch (ir.data(), c.irLen, c.ratio);
        EXPECT_EQ (conv.getStretchLength(), c.length) << c.irLen << " x " << c.ratio;
    }
}

TEST (Stretch, EmptyInputGivesTwoZeros)
{
    TwoStageFFTConvolver conv;
    const float* out = conv.stretch (nullptr, 0, 2.0);
    ASSERT_EQ (conv.getStretchLength(), 2u);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], 0.0f);
}

// Amplitude and phase of the component at a given frequency (cycles per
// sample), fitted by least squares over [from, to).
struct Fit
{
    double amplitude, residual;
};

// Solves the 2×2 normal equations for y ≈ a·sin + b·cos by Cramer's rule, det being their
// determinant. The amplitude is hypot (a, b), and the residual is the root mean square of what the
// fit leaves.
Fit fitSine (const float* y, size_t from, size_t to, double freq)
{
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < to; ++i)
    {
        // The phase uses the absolute index, so fits over any span share one phase origin at
        // sample 0.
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

    TwoStageFFTConvolver conv;
    const float* out = conv.stretch (ir.data(), ir.size(), 2.0);
    // 1024 samples at ratio 2 stretch to 2048, which the length rule doubles to 4096.
    ASSERT_EQ (conv.getStretchLength(), 4 * n);

    // The stretched sine spans 2n samples; stay clear of its two ends.
    const Fit half = fitSine (out, 256, 2 * n - 256, freq / 2);
    const Fit original = fitSine (out, 256, 2 * n - 256, freq);
    EXPECT_NEAR (half.amplitude, 0.5, 0.02);
    EXPECT_LT (half.residual, 0.02);
    // Almost nothing may remain at the unstretched frequency.
    EXPECT_LT (original.amplitude, 0.01);
}

} // namespace

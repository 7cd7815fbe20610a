/*
 * Checks the real-input FFT against double-precision references. Each FftVariantTest case runs
 * once per kernel set that variants() returns. It builds an OouraFFT on that set and compares fft
 * and ifft with naiveDft and naiveInverse, allowing one float rounding of each value plus
 * passesAllowance. Impulse spectra, stepped transforms and ignored edge imaginary parts are
 * checked too. The AudioFFT tests cover the spectrum size, a two-point case worked by hand, a
 * 2^20-point round trip and re-initialising to other sizes.
 */
#include "audiofft/AudioFFT.h"
#include "audiofft/OouraFFT.h"
#include "Reference.h"
#include "ven_dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

using VEN::audiofft::AudioFFT;
using VEN::audiofft::OouraFFT;
using VEN::test::randomSignal;

namespace
{

using VEN::DSP::TWO_PI;
// 2^-23, the gap between 1.0 and the next larger float; every tolerance below is a multiple of it.
constexpr double FLOAT_EPS = 1.0 / (1 << 23);

// Sums the squares in double, so the norm adds no float rounding of its own; templated so it also
// takes naiveInverse's double output.
template <typename T>
double l2Norm (const std::vector<T>& v)
{
    double sum = 0.0;
    for (const T x : v)
        sum += static_cast<double> (x) * static_cast<double> (x);
    return std::sqrt (sum);
}

// What the transforms' single-precision passes may add to a bin, per unit of
// the input's L2 norm: a float rounding per radix-2 stage, with room to
// spare. A wrong twiddle or index errs by the bin's whole size, far above it.
double passesAllowance (size_t n) { return 2.0 * std::log2 (static_cast<double> (n)) * FLOAT_EPS; }

// Holds bins 0 to n/2 of a real signal's spectrum as split real and imaginary float arrays; for n
// = 8 that is 5 bins, as the ComplexSize test checks.
struct Spectrum
{
    std::vector<float> re, im;
    explicit Spectrum (size_t n) : re (AudioFFT::ComplexSize (n)), im (AudioFFT::ComplexSize (n)) {}
};

// X[k] = sum x[n] e^(-2 pi i n k / N), with an exact index reduction so the
// reference's own error stays far below single precision.
std::vector<std::complex<double>> naiveDft (const std::vector<float>& x)
{
    const size_t n = x.size();
    // Tables of cos and sin of 2 pi m / N for m below N; every angle the sum needs is one of these
    // entries.
    std::vector<double> c (n), s (n);
    for (size_t m = 0; m < n; ++m)
    {
        c[m] = std::cos (TWO_PI * static_cast<double> (m) / static_cast<double> (n));
        s[m] = std::sin (TWO_PI * static_cast<double> (m) / static_cast<double> (n));
    }
    std::vector<std::complex<double>> out (n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        // idx keeps (j * k) mod N without forming j * k: for N = 8 and k = 3 it steps 0, 3, 6, 1,
        // 4, 7, 2, 5. As k is at most N/2, one subtraction is enough to bring it back below N.
        size_t idx = 0;
        for (size_t j = 0; j < n; ++j)
        {
            re += x[j] * c[idx];
            im -= x[j] * s[idx];
            idx += k;
            if (idx >= n)
                idx -= n;
        }
        out[k] = { re, im };
    }
    return out;
}

// x[j] = (1/N) sum X[k] e^(+2 pi i j k / N) over the Hermitian extension,
// with the imaginary parts of bins 0 and N/2 taken as zero.
std::vector<double> naiveInverse (const Spectrum& spectrum, size_t n)
{
    std::vector<double> out (n);
    for (size_t j = 0; j < n; ++j)
    {
        // Bins 0 and N/2 have no conjugate partner and enter once; e^(i pi j) for bin N/2 is +1 or
        // -1 as j is even or odd. Their imaginary parts are never read.
        double acc = spectrum.re[0] + ((j % 2) ? -1.0 : 1.0) * spectrum.re[n / 2];
        for (size_t k = 1; k < n / 2; ++k)
        {
            // Reducing j * k mod n keeps the angle below 2 pi, so cos and sin stay accurate at
            // large N.
            const double angle = TWO_PI * static_cast<double> ((j * k) % n) / static_cast<double> (n);
            // Each of bins 1 to N/2 - 1 stands for itself and its conjugate, whose sum is twice
            // the real part of X[k] e^(i angle).
            acc += 2.0 * (spectrum.re[k] * std::cos (angle) - spectrum.im[k] * std::sin (angle));
        }
        out[j] = acc / static_cast<double> (n);
    }
    return out;
}

// Names a kernel set for test names and failure output; kernels points to a set the test does not
// own.
struct Variant
{
    std::string name;
    const VEN::audiofft::detail::FftKernels* kernels;
};

// Lets googletest print a parameter as its name rather than as raw bytes.
void PrintTo (const Variant& variant, std::ostream* out) { *out << variant.name; }

std::vector<Variant> variants()
{
    // The baseline set is always present. The AVX2 set is added only on x86-64, and only when the
    // running CPU reports both AVX2 and FMA.
    std::vector<Variant> v { { "baseline", &VEN::audiofft::detail::baselineFftKernels() } };
#if defined(__x86_64__)
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        v.push_back ({ "avx2", VEN::audiofft::detail::avx2FftKernels() });
#endif
    return v;
}

class FftVariantTest : public ::testing::TestWithParam<Variant>
{
protected:
    // Returns a transform bound to this run's kernel set and already initialised for n points,
    // since each test calls fft or ifft right away.
    std::unique_ptr<OouraFFT> make (size_t n)
    {
        auto fft = std::make_unique<OouraFFT> (*GetParam().kernels);
        fft->init (n);
        return fft;
    }
};

TEST_P (FftVariantTest, ForwardMatchesNaiveDftForEveryPowerOfTwo)
{
    // Every power of two from 2 to 16384; seeding with n gives each size its own signal.
    for (size_t n = 2; n <= (1u << 14); n *= 2)
    {
        SCOPED_TRACE ("N = " + std::to_string (n));
        auto fft = make (n);
        const auto x = randomSignal (n, static_cast<unsigned> (n));
        Spectrum spectrum (n);
        fft->fft (x.data(), spectrum.re.data(), spectrum.im.data());
        const auto ref = naiveDft (x);

        // Rounding of the result to float, plus the single-precision passes'
        // allowance: a rounding of the signal's energy per pass.
        const double allowance = passesAllowance (n) * l2Norm (x);
        for (size_t k = 0; k <= n / 2; ++k)
        {
            // For N = 1024, passesAllowance is 2 * 10 * 2^-23, so each bin may be off by 20 float
            // gaps times the signal's L2 norm plus one float gap of the bin's own size.
            const double tolRe = FLOAT_EPS * std::fabs (ref[k].real()) + allowance;
            const double tolIm = FLOAT_EPS * std::fabs (ref[k].imag()) + allowance;
            ASSERT_NEAR (spectrum.re[k], ref[k].real(), tolRe) << "bin " << k;
            ASSERT_NEAR (spectrum.im[k], ref[k].imag(), tolIm) << "bin " << k;
        }
        // Real input gives real DC and Nyquist bins, and these must come out as exact zeros, not
        // merely small.
        EXPECT_EQ (spectrum.im[0], 0.0f);
        EXPECT_EQ (spectrum.im[n / 2], 0.0f);
    }
}

// Up to lengths whose work arrays have gaps (8192) and whose last radix-2
// pass is deferred (16384), where the packing and storing steps take their
// other paths.
TEST_P (FftVariantTest, InverseMatchesNaiveInverseAndIgnoresEdgeImaginaryParts)
{
    for (size_t n : { 2u, 4u, 8u, 32u, 128u, 1024u, 4096u, 8192u, 16384u })
    {
        SCOPED_TRACE ("N = " + std::to_string (n));
        auto fft = make (n);
        Spectrum spectrum (n);
        // Random values fill every bin, including the imaginary parts of bins 0 and N/2, which
        // naiveInverse drops.
        const auto re = randomSignal (spectrum.re.size(), 11);
        const auto im = randomSignal (spectrum.im.size(), 12);
        spectrum.re.assign (re.begin(), re.end());
        spectrum.im.assign (im.begin(), im.end());
        const auto ref = naiveInverse (spectrum, n);

        std::vector<float> out (n), outGarbage (n);
        fft->ifft (out.data(), spectrum.re.data(), spectrum.im.data());
        // Garbage in the two edge imaginary parts must change no output bit, as the ASSERT_EQ
        // below requires.
        spectrum.im[0] = 123.0f;
        spectrum.im[n / 2] = -77.0f;
        fft->ifft (outGarbage.data(), spectrum.re.data(), spectrum.im.data());

        // Scaled by the output's RMS level, l2Norm(ref) / sqrt(N), rather than by its norm.
        const double allowance = passesAllowance (n) * l2Norm (ref) / std::sqrt (static_cast<double> (n));
        for (size_t j = 0; j < n; ++j)
        {
            ASSERT_NEAR (out[j], ref[j], FLOAT_EPS * std::fabs (ref[j]) + allowance) << "sample " << j;
            ASSERT_EQ (out[j], outGarbage[j]) << "sample " << j;
        }
    }
}

TEST_P (FftVariantTest, ImpulsesGiveExactSpectra)
{
    for (size_t n : { 2u, 4u, 8u, 16u, 64u, 512u, 2048u })
    {
        SCOPED_TRACE ("N = " + std::to_string (n));
        auto fft = make (n);
        Spectrum spectrum (n);
        std::vector<float> x (n, 0.0f);
        // A unit impulse at sample 0 has every bin equal to 1 with no imaginary part.
        x[0] = 1.0f;
        fft->fft (x.data(), spectrum.re.data(), spectrum.im.data());
        for (size_t k = 0; k <= n / 2; ++k)
        {
            EXPECT_NEAR (spectrum.re[k], 1.0f, 1e-7) << k;
            EXPECT_NEAR (spectrum.im[k], 0.0f, 1e-7) << k;
        }
        x[0] = 0.0f;
        // Moved to sample 1, bin k becomes e^(-2 pi i k / N): the cosine of the angle and minus
        // its sine.
        x[1] = 1.0f;
        fft->fft (x.data(), spectrum.re.data(), spectrum.im.data());
        for (size_t k = 0; k <= n / 2; ++k)
        {
            const double angle = TWO_PI * static_cast<double> (k) / static_cast<double> (n);
            EXPECT_NEAR (spectrum.re[k], std::cos (angle), 1e-7) << k;
            EXPECT_NEAR (spectrum.im[k], -std::sin (angle), 1e-7) << k;
        }
    }
}

TEST_P (FftVariantTest, SteppedTransformsEqualWholeTransforms)
{
    for (size_t n : { 2u, 4u, 8u, 32u, 1024u, 2048u, 16384u })
    {
        SCOPED_TRACE ("N = " + std::to_string (n));
        auto fft = make (n);
        const auto x = randomSignal (n, 13);
        Spectrum whole (n), stepped (n);
        fft->fft (x.data(), whole.re.data(), whole.im.data());
        // Running every step from 0 to stepCount() - 1 in order must give the same bits as one
        // whole transform, forward and inverse.
        for (size_t step = 0; step < fft->stepCount(); ++step)
            fft->fftStep (step, x.data(), stepped.re.data(), stepped.im.data());
        EXPECT_EQ (whole.re, stepped.re);
        EXPECT_EQ (whole.im, stepped.im);

        std::vector<float> back (n), backStepped (n);
        fft->ifft (back.data(), whole.re.data(), whole.im.data());
        for (size_t step = 0; step < fft->stepCount(); ++step)
            fft->ifftStep (step, backStepped.data(), whole.re.data(), whole.im.data());
        EXPECT_EQ (back, backStepped);
    }
}

// The name generator makes each instance's suffix the variant name, such as baseline or avx2.
INSTANTIATE_TEST_SUITE_P (Kernels, FftVariantTest, ::testing::ValuesIn (variants()),
                          [] (const auto& paramInfo) { return paramInfo.param.name; });

TEST (AudioFFT, ComplexSize)
{
    // ComplexSize(n) is n / 2 + 1 in integer division, so 0 and 1 both give one bin and 1024 gives
    // 513.
    EXPECT_EQ (AudioFFT::ComplexSize (0), 1u);
    EXPECT_EQ (AudioFFT::ComplexSize (1), 1u);
    EXPECT_EQ (AudioFFT::ComplexSize (2), 2u);
    EXPECT_EQ (AudioFFT::ComplexSize (8), 5u);
    EXPECT_EQ (AudioFFT::ComplexSize (1024), 513u);
}

TEST (AudioFFT, TwoPointTransform)
{
    AudioFFT fft;
    fft.init (2);
    const float x[2] = { 3.0f, -1.5f };
    float re[2], im[2];
    fft.fft (x, re, im);
    // X[0] = 3 + (-1.5) = 1.5 and X[1] = 3 - (-1.5) = 4.5; both are exact in float, so equality is
    // required.
    EXPECT_EQ (re[0], 1.5f);
    EXPECT_EQ (re[1], 4.5f);
    EXPECT_EQ (im[0], 0.0f);
    EXPECT_EQ (im[1], 0.0f);
}

TEST (AudioFFT, RoundTripAtOneMillionPoints)
{
    const size_t n = size_t { 1 } << 20;
    AudioFFT fft;
    fft.init (n);
    const auto x = randomSignal (n, 99);
    Spectrum spectrum (n);
    std::vector<float> back (n);
    fft.fft (x.data(), spectrum.re.data(), spectrum.im.data());
    // The inverse must give back x itself at this size; the bound below, 4 * sqrt(20) * 2^-23, is
    // about 2.1e-6.
    fft.ifft (back.data(), spectrum.re.data(), spectrum.im.data());
    // Each of the 2 x 10 single-precision passes rounds, and the roundings
    // add up as a random walk would: about sqrt(20) float roundings of the
    // signal's RMS level.
    EXPECT_LT (VEN::test::relativeError (back, x), 4 * std::sqrt (20.0) * FLOAT_EPS);
}

TEST (AudioFFT, ReinitialisingKeepsResults)
{
    const auto x = randomSignal (256, 5);
    AudioFFT fft;
    fft.init (256);
    Spectrum first (256), again (256), afterOther (256);
    fft.fft (x.data(), first.re.data(), first.im.data());

    // Initialising again at the same size must reproduce the first spectrum bit for bit.
    fft.init (256);
    fft.fft (x.data(), again.re.data(), again.im.data());
    EXPECT_EQ (first.re, again.re);
    EXPECT_EQ (first.im, again.im);

    // A 64-point init and transform in between must leave nothing that changes a later 256-point
    // result.
    fft.init (64);
    Spectrum small (64);
    fft.fft (x.data(), small.re.data(), small.im.data());
    fft.init (256);
    fft.fft (x.data(), afterOther.re.data(), afterOther.im.data());
    EXPECT_EQ (first.re, afterOther.re);
    EXPECT_EQ (first.im, afterOther.im);

    // Also covers init(0) followed by a return to 256 points; only the real parts are compared
    // here.
    fft.init (0);
    fft.init (256);
    fft.fft (x.data(), afterOther.re.data(), afterOther.im.data());
    EXPECT_EQ (first.re, afterOther.re);
}

} // namespace

/*
 * Checks the biquad designs prototype and prewarped by evaluating their coefficients on the unit
 * circle with digitalMagnitude. The analog helpers give the continuous-time responses that the
 * prewarped designs are held to at zero, at Nyquist and at chosen matching frequencies. Tests
 * cover a reference coefficient set, the frequency clamp below Nyquist, first-order shelves and
 * all-pass, the types where prewarped must equal prototype bit for bit, and the peak, high-shelf,
 * low-pass and high-pass designs.
 */
#include "ven_dsp/FilterDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>

using namespace VEN::DSP;

namespace
{

constexpr double PI = 3.141592653589793;
using Complex = std::complex<double>;

// |H(e^jw)| of the section b0, b1, a1, b2, a2 (a0 = 1) at frequency f.
double digitalMagnitude (const double* c, double fs, double f)
{
    // This is z^-1 on the unit circle, 1 at f = 0 and -1 at f = fs / 2. The response there reduces
    // to (b0 + b1 + b2) / (1 + a1 + a2) and (b0 - b1 + b2) / (1 - a1 + a2).
    const Complex z1 = std::polar (1.0, -2.0 * PI * f / fs);
    const Complex num = c[0] + c[1] * z1 + c[3] * z1 * z1;
    const Complex den = 1.0 + c[2] * z1 + c[4] * z1 * z1;
    return std::abs (num / den);
}

// Analog prototypes, evaluated as transfer functions at s = jW.
double analogHighShelf (double w, double f, double q, double g)
{
    const double w0 = 2.0 * PI * f;
    const Complex s (0.0, w);
    // Equals 1 at W = 0 and tends to g as W grows.
    return std::abs ((g * s * s + std::sqrt (g) * (w0 / q) * s + w0 * w0) / (s * s + (w0 / q) * s + w0 * w0));
}

double analogPeak (double w, double f, double q, double gPeak)
{
    const double w0 = 2.0 * PI * f;
    const Complex s (0.0, w);
    // At W = w0 the s^2 and w0^2 terms cancel, leaving exactly gPeak; at 0 and far above w0 it
    // tends to 1.
    return std::abs ((s * s + gPeak * (w0 / q) * s + w0 * w0) / (s * s + (w0 / q) * s + w0 * w0));
}

double analogLowPass (double w, double f, double q)
{
    const double w0 = 2.0 * PI * f;
    const Complex s (0.0, w);
    // Unity at W = 0, and Q at W = w0, where the denominator reduces to j w0^2 / q.
    return std::abs (w0 * w0 / (s * s + (w0 / q) * s + w0 * w0));
}

// Text for SCOPED_TRACE so a failure names the design and gain it came from.
std::string label (double fs, double f, double q, double g)
{
    return "fs " + std::to_string (fs) + ", f " + std::to_string (f) + ", Q " + std::to_string (q) + ", g "
         + std::to_string (g);
}

TEST (Prototype, CookbookLowPassReference)
{
    double c[5];
    // The 1 kHz Butterworth low-pass at 48 kHz, Q = sqrt(0.5); the expected values have seven
    // decimals, hence the 5e-7 tolerance.
    prototype (c, LowPass, 48000.0, 1000.0, std::sqrt (0.5), 1.0);
    const double expected[5] = { 0.0039161, 0.0078323, -1.8153411, 0.0039161, 0.8310056 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (c[i], expected[i], 5e-7) << i;
}

TEST (Prototype, FrequencyIsHeldBelowNyquist)
{
    for (PrototypeFilterType type : { FirstOrderLowShelf, LowPass, HighPass, Peak, HighShelf })
    {
        double clamped[5], above[5];
        // 0.995 of Nyquist is 21939.75 Hz at 44.1 kHz; a 30 kHz request must give the same bits,
        // so each listed type holds its frequency there.
        prototype (clamped, type, 44100.0, 0.995 * 44100.0 * 0.5, 0.7, 2.0);
        prototype (above, type, 44100.0, 30000.0, 0.7, 2.0);
        EXPECT_EQ (0, std::memcmp (clamped, above, sizeof clamped)) << type;
    }
}

TEST (Prototype, FirstOrderShelves)
{
    const double fs = 48000.0;
    double c[5];
    prototype (c, FirstOrderLowShelf, fs, 200.0, 0.7, 1.0);
    // At gain 1 the low shelf has b0 = 1, b1 = a1 and no second-order terms, so numerator equals
    // denominator and the response is flat.
    EXPECT_DOUBLE_EQ (c[0], 1.0);
    EXPECT_DOUBLE_EQ (c[1], c[2]);
    EXPECT_EQ (c[3], 0.0);
    EXPECT_EQ (c[4], 0.0);

    prototype (c, FirstOrderLowShelf, fs, 200.0, 0.7, 0.0); // first-order high-pass
    EXPECT_NEAR (digitalMagnitude (c, fs, 0.0), 0.0, 1e-12);
    EXPECT_NEAR (digitalMagnitude (c, fs, fs / 2), 1.0, 1e-12);

    prototype (c, FirstOrderHighShelf, fs, 200.0, 0.7, 0.0); // first-order low-pass
    EXPECT_NEAR (digitalMagnitude (c, fs, 0.0), 1.0, 1e-12);
    EXPECT_NEAR (digitalMagnitude (c, fs, fs / 2), 0.0, 1e-12);

    // At gain 4 the low shelf gives 4 at DC and 1 at Nyquist.
    prototype (c, FirstOrderLowShelf, fs, 200.0, 0.7, 4.0);
    EXPECT_NEAR (digitalMagnitude (c, fs, 0.0), 4.0, 1e-12);
    EXPECT_NEAR (digitalMagnitude (c, fs, fs / 2), 1.0, 1e-12);

    // The gain scales the first-order all-pass, so its magnitude is 0.5 at every frequency tried,
    // DC and Nyquist included.
    prototype (c, FirstOrderAllPass, fs, 1000.0, 0.7, 0.5);
    for (double f : { 0.0, 100.0, 1000.0, 10000.0, 24000.0 })
        EXPECT_NEAR (digitalMagnitude (c, fs, f), 0.5, 1e-12) << f;
}

TEST (Prewarped, OtherTypesAreBitIdenticalToPrototype)
{
    // For these types the two designs must agree bit for bit, including at 30 kHz, which is above
    // Nyquist at 48 kHz.
    for (PrototypeFilterType type :
         { FirstOrderLowShelf, FirstOrderHighShelf, FirstOrderAllPass, BandPass, Notch, AllPass, LowShelf })
    {
        for (double f : { 109.0, 2000.0, 30000.0 })
        {
            double a[5], b[5];
            prototype (a, type, 48000.0, f, 0.8, 1.7);
            prewarped (b, type, 48000.0, f, 0.8, 1.7);
            EXPECT_EQ (0, std::memcmp (a, b, sizeof a)) << type << " at " << f;
        }
    }
}

// A sample rate, a frequency in Hz and a quality factor.
struct Design
{
    double fs, f, q;
};

// Ranges from a wide, low-Q peak at 900 Hz to a narrow one at 15 kHz near the top of a 96 kHz
// band.
const Design PEAK_DESIGNS[] = { { 48000, 900, 0.14 }, { 48000, 400, 0.3 }, { 44100, 3000, 1.0 }, { 96000, 15000, 2.0 } };

TEST (Prewarped, PeakHitsTheGainAtItsFrequencyAndUnityAtZero)
{
    for (const Design& d : PEAK_DESIGNS)
    {
        for (double g : { 4.0, 2.0, 0.5, 0.25 })
        {
            SCOPED_TRACE (label (d.fs, d.f, d.q, g));
            double c[5];
            prewarped (c, Peak, d.fs, d.f, d.q, g);
            EXPECT_NEAR (digitalMagnitude (c, d.fs, 0.0), 1.0, 1e-9);
            // The relative tolerance 1e-9 * g keeps cuts to 0.25 as tightly held as boosts.
            EXPECT_NEAR (digitalMagnitude (c, d.fs, d.f), g, 1e-9 * g);
            if (g > 1.0)
            {
                // For boosts, the Nyquist value must equal the analog peak at W = pi * fs, the
                // angular frequency of fs / 2.
                EXPECT_NEAR (digitalMagnitude (c, d.fs, d.fs / 2), analogPeak (PI * d.fs, d.f, d.q, g), 1e-9);
            }
        }
    }
    double c[5];
    prewarped (c, Peak, 48000.0, 900.0, 0.14, 2.0);
    // Pins this one design's Nyquist value to four decimals.
    EXPECT_NEAR (digitalMagnitude (c, 48000.0, 24000.0), 1.0961, 1e-4);
}

TEST (Prewarped, PeakCutIsTheExactInverseOfTheBoost)
{
    for (const Design& d : PEAK_DESIGNS)
    {
        double boost[5], cut[5];
        prewarped (boost, Peak, d.fs, d.f, d.q, 2.0);
        // Gain 0.5 is the reciprocal of gain 2, so the cut's response must be 1 / H of the
        // boost's.
        prewarped (cut, Peak, d.fs, d.f, d.q, 0.5);
        // Numerator and denominator exchanged, renormalised to a0 = 1.
        const double expected[5] = { 1.0 / boost[0], boost[2] / boost[0], boost[1] / boost[0], boost[4] / boost[0],
                                     boost[3] / boost[0] };
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (cut[i], expected[i], 1e-12) << label (d.fs, d.f, d.q, 0.5) << " coefficient " << i;
    }
}

TEST (Prewarped, PeakAtUnityGainIsAlmostFlat)
{
    double c[5];
    prewarped (c, Peak, 48000.0, 400.0, 0.3, 1.0);
    // Unity gain is held only to 1e-5 at each frequency, not to the 1e-12 that the high shelf's
    // flat case meets below.
    for (double f : { 0.0, 50.0, 400.0, 5000.0, 24000.0 })
        EXPECT_NEAR (digitalMagnitude (c, 48000.0, f), 1.0, 1e-5) << f;
}

TEST (Prewarped, HighShelfMatchesZeroAndNyquist)
{
    const Design designs[] = { { 48000, 900, 0.14 }, { 44100, 5000, 0.7 }, { 96000, 12000, 1.0 }, { 48000, 20000, 0.5 } };
    for (const Design& d : designs)
    {
        for (double g : { 0.25, 0.5, 2.0, 4.0 })
        {
            SCOPED_TRACE (label (d.fs, d.f, d.q, g));
            double c[5];
            prewarped (c, HighShelf, d.fs, d.f, d.q, g);
            EXPECT_NEAR (digitalMagnitude (c, d.fs, 0.0), 1.0, 1e-9);
            // Nyquist is matched to the analog shelf at W = pi * fs, not to g itself.
            EXPECT_NEAR (digitalMagnitude (c, d.fs, d.fs / 2), analogHighShelf (PI * d.fs, d.f, d.q, g), 1e-9);
        }
    }
    double flat[5];
    prewarped (flat, HighShelf, 48000.0, 900.0, 0.14, 1.0);
    // At unity gain b0 = 1, b1 = a1 and b2 = a2, so the section is exactly flat.
    EXPECT_NEAR (flat[0], 1.0, 1e-12);
    EXPECT_NEAR (flat[1], flat[2], 1e-12);
    EXPECT_NEAR (flat[3], flat[4], 1e-12);
}

// The shelf's pole and zero quality factors are fitted to the analog shelf at
// two frequencies: the second is met exactly, the first to within what the
// fit's fixed number of rounds reaches.
TEST (Prewarped, HighShelfFitsTheAnalogShelfAtItsMatchingFrequencies)
{
    struct Case
    {
        double fs, f, q, g, firstTolerance;
    };
    const Case cases[] = { { 44100, 5000, 0.7, 4.0, 1e-6 }, { 96000, 12000, 1.0, 0.5, 2e-4 }, { 48000, 900, 0.14, 2.0, 2e-4 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (label (c.fs, c.f, c.q, c.g));
        double coefficients[5];
        prewarped (coefficients, HighShelf, c.fs, c.f, c.q, c.g);
        // x is the bilinear prewarp of the shelf frequency, capped at 0.7 * pi * fs, which is 0.35
        // * fs in Hz. In all three cases 2 * pi * f is below the cap, so first works out to 2 * pi
        // * f itself.
        const double x = std::tan (std::min (2.0 * PI * c.f, 0.7 * PI * c.fs) / (2.0 * c.fs));
        // Dividing by the square root of the analog Nyquist magnitude puts the second frequency
        // below the first for a boost and above it for a cut.
        const double y = x / std::sqrt (analogHighShelf (PI * c.fs, c.f, c.q, c.g));
        // 2 * fs * atan undoes the prewarp, giving analog angular frequencies; dividing by 2 pi
        // gives the Hz that digitalMagnitude takes.
        const double first = 2.0 * c.fs * std::atan (x), second = 2.0 * c.fs * std::atan (y);
        const double expectedFirst = analogHighShelf (first, c.f, c.q, c.g);
        EXPECT_NEAR (digitalMagnitude (coefficients, c.fs, first / (2.0 * PI)), expectedFirst,
                     c.firstTolerance * expectedFirst);
        EXPECT_NEAR (digitalMagnitude (coefficients, c.fs, second / (2.0 * PI)), analogHighShelf (second, c.f, c.q, c.g),
                     1e-9);
    }
}

TEST (Prewarped, LowPassMatchesZeroAndNyquist)
{
    const Design designs[] = { { 48000, 1000, 0.5 }, { 48000, 8000, 0.7071 }, { 48000, 15000, 2.0 }, { 44100, 300, 4.0 } };
    for (const Design& d : designs)
    {
        for (double g : { 1.0, 0.5 })
        {
            SCOPED_TRACE (label (d.fs, d.f, d.q, g));
            double c[5];
            prewarped (c, LowPass, d.fs, d.f, d.q, g);
            // The gain scales the whole low-pass: g at DC, and g times the analog value at
            // Nyquist.
            EXPECT_NEAR (digitalMagnitude (c, d.fs, 0.0), g, 1e-9);
            EXPECT_NEAR (digitalMagnitude (c, d.fs, d.fs / 2), g * analogLowPass (PI * d.fs, d.f, d.q), 1e-6);
        }
    }
}

TEST (Prewarped, HighPassHasGainTimesQAtItsFrequency)
{
    const Design designs[] = { { 48000, 109, 0.7 }, { 48000, 1000, 0.5 }, { 44100, 10000, 2.0 }, { 96000, 30000, 0.707 } };
    for (const Design& d : designs)
    {
        for (double g : { 1.0, 2.0 })
        {
            SCOPED_TRACE (label (d.fs, d.f, d.q, g));
            double c[5];
            prewarped (c, HighPass, d.fs, d.f, d.q, g);
            // The high-pass must be zero at DC; at its own frequency the analog high-pass
            // magnitude is Q, here scaled by g.
            EXPECT_NEAR (digitalMagnitude (c, d.fs, 0.0), 0.0, 1e-12);
            EXPECT_NEAR (digitalMagnitude (c, d.fs, d.f), g * d.q, 1e-9 * g * d.q);
        }
    }
}

} // namespace

// The model's and the analysis's building blocks against independent references.
#include "AllpassCascade.h"
#include "Analysis.h"
#include "Biquad.h"
#include "Fft.h"
#include "Random.h"
#include "Resampler.h"
#include "ven_dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VEN::SpringGen;

namespace
{
using VEN::DSP::PI;

// Uniform bipolar noise under the envelope 10^(-3t / t60), so the amplitude has fallen by 1000, or
// 60 dB, exactly at t = t60; the same seed always gives the same samples.
std::vector<float> decayingNoise (double seconds, double rate, double t60, std::uint64_t seed)
{
    Random random (seed);
    std::vector<float> x (std::size_t (seconds * rate));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float (random.bipolar() * std::pow (10.0, -3.0 * double (i) / rate / t60));
    return x;
}
} // namespace

TEST (SpringTools, FftMatchesTheDirectTransform)
{
    Random random (1);
    // Size 1 is the trivial transform; the others are powers of two. The tolerance grows with n
    // because rounding builds up over longer sums.
    for (std::size_t n : { 1u, 2u, 8u, 64u, 512u })
    {
        Spectrum x (n);
        for (auto& v : x)
            v = { random.bipolar(), random.bipolar() };
        Spectrum y = x;
        Fft (n).forward (y);
        for (std::size_t k = 0; k < n; ++k)
        {
            std::complex<double> direct = 0.0;
            for (std::size_t j = 0; j < n; ++j)
                direct += x[j] * std::polar (1.0, -2.0 * PI * double (j * k % n) / double (n));
            EXPECT_LT (std::abs (y[k] - direct), 1e-9 * double (n)) << n << " bin " << k;
        }
        // The round trip must give back x, so the 1/n scaling sits in one of the two directions.
        Fft (n).inverse (y);
        for (std::size_t j = 0; j < n; ++j)
            EXPECT_LT (std::abs (y[j] - x[j]), 1e-12) << n;
    }
}

TEST (SpringTools, StretchedAllpassCascadeIsAllpassWithTheStatedGroupDelay)
{
    // Impulse response, then its transform: magnitude 1, and the phase slope
    // equals the analytic group delay.
    for (auto [stages, stretch, a] : { std::tuple { 10, 3, 0.6 }, { 7, 1, -0.6 }, { 4, 5, 0.75 } })
    {
        AllpassCascade cascade (stages, stretch, a);
        const std::size_t n = 1 << 14;
        Spectrum h (n);
        for (std::size_t i = 0; i < n; ++i)
            h[i] = cascade.process (i == 0 ? 1.0 : 0.0);
        Fft (n).forward (h);
        // Every 97th bin is sampled from 1 to just below n/2 - 1, so that both neighbours k - 1
        // and k + 1 exist.
        for (std::size_t k = 1; k < n / 2 - 1; k += 97)
        {
            EXPECT_NEAR (std::abs (h[k]), 1.0, 1e-9);
            const double w = 2.0 * PI * double (k) / double (n);
            // Central difference of the phase across two bins 2π/n apart gives -dφ/dω in samples.
            // Taking arg of the ratio avoids unwrapping as long as the phase moves by less than π
            // over those two bins.
            const double slope = -std::arg (h[k + 1] / h[k - 1]) / (2.0 * 2.0 * PI / double (n));
            EXPECT_NEAR (slope, cascade.groupDelay (w), 0.02 * cascade.groupDelay (w) + 0.01) << "bin " << k;
        }
    }
}

TEST (SpringTools, ResamplerKeepsThePassbandAndRemovesWhatIsAboveTheLimit)
{
    const double inputRate = 25800.0;
    const Resampler resampler (inputRate, 9500.0);
    // 1, 7 and 3 kHz lie below the 9500 Hz limit and must pass at full level; 12 kHz lies above it
    // and must vanish.
    for (auto [hz, outputRate, expected] : { std::tuple { 1000.0, 44100.0, 1.0 }, { 7000.0, 22050.0, 1.0 },
                                             { 3000.0, 73500.0, 1.0 }, { 12000.0, 44100.0, 0.0 } })
    {
        std::vector<double> x (std::size_t (inputRate * 0.2));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin (2.0 * PI * hz * double (i) / inputRate);
        std::vector<double> y (std::size_t (outputRate * 0.2));
        resampler.render (x, outputRate, 0.5, y.data(), y.size());
        double worst = 0.0;
        // Only the middle half is compared, so start-up and tail transients of the interpolation
        // do not count.
        for (std::size_t i = y.size() / 4; i < 3 * y.size() / 4; ++i)
            worst = std::max (worst, std::abs (y[i] - 0.5 * expected * std::sin (2.0 * PI * hz * double (i) / outputRate)));
        EXPECT_LT (worst, 5e-4) << hz << " Hz to " << outputRate;
    }
}

TEST (SpringTools, DecayTimeOfExponentialNoise)
{
    for (double t60 : { 0.6, 1.5, 3.0 })
    {
        // The noise runs for 2.5 × t60, so the decay can be followed well past 60 dB.
        const auto x = decayingNoise (2.5 * t60, 44100.0, t60, 3);
        EXPECT_NEAR (t60Seconds ({ x.data(), x.size(), 44100.0 }), t60, 0.03 * t60);
    }
}

TEST (SpringTools, EchoPeriodOfAnAlternatingEchoTrain)
{
    // Echoes of a short noise burst, alternating in sign, decaying.
    const double rate = 48000.0;
    for (double periodMs : { 23.0, 41.7, 77.0 })
    {
        std::vector<float> x (std::size_t (rate), 0.0f);
        // A 2 ms burst, 96 samples at 48 kHz, that itself decays by 60 dB over its own length.
        const auto burst = decayingNoise (0.002, rate, 0.002, 5);
        // The echo step in samples can be fractional: 41.7 ms at 48 kHz is 2001.6. Truncating it
        // when indexing shifts single echoes by less than one sample, about 0.02 ms.
        const double step = periodMs * 1e-3 * rate;
        double gain = 1.0;
        // Each echo flips sign and drops to 0.8 of the previous one; the loop stops before a burst
        // would run past the one-second buffer.
        for (double at = 0.01 * rate; at + double (burst.size()) < double (x.size()); at += step, gain *= -0.8)
            for (std::size_t i = 0; i < burst.size(); ++i)
                x[std::size_t (at) + i] += float (gain) * burst[i];
        EXPECT_NEAR (1000.0 * echoPeriodSeconds ({ x.data(), x.size(), rate }, 4000.0), periodMs, 0.05);
    }
}

TEST (SpringTools, BandEdgeOfLowPassedNoise)
{
    // 8th-order Butterworth: -20 dB at fc * 99^(1/16).
    const double rate = 44100.0;
    // With a T60 of 100 s, three seconds of this noise fall by only 1.8 dB, so it is nearly
    // steady; the same input is filtered for both cutoffs.
    auto x = decayingNoise (3.0, rate, 100.0, 9);
    for (double fc : { 2000.0, 4300.0 })
    {
        BiquadChain lowPass = butterworthLowPass (8, fc, rate);
        std::vector<float> y (x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            y[i] = float (process (lowPass, x[i]));
        // For fc = 2000 Hz the -20 dB point is about 2000 × 1.3327 ≈ 2665 Hz, and the allowed
        // error is ±80 Hz.
        EXPECT_NEAR (bandEdgeHz ({ y.data(), y.size(), rate }), fc * std::pow (99.0, 1.0 / 16.0), 0.04 * fc);
    }
}

TEST (SpringTools, ArrivalTimesFollowABandDependentDelay)
{
    // Two tone bursts at 1 and 3 kHz, the higher one 20 ms later.
    const double rate = 44100.0;
    std::vector<float> x (std::size_t (0.5 * rate));
    for (auto [hz, at] : { std::pair { 1000.0, 0.05 }, { 3000.0, 0.07 } })
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const double t = double (i) / rate - at;
            // Gaussian envelopes with a 2 ms standard deviation, centred at 50 and 70 ms.
            x[i] += float (std::exp (-0.5 * t * t / (0.002 * 0.002)) * std::cos (2.0 * PI * hz * t));
        }
    const auto arrivals = arrivalSeconds ({ x.data(), x.size(), rate }, { 1000.0, 3000.0 }, 100.0);
    ASSERT_EQ (arrivals.size(), 2u);
    // Only the difference is checked, so any fixed offset in how arrival is measured cancels out.
    EXPECT_NEAR (arrivals[1] - arrivals[0], 0.02, 0.0005);
}

TEST (SpringTools, StretchTwiceHalvesFrequencyAndAmplitude)
{
    const double rate = 44100.0;
    std::vector<float> x (3000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float (std::sin (2.0 * PI * 1000.0 * double (i) / rate));
    // The stretched signal is twice as long and read at the same rate, so 1 kHz must come out as
    // 500 Hz.
    const auto y = stretchTwice (x.data(), x.size());
    ASSERT_EQ (y.size(), 2 * x.size());
    // Samples near both ends are skipped, away from the edges of the stretch.
    for (std::size_t i = 1000; i < 5000; ++i)
        EXPECT_NEAR (y[i], 0.5 * std::sin (2.0 * PI * 500.0 * double (i) / rate), 0.02) << i;
}

TEST (SpringTools, EchoSpacingPerBand)
{
    // Tone-burst echoes: every 30 ms at 1 kHz, every 45 ms at 3 kHz.
    const double rate = 44100.0;
    std::vector<float> x (std::size_t (rate), 0.0f);
    for (auto [hz, spacing] : { std::pair { 1000.0, 0.030 }, { 3000.0, 0.045 } })
        for (int echo = 0; echo < 12; ++echo)
        {
            // Twelve echoes per band, each 0.8 of the last; the last 3 kHz echo lands at 0.515 s,
            // inside the one-second buffer.
            const double at = 0.02 + echo * spacing, gain = std::pow (0.8, echo);
            for (std::size_t i = 0; i < x.size(); ++i)
            {
                const double t = double (i) / rate - at;
                x[i] += float (gain * std::exp (-0.5 * t * t / (0.002 * 0.002)) * std::cos (2.0 * PI * hz * t));
            }
        }
    // The true spacings of 30 and 45 ms both lie between the 0.015 and 0.1 passed last.
    const auto spacings = echoSpacingSeconds ({ x.data(), x.size(), rate }, { 1000.0, 3000.0 }, 100.0, 0.015, 0.1);
    ASSERT_EQ (spacings.size(), 2u);
    EXPECT_NEAR (spacings[0], 0.030, 0.0003);
    EXPECT_NEAR (spacings[1], 0.045, 0.0003);
}

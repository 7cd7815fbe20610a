#include "SpringModel.h"

#include "AllpassCascade.h"
#include "Biquad.h"
#include "Random.h"
#include "ven_dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace VEN::SpringGen
{
namespace
{
    using DSP::PI;

    // Slow random deviation: random control points joined by Catmull-Rom
    // segments, so the return delay drifts without steps or clicks.
    class DelayDrift
    {
    public:
        DelayDrift (std::uint64_t seed, double interval, double rate, double seconds) : step (interval * rate)
        {
            Random random (seed);
            points.resize (std::size_t (seconds / interval) + 4);
            for (auto& p : points)
                p = random.bipolar();
        }

        double at (std::size_t n) const
        {
            const double x = double (n) / step;
            const auto i = std::size_t (x);
            const double t = x - double (i);
            const double p0 = points[i], p1 = points[i + 1], p2 = points[i + 2], p3 = points[i + 3];
            return 0.5 * ((2.0 * p1) + (-p0 + p2) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t
                          + (-p0 + 3.0 * p1 - 3.0 * p2 + p3) * t * t * t);
        }

    private:
        double step;
        std::vector<double> points;
    };

    // Cubic Lagrange read at a fractional position in an already written history.
    double readFractional (const std::vector<double>& history, double position)
    {
        const auto i = (long) std::floor (position);
        const double t = position - double (i);
        auto at = [&] (long j) { return j >= 0 ? history[std::size_t (j)] : 0.0; };
        return at (i - 1) * (-t * (t - 1.0) * (t - 2.0) / 6.0) + at (i) * ((t + 1.0) * (t - 1.0) * (t - 2.0) / 2.0)
               + at (i + 1) * (-(t + 1.0) * t * (t - 2.0) / 2.0) + at (i + 2) * ((t + 1.0) * t * (t - 1.0) / 6.0);
    }

    // One-pole low-pass whose loss at w is the given number of decibels.
    Biquad damping (double lossDb, double w)
    {
        Biquad s;
        const double g2 = std::pow (10.0, -lossDb / 10.0);
        if (g2 < 1.0)
        {
            const double c = 1.0 - g2 * std::cos (w);
            const double p = (c - std::sqrt (c * c - (1.0 - g2) * (1.0 - g2))) / (1.0 - g2);
            s.b0 = 1.0 - p;
            s.a1 = -p;
        }
        return s;
    }

    // Frequency at which the loop delays are matched to the echo period.
    constexpr double REFERENCEHZ = 300.0;

    // DC blocker, damping and a gentle low-pass that lets the band above fC
    // die within a few echoes.
    BiquadChain loopFilters (const SpringSpec& spring, const TankSpec& tank, double rate)
    {
        BiquadChain chain { firstOrderHighPass (MODEL.dcBlockerHz, rate), damping (tank.dampingDb, 2.0 * PI * spring.cutoffHz / rate) };
        for (const auto& s : butterworthLowPass (4, MODEL.loopLowPassRatio * spring.cutoffHz, rate))
            chain.push_back (s);
        return chain;
    }
} // namespace

// Half the lowest model rate: the resampler's band limit must fit below it.
constexpr double LOWESTMODELNYQUISTHZ = 12500.0;

int stretchFor (double cutoffHz) { return (int) std::ceil (LOWESTMODELNYQUISTHZ / cutoffHz); }

double modelRate (double cutoffHz) { return 2.0 * stretchFor (cutoffHz) * cutoffHz; }

double envelopeT60 (const TankSpec& tank) { return tank.t60 * MODEL.loopShare / (MODEL.loopShare - 1.0); }

LoopDesign designLoop (const SpringSpec& spring, const TankSpec& tank)
{
    const double fC = spring.cutoffHz;
    LoopDesign d {};
    d.stretch = stretchFor (fC);
    d.rate = modelRate (fC);
    const AllpassCascade forward (spring.stages / 2, d.stretch, spring.dispersion);
    const AllpassCascade back (spring.stages - spring.stages / 2, d.stretch, spring.dispersion);
    const BiquadChain filters = loopFilters (spring, tank, d.rate);

    // The input reaches the output after half a round trip (one length of
    // the spring); each echo then adds a full round trip.
    const double roundTrip = spring.echoMs * 1e-3 * d.rate;
    const double low = 2.0 * PI * REFERENCEHZ / d.rate;
    d.forwardDelay = (std::size_t) std::lround (0.5 * roundTrip - forward.groupDelay (low));
    d.returnDelay = roundTrip - double (d.forwardDelay) - forward.groupDelay (low) - back.groupDelay (low)
                    - groupDelay (filters, REFERENCEHZ, d.rate);

    // Feedback from the loop's share of the decay, at fC / 2, where the
    // cascades already delay noticeably more than at low frequencies.
    const double half = PI * fC / d.rate;
    const double delayAtHalf = roundTrip + forward.groupDelay (half) + back.groupDelay (half) - forward.groupDelay (low)
                               - back.groupDelay (low);
    d.feedback = -std::pow (10.0, -3.0 * delayAtHalf / (d.rate * MODEL.loopShare * tank.t60))
                 / std::abs (response (filters, 0.5 * fC, d.rate));

    // The high chirp loop is timed at fC, where its band starts.
    const AllpassCascade high (MODEL.highStages, 1, MODEL.highDispersion);
    d.highDelay = (std::size_t) std::max (1.0, std::round (roundTrip / MODEL.highLoopRatio - high.groupDelay (2.0 * PI * fC / d.rate)));
    return d;
}

ModelResponse renderSpring (const SpringSpec& spring, const TankSpec& tank, double seconds)
{
    const double fC = spring.cutoffHz;
    const LoopDesign d = designLoop (spring, tank);
    AllpassCascade forward (spring.stages / 2, d.stretch, spring.dispersion);
    AllpassCascade back (spring.stages - spring.stages / 2, d.stretch, spring.dispersion);
    AllpassCascade high (MODEL.highStages, 1, MODEL.highDispersion);
    BiquadChain filters = loopFilters (spring, tank, d.rate);
    BiquadChain outputFilters = butterworthLowPass (8, MODEL.outputLowPassRatio * fC, d.rate);
    outputFilters.push_back (peak (tank.resonanceHz, 1.0, tank.resonanceDb, d.rate));
    outputFilters.push_back (firstOrderHighPass (MODEL.dcBlockerHz, d.rate));
    BiquadChain highPassAtCutoff = butterworthHighPass (4, fC, d.rate);
    const double highMix = std::pow (10.0, MODEL.highMixDb / 20.0);

    const auto length = std::size_t (seconds * d.rate) + 1;
    const double depth = MODEL.modulationMicroseconds * 1e-6 * d.rate;
    const DelayDrift drift (spring.seed, MODEL.modulationIntervalSeconds, d.rate, seconds + 1.0);

    std::vector<double> forwardInput (length, 0.0), forwardOutput (length, 0.0), highOutput (length, 0.0);
    ModelResponse result { std::vector<double> (length, 0.0), d.rate };

    for (std::size_t n = 0; n < length; ++n)
    {
        const double impulse = n == 0 ? 1.0 : 0.0;

        const double returning = readFractional (forwardOutput, double (n) - d.returnDelay - depth * drift.at (n));
        const double fed = d.feedback * process (filters, back.process (returning));

        const double highIn = impulse + (n >= d.highDelay ? MODEL.highFeedback * highOutput[n - d.highDelay] : 0.0);
        highOutput[n] = high.process (highIn);
        const double highBand = process (highPassAtCutoff, highOutput[n]);

        forwardInput[n] = impulse + MODEL.highCoupling * highBand + fed;
        forwardOutput[n] = forward.process (n >= d.forwardDelay ? forwardInput[n - d.forwardDelay] : 0.0);
        result.samples[n] = process (outputFilters, forwardOutput[n]) + highMix * highBand;
    }
    return result;
}
} // namespace VEN::SpringGen

#include "SpringModel.h"

#include "AllpassCascade.h"
#include "Biquad.h"
#include "Random.h"

#include <cmath>

namespace VEN::SpringGen
{
namespace
{
    constexpr double PI = 3.14159265358979323846;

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
} // namespace

int stretchFor (double cutoffHz) { return (int) std::ceil (12500.0 / cutoffHz); }

double modelRate (double cutoffHz) { return 2.0 * stretchFor (cutoffHz) * cutoffHz; }

double envelopeT60 (const TankSpec& tank) { return tank.t60 * MODEL.loopShare / (MODEL.loopShare - 1.0); }

ModelResponse renderSpring (const SpringSpec& spring, const TankSpec& tank, double seconds)
{
    const double fC = spring.cutoffHz;
    const int stretch = stretchFor (fC);
    const double rate = modelRate (fC);
    const double a = spring.dispersion;
    const int forwardStages = spring.stages / 2;
    const int returnStages = spring.stages - forwardStages;

    AllpassCascade forward (forwardStages, stretch, a);
    AllpassCascade back (returnStages, stretch, a);
    BiquadChain loopFilters { firstOrderHighPass (MODEL.dcBlockerHz, rate), damping (tank.dampingDb, PI * fC * 2.0 / rate) };
    for (const auto& s : butterworthLowPass (4, MODEL.loopLowPassRatio * fC, rate))
        loopFilters.push_back (s);
    BiquadChain outputFilters = butterworthLowPass (8, MODEL.outputLowPassRatio * fC, rate);
    outputFilters.push_back (peak (tank.resonanceHz, 1.0, tank.resonanceDb, rate));
    outputFilters.push_back (firstOrderHighPass (MODEL.dcBlockerHz, rate));

    // The input reaches the output after half a round trip (one length of
    // the spring); each echo then adds a full round trip.
    const double roundTrip = spring.echoMs * 1e-3 * rate;
    const double referenceHz = 300.0;
    const double cascadeDelay = forward.groupDelay (2.0 * PI * referenceHz / rate);
    const auto forwardDelay = (std::size_t) std::lround (0.5 * roundTrip - cascadeDelay);
    const double returnDelay = roundTrip - double (forwardDelay) - cascadeDelay
                               - back.groupDelay (2.0 * PI * referenceHz / rate) - groupDelay (loopFilters, referenceHz, rate);

    // Feedback from the loop's share of the decay, at fC / 2, where the
    // cascade already delays noticeably more than at low frequencies.
    const double checkW = PI * fC / rate;
    const double delayAtCheck = roundTrip + forward.groupDelay (checkW) + back.groupDelay (checkW)
                                - forward.groupDelay (2.0 * PI * referenceHz / rate) - back.groupDelay (2.0 * PI * referenceHz / rate);
    const double loopT60 = MODEL.loopShare * tank.t60;
    const double feedback = -std::pow (10.0, -3.0 * delayAtCheck / (rate * loopT60))
                            / std::abs (response (loopFilters, 0.5 * fC, rate));

    // High chirp loop, timed at fC, high-passed there.
    AllpassCascade high (MODEL.highStages, 1, MODEL.highDispersion);
    const auto highDelay = (std::size_t) std::max (
        1.0, std::round (roundTrip / MODEL.highLoopRatio - high.groupDelay (2.0 * PI * fC / rate)));
    BiquadChain highPassAtCutoff = butterworthHighPass (4, fC, rate);
    const double highMix = std::pow (10.0, MODEL.highMixDb / 20.0);

    const auto length = std::size_t (seconds * rate) + 1;
    const double depth = MODEL.modulationMicroseconds * 1e-6 * rate;
    const DelayDrift drift (spring.seed, MODEL.modulationIntervalSeconds, rate, seconds + 1.0);

    std::vector<double> forwardInput (length, 0.0), forwardOutput (length, 0.0), highOutput (length, 0.0);
    ModelResponse result { std::vector<double> (length, 0.0), rate };

    for (std::size_t n = 0; n < length; ++n)
    {
        const double impulse = n == 0 ? 1.0 : 0.0;

        const double returning = readFractional (forwardOutput, double (n) - returnDelay - depth * drift.at (n));
        const double fed = feedback * process (loopFilters, back.process (returning));

        const double highIn = impulse + (n >= highDelay ? MODEL.highFeedback * highOutput[n - highDelay] : 0.0);
        highOutput[n] = high.process (highIn);
        const double highBand = process (highPassAtCutoff, highOutput[n]);

        forwardInput[n] = impulse + MODEL.highCoupling * highBand + fed;
        forwardOutput[n] = forward.process (n >= forwardDelay ? forwardInput[n - forwardDelay] : 0.0);
        result.samples[n] = process (outputFilters, forwardOutput[n]) + highMix * highBand;
    }
    return result;
}
} // namespace VEN::SpringGen

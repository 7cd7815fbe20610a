#include "KnockSource.h"

#include "ven_dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace VEN::DSP
{

namespace
{

    // The pan's modes: frequency, amplitude (signed) and decay time (to 1/e).
    // Most of the knock lies between 100 Hz and 1 kHz; the modes above are
    // weaker and shorter, so all but a percent of its energy is in within 10 ms.
    // The signs alternate: the modes' slopes at the start then partly cancel,
    // which keeps the onset soft (little above a few kHz) and the knock's
    // content at DC low.
    struct Mode
    {
        double hertz, amplitude, decaySeconds;
    };

    // clang-format off
    constexpr Mode panModes[KnockSource::numModes] = {
        {  150.0,  1.00, 0.0035 },
        {  320.0, -0.90, 0.0030 },
        {  600.0,  0.70, 0.0022 },
        { 1100.0, -0.45, 0.0015 },
        { 2000.0,  0.25, 0.0009 },
        { 3500.0, -0.10, 0.0005 },
    };
    // clang-format on

    // The knock as a function of time, before normalisation.
    double knockAt (double seconds)
    {
        double sum = 0.0;
        for (const auto& mode : panModes)
            sum += mode.amplitude * std::exp (-seconds / mode.decaySeconds) * std::sin (TWO_PI * mode.hertz * seconds);
        return sum;
    }

    // Its peak, found on a microsecond grid over the first 10 ms (it rises in
    // well under a millisecond), the same at every rate.
    double knockPeak()
    {
        double peak = 0.0;
        for (int micro = 0; micro <= 10000; ++micro)
            peak = std::max (peak, std::abs (knockAt (micro * 1.0e-6)));
        return peak;
    }

} // namespace

void KnockSource::prepare (double sampleRate)
{
    for (int m = 0; m < numModes; ++m)
    {
        const auto& mode = panModes[m];
        auto& resonator = modes[(std::size_t) m];
        // The impulse response amplitude r^n sin (n theta): the mode's
        // decaying sine at the sample times. A mode the rate cannot carry is
        // left out.
        const double r = std::exp (-1.0 / (mode.decaySeconds * sampleRate));
        const double theta = TWO_PI * mode.hertz / sampleRate;
        const bool carried = mode.hertz < 0.45 * sampleRate;
        resonator.feedback1 = 2.0 * r * std::cos (theta);
        resonator.feedback2 = r * r;
        resonator.input = carried ? mode.amplitude * r * std::sin (theta) : 0.0;
    }

    normalisation = 1.0 / knockPeak();
    ringLength = std::max (2, (int) std::lround (ringSeconds * sampleRate));
    reset();
}

void KnockSource::reset()
{
    for (auto& resonator : modes)
        resonator.y1 = resonator.y2 = 0.0;
    pending = 0.0;
    lastImpulse = 0.0;
    ringRemaining = 0;
}

void KnockSource::trigger()
{
    pending += gain;
    ringRemaining = ringLength;
}

void KnockSource::addTo (float* block, int numSamples)
{
    for (int i = 0; i < numSamples && ringRemaining > 0; ++i)
    {
        double sum = 0.0;
        for (auto& resonator : modes)
        {
            const double y = resonator.feedback1 * resonator.y1 - resonator.feedback2 * resonator.y2 + resonator.input * lastImpulse;
            resonator.y2 = resonator.y1;
            resonator.y1 = y;
            sum += y;
        }
        lastImpulse = pending;
        pending = 0.0;
        block[i] += (float) (sum * normalisation);

        // Rung out: what is left is far below hearing, and would otherwise
        // sink into subnormal numbers.
        if (--ringRemaining == 0)
            reset();
    }
}

} // namespace VEN::DSP

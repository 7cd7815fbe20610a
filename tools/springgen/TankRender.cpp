/*
 * Builds one tank's stored arrays. Each spring's impulse response is rendered long enough for the
 * longest array, given the tank's decay envelope, resampled into every family and size, and
 * summed. Size one of each family then sets a calibration gain shared by all sizes of that family,
 * before each array is faded at its end and converted to float.
 */
#include "TankRender.h"

#include "ChainLevel.h"
#include "Resampler.h"
#include "SpringModel.h"
#include "ven_dsp/MathConstants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace VEN::SpringGen
{
namespace
{
    using DSP::PI;

    double playRate (int familyIndex) { return IR::familyRate (IR::FAMILIES[familyIndex]); }

    // Model time the longest array of either family covers.
    double modelSeconds (int springIndex)
    {
        const int group = IR::groupOfSpring (springIndex);
        double seconds = 0.0;
        for (int f = 0; f < IR::NUMFAMILIES; ++f)
            for (int z = 0; z < IR::NUMSTOREDSIZES; ++z)
                seconds = std::max (seconds, double (IR::arrayLength (group, z, IR::FAMILIES[f]))
                                                 / (IR::SIZERATIOS[z].value() * playRate (f)));
        return seconds + 0.01;
    }

    void applyEnvelope (std::vector<double>& x, double rate, double t60)
    {
        // Amplitude falls 60 dB over t60, since perSample raised to t60 × rate is 10^-3.
        const double perSample = std::pow (10.0, -3.0 / (t60 * rate));
        double g = 1.0;
        for (auto& v : x)
        {
            v *= g;
            g *= perSample;
        }
    }

    // Raised-cosine fade over the last ENDFADE of the array, then single
    // precision with anything below the normal range set to zero.
    std::vector<float> finish (const std::vector<double>& x, double gain)
    {
        const std::size_t count = x.size();
        const auto fade = std::size_t (double (count) * ENDFADE);
        std::vector<float> out (count);
        for (std::size_t i = 0; i < count; ++i)
        {
            double v = x[i] * gain;
            if (i + fade >= count)
                v *= 0.5 + 0.5 * std::cos (PI * double (i + fade + 1 - count) / double (fade));
            const auto f = float (v);
            out[i] = std::abs (f) < FLT_MIN ? 0.0f : f;
        }
        return out;
    }
} // namespace

TankArrays renderTank (int springIndex)
{
    const TankSpec& tank = TANKS[springIndex];
    const int group = IR::groupOfSpring (springIndex);
    const double seconds = modelSeconds (springIndex);

    std::vector<double> sums[IR::NUMFAMILIES][IR::NUMSTOREDSIZES];
    for (int f = 0; f < IR::NUMFAMILIES; ++f)
        for (int z = 0; z < IR::NUMSTOREDSIZES; ++z)
            sums[f][z].assign (IR::arrayLength (group, z, IR::FAMILIES[f]), 0.0);

    std::vector<double> part;
    for (int s = 0; s < tank.numSprings; ++s)
    {
        const SpringSpec& spring = tank.springs[s];
        ModelResponse response = renderSpring (spring, tank, seconds);
        applyEnvelope (response.samples, response.rate, envelopeT60 (tank));
        const Resampler resampler (response.rate, MODEL.bandLimitHz);
        for (int f = 0; f < IR::NUMFAMILIES; ++f)
            for (int z = 0; z < IR::NUMSTOREDSIZES; ++z)
            {
                // Size r is the tank slowed down r times and 1 / r as loud, the
                // same law by which the engine makes size "2" from size "1".
                const double ratio = IR::SIZERATIOS[z].value();
                auto& sum = sums[f][z];
                // part is reused and only resized to each array's length.
                part.resize (sum.size());
                resampler.render (response.samples, ratio * playRate (f), spring.gain / ratio, part.data(), part.size());
                for (std::size_t i = 0; i < sum.size(); ++i)
                    sum[i] += part[i];
            }
    }

    TankArrays result;
    for (int f = 0; f < IR::NUMFAMILIES; ++f)
    {
        const auto& one = sums[f][IR::SIZEONE];
        // The gain cancels size one's measured wet-to-dry level. Because every size gets the same
        // gain, the 1 / r loudness between sizes survives.
        result.calibrationDb[f] = -wetToDryDb (one.data(), one.size(), playRate (f), springIndex);
        const double gain = std::pow (10.0, result.calibrationDb[f] / 20.0);
        for (int z = 0; z < IR::NUMSTOREDSIZES; ++z)
            result.arrays[f][z] = finish (sums[f][z], gain);
    }
    return result;
}
} // namespace VEN::SpringGen

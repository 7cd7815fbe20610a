/*
 * Keeps one entry per spring and size, each referring to samples held elsewhere, and reads them at
 * the engine's rate. fill points the stored sizes at the family's mapped arrays and gives size "2"
 * only its length. referToStretched later points size "2" at the shared stretched set. After
 * resampleAt, an entry is read by resampling the requested range from its source; otherwise read
 * copies that range.
 */
#include "SpringBank.h"

#include <algorithm>

namespace VEN::DSP
{

void SpringBank::fill (const IR::SpringBankFile& springs, int family)
{
    for (int spring = 0; spring < numSprings; ++spring)
    {
        for (int size = 0; size < numStoredSizes; ++size)
        {
            const auto stored = springs.arrayOfSpring (spring, size, family);
            bank[(std::size_t) bankEntry (spring, size)].refer (stored.data, stored.length);
        }

        const auto one = springs.arrayOfSpring (spring, sizeOne, family);
        // No samples yet, only the length (twice size "1"'s), so longest and resampleAt can count
        // it before referToStretched.
        bank[(std::size_t) bankEntry (spring, sizeTwo)].refer (nullptr, 2 * one.length);
    }
}

void SpringBank::referToStretched (const std::shared_ptr<const ResponseSet>& stretched, bool resampled)
{
    for (int spring = 0; spring < numSprings; ++spring)
    {
        auto& entry = bank[(std::size_t) bankEntry (spring, sizeTwo)];
        const auto& two = (*stretched)[(std::size_t) spring];

        // entry.size() is the length the entry holds now; after resampleAt that is its length at
        // the engine's rate.
        if (resampled)
            entry.referToSource (two.data(), two.size(), entry.size(), stretched);
        else
            entry.refer (two.data(), two.size(), stretched);
    }
}

void SpringBank::resampleAt (int interpolation, int decimation)
{
    interpolationFactor = interpolation;
    decimationFactor = decimation;
    designInterpolatorTaps (interpolatorTaps, interpolationFactor);
    designDecimatorTaps (decimatorTaps, decimationFactor);
    resampler.prepare (interpolationFactor, decimationFactor, interpolatorTaps, decimatorTaps);

    // Each length becomes its length at the new rate: 300000 samples at 2 / 3 give 200000.
    for (auto& entry : bank)
        entry.makeWhenNeeded (resampler.outputLength (entry.size()));
}

void SpringBank::clear()
{
    for (auto& entry : bank)
        entry.clear();
}

const BankEntry& SpringBank::entry (int spring, int size) const
{
    // Out-of-range indices are clamped to the nearest spring and size.
    return bank[(std::size_t) bankEntry (std::clamp (spring, 0, numSprings - 1), std::clamp (size, 0, numSizes - 1))];
}

void SpringBank::read (const BankEntry& entry, std::size_t begin, std::size_t end, float* into) const
{
    if (entry.isMadeWhenNeeded())
        resampler.resample (entry.sourceData(), entry.sourceSize(), into, begin, end);
    else
        std::copy (entry.data() + begin, entry.data() + end, into + begin);
}

std::size_t SpringBank::readTermsPerSample (const BankEntry& entry) const
{
    return entry.isMadeWhenNeeded() ? resampler.termsPerSample() : 0;
}

std::size_t SpringBank::longest()
{
    for (const auto& entry : bank)
        maxIrLength = std::max (maxIrLength, entry.size());
    return maxIrLength;
}

} // namespace VEN::DSP

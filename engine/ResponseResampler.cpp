/*
 * Resamples a response by U / D, any range of output samples at a time, straight from the input.
 * prepare keeps the interpolating taps as U phases. When D is at least 2 it also convolves the
 * decimator's taps with the interpolator, rebuilt at the raised rate, into one combined filter.
 * resample uses the phases alone when D is 1 and the combined filter otherwise. prepare must come
 * before the other methods, which only read what it stored.
 */
#include "ResponseResampler.h"

#include <algorithm>

namespace VEN::DSP
{

void ResponseResampler::prepare (int interpolation, int decimation, const InterpolatorTaps& interpolatorTaps,
                                 const double* decimatorTaps)
{
    // Factors below 1 count as 1, so the later divisions by u and d are always defined.
    u = std::max (interpolation, 1);
    d = std::max (decimation, 1);

    phases.assign ((std::size_t) u * resamplerTapsPerPhase, 0.0);
    for (int i = 0; i < u; ++i)
        std::copy (std::begin (interpolatorTaps[i]), std::end (interpolatorTaps[i]),
                   phases.begin() + (std::ptrdiff_t) i * resamplerTapsPerPhase);

    combined.clear();
    if (d < 2)
        return;

    const int decimatorLength = 32 * d + 1;

    // Raising by U = 1 leaves the signal as it is: no interpolating filter.
    std::vector<double> interpolator;
    if (u < 2)
    {
        interpolator = { 1.0 };
    }
    else
    {
        interpolator.assign ((std::size_t) u * resamplerTapsPerPhase, 0.0);
        // Tap j of phase i goes to j U + i: with U = 2, phase 0 fills the even taps of the
        // raised-rate filter and phase 1 the odd ones.
        for (int i = 0; i < u; ++i)
            for (int j = 0; j < resamplerTapsPerPhase; ++j)
                interpolator[(std::size_t) (j * u + i)] = phases[(std::size_t) (i * resamplerTapsPerPhase + j)];
    }

    combined.assign (interpolator.size() + (std::size_t) decimatorLength - 1, 0.0);
    for (int m = 0; m < decimatorLength; ++m)
        for (std::size_t k = 0; k < interpolator.size(); ++k)
            combined[(std::size_t) m + k] += decimatorTaps[(std::size_t) m] * interpolator[k];
}

std::size_t ResponseResampler::outputLength (std::size_t inputLength) const
{
    // Rounded down: 10 input samples give 15 at 3 / 2 and 6 at 2 / 3.
    return inputLength * (std::size_t) u / (std::size_t) d;
}

std::size_t ResponseResampler::termsPerSample() const
{
    if (d < 2)
        return resamplerTapsPerPhase;
    return combined.size() / (std::size_t) u + 1;
}

void ResponseResampler::resample (const float* input, std::size_t inputLength, float* output, std::size_t begin,
                                  std::size_t end) const
{
    const auto U = (std::size_t) u;
    if (inputLength == 0)
        return;

    if (d < 2)
    {
        for (std::size_t n = begin; n < end; ++n)
        {
            const std::size_t newest = n / U;
            const double* taps = phases.data() + (n % U) * resamplerTapsPerPhase;
            // Samples before input[0] count as zero: with U = 2, n = 5 reads only input[2],
            // input[1] and input[0].
            const std::size_t count = std::min<std::size_t> (resamplerTapsPerPhase, newest + 1);
            double sum = 0.0;
            for (std::size_t j = 0; j < count; ++j)
                sum += taps[j] * (double) input[newest - j];
            output[n] = (float) sum;
        }
        return;
    }

    const auto D = (std::size_t) d;
    const std::size_t reach = combined.size();

    for (std::size_t g = begin; g < end; ++g)
    {
        // The newest raised-rate sample this output sees, and the input
        // samples whose taps reach it.
        const std::size_t t = g * D + D - 1;
        const std::size_t last = std::min (t / U, inputLength - 1);
        // Input l sits at raised-rate position l U and meets tap t - l U, which must stay below
        // reach: with U = 2, t = 32 and reach 20, first = (33 - 20 + 1) / 2 = 7, which meets tap
        // 18.
        const std::size_t first = t + 1 > reach ? (t + 1 - reach + U - 1) / U : 0;
        double sum = 0.0;
        for (std::size_t l = first; l <= last; ++l)
            sum += combined[t - l * U] * (double) input[l];
        output[g] = (float) sum;
    }
}

} // namespace VEN::DSP

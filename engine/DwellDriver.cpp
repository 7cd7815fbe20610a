#include "DwellDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace VEN::DSP
{

namespace
{

    // The coefficients of 2^f = e^(f ln 2) as a power series in f.
    constexpr float exp2Coefficient (int power)
    {
        constexpr double ln2 = 0.69314718055994530942;
        double c = 1.0;
        for (int j = 1; j <= power; ++j)
            c *= ln2 / j;
        return (float) c;
    }

    // tanh (u) / u to float precision, with no branch or library call, so the
    // saturation loop vectorises (the library's tanh alone would cost more than
    // both filters). Near zero, the Taylor series of tanh divided by u; further
    // out, 1 - 2 / (e^2|u| + 1) over |u|, with e^2|u| as 2^k times a polynomial
    // in the remaining fraction. Past |u| = 9, tanh is 1 in float.
    inline float tanhRatio (float u)
    {
        constexpr float seriesEnd = 0.4f; // where the series' next term is below 1e-8
        constexpr float log2e2 = 2.0f * 1.44269504088896341f;

        const float a = std::fabs (u);
        const float s = u * u;
        const float series = 1.0f + s * (-1.0f / 3.0f + s * (2.0f / 15.0f + s * (-17.0f / 315.0f + s * (62.0f / 2835.0f + s * (-1382.0f / 155925.0f + s * (21844.0f / 6081075.0f))))));

        // Written so that a NaN takes the limit, never an out-of-range integer.
        const float z = (a < 9.0f ? a : 9.0f) * log2e2;
        const int k = (int) (z + 0.5f);
        const float f = z - (float) k; // within +-1/2
        const float fraction = exp2Coefficient (0) + f * (exp2Coefficient (1) + f * (exp2Coefficient (2) + f * (exp2Coefficient (3) + f * (exp2Coefficient (4) + f * (exp2Coefficient (5) + f * (exp2Coefficient (6) + f * exp2Coefficient (7)))))));
        const std::int32_t bits = (k + 127) << 23;
        float whole;
        std::memcpy (&whole, &bits, sizeof whole);
        const float far = (1.0f - 2.0f / (fraction * whole + 1.0f)) / std::max (a, seriesEnd);

        return a < seriesEnd ? series : far;
    }

} // namespace

float DwellDriver::saturated (float x, float drive)
{
    return x * tanhRatio (drive * x);
}

void DwellDriver::prepare (double sampleRate, int maxBlockSize)
{
    maxBlock = std::max (maxBlockSize, 1);
    for (auto& oversampler : oversamplers)
        oversampler.prepare (maxBlock);

    glideLength = std::max (1, (int) std::lround (glideSeconds * sampleRate));
    fadeStep = 1.0 / std::max (1, (int) std::lround (fadeSeconds * sampleRate));

    drives.assign ((std::size_t) (Oversampler::factor * maxBlock), 0.0f);
    fades.assign ((std::size_t) maxBlock, 0.0f);
    driven.assign ((std::size_t) maxBlock, 0.0f);
    reset();
}

void DwellDriver::reset()
{
    dwell = target;
    glideRemaining = 0;
    engaged = target > 0.0;
    fade = engaged ? 1.0 : 0.0;
    fillRemaining = 0;
    for (auto& oversampler : oversamplers)
        oversampler.reset();
}

void DwellDriver::setDwell (float value)
{
    const double clamped = std::clamp ((double) value, 0.0, 1.0);
    if (clamped == target)
        return;
    target = clamped;
    glideRemaining = glideLength;
    glideStep = (target - dwell) / glideLength;
}

// The filters start from silence; until they have taken in as much signal
// as they span, the driven path is not heard.
void DwellDriver::engage()
{
    engaged = true;
    fade = 0.0;
    fillRemaining = 2 * latency;
    for (auto& oversampler : oversamplers)
        oversampler.reset();
}

void DwellDriver::process (float* const* channels, int numChannels, int numSamples)
{
    numChannels = std::min (numChannels, maxChannels);
    for (int start = 0; start < numSamples; start += maxBlock)
        processPiece (channels, numChannels, start, std::min (maxBlock, numSamples - start));
}

void DwellDriver::processPiece (float* const* channels, int numChannels, int start, int numSamples)
{
    if (! engaged)
    {
        if (target == 0.0)
            return;
        engage();
    }

    constexpr int factor = Oversampler::factor;
    for (int i = 0; i < numSamples; ++i)
    {
        if (glideRemaining > 0)
            dwell = --glideRemaining == 0 ? target : dwell + glideStep;

        // The driven path fades out only once the drive is back at 0, so
        // all that the fade hides is the filters' delay.
        if (target > 0.0 || dwell > 0.0)
        {
            if (fillRemaining > 0)
                --fillRemaining;
            else
                fade = std::min (1.0, fade + fadeStep);
        }
        else
        {
            fade = std::max (0.0, fade - fadeStep);
        }

        const float drive = maxDrive * (float) std::max (dwell, 0.0);
        for (int q = 0; q < factor; ++q)
            drives[(std::size_t) (factor * i + q)] = drive;
        fades[(std::size_t) i] = (float) fade;
    }

    const float* drive = drives.data();
    const float* fadeAt = fades.data();
    float* out = driven.data();

    for (int c = 0; c < numChannels; ++c)
    {
        float* x = channels[c] + start;
        float* high = oversamplers[(std::size_t) c].up (x, numSamples);
        for (int j = 0; j < factor * numSamples; ++j)
            high[j] *= tanhRatio (drive[j] * high[j]);
        oversamplers[(std::size_t) c].down (high, out, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const float f = fadeAt[i];
            x[i] = f == 1.0f ? out[i] : (f == 0.0f ? x[i] : x[i] + f * (out[i] - x[i]));
        }
    }

    if (target == 0.0 && dwell == 0.0 && fade == 0.0)
        engaged = false;
}

} // namespace VEN::DSP

#include "Oversampler.h"

#include "ven_dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace VEN::DSP
{

namespace
{

    // The modified Bessel function of the first kind, order 0, from its series;
    // the terms fall fast for the window's arguments (below 15).
    double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;
        for (int m = 1; m < 100 && term > 1.0e-21 * sum; ++m)
        {
            const double r = x / (2.0 * m);
            term *= r * r;
            sum += term;
        }
        return sum;
    }

    // Kaiser's shape parameter for a stopband `attenuationDb` down.
    double kaiserBeta (double attenuationDb)
    {
        if (attenuationDb > 50.0)
            return 0.1102 * (attenuationDb - 8.7);
        if (attenuationDb > 21.0)
            return 0.5842 * std::pow (attenuationDb - 21.0, 0.4) + 0.07886 * (attenuationDb - 21.0);
        return 0.0;
    }

    // One phase's output block, tap by tap over the whole block: the inner
    // loop is a plain multiply-add along the block, which vectorises (a sum per
    // output, tap after tap, would not).
    void runPhase (const Oversampler::Phase& phase, const float* input, float* output, int numSamples, bool accumulate)
    {
        if (! accumulate)
            std::fill (output, output + numSamples, 0.0f);

        const float* x = input + phase.firstOffset;
        for (const float c : phase.coefficient)
        {
            for (int i = 0; i < numSamples; ++i)
                output[i] += c * x[i];
            ++x;
        }
    }

    // A phase's taps from `taps` (one per offset from `firstOffset` on), less
    // the zeros at either end: of the half-band's even phase, only the centre.
    Oversampler::Phase trimmed (const std::vector<double>& taps, int firstOffset)
    {
        std::size_t begin = 0, end = taps.size();
        while (begin < end && taps[begin] == 0.0)
            ++begin;
        while (end > begin && taps[end - 1] == 0.0)
            --end;

        Oversampler::Phase phase;
        phase.firstOffset = firstOffset + (int) begin;
        for (std::size_t t = begin; t < end; ++t)
            phase.coefficient.push_back ((float) taps[t]);
        return phase;
    }

    // The history a filter keeps for the next block: the last `length` samples
    // of its input moved to the front.
    void keepHistory (std::vector<float>& buffer, int numSamples, int length)
    {
        std::copy (buffer.begin() + numSamples, buffer.begin() + numSamples + length, buffer.begin());
    }

} // namespace

Oversampler::Halving Oversampler::designHalving (int halfLength, double cutoff, double attenuationDb, bool halfBand)
{
    const int length = 2 * halfLength + 1;
    const double beta = kaiserBeta (attenuationDb);
    const double windowScale = 1.0 / besselI0 (beta);
    std::vector<double> h ((std::size_t) length);

    for (int k = 0; k < length; ++k)
    {
        const int m = k - halfLength;
        const double ratio = (double) m / halfLength;
        const double window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - ratio * ratio))) * windowScale;
        const double x = 2.0 * PI * cutoff * m;
        const double sinc = m == 0 ? 2.0 * cutoff : std::sin (x) / (PI * m);
        // A half-band's taps two, four, ... from the centre are zero; the
        // sine only comes near zero there, so they are set.
        const bool zeroOfHalfBand = halfBand && m != 0 && m % 2 == 0;
        h[(std::size_t) k] = zeroOfHalfBand ? 0.0 : sinc * window;
    }

    // Unity gain at DC: in the half-band by the odd taps alone, so that the
    // centre stays exactly a half and its phase a plain delay.
    double sum = 0.0;
    for (int k = 0; k < length; ++k)
        if (! halfBand || k != halfLength)
            sum += h[(std::size_t) k];
    const double target = halfBand ? 0.5 : 1.0;
    for (int k = 0; k < length; ++k)
        if (! halfBand || k != halfLength)
            h[(std::size_t) k] *= target / sum;

    // The phases with the taps reversed (the filter is symmetric, so
    // h[2K - k] = h[k]): the lower rate's sample i + t is the history's
    // halfLength samples later than in the block.
    std::vector<double> even, odd;
    for (int t = 0; t <= halfLength; ++t)
        even.push_back (h[(std::size_t) (2 * t)]);
    for (int t = 0; t < halfLength; ++t)
        odd.push_back (h[(std::size_t) (2 * t + 1)]);
    std::vector<double> evenTwice (even), oddTwice (odd);
    for (auto* taps : { &evenTwice, &oddTwice })
        for (double& tap : *taps)
            tap *= 2.0; // interpolation fills in zeros between the samples

    Halving filter;
    filter.halfLength = halfLength;
    filter.upEven = trimmed (evenTwice, 0);
    filter.upOdd = trimmed (oddTwice, 1);
    filter.downEven = trimmed (even, 0);
    filter.downOdd = trimmed (odd, 0);
    return filter;
}

void Oversampler::prepare (int maxBlockSize)
{
    maxBlock = std::max (maxBlockSize, 1);
    // The outer filter between the base rate and twice it (there, the base
    // Nyquist frequency is a quarter of the rate and 20/24 of it is 5/24);
    // the half-band between twice and four times the rate.
    outer = designHalving (outerHalfLength, (5.0 / 24.0 + 0.25) / 2.0, 90.0, false);
    inner = designHalving (innerHalfLength, 0.25, 90.0, true);

    const auto size = [] (int history, int block) { return (std::size_t) (history + block); };
    outerUpInput.assign (size (outerHalfLength, maxBlock), 0.0f);
    innerUpInput.assign (size (innerHalfLength, 2 * maxBlock), 0.0f);
    innerDownEven.assign (size (innerHalfLength, 2 * maxBlock), 0.0f);
    innerDownOdd.assign (size (innerHalfLength, 2 * maxBlock), 0.0f);
    outerDownEven.assign (size (outerHalfLength, maxBlock), 0.0f);
    outerDownOdd.assign (size (outerHalfLength, maxBlock), 0.0f);
    fourTimes.assign ((std::size_t) (factor * maxBlock), 0.0f);
    twoTimes.assign ((std::size_t) (2 * maxBlock), 0.0f);
    evenScratch.assign ((std::size_t) (2 * maxBlock), 0.0f);
    oddScratch.assign ((std::size_t) (2 * maxBlock), 0.0f);
}

void Oversampler::reset()
{
    for (auto* buffer : { &outerUpInput, &innerUpInput, &innerDownEven, &innerDownOdd, &outerDownEven, &outerDownOdd })
        std::fill (buffer->begin(), buffer->end(), 0.0f);
}

void Oversampler::upHalving (const Halving& filter, std::vector<float>& history, float* output, float* evenOut,
                             float* oddOut, int numSamples)
{
    const int k = filter.halfLength;
    runPhase (filter.upEven, history.data(), evenOut, numSamples, false);
    runPhase (filter.upOdd, history.data(), oddOut, numSamples, false);
    for (int i = 0; i < numSamples; ++i)
    {
        output[2 * i] = evenOut[i];
        output[2 * i + 1] = oddOut[i];
    }

    keepHistory (history, numSamples, k);
}

void Oversampler::downHalving (const Halving& filter, std::vector<float>& evenHistory, std::vector<float>& oddHistory,
                               const float* input, float* output, int numSamples)
{
    const int k = filter.halfLength;
    float* even = evenHistory.data() + k;
    float* odd = oddHistory.data() + k;
    for (int i = 0; i < numSamples; ++i)
    {
        even[i] = input[2 * i];
        odd[i] = input[2 * i + 1];
    }

    runPhase (filter.downEven, evenHistory.data(), output, numSamples, false);
    runPhase (filter.downOdd, oddHistory.data(), output, numSamples, true);

    keepHistory (evenHistory, numSamples, k);
    keepHistory (oddHistory, numSamples, k);
}

float* Oversampler::up (const float* input, int numSamples)
{
    // Each filter's block goes after its history; the outer filter writes
    // straight into the inner one's.
    std::copy (input, input + numSamples, outerUpInput.begin() + outerHalfLength);
    upHalving (outer, outerUpInput, innerUpInput.data() + innerHalfLength, evenScratch.data(), oddScratch.data(),
               numSamples);
    upHalving (inner, innerUpInput, fourTimes.data(), evenScratch.data(), oddScratch.data(), 2 * numSamples);
    return fourTimes.data();
}

void Oversampler::down (const float* input, float* output, int numSamples)
{
    downHalving (inner, innerDownEven, innerDownOdd, input, twoTimes.data(), 2 * numSamples);
    downHalving (outer, outerDownEven, outerDownOdd, twoTimes.data(), output, numSamples);
}

} // namespace VEN::DSP

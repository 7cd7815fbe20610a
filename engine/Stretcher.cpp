#include "Stretcher.h"

#include "audiofft/AudioFFT.h"
#include "fftconvolver/NextPowerOfTwo.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace VEN::DSP
{

using fftconvolver::NextPowerOfTwo;
using std::size_t;

namespace
{
    using audiofft::FftReal;

    // Rounded up to a whole cache line, so that every array placed after
    // them stays aligned.
    size_t wholeCacheLines (size_t values)
    {
        constexpr size_t perCacheLine = 64 / sizeof (FftReal);
        return (values + perCacheLine - 1) & ~(perCacheLine - 1);
    }

    // Values of the area that hold `floats` floats.
    size_t valuesFor (size_t floats)
    {
        return wholeCacheLines ((floats * sizeof (float) + sizeof (FftReal) - 1) / sizeof (FftReal));
    }
} // namespace

// The area, in the transforms' values (FftReal):
//   [0, forward work)          the forward transform's four arrays
//   [0, inverse work)          the inverse transform's four arrays, pair 0
//                              (what its first step writes) in the first half
//   [spectrum, + 2 parts)      real and imaginary parts of the spectrum, past
//                              both the forward's arrays and the inverse's
//                              pair 0, so neither reads it while writing it
//   [input, + A floats)        the zero-padded response, past the forward's
//                              arrays, which its first step fills from it
// The result goes into whichever inverse pair its last step does not read;
// by then the spectrum and the input are no longer needed.
const float* Stretcher::stretch (const float* ir, size_t irLen, double ratio)
{
    assert (ir != nullptr || irLen == 0);
    assert (ratio > 0.0);
    const size_t n = NextPowerOfTwo (irLen);
    const size_t a = 2 * n;

    double mDouble = 1.0;
    while (static_cast<double> (irLen) * ratio > mDouble)
        mDouble *= 2.0;
    const size_t m = static_cast<size_t> (mDouble);
    const size_t b = 2 * m;

    const size_t bins = n + 1;

    // The zeros open a gap in the middle of the half spectrum, between bin
    // h - 1 and bin h, rather than above the top bin.
    const size_t h = bins / 2;
    size_t zeros = 0;
    if (ratio > 1.0)
    {
        const double wanted = static_cast<double> (bins) * (ratio - 1.0);
        zeros = 1;
        while (wanted > static_cast<double> (zeros))
            ++zeros;
    }

    // Entries the inverse transform reads beyond the assembled spectrum
    // (only possible for ratios the engine never uses) are zero.
    const size_t assembled = bins + zeros;
    const size_t spectrumLength = std::max (assembled, audiofft::AudioFFT::ComplexSize (b));

    const size_t forwardWork = audiofft::OouraFFT::workLength (a);
    const size_t inverseWork = audiofft::OouraFFT::workLength (b);
    const size_t spectrumAt = wholeCacheLines (std::max (forwardWork, inverseWork / 2));
    const size_t part = valuesFor (spectrumLength);
    const size_t inputAt = spectrumAt + 2 * part;
    const size_t needed = std::max (inverseWork, inputAt + valuesFor (a));

    // The area only grows: a bank stretching its longest responses first
    // maps it once.
    if (area.size() < needed)
        area.resize (needed);
    FftReal* const start = area.get();

    // The inverse first: when the lengths change by one octave, the length
    // the forward transform leaves is the inverse's new one, and its tables
    // are then taken over rather than made again.
    inverse.init (b, start);
    forward.init (a, start);

    auto* input = reinterpret_cast<float*> (start + inputAt);
    if (irLen > 0)
        std::memcpy (input, ir, irLen * sizeof (float));
    std::fill (input + irLen, input + a, 0.0f);

    float* re = reinterpret_cast<float*> (start + spectrumAt);
    float* im = reinterpret_cast<float*> (start + spectrumAt + part);
    forward.fft (input, re, im);

    // The spectrum is moved up past the gap in place.
    for (float* values : { re, im })
    {
        std::fill (values + bins, values + spectrumLength, 0.0f);
        std::copy_backward (values + h, values + bins, values + bins + zeros);
        std::fill (values + h, values + h + std::min (zeros, bins - h), 0.0f);
    }

    const size_t lastPair = (inverse.stepCount() - 2) % 2;
    auto* result = reinterpret_cast<float*> (start + (1 - lastPair) * (inverseWork / 2));
    inverse.ifft (result, re, im);

    output = result;
    outputLength = b;
    return output;
}

void Stretcher::reset()
{
    forward.init (0);
    inverse.init (0);
    area.clear();
    output = nullptr;
    outputLength = 0;
}

} // namespace VEN::DSP

// Frequency-domain stretch of an impulse response; runs at preparation time
// only (it allocates).
#include "fftconvolver/TwoStageFFTConvolver.h"

#include "audiofft/AudioFFT.h"
#include "fftconvolver/NextPowerOfTwo.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace fftconvolver
{

const float* TwoStageFFTConvolver::stretch (const float* ir, size_t irLen, double ratio)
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

    // The transforms are kept between calls: a bank stretches several
    // responses of one length, and their tables and work arrays are large.
    stretchForward.init (a);
    stretchInverse.init (b);

    // The buffers keep their storage from one call to the next (a bank
    // stretches six responses of one length, and fresh pages cost more than
    // clearing used ones), but are cleared every time; what an earlier call
    // returned is overwritten by this one.
    stretchInput.resize (a);
    stretchOutput.resize (b);
    if (irLen > 0)
        std::memcpy (stretchInput.get(), ir, irLen * sizeof (float));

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

    // The spectrum is transformed in place of the stretched one and its upper
    // half moved up past the gap. Entries the inverse transform reads beyond
    // the assembled spectrum (only possible for ratios the engine never uses)
    // are zero.
    const size_t assembled = bins + zeros;
    const size_t needed = audiofft::AudioFFT::ComplexSize (b);
    stretchSpectrum.resize (std::max (assembled, needed));
    float* re = stretchSpectrum.re.get();
    float* im = stretchSpectrum.im.get();
    stretchForward.fft (stretchInput.get(), re, im);
    for (float* part : { re, im })
    {
        std::copy_backward (part + h, part + bins, part + bins + zeros);
        std::fill (part + h, part + h + std::min (zeros, bins - h), 0.0f);
    }

    stretchInverse.ifft (stretchOutput.get(), re, im);
    return stretchOutput.get();
}

} // namespace fftconvolver

// Frequency-domain stretch of an impulse response; runs at preparation time
// only (it allocates).
#include "fftconvolver/TwoStageFFTConvolver.h"

#include "audiofft/AudioFFT.h"
#include "fftconvolver/NextPowerOfTwo.h"

#include <algorithm>
#include <cstring>

namespace fftconvolver
{

const float* TwoStageFFTConvolver::stretch(const float* ir, size_t irLen, double ratio)
{
    const size_t n = NextPowerOfTwo(irLen);
    const size_t a = 2 * n;

    double mDouble = 1.0;
    while (static_cast<double>(irLen) * ratio > mDouble)
        mDouble *= 2.0;
    const size_t m = static_cast<size_t>(mDouble);
    const size_t b = 2 * m;

    // The transforms are kept between calls: a bank stretches several
    // responses of one length, and their tables and work arrays are large.
    stretchForward.init(a);
    stretchInverse.init(b);

    // Both buffers are replaced on every call, so a pointer returned by an
    // earlier stretch is no longer valid after this one.
    stretchInput.clear();
    stretchInput.resize(a);
    stretchOutput.clear();
    stretchOutput.resize(b);
    if (irLen > 0)
        std::memcpy(stretchInput.get(), ir, irLen * sizeof(float));

    const size_t bins = n + 1;
    Buffer<float> sourceRe(bins), sourceIm(bins);
    stretchForward.fft(stretchInput.get(), sourceRe.get(), sourceIm.get());

    // The zeros open a gap in the middle of the half spectrum, between bin
    // h - 1 and bin h, rather than above the top bin.
    const size_t h = bins / 2;
    size_t zeros = 0;
    if (ratio > 1.0)
    {
        const double wanted = static_cast<double>(bins) * (ratio - 1.0);
        zeros = 1;
        while (wanted > static_cast<double>(zeros))
            ++zeros;
    }

    // Entries the inverse transform reads beyond the assembled spectrum (only
    // possible for ratios the engine never uses) are taken as zero.
    const size_t assembled = bins + zeros;
    const size_t needed = audiofft::AudioFFT::ComplexSize(b);
    Buffer<float> re(std::max(assembled, needed)), im(std::max(assembled, needed));
    std::copy(sourceRe.get(), sourceRe.get() + h, re.get());
    std::copy(sourceIm.get(), sourceIm.get() + h, im.get());
    std::copy(sourceRe.get() + h, sourceRe.get() + bins, re.get() + h + zeros);
    std::copy(sourceIm.get() + h, sourceIm.get() + bins, im.get() + h + zeros);

    stretchInverse.ifft(stretchOutput.get(), re.get(), im.get());
    return stretchOutput.get();
}

} // namespace fftconvolver

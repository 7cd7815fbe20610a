// Frequency-domain stretch of an impulse response; runs at preparation time
// only (it allocates).
#include "fftconvolver/TwoStageFFTConvolver.h"

#include "audiofft/AudioFFT.h"
#include "fftconvolver/NextPowerOfTwo.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

    audiofft::AudioFFT forward;
    audiofft::AudioFFT inverse;
    forward.init(a);
    inverse.init(b);

    // Both buffers are replaced on every call, so a pointer returned by an
    // earlier stretch is no longer valid after this one.
    stretchInput.clear();
    stretchInput.resize(a);
    stretchOutput.clear();
    stretchOutput.resize(b);
    if (irLen > 0)
        std::memcpy(stretchInput.get(), ir, irLen * sizeof(float));

    const size_t bins = n + 1;
    std::vector<float> sourceRe(bins), sourceIm(bins);
    forward.fft(stretchInput.get(), sourceRe.data(), sourceIm.data());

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
    std::vector<float> re(std::max(assembled, needed), 0.0f), im(std::max(assembled, needed), 0.0f);
    std::copy(sourceRe.begin(), sourceRe.begin() + h, re.begin());
    std::copy(sourceIm.begin(), sourceIm.begin() + h, im.begin());
    std::copy(sourceRe.begin() + h, sourceRe.end(), re.begin() + h + zeros);
    std::copy(sourceIm.begin() + h, sourceIm.end(), im.begin() + h + zeros);

    inverse.ifft(stretchOutput.get(), re.data(), im.data());
    return stretchOutput.get();
}

} // namespace fftconvolver

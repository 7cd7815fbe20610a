// Frequency-domain resampling of an impulse response: zeros opened in the
// middle of its half spectrum stretch it in time. Runs at preparation time
// only (it allocates), on any thread but the audio thread.
#pragma once

#include "audiofft/OouraFFT.h"
#include "fftconvolver/Buffer.h"

#include <cstddef>

namespace VEN::DSP
{

class Stretcher
{
public:
    Stretcher() = default;
    Stretcher (const Stretcher&) = delete;
    Stretcher& operator= (const Stretcher&) = delete;

    // Resampled by ratio: 2M samples, M the power of two at or above
    // irLen * ratio, valid until the next stretch, reset or destruction.
    const float* stretch (const float* ir, std::size_t irLen, double ratio);
    // Number of samples behind the pointer the last stretch returned.
    std::size_t getStretchLength() const { return outputLength; }

    // Gives back all storage, the last result's too.
    void reset();

private:
    // Both transforms, the spectrum between them, the input and the result
    // live in one area: a bank stretches several responses of one length,
    // the forward transform's work is dead once its spectrum is out, and
    // every fresh page costs more than reusing one.
    audiofft::OouraFFT forward;
    audiofft::OouraFFT inverse;
    fftconvolver::Buffer<audiofft::FftReal> area;
    const float* output = nullptr;
    std::size_t outputLength = 0;
};

} // namespace VEN::DSP

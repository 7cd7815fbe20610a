// Uniformly partitioned overlap-add convolver with no added latency: every
// call transforms the partly filled current block, so each output sample
// already holds the contribution of the input sample at the same position.
#pragma once

#include "audiofft/AudioFFT.h"
#include "fftconvolver/Buffer.h"
#include "fftconvolver/SplitComplex.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace fftconvolver
{

class FFTConvolver
{
public:
    FFTConvolver();
    virtual ~FFTConvolver();
    FFTConvolver(const FFTConvolver&) = delete;
    FFTConvolver& operator=(const FFTConvolver&) = delete;

    // False only when blockSize is 0. An empty response leaves the
    // convolver empty (it then outputs silence).
    bool init(size_t blockSize, const float* ir, size_t irLen);

    // Replaces the response in place, keeping the signal history. The new
    // response must fit the segments created by init; a longer one is cut
    // to them and reported as false, as is a call on an empty convolver.
    bool update(const float* ir, size_t irLen);

    // input and output may be the same array.
    void process(const float* input, float* output, size_t len);

    void reset();

    size_t getBlockSize() const { return blockSize; }
    size_t getSegmentCount() const { return segmentCount; }

private:
    size_t segmentsFor(size_t irLen) const;
    void transformSegment(const float* ir, size_t irLen, size_t segment, SplitComplex& spectrum);

    size_t blockSize = 0;
    size_t segmentSize = 0;
    size_t segmentCount = 0;
    size_t spectrumSize = 0;
    std::vector<std::unique_ptr<SplitComplex>> inputSpectra;
    std::vector<std::unique_ptr<SplitComplex>> irSpectra;
    Buffer<float> workBuffer;
    audiofft::AudioFFT realFft;
    SplitComplex tailSum;
    SplitComplex blockSpectrum;
    Buffer<float> overlap;
    size_t currentSlot = 0;
    Buffer<float> inputBlock;
    size_t inputFill = 0;
};

} // namespace fftconvolver

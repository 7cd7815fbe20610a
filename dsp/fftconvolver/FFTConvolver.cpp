#include "fftconvolver/FFTConvolver.h"

#include "fftconvolver/ElementKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fftconvolver
{

FFTConvolver::FFTConvolver() = default;

FFTConvolver::~FFTConvolver() { reset(); }

void FFTConvolver::reset()
{
    inputSpectra.clear();
    irSpectra.clear();
    blockSize = 0;
    segmentSize = 0;
    segmentCount = 0;
    spectrumSize = 0;
    currentSlot = 0;
    inputFill = 0;
    workBuffer.clear();
    tailSum.clear();
    blockSpectrum.clear();
    overlap.clear();
    inputBlock.clear();
    realFft.init(0);
}

// The ceiling is taken in single precision on purpose: it is exact below
// 2^24 samples, and keeps the segment count identical wherever it is formed.
size_t FFTConvolver::segmentsFor(size_t irLen) const
{
    return static_cast<size_t>(std::ceil(static_cast<float>(irLen) / static_cast<float>(blockSize)));
}

void FFTConvolver::transformSegment(const float* ir, size_t irLen, size_t segment, SplitComplex& spectrum)
{
    const size_t start = segment * blockSize;
    const size_t n = std::min(irLen - start, blockSize);
    workBuffer.setZero();
    std::memcpy(workBuffer.get(), ir + start, n * sizeof(float));
    realFft.fft(workBuffer.get(), spectrum.re.get(), spectrum.im.get());
}

bool FFTConvolver::init(size_t newBlockSize, const float* ir, size_t irLen)
{
    reset();
    if (newBlockSize == 0)
        return false;
    if (irLen == 0)
        return true;

    size_t b = 1;
    while (b < newBlockSize)
        b *= 2;
    blockSize = b;
    segmentSize = 2 * b;
    segmentCount = segmentsFor(irLen);
    spectrumSize = audiofft::AudioFFT::ComplexSize(segmentSize);
    realFft.init(segmentSize);
    workBuffer.resize(segmentSize);

    for (size_t i = 0; i < segmentCount; ++i)
        inputSpectra.push_back(std::make_unique<SplitComplex>(spectrumSize));
    for (size_t i = 0; i < segmentCount; ++i)
    {
        irSpectra.push_back(std::make_unique<SplitComplex>(spectrumSize));
        transformSegment(ir, irLen, i, *irSpectra.back());
    }

    tailSum.resize(spectrumSize);
    blockSpectrum.resize(spectrumSize);
    overlap.resize(blockSize);
    inputBlock.resize(blockSize);
    inputFill = 0;
    currentSlot = 0;
    return true;
}

bool FFTConvolver::update(const float* ir, size_t irLen)
{
    if (irSpectra.empty())
        return false;
    const size_t needed = segmentsFor(irLen);
    segmentCount = std::min(needed, irSpectra.size());
    for (size_t i = 0; i < segmentCount; ++i)
        transformSegment(ir, irLen, i, *irSpectra[i]);
    return needed <= irSpectra.size();
}

void FFTConvolver::process(const float* input, float* output, size_t len)
{
    if (segmentCount == 0)
    {
        std::fill(output, output + len, 0.0f);
        return;
    }

    size_t processed = 0;
    while (processed < len)
    {
        const size_t pos = inputFill;
        const size_t n = std::min(len - processed, blockSize - pos);

        std::memcpy(inputBlock.get() + pos, input + processed, n * sizeof(float));
        std::memcpy(workBuffer.get(), inputBlock.get(), blockSize * sizeof(float));
        std::memset(workBuffer.get() + blockSize, 0, blockSize * sizeof(float));
        SplitComplex& current = *inputSpectra[currentSlot];
        realFft.fft(workBuffer.get(), current.re.get(), current.im.get());

        // The older segments' products change only once per block.
        if (pos == 0)
        {
            tailSum.setZero();
            for (size_t i = 1; i < segmentCount; ++i)
                ComplexMultiplyAccumulate(tailSum, *irSpectra[i], *inputSpectra[(currentSlot + i) % segmentCount]);
        }

        blockSpectrum.copyFrom(tailSum);
        ComplexMultiplyAccumulate(blockSpectrum, current, *irSpectra[0]);
        realFft.ifft(workBuffer.get(), blockSpectrum.re.get(), blockSpectrum.im.get());

        Sum(output + processed, workBuffer.get() + pos, overlap.get() + pos, n);

        inputFill += n;
        if (inputFill == blockSize)
        {
            inputBlock.setZero();
            inputFill = 0;
            std::memcpy(overlap.get(), workBuffer.get() + blockSize, blockSize * sizeof(float));
            currentSlot = (currentSlot > 0 ? currentSlot : segmentCount) - 1;
        }
        processed += n;
    }
}

} // namespace fftconvolver

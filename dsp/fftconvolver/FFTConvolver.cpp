#include "fftconvolver/FFTConvolver.h"

#include "fftconvolver/ElementKernels.h"
#include "fftconvolver/NextPowerOfTwo.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace VEN::fftconvolver
{

size_t segmentsFor (size_t irLen, size_t blockSize)
{
    if (blockSize == 0)
        return 0;
    return static_cast<size_t> (std::ceil (static_cast<float> (irLen) / static_cast<float> (blockSize)));
}

void FFTConvolver::reset()
{
    history.clear();
    responses.clear();
    responseSource = nullptr;
    shape = {};
    position = {};
    steps = {};
    work = {};
    workBuffer.clear();
    tailSum.clear();
    blockSpectrum.clear();
    overlap.clear();
    inputBlock.clear();
    realFft.init (0);
}

void FFTConvolver::transformSegment (const float* ir, size_t irLen, size_t segment, SplitComplex& spectrum)
{
    const size_t blockSize = shape.blockSize;
    const size_t start = segment * blockSize;
    const size_t n = std::min (irLen - start, blockSize);
    workBuffer.setZero();
    std::memcpy (workBuffer.get(), ir + start, n * sizeof (float));
    realFft.fft (workBuffer.get(), spectrum.re.get(), spectrum.im.get());
    ++work.transforms;
    work.transformSteps += realFft.stepCount();
}

bool FFTConvolver::init (size_t blockSize, const float* ir, size_t irLen, SpectrumPool* pool, SpectrumPool* responsePool)
{
    reset();
    if (blockSize == 0)
        return false;
    if (irLen == 0)
        return true;

    shape.blockSize = NextPowerOfTwo (blockSize);
    shape.segmentSize = 2 * shape.blockSize;
    shape.segmentCount = segmentsFor (irLen, shape.blockSize);
    shape.spectrumSize = audiofft::AudioFFT::ComplexSize (shape.segmentSize);
    sizeBuffers (shape.segmentCount, pool);

    // A null response is zeros, which an own store already holds and
    // borrowed spectra stand for by their absence.
    responses.init (shape.segmentCount, shape.spectrumSize, responsePool);
    if (ir != nullptr)
        for (size_t i = 0; i < shape.segmentCount; ++i)
            if (SplitComplex* spectrum = responses.writable (i))
                transformSegment (ir, irLen, i, *spectrum);
    return true;
}

bool FFTConvolver::initFollowing (const FFTConvolver& source, SpectrumPool* pool)
{
    reset();
    if (source.shape.segmentCount == 0 && source.responses.size() == 0)
        return false;

    shape = source.shape;
    sizeBuffers (source.responses.size(), pool);
    responseSource = &source;
    return true;
}

// The transform, the input history (a ring of its own, or empty slots to be
// filled from the pool) and the block buffers.
void FFTConvolver::sizeBuffers (size_t historySlots, SpectrumPool* pool)
{
    realFft.init (shape.segmentSize);
    workBuffer.resize (shape.segmentSize);
    history.init (historySlots, shape.spectrumSize, pool);
    tailSum.resize (shape.spectrumSize);
    blockSpectrum.resize (shape.spectrumSize);
    overlap.resize (shape.blockSize);
    inputBlock.resize (shape.blockSize);
}

void FFTConvolver::borrowInputSpectra (SpectrumPool& pool)
{
    history.borrowFrom (pool);
}

void FFTConvolver::releaseResponse()
{
    finishTransformInProgress();
    responses.giveBackFrom (0);
}

const SplitComplex* FFTConvolver::responseSpectrum (size_t segment) const
{
    return responseSource != nullptr ? responseSource->responses[segment] : responses[segment];
}

// What the source's last update did to the segment count reaches a follower
// at its next call, as if it had been updated alongside.
void FFTConvolver::followSource()
{
    if (responseSource != nullptr)
        shape.segmentCount = responseSource->shape.segmentCount;
}

bool FFTConvolver::update (const float* ir, size_t irLen)
{
    if (responses.size() == 0)
        return false;
    const size_t needed = segmentsFor (irLen, shape.blockSize);
    setSegmentCount (needed);
    for (size_t i = 0; i < shape.segmentCount; ++i)
        updateSegmentFrom (ir, irLen, i, i);
    return needed <= responses.size();
}

void FFTConvolver::setSegmentCount (size_t count)
{
    finishTransformInProgress();
    shape.segmentCount = std::min (count, responses.size());
    responses.giveBackFrom (shape.segmentCount);
}

void FFTConvolver::updateSegmentFrom (const float* ir, size_t irLen, size_t sourceSegment, size_t segment)
{
    if (segment >= responses.size())
        return;
    finishTransformInProgress();
    const size_t offset = sourceSegment * shape.blockSize;
    if (ir == nullptr || offset >= irLen)
        responses.silence (segment);
    else if (SplitComplex* spectrum = responses.writable (segment))
        transformSegment (ir + offset, irLen - offset, 0, *spectrum);
}

void FFTConvolver::forwardCurrentBlock()
{
    const size_t blockSize = shape.blockSize;
    std::memcpy (workBuffer.get(), inputBlock.get(), blockSize * sizeof (float));
    std::memset (workBuffer.get() + blockSize, 0, blockSize * sizeof (float));
    SplitComplex* current = history.spectrumForBlock (position.currentSlot, inputBlock.get(), blockSize);
    if (current == nullptr)
        return;
    realFft.fft (workBuffer.get(), current->re.get(), current->im.get());
    history.written (position.currentSlot, position.blockNumber);
    ++work.transforms;
    work.transformSteps += realFft.stepCount();
}

// Lag 0 is the block being computed; a stepped block moves blockNumber on
// only when it completes.
bool FFTConvolver::holdsBlockOfLag (size_t slot, size_t lag) const
{
    return lag <= position.blockNumber && history.holds (slot, position.blockNumber - lag);
}

// The ring of past input keeps its full length whatever the response's
// segment count: turned by the segment count, a response that became shorter
// would look for past blocks in slots other than the ones they were written
// to, and lose them, until the ring had come round.
void FFTConvolver::nextBlock()
{
    position.currentSlot = (position.currentSlot > 0 ? position.currentSlot : history.size()) - 1;
    ++position.blockNumber;
    history.returnUnreachable (position.currentSlot, position.blockNumber, shape.segmentCount);
}

// Segment 0 completes a bin: blockSpectrum = tailSum + current input times
// segment 0. Other segments add their product with the matching past input
// to tailSum. Argument order matches process exactly, so both paths round
// identically.
void FFTConvolver::accumulateSegmentBins (size_t segment, size_t firstBin, size_t endBin, size_t slot)
{
    const size_t n = endBin - firstBin;
    const SplitComplex* response = responseSpectrum (segment);
    if (segment == 0)
    {
        std::memcpy (blockSpectrum.re.get() + firstBin, tailSum.re.get() + firstBin, n * sizeof (float));
        std::memcpy (blockSpectrum.im.get() + firstBin, tailSum.im.get() + firstBin, n * sizeof (float));
        if (! holdsBlockOfLag (slot, 0) || response == nullptr)
            return;
        const SplitComplex& current = history[slot];
        ComplexMultiplyAccumulate (blockSpectrum.re.get() + firstBin, blockSpectrum.im.get() + firstBin,
                                   current.re.get() + firstBin, current.im.get() + firstBin,
                                   response->re.get() + firstBin, response->im.get() + firstBin, n);
    }
    else
    {
        const size_t pastSlot = (slot + segment) % history.size();
        if (! holdsBlockOfLag (pastSlot, segment) || response == nullptr)
            return;
        const SplitComplex& past = history[pastSlot];
        ComplexMultiplyAccumulate (tailSum.re.get() + firstBin, tailSum.im.get() + firstBin,
                                   response->re.get() + firstBin, response->im.get() + firstBin,
                                   past.re.get() + firstBin, past.im.get() + firstBin, n);
    }
    work.macBins += n;
}

void FFTConvolver::finishCurrentBlock (float* output, size_t pos, size_t n)
{
    realFft.ifft (workBuffer.get(), blockSpectrum.re.get(), blockSpectrum.im.get());
    ++work.transforms;
    work.transformSteps += realFft.stepCount();
    Sum (output, workBuffer.get() + pos, overlap.get() + pos, n);
}

void FFTConvolver::process (const float* input, float* output, size_t len)
{
    assert (len == 0 || (input != nullptr && output != nullptr));
    followSource();
    const size_t blockSize = shape.blockSize;
    if (shape.segmentCount == 0)
    {
        // Updated to an empty response: the input passing now is not kept,
        // so nothing taken before it may count as recent once a response
        // is loaded again.
        if (len > 0 && history.size() > 0)
        {
            position.blockNumber += history.size() + 1;
            inputBlock.setZero();
            overlap.setZero();
        }
        std::fill (output, output + len, 0.0f);
        return;
    }

    size_t processed = 0;
    while (processed < len)
    {
        const size_t pos = position.inputFill;
        const size_t n = std::min (len - processed, blockSize - pos);

        std::memcpy (inputBlock.get() + pos, input + processed, n * sizeof (float));
        forwardCurrentBlock();

        // The older segments' products change only once per block.
        if (pos == 0)
        {
            tailSum.setZero();
            const uint64_t before = work.macBins;
            for (size_t i = 1; i < shape.segmentCount; ++i)
                accumulateSegmentBins (i, 0, shape.spectrumSize, position.currentSlot);
            position.tailSumIsZero = work.macBins == before;
        }
        accumulateSegmentBins (0, 0, shape.spectrumSize, position.currentSlot);

        // With no product at all the inverse transform would give zeros.
        if (position.tailSumIsZero && ! holdsBlockOfLag (position.currentSlot, 0))
        {
            workBuffer.setZero();
            Sum (output + processed, workBuffer.get() + pos, overlap.get() + pos, n);
        }
        else
        {
            finishCurrentBlock (output + processed, pos, n);
        }

        position.inputFill += n;
        if (position.inputFill == blockSize)
        {
            inputBlock.setZero();
            position.inputFill = 0;
            std::memcpy (overlap.get(), workBuffer.get() + blockSize, blockSize * sizeof (float));
            nextBlock();
        }
        processed += n;
    }
}

} // namespace VEN::fftconvolver

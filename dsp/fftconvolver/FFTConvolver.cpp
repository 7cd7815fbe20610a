#include "fftconvolver/FFTConvolver.h"

#include "fftconvolver/ElementKernels.h"
#include "fftconvolver/NextPowerOfTwo.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace fftconvolver
{

namespace
{
    constexpr uint64_t neverWritten = ~uint64_t { 0 };
}

FFTConvolver::FFTConvolver() = default;

FFTConvolver::~FFTConvolver() { reset(); }

void FFTConvolver::reset()
{
    if (inputPool != nullptr)
        for (SplitComplex* spectrum : inputSpectra)
            if (spectrum != nullptr)
                inputPool->giveBack (spectrum);
    inputPool = nullptr;
    inputSpectra.clear();
    ownInputSpectra.clear();
    silenceSegmentsFrom (0);
    responsePool = nullptr;
    responseSpectra.clear();
    ownResponseSpectra.clear();
    responseSource = nullptr;
    blockSize = 0;
    segmentSize = 0;
    segmentCount = 0;
    spectrumSize = 0;
    currentSlot = 0;
    slotBlocks.clear();
    blockNumber = 0;
    inputFill = 0;
    blockSegments = 0;
    blockSlot = 0;
    blockInput = nullptr;
    blockOutput = nullptr;
    blockDone = 0;
    work = {};
    workBuffer.clear();
    tailSum.clear();
    blockSpectrum.clear();
    overlap.clear();
    inputBlock.clear();
    realFft.init (0);
}

// The ceiling is taken in single precision on purpose: it is exact below
// 2^24 samples, and keeps the segment count identical wherever it is formed.
size_t FFTConvolver::segmentsNeeded (size_t irLen) const
{
    if (blockSize == 0)
        return 0;
    return static_cast<size_t> (std::ceil (static_cast<float> (irLen) / static_cast<float> (blockSize)));
}

void FFTConvolver::transformSegment (const float* ir, size_t irLen, size_t segment, SplitComplex& spectrum)
{
    if (ir == nullptr)
    {
        spectrum.setZero();
        return;
    }
    const size_t start = segment * blockSize;
    const size_t n = std::min (irLen - start, blockSize);
    workBuffer.setZero();
    std::memcpy (workBuffer.get(), ir + start, n * sizeof (float));
    realFft.fft (workBuffer.get(), spectrum.re.get(), spectrum.im.get());
    ++work.transforms;
    work.transformSteps += realFft.stepCount();
}

bool FFTConvolver::init (size_t newBlockSize, const float* ir, size_t irLen)
{
    return init (newBlockSize, ir, irLen, nullptr);
}

bool FFTConvolver::init (size_t newBlockSize, const float* ir, size_t irLen, SpectrumPool* pool, SpectrumPool* spectraPool)
{
    reset();
    if (newBlockSize == 0)
        return false;
    if (irLen == 0)
        return true;

    blockSize = NextPowerOfTwo (newBlockSize);
    segmentSize = 2 * blockSize;
    segmentCount = segmentsNeeded (irLen);
    spectrumSize = audiofft::AudioFFT::ComplexSize (segmentSize);
    realFft.init (segmentSize);
    workBuffer.resize (segmentSize);
    makeInputHistory (segmentCount, pool);

    // A null response is zeros, which an own store already holds and
    // borrowed spectra stand for by their absence.
    makeResponseSpectra (segmentCount, spectraPool);
    if (ir != nullptr)
        for (size_t i = 0; i < segmentCount; ++i)
            if (SplitComplex* spectrum = writableSegment (i))
                transformSegment (ir, irLen, i, *spectrum);

    sizeBlockBuffers();
    return true;
}

bool FFTConvolver::initFollowing (const FFTConvolver& source)
{
    return initFollowing (source, nullptr);
}

bool FFTConvolver::initFollowing (const FFTConvolver& source, SpectrumPool* pool)
{
    reset();
    if (source.segmentCount == 0 && source.responseSpectra.empty())
        return false;

    blockSize = source.blockSize;
    segmentSize = source.segmentSize;
    segmentCount = source.segmentCount;
    spectrumSize = source.spectrumSize;
    realFft.init (segmentSize);
    workBuffer.resize (segmentSize);
    makeInputHistory (source.responseSpectra.size(), pool);
    sizeBlockBuffers();
    responseSource = &source;
    return true;
}

// A ring of its own, or empty slots to be filled from the pool.
void FFTConvolver::makeInputHistory (size_t slots, SpectrumPool* pool)
{
    inputPool = pool;
    if (pool == nullptr)
    {
        ownInputSpectra.init (slots, spectrumSize);
        for (size_t i = 0; i < slots; ++i)
            inputSpectra.push_back (&ownInputSpectra[i]);
    }
    else
    {
        inputSpectra.assign (slots, nullptr);
    }
    slotBlocks.assign (slots, neverWritten);
}

void FFTConvolver::makeResponseSpectra (size_t segments, SpectrumPool* pool)
{
    responsePool = pool;
    if (pool == nullptr)
    {
        ownResponseSpectra.init (segments, spectrumSize);
        for (size_t i = 0; i < segments; ++i)
            responseSpectra.push_back (&ownResponseSpectra[i]);
    }
    else
    {
        responseSpectra.assign (segments, nullptr);
    }
}

// Null only when the pool has none left; the segment then stays silent.
SplitComplex* FFTConvolver::writableSegment (size_t segment)
{
    if (responseSpectra[segment] == nullptr && responsePool != nullptr)
        responseSpectra[segment] = responsePool->take();
    return responseSpectra[segment];
}

void FFTConvolver::silenceSegment (size_t segment)
{
    if (responsePool == nullptr)
    {
        responseSpectra[segment]->setZero();
        return;
    }
    if (responseSpectra[segment] != nullptr)
        responsePool->giveBack (responseSpectra[segment]);
    responseSpectra[segment] = nullptr;
}

// Borrowed spectra past `first` go back; own ones are left as they are.
void FFTConvolver::silenceSegmentsFrom (size_t first)
{
    if (responsePool == nullptr)
        return;
    for (size_t i = first; i < responseSpectra.size(); ++i)
        silenceSegment (i);
}

void FFTConvolver::releaseResponse()
{
    finishTransformInProgress();
    silenceSegmentsFrom (0);
}

void FFTConvolver::sizeBlockBuffers()
{
    tailSum.resize (spectrumSize);
    blockSpectrum.resize (spectrumSize);
    overlap.resize (blockSize);
    inputBlock.resize (blockSize);
    inputFill = 0;
    currentSlot = 0;
}

void FFTConvolver::borrowInputSpectra (SpectrumPool& pool)
{
    ownInputSpectra.clear();
    std::fill (inputSpectra.begin(), inputSpectra.end(), nullptr);
    std::fill (slotBlocks.begin(), slotBlocks.end(), neverWritten);
    inputPool = &pool;
}

// The spectrum the block in `slot` is transformed into, or null when the
// block is silent (or the pool is empty) and needs none. A silent block adds
// nothing to any product, so it is neither transformed nor multiplied: the
// slot counts as holding no block. Responses that ring out after their input
// has been faded away cost little that way.
SplitComplex* FFTConvolver::spectrumForBlock (size_t slot, const float* samples)
{
    const bool silent = std::all_of (samples, samples + blockSize, [] (float x) { return x == 0.0f; });
    if (inputPool == nullptr)
    {
        if (silent)
            slotBlocks[slot] = neverWritten;
        return silent ? nullptr : inputSpectra[slot];
    }

    if (silent)
    {
        if (inputSpectra[slot] != nullptr)
            inputPool->giveBack (inputSpectra[slot]);
        inputSpectra[slot] = nullptr;
        slotBlocks[slot] = neverWritten;
        return nullptr;
    }

    if (inputSpectra[slot] == nullptr)
        inputSpectra[slot] = inputPool->take();
    if (inputSpectra[slot] == nullptr)
        slotBlocks[slot] = neverWritten;
    return inputSpectra[slot];
}

// Borrowed spectra go back once no segment can reach them: older than the
// response is long.
void FFTConvolver::returnUnreachableSpectra()
{
    if (inputPool == nullptr)
        return;
    for (size_t slot = 0; slot < inputSpectra.size(); ++slot)
    {
        if (inputSpectra[slot] == nullptr || slot == currentSlot)
            continue;
        const bool reachable = slotBlocks[slot] != neverWritten && blockNumber - slotBlocks[slot] < segmentCount;
        if (! reachable)
        {
            inputPool->giveBack (inputSpectra[slot]);
            inputSpectra[slot] = nullptr;
            slotBlocks[slot] = neverWritten;
        }
    }
}

const SplitComplex* FFTConvolver::responseSpectrum (size_t segment) const
{
    return responseSource != nullptr ? responseSource->responseSpectra[segment] : responseSpectra[segment];
}

// What the source's last update did to the segment count reaches a follower
// at its next call, as if it had been updated alongside.
void FFTConvolver::followSource()
{
    if (responseSource != nullptr)
        segmentCount = responseSource->segmentCount;
}

bool FFTConvolver::update (const float* ir, size_t irLen)
{
    return updateSegments (ir, irLen, 0, responseSpectra.size());
}

bool FFTConvolver::updateSegments (const float* ir, size_t irLen, size_t first, size_t count)
{
    if (responseSpectra.empty())
        return false;
    finishTransformInProgress();
    const size_t needed = segmentsNeeded (irLen);
    const size_t usable = std::min (needed, responseSpectra.size());
    if (first == 0)
    {
        segmentCount = usable;
        silenceSegmentsFrom (usable);
    }
    const size_t end = std::min (usable, first + std::min (count, usable));
    for (size_t i = first; i < end; ++i)
    {
        if (ir == nullptr)
            silenceSegment (i);
        else if (SplitComplex* spectrum = writableSegment (i))
            transformSegment (ir, irLen, i, *spectrum);
    }
    return needed <= responseSpectra.size();
}

void FFTConvolver::setSegmentCount (size_t count)
{
    finishTransformInProgress();
    segmentCount = std::min (count, responseSpectra.size());
    silenceSegmentsFrom (segmentCount);
}

void FFTConvolver::updateSegmentFrom (const float* ir, size_t irLen, size_t sourceSegment, size_t segment)
{
    if (segment >= responseSpectra.size())
        return;
    finishTransformInProgress();
    if (ir == nullptr || sourceSegment * blockSize >= irLen)
        silenceSegment (segment);
    else if (SplitComplex* spectrum = writableSegment (segment))
        transformSegment (ir + sourceSegment * blockSize, irLen - sourceSegment * blockSize, 0, *spectrum);
}

void FFTConvolver::forwardCurrentBlock()
{
    std::memcpy (workBuffer.get(), inputBlock.get(), blockSize * sizeof (float));
    std::memset (workBuffer.get() + blockSize, 0, blockSize * sizeof (float));
    SplitComplex* current = spectrumForBlock (currentSlot, inputBlock.get());
    if (current == nullptr)
        return;
    realFft.fft (workBuffer.get(), current->re.get(), current->im.get());
    slotBlocks[currentSlot] = blockNumber;
    ++work.transforms;
    work.transformSteps += realFft.stepCount();
}

// Lag 0 is the block being computed; a stepped block moves blockNumber on
// only when it completes.
bool FFTConvolver::holdsBlockOfLag (size_t slot, size_t lag) const
{
    return lag <= blockNumber && slotBlocks[slot] == blockNumber - lag;
}

// The ring of past input keeps its full length whatever the response's
// segment count: turned by the segment count, a response that became shorter
// would look for past blocks in slots other than the ones they were written
// to, and lose them, until the ring had come round.
void FFTConvolver::nextBlock()
{
    currentSlot = (currentSlot > 0 ? currentSlot : slotBlocks.size()) - 1;
    ++blockNumber;
    returnUnreachableSpectra();
}

// Segment 0 completes a bin: blockSpectrum = tailSum + current input times
// segment 0. Other segments add their product with the matching past input
// to tailSum. Argument order matches process exactly, so both paths round
// identically.
void FFTConvolver::accumulateSegmentBins (size_t segment, size_t firstBin, size_t endBin, size_t slot, size_t count)
{
    const size_t n = endBin - firstBin;
    if (segment == 0)
    {
        std::memcpy (blockSpectrum.re.get() + firstBin, tailSum.re.get() + firstBin, n * sizeof (float));
        std::memcpy (blockSpectrum.im.get() + firstBin, tailSum.im.get() + firstBin, n * sizeof (float));
        const SplitComplex* response = responseSpectrum (0);
        if (! holdsBlockOfLag (slot, 0) || response == nullptr)
            return;
        const SplitComplex& current = *inputSpectra[slot];
        const SplitComplex& ir = *response;
        ComplexMultiplyAccumulate (blockSpectrum.re.get() + firstBin, blockSpectrum.im.get() + firstBin,
                                   current.re.get() + firstBin, current.im.get() + firstBin, ir.re.get() + firstBin,
                                   ir.im.get() + firstBin, n);
    }
    else
    {
        const size_t pastSlot = (slot + segment) % count;
        const SplitComplex* response = responseSpectrum (segment);
        if (! holdsBlockOfLag (pastSlot, segment) || response == nullptr)
            return;
        const SplitComplex& ir = *response;
        const SplitComplex& past = *inputSpectra[pastSlot];
        ComplexMultiplyAccumulate (tailSum.re.get() + firstBin, tailSum.im.get() + firstBin, ir.re.get() + firstBin,
                                   ir.im.get() + firstBin, past.re.get() + firstBin, past.im.get() + firstBin, n);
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
    if (segmentCount == 0)
    {
        // Updated to an empty response: the input passing now is not kept,
        // so nothing taken before it may count as recent once a response
        // is loaded again.
        if (len > 0 && ! slotBlocks.empty())
        {
            blockNumber += slotBlocks.size() + 1;
            inputBlock.setZero();
            overlap.setZero();
        }
        std::fill (output, output + len, 0.0f);
        return;
    }

    size_t processed = 0;
    while (processed < len)
    {
        const size_t pos = inputFill;
        const size_t n = std::min (len - processed, blockSize - pos);

        std::memcpy (inputBlock.get() + pos, input + processed, n * sizeof (float));
        forwardCurrentBlock();

        // The older segments' products change only once per block.
        if (pos == 0)
        {
            tailSum.setZero();
            const uint64_t before = work.macBins;
            for (size_t i = 1; i < segmentCount; ++i)
                accumulateSegmentBins (i, 0, spectrumSize, currentSlot, slotBlocks.size());
            tailSumIsZero = work.macBins == before;
        }
        accumulateSegmentBins (0, 0, spectrumSize, currentSlot, slotBlocks.size());

        // With no product at all the inverse transform would give zeros.
        if (tailSumIsZero && ! holdsBlockOfLag (currentSlot, 0))
        {
            workBuffer.setZero();
            Sum (output + processed, workBuffer.get() + pos, overlap.get() + pos, n);
        }
        else
        {
            finishCurrentBlock (output + processed, pos, n);
        }

        inputFill += n;
        if (inputFill == blockSize)
        {
            inputBlock.setZero();
            inputFill = 0;
            std::memcpy (overlap.get(), workBuffer.get() + blockSize, blockSize * sizeof (float));
            nextBlock();
        }
        processed += n;
    }
}

void FFTConvolver::beginBlock (const float* input, float* output)
{
    assert (input != nullptr && output != nullptr);
    assert (inputFill == 0);
    followSource();
    blockSegments = segmentCount;
    blockSlot = currentSlot;
    blockInput = input;
    blockOutput = output;
    blockDone = 0;
    if (segmentCount == 0)
    {
        std::fill (output, output + blockSize, 0.0f);
        blockOutput = nullptr;
    }
}

size_t FFTConvolver::blockWorkUnits() const
{
    return (2 * realFft.stepCount() + blockSegments) * spectrumSize;
}

// Multiply-accumulate units [begin, end) of the block, counted from the
// first bin of segment 1: segments 1 .. count-1 into tailSum, then segment 0.
void FFTConvolver::accumulateUnits (size_t begin, size_t end)
{
    while (begin < end)
    {
        const size_t position = begin / spectrumSize;
        const size_t firstBin = begin % spectrumSize;
        const size_t endBin = std::min (spectrumSize, firstBin + (end - begin));
        const size_t segment = position + 1 < blockSegments ? position + 1 : 0;
        accumulateSegmentBins (segment, firstBin, endBin, blockSlot, slotBlocks.size());
        begin += endBin - firstBin;
    }
}

void FFTConvolver::advanceBlock (size_t target)
{
    if (blockOutput == nullptr)
        return;
    const size_t steps = realFft.stepCount();
    const size_t forwardEnd = steps * spectrumSize;
    const size_t macEnd = forwardEnd + blockSegments * spectrumSize;
    const size_t total = blockWorkUnits();
    target = std::min (target, total);
    while (blockDone < target)
    {
        if (blockDone < forwardEnd)
        {
            const size_t step = blockDone / spectrumSize;
            if (step == 0)
            {
                std::memcpy (workBuffer.get(), blockInput, blockSize * sizeof (float));
                std::memset (workBuffer.get() + blockSize, 0, blockSize * sizeof (float));
                tailSum.setZero();
                blockTransformed = spectrumForBlock (blockSlot, blockInput) != nullptr;
            }
            if (blockTransformed)
            {
                SplitComplex& current = *inputSpectra[blockSlot];
                realFft.fftStep (step, workBuffer.get(), current.re.get(), current.im.get());
                slotBlocks[blockSlot] = blockNumber;
            }
            ++work.transformSteps;
            if (step + 1 == steps)
                ++work.transforms;
            blockDone = (step + 1) * spectrumSize;
        }
        else if (blockDone < macEnd)
        {
            const size_t end = std::min (target, macEnd);
            accumulateUnits (blockDone - forwardEnd, end - forwardEnd);
            blockDone = end;
        }
        else
        {
            const size_t step = (blockDone - macEnd) / spectrumSize;
            realFft.ifftStep (step, workBuffer.get(), blockSpectrum.re.get(), blockSpectrum.im.get());
            ++work.transformSteps;
            blockDone = macEnd + (step + 1) * spectrumSize;
            if (step + 1 == steps)
            {
                ++work.transforms;
                completeBlock();
            }
        }
    }
}

// The response transforms below share the transform's work arrays with a
// stepped block; a transform that block has started must end first.
void FFTConvolver::finishTransformInProgress()
{
    if (blockOutput == nullptr)
        return;
    const size_t forwardEnd = realFft.stepCount() * spectrumSize;
    const size_t macEnd = forwardEnd + blockSegments * spectrumSize;
    if (blockDone > 0 && blockDone < forwardEnd)
        advanceBlock (forwardEnd);
    else if (blockDone > macEnd)
        advanceBlock (blockWorkUnits());
}

void FFTConvolver::completeBlock()
{
    Sum (blockOutput, workBuffer.get(), overlap.get(), blockSize);
    std::memcpy (overlap.get(), workBuffer.get() + blockSize, blockSize * sizeof (float));
    nextBlock();
    blockInput = nullptr;
    blockOutput = nullptr;
}

} // namespace fftconvolver

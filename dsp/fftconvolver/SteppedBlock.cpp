/*
 * Splits one block of an FFT convolver into work units so that it can be spread over several
 * calls. The units are the forward transform steps, then a multiply-accumulate over each segment's
 * bins, then the inverse steps and the overlap-add. All progress lives in the convolver's `steps`,
 * so a SteppedBlock made afresh on each call continues where the last one stopped. begin must come
 * first, and then advance runs units up to a target.
 */
#include "fftconvolver/ElementKernels.h"
#include "fftconvolver/FFTConvolver.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace VEN::fftconvolver
{

void SteppedBlock::begin (const float* input, float* output)
{
    assert (input != nullptr && output != nullptr);
    assert (c.position.inputFill == 0);
    c.followSource();
    auto& s = c.steps;
    s.segments = c.shape.segmentCount;
    s.slot = c.position.currentSlot;
    s.input = input;
    s.output = output;
    s.done = 0;
    // With no segments the output is silence, and a null `s.output` makes advance and
    // finishTransformInProgress do nothing.
    if (s.segments == 0)
    {
        std::fill (output, output + c.shape.blockSize, 0.0f);
        s.output = nullptr;
    }
}

size_t SteppedBlock::workUnits() const
{
    // Each forward step, each segment and each inverse step counts spectrumSize units. For
    // example, 2 steps, 3 segments and 100 bins give 200 forward, 300 multiply and 200 inverse
    // units, 700 in all.
    return (2 * c.realFft.stepCount() + c.steps.segments) * c.shape.spectrumSize;
}

// Multiply-accumulate units [begin, end) of the block, counted from the
// first bin of segment 1: segments 1 .. count-1 into tailSum, then segment 0.
void SteppedBlock::accumulateUnits (size_t begin, size_t end)
{
    const size_t spectrumSize = c.shape.spectrumSize;
    while (begin < end)
    {
        const size_t position = begin / spectrumSize;
        const size_t firstBin = begin % spectrumSize;
        const size_t endBin = std::min (spectrumSize, firstBin + (end - begin));
        // With 3 segments, positions 0 and 1 map to segments 1 and 2, and position 2 maps to
        // segment 0, so the current block's own product is accumulated last.
        const size_t segment = position + 1 < c.steps.segments ? position + 1 : 0;
        c.accumulateSegmentBins (segment, firstBin, endBin, c.steps.slot);
        begin += endBin - firstBin;
    }
}

void SteppedBlock::advance (size_t target)
{
    auto& s = c.steps;
    if (s.output == nullptr)
        return;
    const size_t spectrumSize = c.shape.spectrumSize;
    const size_t stepCount = c.realFft.stepCount();
    const size_t forwardEnd = stepCount * spectrumSize;
    const size_t macEnd = forwardEnd + s.segments * spectrumSize;
    target = std::min (target, workUnits());
    while (s.done < target)
    {
        if (s.done < forwardEnd)
        {
            const size_t step = s.done / spectrumSize;
            if (step == 0)
            {
                // Step 0 prepares the block: the input is zero-padded to twice the block size,
                // tailSum is emptied and a history slot is requested. A silent block gets no slot,
                // and its transform steps are skipped but still counted.
                const size_t blockSize = c.shape.blockSize;
                std::memcpy (c.workBuffer.get(), s.input, blockSize * sizeof (float));
                std::memset (c.workBuffer.get() + blockSize, 0, blockSize * sizeof (float));
                c.tailSum.setZero();
                s.transformed = c.history.spectrumForBlock (s.slot, s.input, blockSize) != nullptr;
            }
            if (s.transformed)
            {
                SplitComplex& current = c.history[s.slot];
                c.realFft.fftStep (step, c.workBuffer.get(), current.re.get(), current.im.get());
                c.history.written (s.slot, c.position.blockNumber);
            }
            ++c.work.transformSteps;
            if (step + 1 == stepCount)
                ++c.work.transforms;
            // A step always runs whole, even when the target falls inside it, so `done` can pass
            // `target`.
            s.done = (step + 1) * spectrumSize;
        }
        else if (s.done < macEnd)
        {
            const size_t end = std::min (target, macEnd);
            accumulateUnits (s.done - forwardEnd, end - forwardEnd);
            s.done = end;
        }
        else
        {
            const size_t step = (s.done - macEnd) / spectrumSize;
            c.realFft.ifftStep (step, c.workBuffer.get(), c.blockSpectrum.re.get(), c.blockSpectrum.im.get());
            ++c.work.transformSteps;
            s.done = macEnd + (step + 1) * spectrumSize;
            if (step + 1 == stepCount)
            {
                ++c.work.transforms;
                complete();
            }
        }
    }
}

void SteppedBlock::complete()
{
    auto& s = c.steps;
    const size_t blockSize = c.shape.blockSize;
    Sum (s.output, c.workBuffer.get(), c.overlap.get(), blockSize);
    std::memcpy (c.overlap.get(), c.workBuffer.get() + blockSize, blockSize * sizeof (float));
    c.nextBlock();
    // Null input and output mark that no block is in progress.
    s.input = nullptr;
    s.output = nullptr;
}

// The response transforms share the transform's work arrays with a stepped
// block; a transform that block has started must end first.
void FFTConvolver::finishTransformInProgress()
{
    if (steps.output == nullptr)
        return;
    SteppedBlock block (*this);
    const size_t forwardEnd = realFft.stepCount() * shape.spectrumSize;
    const size_t macEnd = forwardEnd + steps.segments * shape.spectrumSize;
    // Forward and inverse steps use the work buffer while they run. A block at 0, or between
    // forwardEnd and macEnd inclusive, has no transform half done and is left as it is.
    if (steps.done > 0 && steps.done < forwardEnd)
        block.advance (forwardEnd);
    else if (steps.done > macEnd)
        block.advance (block.workUnits());
}

} // namespace VEN::fftconvolver

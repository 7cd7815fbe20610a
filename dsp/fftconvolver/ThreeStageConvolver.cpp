#include "fftconvolver/ThreeStageConvolver.h"

#include "fftconvolver/NextPowerOfTwo.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace VEN::fftconvolver
{

namespace
{
    void addInto (float* __restrict out, const float* __restrict in, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            out[i] += in[i];
    }
} // namespace

void ThreeStageConvolver::reset()
{
    if (follower != nullptr)
        follower->reset();
    if (responseSource != nullptr)
        responseSource->follower = nullptr;
    responseSource = nullptr;
    layout = {};
    tailStartLength = 0;
    tailLength = 0;
    running = {};
    updating.cancel();
    headConvolver.reset();
    earlyConvolver.reset();
    lateConvolver.reset();
    tailConvolver.reset();
    for (auto* buffer : { &earlyOutput, &earlyReady, &lateOutput, &lateReady, &tailOutput, &tailReady, &tailInput,
                          &backgroundInput })
        buffer->clear();
}

// A quarter of the tail block, when that is more than a head block.
size_t ThreeStageConvolver::lateStartFor (size_t headSize, size_t tailSize)
{
    return tailSize / 4 > headSize ? tailSize / 4 : tailSize;
}

// An eighth of the late block, when that is more than a head block; else
// the head stage has no early part (E = M).
size_t ThreeStageConvolver::earlyStartFor (size_t headSize, size_t lateStart)
{
    return lateStart / 8 > headSize ? lateStart / 8 : lateStart;
}

bool ThreeStageConvolver::init (size_t headSize, size_t tailSize, const float* ir, size_t irLen, SpectrumPool* tailPool,
                                SpectrumPool* tailResponsePool)
{
    reset();
    if (headSize == 0 || tailSize == 0)
        return false;
    const size_t lo = std::min (headSize, tailSize);
    const size_t hi = std::max (headSize, tailSize);
    if (irLen == 0)
        return true;

    layout.headBlockSize = NextPowerOfTwo (lo);
    layout.tailBlockSize = NextPowerOfTwo (hi);
    const size_t t = layout.tailBlockSize;
    layout.lateStart = lateStartFor (layout.headBlockSize, t);
    const size_t m = layout.lateStart;
    layout.earlyStart = earlyStartFor (layout.headBlockSize, m);
    const size_t e = layout.earlyStart;

    headConvolver.init (layout.headBlockSize, ir, std::min (e, irLen));
    if (irLen > e && e < m)
        earlyConvolver.init (e, ir != nullptr ? ir + e : nullptr, std::min (irLen, m) - e);

    // One contiguous response: its late section [M, 2T) is one run of it.
    if (irLen > m)
        lateConvolver.init (m, ir != nullptr ? ir + m : nullptr, std::min (irLen, 2 * t) - m);
    if (irLen > t)
        tailStartLength = std::min (irLen - t, t);

    if (irLen > 2 * t)
    {
        tailLength = irLen - 2 * t;
        tailConvolver.init (t, ir != nullptr ? ir + 2 * t : nullptr, tailLength, tailPool, tailResponsePool);
    }

    layout.reachesEarly = irLen > e && e < m;
    layout.reachesLate = irLen > m;
    layout.reachesTailStart = irLen > t;
    layout.reachesTail = irLen > 2 * t;
    sizeStageBuffers();
    return true;
}

// The time-domain blocks the later stages hand over, once the stages exist.
void ThreeStageConvolver::sizeStageBuffers()
{
    const size_t t = layout.tailBlockSize;
    if (layout.reachesEarly)
    {
        earlyOutput.resize (layout.earlyStart);
        earlyReady.resize (layout.earlyStart);
    }

    if (layout.reachesLate)
    {
        lateOutput.resize (layout.lateStart);
        lateReady.resize (layout.lateStart);
    }

    if (layout.reachesTail)
    {
        tailOutput.resize (t);
        tailReady.resize (t);
        backgroundInput.resize (t);
    }

    if (layout.reachesEarly || layout.reachesLate || layout.reachesTail)
        tailInput.resize (t);
    running = {};
}

bool ThreeStageConvolver::initFollowing (ThreeStageConvolver& source, SpectrumPool* tailPool)
{
    reset();
    if (source.layout.headBlockSize == 0 || source.isFollowing())
        return false;

    layout = source.layout;
    tailStartLength = source.tailStartLength;
    tailLength = source.tailLength;

    headConvolver.initFollowing (source.headConvolver);
    if (source.layout.reachesEarly)
        earlyConvolver.initFollowing (source.earlyConvolver);
    if (source.layout.reachesLate)
        lateConvolver.initFollowing (source.lateConvolver);
    if (source.layout.reachesTail)
        tailConvolver.initFollowing (source.tailConvolver, tailPool);
    sizeStageBuffers();

    if (source.follower != nullptr)
        source.follower->reset();
    responseSource = &source;
    source.follower = this;
    return true;
}

void ThreeStageConvolver::borrowTailInputSpectra (SpectrumPool& pool)
{
    if (layout.reachesTail)
        tailConvolver.borrowInputSpectra (pool);
}

bool ThreeStageConvolver::update (const float* ir, const float* fallbackIr, size_t irLen)
{
    if (irLen == 0)
        return true;
    if (isFollowing())
        return false;
    // The synchronous form convolved the handed-over block with the response
    // in force at the hand-over; finish it before the response changes, in
    // the follower too.
    completeSpreadBlock();
    if (follower != nullptr)
        follower->completeSpreadBlock();
    updating.begin (ir, fallbackIr, irLen);
    while (updating.isRunning())
        updating.step (~size_t { 0 });
    return true;
}

void ThreeStageConvolver::setTailScheduling (TailScheduling scheduling)
{
    if (scheduling == tailScheduling)
        return;
    completeSpreadBlock();
    tailScheduling = scheduling;
}

// One step of the spread tail stage, run at every head-block boundary of the
// tail block: step j brings the handed-over block's work to (j + 1) / steps
// of the whole, so the last step (the boundary where the next hand-over
// happens) completes it.
void ThreeStageConvolver::spreadTailStep()
{
    if (! running.tailBlockPending)
        return;
    const size_t steps = layout.tailBlockSize / layout.headBlockSize;
    const size_t step = running.tailInputFill / layout.headBlockSize - 1;
    SteppedBlock block (tailConvolver);
    if (! running.tailBlockBegun)
    {
        block.begin (backgroundInput.get(), tailOutput.get());
        running.tailBlockBegun = true;
    }
    block.advance (block.workUnits() * (step + 1) / steps);
    if (step + 1 == steps)
        running.tailBlockPending = false;
}

// Runs whatever is left of a spread block at once; tailOutput only has to be
// ready at the next hand-over, so finishing early changes nothing.
void ThreeStageConvolver::completeSpreadBlock()
{
    if (! running.tailBlockPending)
        return;
    SteppedBlock block (tailConvolver);
    if (! running.tailBlockBegun)
        block.begin (backgroundInput.get(), tailOutput.get());
    block.advance (block.workUnits());
    running.tailBlockPending = false;
}

// A whole tail block of input is in: its output so far becomes what is
// heard, and the block is convolved, spread over the next tail block or at
// once.
void ThreeStageConvolver::handOverTailBlock()
{
    tailReady.swap (tailOutput);
    backgroundInput.copyFrom (tailInput);
    if (tailScheduling == TailScheduling::Spread)
    {
        running.tailBlockPending = true;
        running.tailBlockBegun = false;
    }
    else
    {
        tailConvolver.process (backgroundInput.get(), tailOutput.get(), layout.tailBlockSize);
    }
}

// A block of a stage whose blocks are convolved once complete: its output
// is heard over the next block.
void ThreeStageConvolver::runDelayedStage (FFTConvolver& stage, const float* block, size_t blockSize,
                                           Buffer<float>& output, Buffer<float>& ready)
{
    stage.process (block, output.get(), blockSize);
    ready.swap (output);
}

void ThreeStageConvolver::process (const float* input, float* output, size_t len)
{
    assert (len == 0 || (input != nullptr && output != nullptr));
    assert (len == 0 || input + len <= output || output + len <= input);
    updating.inputProcessed (len);
    headConvolver.process (input, output, len);
    if (tailInput.size() == 0 || len == 0)
        return;

    const size_t h = layout.headBlockSize;
    const size_t e = layout.earlyStart;
    const size_t m = layout.lateStart;
    const size_t t = layout.tailBlockSize;
    auto& r = running;
    size_t processed = 0;
    while (processed < len)
    {
        const size_t n = std::min (h - (r.tailInputFill % h), len - processed);

        if (earlyReady.size() > 0)
            addInto (output + processed, earlyReady.get() + r.tailInputFill % e, n);
        if (lateReady.size() > 0)
            addInto (output + processed, lateReady.get() + r.tailInputFill % m, n);
        if (tailReady.size() > 0)
            addInto (output + processed, tailReady.get() + r.readyPosition, n);
        r.readyPosition += n;

        std::memcpy (tailInput.get() + r.tailInputFill, input + processed, n * sizeof (float));
        r.tailInputFill += n;

        if (earlyReady.size() > 0 && r.tailInputFill % e == 0)
            runDelayedStage (earlyConvolver, tailInput.get() + r.tailInputFill - e, e, earlyOutput, earlyReady);
        if (lateReady.size() > 0 && r.tailInputFill % m == 0)
            runDelayedStage (lateConvolver, tailInput.get() + r.tailInputFill - m, m, lateOutput, lateReady);

        const bool tailStage = tailReady.size() > 0 && backgroundInput.size() == t && tailOutput.size() == t;
        if (tailStage && tailScheduling == TailScheduling::Spread && r.tailInputFill % h == 0)
            spreadTailStep();

        if (tailStage && r.tailInputFill == t)
            handOverTailBlock();

        if (r.tailInputFill == t)
        {
            r.tailInputFill = 0;
            r.readyPosition = 0;
        }
        processed += n;
    }
}

} // namespace VEN::fftconvolver

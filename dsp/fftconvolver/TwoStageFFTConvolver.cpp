#include "fftconvolver/TwoStageFFTConvolver.h"

#include "fftconvolver/NextPowerOfTwo.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace fftconvolver
{

namespace
{
    void addInto (float* __restrict out, const float* __restrict in, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            out[i] += in[i];
    }
} // namespace

TwoStageFFTConvolver::TwoStageFFTConvolver() = default;

TwoStageFFTConvolver::~TwoStageFFTConvolver() { reset(); }

void TwoStageFFTConvolver::reset()
{
    if (follower != nullptr)
        follower->reset();
    if (responseSource != nullptr)
        responseSource->follower = nullptr;
    responseSource = nullptr;
    headBlockSize = 0;
    tailBlockSize = 0;
    headConvolver.reset();
    lateConvolver.reset();
    lateOutput.clear();
    lateReady.clear();
    lateHeadStart = 0;
    tailConvolver.reset();
    tailOutput.clear();
    tailReady.clear();
    tailInput.clear();
    backgroundInput.clear();
    stretcher.reset();
    firstTailIrLength = 0;
    tailIrLength = 0;
    tailInputFill = 0;
    readyPosition = 0;
    hasLate = false;
    hasFirstTail = false;
    hasTail = false;
    tailBlockPending = false;
    tailBlockBegun = false;
    for (StageUpdate& stage : stageUpdates)
        stage = {};
    updateHasDeadlines = false;
}

// An eighth of the tail block, when that is more than a head block.
size_t TwoStageFFTConvolver::lateHeadStartFor (size_t headSize, size_t tailSize)
{
    return tailSize / 8 > headSize ? tailSize / 8 : tailSize;
}

bool TwoStageFFTConvolver::init (size_t headSize, size_t tailSize, const float* ir, size_t irLen)
{
    return init (headSize, tailSize, ir, irLen, nullptr);
}

bool TwoStageFFTConvolver::init (size_t headSize, size_t tailSize, const float* ir, size_t irLen, SpectrumPool* tailPool,
                                 SpectrumPool* tailResponsePool)
{
    reset();
    if (headSize == 0 || tailSize == 0)
        return false;
    const size_t lo = std::min (headSize, tailSize);
    const size_t hi = std::max (headSize, tailSize);
    if (irLen == 0)
        return true;

    headBlockSize = NextPowerOfTwo (lo);
    tailBlockSize = NextPowerOfTwo (hi);
    const size_t t = tailBlockSize;

    lateHeadStart = lateHeadStartFor (headBlockSize, t);
    const size_t m = lateHeadStart;

    headConvolver.init (headBlockSize, ir, std::min (m, irLen));

    // One contiguous response: its late section [M, 2T) is one run of it.
    if (irLen > m)
        lateConvolver.init (m, ir != nullptr ? ir + m : nullptr, std::min (irLen, 2 * t) - m);
    if (irLen > t)
        firstTailIrLength = std::min (irLen - t, t);

    if (irLen > 2 * t)
    {
        tailIrLength = irLen - 2 * t;
        tailConvolver.init (t, ir != nullptr ? ir + 2 * t : nullptr, tailIrLength, tailPool, tailResponsePool);
    }

    sizeStageBuffers (irLen > m, irLen > t, irLen > 2 * t);
    return true;
}

// The time-domain blocks the later stages hand over, once the stages exist.
void TwoStageFFTConvolver::sizeStageBuffers (bool withLate, bool withFirstTail, bool withTail)
{
    const size_t t = tailBlockSize;
    hasLate = withLate;
    hasFirstTail = withFirstTail;
    hasTail = withTail;

    if (hasLate)
    {
        lateOutput.resize (lateHeadStart);
        lateReady.resize (lateHeadStart);
    }

    if (hasTail)
    {
        tailOutput.resize (t);
        tailReady.resize (t);
        backgroundInput.resize (t);
    }

    if (hasLate || hasTail)
        tailInput.resize (t);
    tailInputFill = 0;
    readyPosition = 0;
}

bool TwoStageFFTConvolver::initFollowing (TwoStageFFTConvolver& source)
{
    return initFollowing (source, nullptr);
}

bool TwoStageFFTConvolver::initFollowing (TwoStageFFTConvolver& source, SpectrumPool* tailPool)
{
    reset();
    if (source.headBlockSize == 0 || source.isFollowing())
        return false;

    headBlockSize = source.headBlockSize;
    tailBlockSize = source.tailBlockSize;
    lateHeadStart = source.lateHeadStart;
    firstTailIrLength = source.firstTailIrLength;
    tailIrLength = source.tailIrLength;

    headConvolver.initFollowing (source.headConvolver);
    if (source.hasLate)
        lateConvolver.initFollowing (source.lateConvolver);
    if (source.hasTail)
        tailConvolver.initFollowing (source.tailConvolver, tailPool);
    sizeStageBuffers (source.hasLate, source.hasFirstTail, source.hasTail);

    if (source.follower != nullptr)
        source.follower->reset();
    responseSource = &source;
    source.follower = this;
    return true;
}

void TwoStageFFTConvolver::borrowTailInputSpectra (SpectrumPool& pool)
{
    if (hasTail)
        tailConvolver.borrowInputSpectra (pool);
}

bool TwoStageFFTConvolver::update (const float* ir, const float* fallbackIr, size_t irLen)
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
    beginUpdate (ir, fallbackIr, irLen);
    while (isUpdating())
        updateStep (~size_t { 0 });
    return true;
}

void TwoStageFFTConvolver::planStageUpdate (StageUpdate& stage, FFTConvolver& convolver, const float* ir,
                                            size_t irLen)
{
    stage.convolver = &convolver;
    stage.ir = ir;
    stage.irLen = irLen;
    stage.segments = std::min (segmentsFor (irLen, convolver.getBlockSize()), convolver.getSegmentCapacity());
    stage.next = 0;
    stage.costPerSegment = 2 * convolver.getBlockSize();
    stage.secondFrom = stage.segments;
}

// Which span of which response each stage takes: the head section [0, T)
// takes the new response alone, zeros beyond its end; the first tail
// section [T, 2T) and the second tail stage take their spans of the new
// response where it reaches them, and are otherwise refilled from the
// fallback with the length they had. The late stage holds the head
// section's later part and the first tail section, so its segments come
// from two places.
void TwoStageFFTConvolver::beginUpdate (const float* ir, const float* fallbackIr, size_t irLen)
{
    for (StageUpdate& stage : stageUpdates)
        stage = {};
    updateHasDeadlines = false;
    if (irLen == 0 || tailBlockSize == 0 || isFollowing())
        return;
    const size_t t = tailBlockSize;
    const size_t m = lateHeadStart;

    planStageUpdate (stageUpdates[0], headConvolver, ir, std::min (m, irLen));

    if (hasLate)
    {
        StageUpdate& late = stageUpdates[1];
        const size_t headPart = irLen > m ? std::min (irLen, t) - m : 0;
        const float* firstTail = nullptr;
        if (irLen > t)
        {
            firstTailIrLength = std::min (irLen - t, t);
            firstTail = ir + t;
        }
        const bool refill = irLen <= t && hasFirstTail;
        if (refill && fallbackIr != nullptr)
            firstTail = fallbackIr + t;

        planStageUpdate (late, lateConvolver, ir + m, headPart);
        if (firstTail != nullptr || refill)
        {
            late.secondIr = firstTail;
            late.secondIrLen = firstTailIrLength;
            late.secondFrom = (t - m) / m;
            late.segments = std::min (late.secondFrom + segmentsFor (firstTailIrLength, m),
                                      lateConvolver.getSegmentCapacity());
        }
        // A late stage the new response does not reach falls silent at once.
        if (late.segments == 0)
            lateConvolver.setSegmentCount (0);
    }

    if (irLen > 2 * t)
    {
        tailIrLength = irLen - 2 * t;
        planStageUpdate (stageUpdates[2], tailConvolver, ir + 2 * t, tailIrLength);
    }
    else if (hasTail)
    {
        planStageUpdate (stageUpdates[2], tailConvolver, fallbackIr != nullptr ? fallbackIr + 2 * t : nullptr, tailIrLength);
    }
}

void TwoStageFFTConvolver::updateNextSegment (StageUpdate& stage)
{
    const size_t j = stage.next++;
    if (j == 0)
        stage.convolver->setSegmentCount (stage.segments);
    if (j < stage.secondFrom)
        stage.convolver->updateSegmentFrom (stage.ir, stage.irLen, j, j);
    else
        stage.convolver->updateSegmentFrom (stage.secondIr, stage.secondIrLen, j - stage.secondFrom, j);
}

void TwoStageFFTConvolver::beginUpdate (const float* ir, const float* fallbackIr, size_t irLen, size_t silentSamples)
{
    beginUpdate (ir, fallbackIr, irLen);
    if (! isUpdating())
        return;
    updateHasDeadlines = true;
    updateSilentSamples = silentSamples;
    updateInputCount = 0;

    // What a block's products reach: the head's, computed as its samples
    // come, its own block and, through the overlap, the next; the late
    // stage's, computed once the block is complete, the next two blocks of
    // M; the tail stage's, two tail blocks later, a tail block and the next.
    const size_t h = headBlockSize;
    const size_t m = lateHeadStart;
    const size_t t = tailBlockSize;
    planDeadlines (stageUpdates[0], h, 2 * h, h - 1);
    planDeadlines (stageUpdates[1], m, 2 * m, 0);
    planDeadlines (stageUpdates[2], t, 3 * t, 0);
}

void TwoStageFFTConvolver::planDeadlines (StageUpdate& stage, size_t blockSize, size_t reach, size_t computedEarly) const
{
    stage.blockSize = blockSize;
    stage.reach = reach;
    stage.computedEarly = computedEarly;
    const size_t fills[2] = { tailInputFill, follower != nullptr ? follower->tailInputFill : tailInputFill };
    for (size_t k = 0; k < 2; ++k)
        stage.firstBlockEnd[k] = blockSize - fills[k] % blockSize;
}

// Counted in input samples from the update's start. The first block holding
// new input ends at firstBlockEnd; segment j convolves it in the block that
// ends j blocks later, and new input in every block after. A block's
// products reach output up to `reach` past its end, are computed when it
// ends (from `computedEarly` samples before), and matter once what they
// reach is heard.
size_t TwoStageFFTConvolver::segmentDeadline (const StageUpdate& stage, size_t segment) const
{
    if (! updateHasDeadlines)
        return 0;
    const size_t silent = updateSilentSamples;
    size_t deadline = ~size_t { 0 };
    for (const size_t end : stage.firstBlockEnd)
    {
        const size_t firstHeard = end + stage.reach > silent ? 0 : (silent - stage.reach - end) / stage.blockSize + 1;
        const size_t blockEnd = end + std::max (segment, firstHeard) * stage.blockSize;
        deadline = std::min (deadline, blockEnd > stage.computedEarly ? blockEnd - stage.computedEarly : 1);
    }
    return deadline;
}

// Earliest deadline first; stage order among equals (and without deadlines).
// Null when nothing is left.
const TwoStageFFTConvolver::StageUpdate* TwoStageFFTConvolver::nextStageToUpdate() const
{
    const StageUpdate* best = nullptr;
    size_t bestDeadline = 0;
    for (const StageUpdate& stage : stageUpdates)
    {
        if (stage.convolver == nullptr || stage.next >= stage.segments)
            continue;
        const size_t deadline = segmentDeadline (stage, stage.next);
        if (best == nullptr || deadline < bestDeadline)
        {
            best = &stage;
            bestDeadline = deadline;
        }
    }
    return best;
}

bool TwoStageFFTConvolver::updateStep (size_t budget)
{
    size_t spent = 0;
    while (const StageUpdate* next = nextStageToUpdate())
    {
        if (spent != 0 && spent + next->costPerSegment > budget)
            break;
        StageUpdate& stage = stageUpdates[next - stageUpdates];
        updateNextSegment (stage);
        spent += stage.costPerSegment;
    }
    return ! isUpdating();
}

size_t TwoStageFFTConvolver::updateCostDueWithin (size_t inputSamples) const
{
    const size_t horizon = updateInputCount + inputSamples;
    size_t cost = 0;
    for (const StageUpdate& stage : stageUpdates)
    {
        if (stage.convolver == nullptr)
            continue;
        for (size_t j = stage.next; j < stage.segments && segmentDeadline (stage, j) <= horizon; ++j)
            cost += stage.costPerSegment;
    }
    return cost;
}

size_t TwoStageFFTConvolver::nextUpdateStepCost() const
{
    const StageUpdate* stage = nextStageToUpdate();
    return stage != nullptr ? stage->costPerSegment : 0;
}

bool TwoStageFFTConvolver::isUpdating() const
{
    for (const StageUpdate& stage : stageUpdates)
        if (stage.convolver != nullptr && stage.next < stage.segments)
            return true;
    return false;
}

size_t TwoStageFFTConvolver::pendingUpdateCost() const
{
    size_t cost = 0;
    for (const StageUpdate& stage : stageUpdates)
        if (stage.convolver != nullptr)
            cost += (stage.segments - stage.next) * stage.costPerSegment;
    return cost;
}

void TwoStageFFTConvolver::setTailScheduling (TailScheduling scheduling)
{
    if (scheduling == tailScheduling)
        return;
    completeSpreadBlock();
    tailScheduling = scheduling;
}

// One step of the spread second tail stage, run at every head-block boundary
// of the tail block: step j brings the handed-over block's work to
// (j + 1) / steps of the whole, so the last step (the boundary where the next
// hand-over happens) completes it.
void TwoStageFFTConvolver::spreadTailStep()
{
    if (! tailBlockPending)
        return;
    const size_t steps = tailBlockSize / headBlockSize;
    const size_t step = tailInputFill / headBlockSize - 1;
    if (! tailBlockBegun)
    {
        SteppedBlock (tailConvolver).begin (backgroundInput.get(), tailOutput.get());
        tailBlockBegun = true;
    }
    SteppedBlock block (tailConvolver);
    block.advance (block.workUnits() * (step + 1) / steps);
    if (step + 1 == steps)
        tailBlockPending = false;
}

// Runs whatever is left of a spread block at once; tailOutput only has to be
// ready at the next hand-over, so finishing early changes nothing.
void TwoStageFFTConvolver::completeSpreadBlock()
{
    if (! tailBlockPending)
        return;
    SteppedBlock block (tailConvolver);
    if (! tailBlockBegun)
        block.begin (backgroundInput.get(), tailOutput.get());
    block.advance (block.workUnits());
    tailBlockPending = false;
}

void TwoStageFFTConvolver::process (const float* input, float* output, size_t len)
{
    assert (len == 0 || (input != nullptr && output != nullptr));
    assert (len == 0 || input + len <= output || output + len <= input);
    updateInputCount += len;
    headConvolver.process (input, output, len);
    if (tailInput.size() == 0 || len == 0)
        return;

    const size_t h = headBlockSize;
    const size_t t = tailBlockSize;
    size_t processed = 0;
    while (processed < len)
    {
        const size_t n = std::min (h - (tailInputFill % h), len - processed);

        const size_t m = lateHeadStart;
        if (lateReady.size() > 0)
            addInto (output + processed, lateReady.get() + tailInputFill % m, n);
        if (tailReady.size() > 0)
            addInto (output + processed, tailReady.get() + readyPosition, n);
        readyPosition += n;

        std::memcpy (tailInput.get() + tailInputFill, input + processed, n * sizeof (float));
        tailInputFill += n;

        if (lateReady.size() > 0 && tailInputFill % m == 0)
        {
            lateConvolver.process (tailInput.get() + tailInputFill - m, lateOutput.get(), m);
            lateReady.swap (lateOutput);
        }

        const bool tailStage = tailReady.size() > 0 && backgroundInput.size() == t && tailOutput.size() == t;
        if (tailStage && tailScheduling == TailScheduling::Spread && tailInputFill % h == 0)
            spreadTailStep();

        if (tailStage && tailInputFill == t)
        {
            if (tailScheduling == TailScheduling::Spread)
            {
                tailReady.swap (tailOutput);
                backgroundInput.copyFrom (tailInput);
                tailBlockPending = true;
                tailBlockBegun = false;
            }
            else
            {
                waitForBackgroundProcessing();
                tailReady.swap (tailOutput);
                backgroundInput.copyFrom (tailInput);
                startBackgroundProcessing();
            }
        }

        if (tailInputFill == t)
        {
            tailInputFill = 0;
            readyPosition = 0;
        }
        processed += n;
    }
}

void TwoStageFFTConvolver::startBackgroundProcessing() { doBackgroundProcessing(); }

void TwoStageFFTConvolver::waitForBackgroundProcessing() {}

void TwoStageFFTConvolver::doBackgroundProcessing()
{
    tailConvolver.process (backgroundInput.get(), tailOutput.get(), tailBlockSize);
}

} // namespace fftconvolver

#include "fftconvolver/TwoStageFFTConvolver.h"

#include "fftconvolver/NextPowerOfTwo.h"

#include <algorithm>
#include <cstring>

namespace fftconvolver
{

namespace
{
void addInto(float* __restrict out, const float* __restrict in, size_t n)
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
    lateHeadConvolver.reset();
    lateHeadOutput.clear();
    lateHeadReady.clear();
    lateHeadStart = 0;
    firstTailConvolver.reset();
    tailConvolver.reset();
    firstTailOutput.clear();
    firstTailReady.clear();
    tailOutput.clear();
    tailReady.clear();
    tailInput.clear();
    backgroundInput.clear();
    stretchInput.clear();
    stretchOutput.clear();
    stretchSpectrum.clear();
    stretchForward.init(0);
    stretchInverse.init(0);
    headIrLength = 0;
    firstTailIrLength = 0;
    tailIrLength = 0;
    tailInputFill = 0;
    readyPosition = 0;
    hasLateHead = false;
    hasFirstTail = false;
    hasTail = false;
    tailBlockPending = false;
    tailBlockBegun = false;
    firstTailBlockPending = false;
    for (StageUpdate& stage : stageUpdates)
        stage = {};
    updateHasDeadlines = false;
}

// An eighth of the tail block, when that is more than a head block.
size_t TwoStageFFTConvolver::lateHeadStartFor(size_t headSize, size_t tailSize)
{
    return tailSize / 8 > headSize ? tailSize / 8 : tailSize;
}

bool TwoStageFFTConvolver::init(size_t headSize, size_t tailSize, const float* ir, size_t irLen)
{
    return init(headSize, tailSize, ir, irLen, nullptr);
}

bool TwoStageFFTConvolver::init(size_t headSize, size_t tailSize, const float* ir, size_t irLen, SpectrumPool* tailPool)
{
    reset();
    if (headSize == 0 || tailSize == 0)
        return false;
    const size_t lo = std::min(headSize, tailSize);
    const size_t hi = std::max(headSize, tailSize);
    if (irLen == 0)
        return true;

    headBlockSize = NextPowerOfTwo(lo);
    tailBlockSize = NextPowerOfTwo(hi);
    const size_t t = tailBlockSize;

    lateHeadStart = lateHeadStartFor(headBlockSize, t);
    const size_t m = lateHeadStart;

    headIrLength = std::min(t, irLen);
    headConvolver.init(headBlockSize, ir, std::min(m, headIrLength));

    if (headIrLength > m)
        lateHeadConvolver.init(m, ir != nullptr ? ir + m : nullptr, headIrLength - m);

    if (irLen > t)
    {
        firstTailIrLength = std::min(irLen - t, t);
        firstTailConvolver.init(m, ir != nullptr ? ir + t : nullptr, firstTailIrLength);
    }

    if (irLen > 2 * t)
    {
        tailIrLength = irLen - 2 * t;
        tailConvolver.init(t, ir != nullptr ? ir + 2 * t : nullptr, tailIrLength, tailPool);
    }

    sizeStageBuffers(headIrLength > m, irLen > t, irLen > 2 * t);
    return true;
}

// The time-domain blocks the tail stages hand over, once the stages exist.
void TwoStageFFTConvolver::sizeStageBuffers(bool withLateHead, bool withFirstTail, bool withTail)
{
    const size_t t = tailBlockSize;
    hasLateHead = withLateHead;
    hasFirstTail = withFirstTail;
    hasTail = withTail;

    if (hasLateHead)
    {
        lateHeadOutput.resize(lateHeadStart);
        lateHeadReady.resize(lateHeadStart);
    }

    if (hasFirstTail)
    {
        firstTailOutput.resize(t);
        firstTailReady.resize(t);
    }

    if (hasTail)
    {
        tailOutput.resize(t);
        tailReady.resize(t);
        backgroundInput.resize(t);
    }

    if (hasLateHead || hasFirstTail || hasTail)
        tailInput.resize(t);
    tailInputFill = 0;
    readyPosition = 0;
}

bool TwoStageFFTConvolver::initFollowing(TwoStageFFTConvolver& source)
{
    return initFollowing(source, nullptr);
}

bool TwoStageFFTConvolver::initFollowing(TwoStageFFTConvolver& source, SpectrumPool* tailPool)
{
    reset();
    if (source.headBlockSize == 0 || source.isFollowing())
        return false;

    headBlockSize = source.headBlockSize;
    tailBlockSize = source.tailBlockSize;
    lateHeadStart = source.lateHeadStart;
    headIrLength = source.headIrLength;
    firstTailIrLength = source.firstTailIrLength;
    tailIrLength = source.tailIrLength;

    headConvolver.initFollowing(source.headConvolver);
    if (source.hasLateHead)
        lateHeadConvolver.initFollowing(source.lateHeadConvolver);
    if (source.hasFirstTail)
        firstTailConvolver.initFollowing(source.firstTailConvolver);
    if (source.hasTail)
        tailConvolver.initFollowing(source.tailConvolver, tailPool);
    sizeStageBuffers(source.hasLateHead, source.hasFirstTail, source.hasTail);

    if (source.follower != nullptr)
        source.follower->reset();
    responseSource = &source;
    source.follower = this;
    return true;
}

void TwoStageFFTConvolver::borrowTailInputSpectra(SpectrumPool& pool)
{
    if (hasTail)
        tailConvolver.borrowInputSpectra(pool);
}

bool TwoStageFFTConvolver::update(const float* ir, const float* fallbackIr, size_t irLen)
{
    if (irLen == 0)
        return true;
    if (isFollowing())
        return false;
    // The synchronous form convolved the handed-over block with the response
    // in force at the hand-over; finish it before the response changes, in
    // the follower too.
    completeSpreadBlock();
    completeFirstTailBlock();
    if (follower != nullptr)
    {
        follower->completeSpreadBlock();
        follower->completeFirstTailBlock();
    }
    beginUpdate(ir, fallbackIr, irLen);
    while (isUpdating())
        updateStep(~size_t{0});
    return true;
}

void TwoStageFFTConvolver::planStageUpdate(StageUpdate& stage, FFTConvolver& convolver, const float* ir,
                                           size_t irLen)
{
    stage.convolver = &convolver;
    stage.ir = ir;
    stage.irLen = irLen;
    stage.segments = std::min(convolver.segmentsNeeded(irLen), convolver.getSegmentCapacity());
    stage.next = 0;
    stage.costPerSegment = 2 * convolver.getBlockSize();
}

// Which span of which response each stage takes: a stage the new response
// reaches takes its own span; one it does not reach is refilled from the
// fallback with the length it had.
void TwoStageFFTConvolver::beginUpdate(const float* ir, const float* fallbackIr, size_t irLen)
{
    for (StageUpdate& stage : stageUpdates)
        stage = {};
    updateHasDeadlines = false;
    if (irLen == 0 || tailBlockSize == 0 || isFollowing())
        return;
    const size_t t = tailBlockSize;

    const size_t m = lateHeadStart;

    // The head section takes the new response alone, zeros beyond its end:
    // a late head it does not reach falls silent at once.
    headIrLength = std::min(t, irLen);
    planStageUpdate(stageUpdates[0], headConvolver, ir, std::min(m, headIrLength));
    if (headIrLength > m)
        planStageUpdate(stageUpdates[1], lateHeadConvolver, ir + m, headIrLength - m);
    else if (hasLateHead)
        lateHeadConvolver.updateSegments(ir, 0, 0, 0);

    if (irLen > t)
    {
        firstTailIrLength = std::min(irLen - t, t);
        planStageUpdate(stageUpdates[2], firstTailConvolver, ir + t, firstTailIrLength);
    }
    else if (hasFirstTail)
    {
        planStageUpdate(stageUpdates[2], firstTailConvolver, fallbackIr + t, firstTailIrLength);
    }

    if (irLen > 2 * t)
    {
        tailIrLength = irLen - 2 * t;
        planStageUpdate(stageUpdates[3], tailConvolver, ir + 2 * t, tailIrLength);
    }
    else if (hasTail)
    {
        planStageUpdate(stageUpdates[3], tailConvolver, fallbackIr + 2 * t, tailIrLength);
    }
}

void TwoStageFFTConvolver::beginUpdate(const float* ir, const float* fallbackIr, size_t irLen, size_t silentSamples)
{
    beginUpdate(ir, fallbackIr, irLen);
    if (!isUpdating())
        return;
    updateHasDeadlines = true;
    updateSilentSamples = silentSamples;
    updateInputCount = 0;

    // What a block's products reach: the head's, computed as its samples
    // come, its own block and, through the overlap, the next; the late
    // head's, computed once the block is complete, the next two blocks of M;
    // the first tail's, a tail block later, that block of M and the next;
    // the second tail's, two tail blocks later, a tail block and the next.
    const size_t h = headBlockSize;
    const size_t m = lateHeadStart;
    const size_t t = tailBlockSize;
    planDeadlines(stageUpdates[0], h, 2 * h, h - 1);
    planDeadlines(stageUpdates[1], m, 2 * m, 0);
    planDeadlines(stageUpdates[2], m, t + m, 0);
    planDeadlines(stageUpdates[3], t, 3 * t, 0);
}

void TwoStageFFTConvolver::planDeadlines(StageUpdate& stage, size_t blockSize, size_t reach, size_t computedEarly) const
{
    stage.blockSize = blockSize;
    stage.reach = reach;
    stage.computedEarly = computedEarly;
    const size_t fills[2] = {tailInputFill, follower != nullptr ? follower->tailInputFill : tailInputFill};
    for (size_t k = 0; k < 2; ++k)
        stage.firstBlockEnd[k] = blockSize - fills[k] % blockSize;
}

// Counted in input samples from the update's start. The first block holding
// new input ends at firstBlockEnd; segment j convolves it in the block that
// ends j blocks later, and new input in every block after. A block's
// products reach output up to `reach` past its end, are computed when it
// ends (from `computedEarly` samples before), and matter once what they
// reach is heard.
size_t TwoStageFFTConvolver::segmentDeadline(const StageUpdate& stage, size_t segment) const
{
    if (!updateHasDeadlines)
        return 0;
    const size_t silent = updateSilentSamples;
    size_t deadline = ~size_t{0};
    for (const size_t end : stage.firstBlockEnd)
    {
        const size_t firstHeard = end + stage.reach > silent ? 0 : (silent - stage.reach - end) / stage.blockSize + 1;
        const size_t blockEnd = end + std::max(segment, firstHeard) * stage.blockSize;
        deadline = std::min(deadline, blockEnd > stage.computedEarly ? blockEnd - stage.computedEarly : 1);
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
        const size_t deadline = segmentDeadline(stage, stage.next);
        if (best == nullptr || deadline < bestDeadline)
        {
            best = &stage;
            bestDeadline = deadline;
        }
    }
    return best;
}

bool TwoStageFFTConvolver::updateStep(size_t budget)
{
    size_t spent = 0;
    while (const StageUpdate* next = nextStageToUpdate())
    {
        if (spent != 0 && spent + next->costPerSegment > budget)
            break;
        StageUpdate& stage = stageUpdates[next - stageUpdates];
        stage.convolver->updateSegments(stage.ir, stage.irLen, stage.next, 1);
        ++stage.next;
        spent += stage.costPerSegment;
    }
    return !isUpdating();
}

size_t TwoStageFFTConvolver::updateCostDueWithin(size_t inputSamples) const
{
    const size_t horizon = updateInputCount + inputSamples;
    size_t cost = 0;
    for (const StageUpdate& stage : stageUpdates)
    {
        if (stage.convolver == nullptr)
            continue;
        for (size_t j = stage.next; j < stage.segments && segmentDeadline(stage, j) <= horizon; ++j)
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

void TwoStageFFTConvolver::setTailScheduling(TailScheduling scheduling)
{
    if (scheduling == tailScheduling)
        return;
    completeSpreadBlock();
    completeFirstTailBlock();
    tailScheduling = scheduling;
}

// One step of the spread second tail stage, run at every head-block boundary
// of the tail block: step j brings the handed-over block's work to
// (j + 1) / steps of the whole, so the last step (the boundary where the next
// hand-over happens) completes it.
void TwoStageFFTConvolver::spreadTailStep()
{
    if (!tailBlockPending)
        return;
    const size_t steps = tailBlockSize / headBlockSize;
    const size_t step = tailInputFill / headBlockSize - 1;
    if (!tailBlockBegun)
    {
        tailConvolver.beginBlock(backgroundInput.get(), tailOutput.get());
        tailBlockBegun = true;
    }
    tailConvolver.advanceBlock(tailConvolver.blockWorkUnits() * (step + 1) / steps);
    if (step + 1 == steps)
        tailBlockPending = false;
}

// The first tail stage's block, when spread, is divided over the head blocks
// of the next block of M: its output is heard a whole tail block after its
// input, at least M later. The block of the last M of a tail block goes on
// after the hand-over into the same memory, now firstTailReady, at offsets
// read only T - M later.
bool TwoStageFFTConvolver::spreadsFirstTail() const
{
    return tailScheduling == TailScheduling::Spread && 2 * lateHeadStart <= tailBlockSize;
}

void TwoStageFFTConvolver::spreadFirstTailStep()
{
    if (!firstTailBlockPending)
        return;
    const size_t steps = lateHeadStart / headBlockSize;
    const size_t step = ((tailInputFill - 1) % lateHeadStart) / headBlockSize;
    firstTailConvolver.advanceBlock(firstTailConvolver.blockWorkUnits() * (step + 1) / steps);
    if (step + 1 == steps)
        firstTailBlockPending = false;
}

void TwoStageFFTConvolver::completeFirstTailBlock()
{
    if (!firstTailBlockPending)
        return;
    firstTailConvolver.advanceBlock(firstTailConvolver.blockWorkUnits());
    firstTailBlockPending = false;
}

// Runs whatever is left of a spread block at once; tailOutput only has to be
// ready at the next hand-over, so finishing early changes nothing.
void TwoStageFFTConvolver::completeSpreadBlock()
{
    if (!tailBlockPending)
        return;
    if (!tailBlockBegun)
        tailConvolver.beginBlock(backgroundInput.get(), tailOutput.get());
    tailConvolver.advanceBlock(tailConvolver.blockWorkUnits());
    tailBlockPending = false;
}

void TwoStageFFTConvolver::process(const float* input, float* output, size_t len)
{
    updateInputCount += len;
    headConvolver.process(input, output, len);
    if (tailInput.size() == 0 || len == 0)
        return;

    const size_t h = headBlockSize;
    const size_t t = tailBlockSize;
    size_t processed = 0;
    while (processed < len)
    {
        const size_t n = std::min(h - (tailInputFill % h), len - processed);

        const size_t m = lateHeadStart;
        if (lateHeadReady.size() > 0)
            addInto(output + processed, lateHeadReady.get() + tailInputFill % m, n);
        if (firstTailReady.size() > 0)
            addInto(output + processed, firstTailReady.get() + readyPosition, n);
        if (tailReady.size() > 0)
            addInto(output + processed, tailReady.get() + readyPosition, n);
        readyPosition += n;

        std::memcpy(tailInput.get() + tailInputFill, input + processed, n * sizeof(float));
        tailInputFill += n;

        if (tailInputFill % h == 0)
            spreadFirstTailStep();

        if (tailInputFill % m == 0)
        {
            const size_t start = tailInputFill - m;
            if (lateHeadReady.size() > 0)
            {
                lateHeadConvolver.process(tailInput.get() + start, lateHeadOutput.get(), m);
                lateHeadReady.swap(lateHeadOutput);
            }
            if (firstTailReady.size() > 0)
            {
                completeFirstTailBlock();
                if (spreadsFirstTail())
                {
                    firstTailConvolver.beginBlock(tailInput.get() + start, firstTailOutput.get() + start);
                    firstTailBlockPending = true;
                }
                else
                {
                    firstTailConvolver.process(tailInput.get() + start, firstTailOutput.get() + start, m);
                }
                if (tailInputFill == t)
                    firstTailReady.swap(firstTailOutput);
            }
        }

        const bool tailStage = tailReady.size() > 0 && backgroundInput.size() == t && tailOutput.size() == t;
        if (tailStage && tailScheduling == TailScheduling::Spread && tailInputFill % h == 0)
            spreadTailStep();

        if (tailStage && tailInputFill == t)
        {
            if (tailScheduling == TailScheduling::Spread)
            {
                tailReady.swap(tailOutput);
                backgroundInput.copyFrom(tailInput);
                tailBlockPending = true;
                tailBlockBegun = false;
            }
            else
            {
                waitForBackgroundProcessing();
                tailReady.swap(tailOutput);
                backgroundInput.copyFrom(tailInput);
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
    tailConvolver.process(backgroundInput.get(), tailOutput.get(), tailBlockSize);
}

} // namespace fftconvolver

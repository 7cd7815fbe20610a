#include "fftconvolver/ResponseUpdate.h"

#include "fftconvolver/ThreeStageConvolver.h"

#include <algorithm>

namespace VEN::fftconvolver
{

void ResponseUpdate::planStage (StageUpdate& stage, FFTConvolver& stageConvolver, const float* ir, size_t irLen)
{
    stage.convolver = &stageConvolver;
    stage.ir = ir;
    stage.irLen = irLen;
    stage.segments = std::min (segmentsFor (irLen, stageConvolver.getBlockSize()), stageConvolver.getSegmentCapacity());
    stage.next = 0;
    stage.costPerSegment = 2 * stageConvolver.getBlockSize();
    stage.secondFrom = stage.segments;
}

void ResponseUpdate::begin (const float* ir, const float* fallbackIr, size_t irLen)
{
    cancel();
    auto& c = convolver;
    if (irLen == 0 || c.layout.tailBlockSize == 0 || c.isFollowing())
        return;
    const size_t t = c.layout.tailBlockSize;
    const size_t m = c.layout.lateStart;
    const size_t e = c.layout.earlyStart;

    planStage (plan.stages[0], c.headConvolver, ir, std::min (e, irLen));

    // An early part the new response does not reach falls silent at once.
    if (c.layout.reachesEarly)
    {
        StageUpdate& early = plan.stages[1];
        planStage (early, c.earlyConvolver, ir + e, irLen > e ? std::min (irLen, m) - e : 0);
        if (early.segments == 0)
            c.earlyConvolver.setSegmentCount (0);
    }

    if (c.layout.reachesLate)
    {
        StageUpdate& late = plan.stages[2];
        const size_t headPart = irLen > m ? std::min (irLen, t) - m : 0;
        const float* tailStart = nullptr;
        if (irLen > t)
        {
            c.tailStartLength = std::min (irLen - t, t);
            tailStart = ir + t;
        }
        const bool refill = irLen <= t && c.layout.reachesTailStart;
        if (refill && fallbackIr != nullptr)
            tailStart = fallbackIr + t;

        planStage (late, c.lateConvolver, ir + m, headPart);
        if (tailStart != nullptr || refill)
        {
            late.secondIr = tailStart;
            late.secondIrLen = c.tailStartLength;
            late.secondFrom = (t - m) / m;
            late.segments = std::min (late.secondFrom + segmentsFor (c.tailStartLength, m), c.lateConvolver.getSegmentCapacity());
        }
        // A late stage the new response does not reach falls silent at once.
        if (late.segments == 0)
            c.lateConvolver.setSegmentCount (0);
    }

    if (irLen > 2 * t)
    {
        c.tailLength = irLen - 2 * t;
        planStage (plan.stages[3], c.tailConvolver, ir + 2 * t, c.tailLength);
    }
    else if (c.layout.reachesTail)
    {
        planStage (plan.stages[3], c.tailConvolver, fallbackIr != nullptr ? fallbackIr + 2 * t : nullptr, c.tailLength);
    }
}

void ResponseUpdate::updateNextSegment (StageUpdate& stage)
{
    const size_t j = stage.next++;
    if (j == 0)
        stage.convolver->setSegmentCount (stage.segments);
    if (j < stage.secondFrom)
        stage.convolver->updateSegmentFrom (stage.ir, stage.irLen, j, j);
    else
        stage.convolver->updateSegmentFrom (stage.secondIr, stage.secondIrLen, j - stage.secondFrom, j);
}

void ResponseUpdate::begin (const float* ir, const float* fallbackIr, size_t irLen, size_t silentSamples)
{
    begin (ir, fallbackIr, irLen);
    if (! isRunning())
        return;
    plan.hasDeadlines = true;
    plan.silentSamples = silentSamples;
    plan.inputCount = 0;

    // What a block's products reach: the head's, computed as its samples
    // come, its own block and, through the overlap, the next; the early
    // part's and the late stage's, computed once the block is complete, the
    // next two of their blocks; the tail stage's, two tail blocks later, a
    // tail block and the next.
    const auto& layout = convolver.layout;
    const size_t h = layout.headBlockSize;
    const size_t e = layout.earlyStart;
    const size_t m = layout.lateStart;
    const size_t t = layout.tailBlockSize;
    planDeadlines (plan.stages[0], h, 2 * h, h - 1);
    planDeadlines (plan.stages[1], e, 2 * e, 0);
    planDeadlines (plan.stages[2], m, 2 * m, 0);
    planDeadlines (plan.stages[3], t, 3 * t, 0);
}

void ResponseUpdate::planDeadlines (StageUpdate& stage, size_t blockSize, size_t reach, size_t computedEarly) const
{
    stage.blockSize = blockSize;
    stage.reach = reach;
    stage.computedEarly = computedEarly;
    const size_t fill = convolver.running.tailInputFill;
    const size_t fills[2] = { fill, convolver.follower != nullptr ? convolver.follower->running.tailInputFill : fill };
    for (size_t k = 0; k < 2; ++k)
        stage.firstBlockEnd[k] = blockSize - fills[k] % blockSize;
}

// Counted in input samples from the update's start. The first block holding
// new input ends at firstBlockEnd; segment j convolves it in the block that
// ends j blocks later, and new input in every block after. A block's
// products reach output up to `reach` past its end, are computed when it
// ends (from `computedEarly` samples before), and matter once what they
// reach is heard.
size_t ResponseUpdate::segmentDeadline (const StageUpdate& stage, size_t segment) const
{
    if (! plan.hasDeadlines)
        return 0;
    const size_t silent = plan.silentSamples;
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
const ResponseUpdate::StageUpdate* ResponseUpdate::nextStage() const
{
    const StageUpdate* best = nullptr;
    size_t bestDeadline = 0;
    for (const StageUpdate& stage : plan.stages)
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

bool ResponseUpdate::step (size_t budget)
{
    size_t spent = 0;
    while (const StageUpdate* next = nextStage())
    {
        if (spent != 0 && spent + next->costPerSegment > budget)
            break;
        StageUpdate& stage = plan.stages[next - plan.stages];
        updateNextSegment (stage);
        spent += stage.costPerSegment;
    }
    return ! isRunning();
}

size_t ResponseUpdate::costDueWithin (size_t inputSamples) const
{
    const size_t horizon = plan.inputCount + inputSamples;
    size_t cost = 0;
    for (const StageUpdate& stage : plan.stages)
    {
        if (stage.convolver == nullptr)
            continue;
        for (size_t j = stage.next; j < stage.segments && segmentDeadline (stage, j) <= horizon; ++j)
            cost += stage.costPerSegment;
    }
    return cost;
}

size_t ResponseUpdate::nextStepCost() const
{
    const StageUpdate* stage = nextStage();
    return stage != nullptr ? stage->costPerSegment : 0;
}

bool ResponseUpdate::isRunning() const
{
    for (const StageUpdate& stage : plan.stages)
        if (stage.convolver != nullptr && stage.next < stage.segments)
            return true;
    return false;
}

size_t ResponseUpdate::pendingCost() const
{
    size_t cost = 0;
    for (const StageUpdate& stage : plan.stages)
        if (stage.convolver != nullptr)
            cost += (stage.segments - stage.next) * stage.costPerSegment;
    return cost;
}

} // namespace VEN::fftconvolver

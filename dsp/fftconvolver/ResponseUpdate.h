// A new response for a ThreeStageConvolver, transformed in bounded steps so
// that a load can be spread over many calls: begin only records the request
// (ir and fallbackIr must stay valid until it completes); each step
// transforms response segments, head stage first, as long as their
// transform lengths (2H, 2E, 2M or 2T samples each) fit in its budget, but
// always at least one, and reports whether all are done. While it runs,
// every stage convolves with a mix of old and new segments. All on the
// audio thread.
//
// Which span of which response each stage takes: the head section [0, T)
// takes the new response alone, zeros beyond its end; the start of the tail
// section [T, 2T) and the tail stage take their spans of the new response
// where it reaches them, and are otherwise refilled from the fallback with
// the length they had. The late stage holds the head section's end and the
// tail section's start, so its segments come from two places.
#pragma once

#include <cstddef>

namespace VEN::fftconvolver
{

class FFTConvolver;
class ThreeStageConvolver;

class ResponseUpdate
{
public:
    explicit ResponseUpdate (ThreeStageConvolver& owner) : convolver (owner) {}
    ResponseUpdate (const ResponseUpdate&) = delete;
    ResponseUpdate& operator= (const ResponseUpdate&) = delete;

    // Without deadlines: steps take the stages in order.
    void begin (const float* ir, const float* fallbackIr, size_t irLen);

    // For a caller that does not hear the output of the next `silentSamples`
    // input samples (a slot fading in): each segment then has a deadline,
    // the input sample from which on it takes part in output that is heard,
    // convolving input that arrived after this call, and steps take the
    // segments in deadline order rather than stage by stage. Input from
    // before the call meets the new segments only as they come (its output,
    // with the old ones, was partly computed already).
    void begin (const float* ir, const float* fallbackIr, size_t irLen, size_t silentSamples);

    bool step (size_t budget);
    bool isRunning() const;
    // Transform samples left to the update in progress.
    size_t pendingCost() const;
    // Transform samples whose deadlines fall within the next `inputSamples`
    // samples, so must be done before they are processed; without
    // deadlines, all that is left.
    size_t costDueWithin (size_t inputSamples) const;
    // The transform samples step would spend first (0 when done).
    size_t nextStepCost() const;

private:
    friend class ThreeStageConvolver;

    struct StageUpdate
    {
        FFTConvolver* convolver = nullptr;
        const float* ir = nullptr;
        size_t irLen = 0;
        size_t segments = 0;
        size_t next = 0;
        size_t costPerSegment = 0;
        // A response from two sections (the late stage): segments from
        // secondFrom on are those of (secondIr, secondIrLen).
        size_t secondFrom = 0;
        const float* secondIr = nullptr;
        size_t secondIrLen = 0;
        // Deadlines (see segmentDeadline): the stage's block size, how far
        // past a block's end its products reach the output, how long before
        // its end it begins to be computed, and where the first block with
        // input from after the update's start ends, for the convolver and
        // for its follower.
        size_t blockSize = 0;
        size_t reach = 0;
        size_t computedEarly = 0;
        size_t firstBlockEnd[2] = { 0, 0 };
    };

    // What a new update or a reset clears.
    struct Plan
    {
        StageUpdate stages[4]; // head, its early part, late, tail
        bool hasDeadlines = false;
        size_t silentSamples = 0;
        size_t inputCount = 0; // input samples processed since the update began
    };

    void cancel() { plan = {}; }
    void inputProcessed (size_t samples) { plan.inputCount += samples; }
    static void planStage (StageUpdate& stage, FFTConvolver& stageConvolver, const float* ir, size_t irLen);
    static void updateNextSegment (StageUpdate& stage);
    void planDeadlines (StageUpdate& stage, size_t blockSize, size_t reach, size_t computedEarly) const;
    size_t segmentDeadline (const StageUpdate& stage, size_t segment) const;
    const StageUpdate* nextStage() const;

    ThreeStageConvolver& convolver;
    Plan plan;
};

} // namespace VEN::fftconvolver

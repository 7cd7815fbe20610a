// Zero-latency convolver for long responses, in three stages: the head stage,
// with the short block size H, covers [0, M); the late stage, with block M,
// covers [M, 2T), each block convolved once it is complete and heard from
// the next; the tail stage, with the long block size T, covers [2T, end) two
// tail blocks ahead. M is T / 8 where that is more than H, else T. The head
// section [0, T) and the first tail section [T, 2T) keep their own update
// rules (see update), though the late stage holds parts of both.
#pragma once

#include "fftconvolver/Buffer.h"
#include "fftconvolver/FFTConvolver.h"
#include "fftconvolver/Stretcher.h"

#include <cstddef>

namespace fftconvolver
{

class TwoStageFFTConvolver
{
public:
    TwoStageFFTConvolver();
    virtual ~TwoStageFFTConvolver();
    TwoStageFFTConvolver (const TwoStageFFTConvolver&) = delete;
    TwoStageFFTConvolver& operator= (const TwoStageFFTConvolver&) = delete;

    // The two block sizes may come in either order; each is rounded up to a
    // power of two. False only when one of them is 0. A null ir stands for
    // irLen zeros (nothing is transformed).
    bool init (size_t headBlockSize, size_t tailBlockSize, const float* ir, size_t irLen);

    // Convolves its own input with the response of `source`, which keeps the
    // only copy of the response spectra: responses go to the source (init,
    // update), and this one follows from its next call on. Same block sizes
    // and stages as the source; each source has at most one follower, and
    // re-initialising or resetting the source empties it. False when the
    // source is empty.
    bool initFollowing (TwoStageFFTConvolver& source);
    // Both, with the second tail stage's input history borrowed from
    // `tailPool` from the start (as borrowTailInputSpectra would, without a
    // ring of its own made first); null: an own ring. With a
    // `tailResponsePool`, the second tail stage borrows its response spectra
    // too, as many as the response it holds needs (see FFTConvolver::init).
    bool init (size_t headBlockSize, size_t tailBlockSize, const float* ir, size_t irLen, SpectrumPool* tailPool,
               SpectrumPool* tailResponsePool = nullptr);
    bool initFollowing (TwoStageFFTConvolver& source, SpectrumPool* tailPool);
    bool isFollowing() const { return responseSource != nullptr; }

    // The second tail stage keeps its input history in spectra borrowed from
    // `pool` (see FFTConvolver::borrowInputSpectra). Call after init or
    // initFollowing.
    void borrowTailInputSpectra (SpectrumPool& pool);

    // The second tail stage's borrowed response spectra go back (see
    // FFTConvolver::releaseResponse): once a response has rung out.
    void releaseTailResponse() { tailConvolver.releaseResponse(); }

    // Swaps in a new response without rebuilding. A stage the new response
    // does not reach keeps running with the same span of fallbackIr (null:
    // zeros, which borrowed spectra hold by holding none). A
    // spread second-tail block in progress is completed first (with the old
    // response, as the synchronous form had already done), and a step-wise
    // update in progress is cancelled.
    bool update (const float* ir, const float* fallbackIr, size_t irLen);

    // The same update in bounded steps, so a load can be spread over many
    // calls: beginUpdate only records the request (ir and fallbackIr must
    // stay valid until it completes); each updateStep transforms response
    // segments, head stage first, as long as their transform lengths (2H or
    // 2T samples each) fit in budget samples, but always at least one, and
    // reports whether all are done. While it runs, every stage convolves
    // with a mix of old and new segments.
    void beginUpdate (const float* ir, const float* fallbackIr, size_t irLen);
    bool updateStep (size_t budget);
    bool isUpdating() const;
    // Transform samples left to the step-wise update in progress.
    size_t pendingUpdateCost() const;

    // The same update for a caller that does not hear the output of the
    // next `silentSamples` input samples (a slot fading in): each segment
    // then has a deadline, the input sample from which on it takes part in
    // output that is heard, convolving input that arrived after this call,
    // and updateStep takes the segments in deadline order rather than
    // stage by stage. Input from before the call meets the new segments only
    // as they come (its output, with the old ones, was partly computed
    // already).
    void beginUpdate (const float* ir, const float* fallbackIr, size_t irLen, size_t silentSamples);
    // Transform samples of the update in progress whose deadlines fall within
    // the next `inputSamples` samples, so must be done before they are
    // processed; without deadlines, all that is left.
    size_t updateCostDueWithin (size_t inputSamples) const;
    // The transform samples updateStep would spend first (0 when done).
    size_t nextUpdateStepCost() const;

    // Frequency-domain resampling by ratio; the result (2M samples, M the
    // power of two at or above irLen * ratio) lives until the next stretch,
    // init, reset or destruction.
    const float* stretch (const float* ir, size_t irLen, double ratio) { return stretcher.stretch (ir, irLen, ratio); }
    // Number of samples behind the pointer the last stretch returned.
    size_t getStretchLength() const { return stretcher.getStretchLength(); }

    // input and output must not overlap.
    void process (const float* input, float* output, size_t len);

    // How the second tail stage's block is computed. Spread (the default)
    // divides it over the calling thread's calls of the following tail
    // block: at every head-block boundary an equal share of its work (the
    // forward transform's passes, then the multiply-accumulate, then the
    // inverse transform's passes), so no single call carries the whole
    // block. Hooks computes it at once through the background hooks, as a
    // worker-thread subclass needs. Both give bit-identical output.
    // Switching completes a block in progress.
    enum class TailScheduling
    {
        Spread,
        Hooks
    };
    void setTailScheduling (TailScheduling scheduling);
    TailScheduling getTailScheduling() const { return tailScheduling; }

    // Work counters of the second tail stage (instrumentation).
    const FFTConvolver::WorkCounters& getTailWorkCounters() const { return tailConvolver.getWorkCounters(); }

    void reset();

    size_t getHeadBlockSize() const { return headBlockSize; }
    size_t getTailBlockSize() const { return tailBlockSize; }
    bool hasFirstTailStage() const { return hasFirstTail; }
    bool hasTailStage() const { return hasTail; }

protected:
    // An extension point for a subclass that runs the second tail stage on a
    // worker thread; nothing in the product overrides these, and with the
    // defaults TailScheduling::Hooks computes each block at once on the
    // calling thread. Under Hooks, process calls waitForBackgroundProcessing
    // before it touches tailOutput or backgroundInput, and
    // startBackgroundProcessing after refilling backgroundInput; the worker
    // then runs doBackgroundProcessing, which convolves one tail block.
    virtual void startBackgroundProcessing();
    virtual void waitForBackgroundProcessing();
    void doBackgroundProcessing();

private:
    void sizeStageBuffers (bool withLate, bool withFirstTail, bool withTail);
    static size_t lateHeadStartFor (size_t headSize, size_t tailSize);
    void spreadTailStep();
    void completeSpreadBlock();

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
        // input from after the update's start ends, for this convolver and
        // for its follower.
        size_t blockSize = 0;
        size_t reach = 0;
        size_t computedEarly = 0;
        size_t firstBlockEnd[2] = { 0, 0 };
    };
    void planStageUpdate (StageUpdate& stage, FFTConvolver& convolver, const float* ir, size_t irLen);
    static void updateNextSegment (StageUpdate& stage);
    void planDeadlines (StageUpdate& stage, size_t blockSize, size_t reach, size_t computedEarly) const;
    size_t segmentDeadline (const StageUpdate& stage, size_t segment) const;
    const StageUpdate* nextStageToUpdate() const;

    size_t headBlockSize = 0;
    size_t tailBlockSize = 0;
    size_t firstTailIrLength = 0; // the first tail section's, kept for refills from the fallback
    size_t tailIrLength = 0;
    FFTConvolver headConvolver;
    // The late stage: [M, 2T) in blocks of M, each block of input convolved
    // once it is complete and its output heard from the next block of M on
    // (lateReady). At 64-sample head blocks and 8192-sample tail blocks
    // (M = 1024) that is 16 + 15 segments to multiply for every 64 samples'
    // worth of work instead of 128 + 128, and one pair of transforms per
    // 1024 samples for both sections.
    size_t lateHeadStart = 0; // M
    FFTConvolver lateConvolver;
    Buffer<float> lateOutput;
    Buffer<float> lateReady;
    FFTConvolver tailConvolver;
    Buffer<float> tailOutput;
    Buffer<float> tailReady;
    Buffer<float> tailInput;
    size_t tailInputFill = 0;
    size_t readyPosition = 0;
    Buffer<float> backgroundInput;
    Stretcher stretcher;
    bool hasLate = false;
    bool hasFirstTail = false; // the response reaches the first tail section [T, 2T)
    bool hasTail = false;

    TailScheduling tailScheduling = TailScheduling::Spread;
    bool tailBlockPending = false; // spread: backgroundInput waits to be convolved
    bool tailBlockBegun = false;
    StageUpdate stageUpdates[3];
    bool updateHasDeadlines = false;
    size_t updateSilentSamples = 0;
    size_t updateInputCount = 0; // input samples processed since the update began
    TwoStageFFTConvolver* responseSource = nullptr;
    TwoStageFFTConvolver* follower = nullptr;
};

} // namespace fftconvolver

// Zero-latency convolver for long responses, in three stages: the head
// stage, with the short block size H, covers [0, M); the late stage, with
// block M, covers [M, 2T), each block convolved once it is complete and heard
// from the next; the tail stage, with the long block size T, covers
// [2T, end) two tail blocks ahead. M is T / 4 where that is more than H,
// else T. The head stage has an early part of its own where M / 8 = E is
// more than H: the short blocks then cover only [0, E), and blocks of E
// cover [E, M) the way the late stage covers its span. The late stage holds
// two sections with update rules of their own (see ResponseUpdate): the end
// of the head section [M, T) and the start of the tail section [T, 2T).
#pragma once

#include "fftconvolver/Buffer.h"
#include "fftconvolver/FFTConvolver.h"
#include "fftconvolver/ResponseUpdate.h"

#include <cstddef>

namespace VEN::fftconvolver
{

class ThreeStageConvolver
{
public:
    ThreeStageConvolver() = default;
    ~ThreeStageConvolver() { reset(); }
    ThreeStageConvolver (const ThreeStageConvolver&) = delete;
    ThreeStageConvolver& operator= (const ThreeStageConvolver&) = delete;

    // Message thread. The two block sizes may come in either order; each is
    // rounded up to a power of two. False only when one of them is 0. A null
    // ir stands for irLen zeros (nothing is transformed). With a `tailPool`
    // the tail stage's input history is borrowed from it from the start (as
    // borrowTailInputSpectra would, without a ring of its own made first),
    // and with a `tailResponsePool` its response spectra too, as many as the
    // response it holds needs (see FFTConvolver::init).
    bool init (size_t headBlockSize, size_t tailBlockSize, const float* ir, size_t irLen, SpectrumPool* tailPool = nullptr,
               SpectrumPool* tailResponsePool = nullptr);

    // Message thread. Convolves its own input with the response of `source`,
    // which keeps the only copy of the response spectra: responses go to the
    // source (init, update), and this one follows from its next call on.
    // Same block sizes and stages as the source; each source has at most one
    // follower, and re-initialising or resetting the source empties it.
    // False when the source is empty.
    bool initFollowing (ThreeStageConvolver& source, SpectrumPool* tailPool = nullptr);
    bool isFollowing() const { return responseSource != nullptr; }

    // Message thread. The tail stage keeps its input history in spectra
    // borrowed from `pool` (see FFTConvolver::borrowInputSpectra).
    void borrowTailInputSpectra (SpectrumPool& pool);

    // Audio thread. The tail stage's borrowed response spectra go back (see
    // FFTConvolver::releaseResponse): once a response has rung out.
    void releaseTailResponse() { tailConvolver.releaseResponse(); }

    // Audio thread. Swaps in a new response without rebuilding. A stage the
    // new response does not reach keeps running with the same span of
    // fallbackIr (null: zeros, which borrowed spectra hold by holding none).
    // A spread tail block in progress is completed first (with the old
    // response, as the synchronous form had already done), and a step-wise
    // update in progress is cancelled.
    bool update (const float* ir, const float* fallbackIr, size_t irLen);

    // Audio thread. The same update in bounded steps (see ResponseUpdate).
    ResponseUpdate& responseUpdate() { return updating; }
    const ResponseUpdate& responseUpdate() const { return updating; }

    // Audio thread. input and output must not overlap.
    void process (const float* input, float* output, size_t len);

    // How the tail stage's block is computed. Spread (the default) divides
    // it over the calling thread's calls of the following tail block: at
    // every head-block boundary an equal share of its work (the forward
    // transform's passes, then the multiply-accumulate, then the inverse
    // transform's passes), so no single call carries the whole block.
    // AtOnce computes it in the call that hands it over, as a plain
    // implementation would. Both give bit-identical output. Switching
    // completes a block in progress. Audio thread.
    enum class TailScheduling
    {
        Spread,
        AtOnce
    };
    void setTailScheduling (TailScheduling scheduling);

    // Work counters of the tail stage (instrumentation).
    const FFTConvolver::WorkCounters& tailWorkCounters() const { return tailConvolver.getWorkCounters(); }

    // Message thread.
    void reset();

    struct Stages
    {
        size_t headBlockSize = 0;
        size_t tailBlockSize = 0;
        size_t earlyStart = 0;        // E (M where there is no early part)
        size_t lateStart = 0;         // M
        bool reachesEarly = false;     // the response reaches [E, M)
        bool reachesLate = false;      // the response reaches [M, 2T)
        bool reachesTailStart = false; // ... and [T, 2T)
        bool reachesTail = false;      // ... and [2T, end)
    };
    const Stages& stages() const { return layout; }

private:
    friend class ResponseUpdate;

    void sizeStageBuffers();
    static size_t lateStartFor (size_t headSize, size_t tailSize);
    static size_t earlyStartFor (size_t headSize, size_t lateStart);
    static void runDelayedStage (FFTConvolver& stage, const float* block, size_t blockSize, Buffer<float>& output,
                                 Buffer<float>& ready);
    void spreadTailStep();
    void completeSpreadBlock();
    void handOverTailBlock();

    // What a reset empties, apart from the stages and their buffers.
    struct Running
    {
        size_t tailInputFill = 0;
        size_t readyPosition = 0;
        bool tailBlockPending = false; // spread: backgroundInput waits to be convolved
        bool tailBlockBegun = false;
    };

    Stages layout;
    size_t tailStartLength = 0; // of the response's [T, 2T), kept for refills from the fallback
    size_t tailLength = 0;      // of the response's [2T, end)
    Running running;
    TailScheduling tailScheduling = TailScheduling::Spread;

    FFTConvolver headConvolver;
    // The early part of the head stage: [E, M) in blocks of E, like the late
    // stage below. At 64-sample head blocks and M = 2048 (E = 256) the head
    // stage multiplies 4 segments per block of 64 and 7 per block of 256,
    // where blocks of 64 alone would take 32 per block of 64.
    FFTConvolver earlyConvolver;
    Buffer<float> earlyOutput;
    Buffer<float> earlyReady;
    // The late stage: [M, 2T) in blocks of M, each block of input convolved
    // once it is complete and its output heard from the next block of M on
    // (lateReady). At 8192-sample tail blocks (M = 2048) that is 7 segments
    // to multiply and one pair of transforms per 2048 samples, for both
    // sections.
    FFTConvolver lateConvolver;
    Buffer<float> lateOutput;
    Buffer<float> lateReady;
    FFTConvolver tailConvolver;
    Buffer<float> tailOutput;
    Buffer<float> tailReady;
    Buffer<float> tailInput;
    Buffer<float> backgroundInput;

    ResponseUpdate updating { *this };
    ThreeStageConvolver* responseSource = nullptr;
    ThreeStageConvolver* follower = nullptr;
};

} // namespace VEN::fftconvolver

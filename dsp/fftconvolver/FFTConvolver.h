// Uniformly partitioned overlap-add convolver with no added latency: every
// call transforms the partly filled current block, so each output sample
// already holds the contribution of the input sample at the same position.
#pragma once

#include "audiofft/AudioFFT.h"
#include "fftconvolver/Buffer.h"
#include "fftconvolver/InputHistory.h"
#include "fftconvolver/SpectrumSet.h"
#include "fftconvolver/SplitComplex.h"
#include "memory/SpectrumPool.h"

#include <cstddef>
#include <cstdint>

namespace VEN::fftconvolver
{

// Segments of `blockSize` samples that a response of `irLen` samples needs.
// The ceiling is taken in single precision on purpose: it is exact below
// 2^24 samples, and keeps the count identical wherever it is formed.
size_t segmentsFor (size_t irLen, size_t blockSize);

class FFTConvolver
{
public:
    FFTConvolver() = default;
    ~FFTConvolver() { reset(); }
    FFTConvolver (const FFTConvolver&) = delete;
    FFTConvolver& operator= (const FFTConvolver&) = delete;

    // Message thread. False only when blockSize is 0. An empty response
    // leaves the convolver empty (it then outputs silence). A null ir stands
    // for irLen zeros: the segments are made without transforming anything.
    // With a `pool`, the input history is borrowed from it (see
    // borrowInputSpectra); with a `responsePool`, the response spectra too,
    // one as each segment is first transformed, and given back when a
    // segment falls silent (beyond a shorter response, or zeros). Pools must
    // outlive the convolver.
    bool init (size_t blockSize, const float* ir, size_t irLen, SpectrumPool* pool = nullptr,
               SpectrumPool* responsePool = nullptr);

    // Message thread. Convolves its own input with the response of `source`
    // (same block size and segments, no response spectra of its own), which
    // must stay initialised while this one is used. Responses go to the
    // source; this one follows from its next call on. False when the source
    // is empty.
    bool initFollowing (const FFTConvolver& source, SpectrumPool* pool = nullptr);

    // Message thread. From here on the input history lives in spectra
    // borrowed from `pool` (shared with other convolvers), released as soon
    // as they leave the response's reach; a block of silence takes none. The
    // output is unchanged as long as the pool has a spectrum when one is
    // needed; a block that finds it empty is treated as silence.
    void borrowInputSpectra (SpectrumPool& pool);

    // Audio thread. Replaces the response in place, keeping the signal
    // history. A response longer than the segments made by init is cut to
    // them and reported as false, as is a call on an empty convolver.
    bool update (const float* ir, size_t irLen);

    // Audio thread. The same for a response assembled from sections, one
    // segment at a time (a step-wise update runs on a mix of old and new
    // segments until done): setSegmentCount sets how many segments the new
    // response has (at most those made by init), and updateSegmentFrom
    // transforms segment `sourceSegment` of the section (ir, irLen) into
    // segment `segment`; past the section's end, or for a null ir, the
    // segment is silent.
    void setSegmentCount (size_t count);
    void updateSegmentFrom (const float* ir, size_t irLen, size_t sourceSegment, size_t segment);

    // Audio thread. Gives the borrowed response spectra back (the response
    // falls silent) without changing the segment count: for a response whose
    // input and output are over. Own spectra are kept.
    void releaseResponse();

    // Audio thread. input and output may be the same array.
    void process (const float* input, float* output, size_t len);

    // Message thread.
    void reset();

    // Work done since init: multiply-accumulated bins and transforms run.
    struct WorkCounters
    {
        uint64_t macBins = 0;
        uint64_t transforms = 0;     // whole transforms completed
        uint64_t transformSteps = 0; // of the transform's stepCount() each
    };
    const WorkCounters& getWorkCounters() const { return work; }

    size_t getBlockSize() const { return shape.blockSize; }
    size_t getSegmentCount() const { return shape.segmentCount; }
    // Segments created by init: the most any update can use.
    size_t getSegmentCapacity() const { return responses.size(); }

private:
    friend class SteppedBlock;

    void sizeBuffers (size_t historySlots, SpectrumPool* pool);
    void transformSegment (const float* ir, size_t irLen, size_t segment, SplitComplex& spectrum);
    void forwardCurrentBlock();
    void accumulateSegmentBins (size_t segment, size_t firstBin, size_t endBin, size_t slot);
    bool holdsBlockOfLag (size_t slot, size_t lag) const;
    void nextBlock();
    void finishCurrentBlock (float* output, size_t pos, size_t n);
    void finishTransformInProgress();
    const SplitComplex* responseSpectrum (size_t segment) const;
    void followSource();

    struct Shape
    {
        size_t blockSize = 0;
        size_t segmentSize = 0; // the transform's length, 2 blocks
        size_t segmentCount = 0;
        size_t spectrumSize = 0;
    };

    // Where the input stands: the ring slot the current block goes to, its
    // number (a stepped block moves it on only when it completes), and how
    // much of it has arrived.
    struct Position
    {
        size_t currentSlot = 0;
        uint64_t blockNumber = 0;
        size_t inputFill = 0;
        bool tailSumIsZero = true; // no past block reached a product this block
    };

    // A block computed in steps (SteppedBlock): its segment count and ring
    // slot are fixed when it begins.
    struct StepState
    {
        size_t segments = 0;
        size_t slot = 0;
        const float* input = nullptr;
        float* output = nullptr; // null: no block in progress
        size_t done = 0;
        bool transformed = false; // its input is not silent
    };

    Shape shape;
    Position position;
    StepState steps;
    WorkCounters work;
    InputHistory history;
    SpectrumSet responses; // the response's segments
    const FFTConvolver* responseSource = nullptr;
    audiofft::AudioFFT realFft;
    Buffer<float> workBuffer;
    SplitComplex tailSum;
    SplitComplex blockSpectrum;
    Buffer<float> overlap;
    Buffer<float> inputBlock;
};

// One whole block of a convolver (blockSize input samples to as many output
// samples) in bounded pieces, so its cost can be spread over time, on the
// audio thread. begin records the block; advance runs its work up to the
// given number of work units out of workUnits(), in a fixed order: the
// forward transform's steps, the multiply-accumulate (segments 1 .. count-1,
// then segment 0, each over all bins, with the same arithmetic as process),
// the inverse transform's steps, the last of which writes the output and
// moves the ring on. A transform step counts as a spectrum's length in units
// and runs whole once the target passes its start; a bin counts as one
// unit. Only between blocks (nothing buffered by process), and input and
// output must stay valid until the block completes.
class SteppedBlock
{
public:
    explicit SteppedBlock (FFTConvolver& convolver) : c (convolver) {}

    void begin (const float* input, float* output);
    size_t workUnits() const;
    void advance (size_t target);

private:
    void accumulateUnits (size_t begin, size_t end);
    void complete();

    FFTConvolver& c;
};

} // namespace VEN::fftconvolver

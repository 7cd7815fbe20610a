// Uniformly partitioned overlap-add convolver with no added latency: every
// call transforms the partly filled current block, so each output sample
// already holds the contribution of the input sample at the same position.
#pragma once

#include "audiofft/AudioFFT.h"
#include "fftconvolver/Buffer.h"
#include "memory/SpectrumPool.h"
#include "memory/SpectrumStore.h"
#include "fftconvolver/SplitComplex.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fftconvolver
{

class FFTConvolver
{
public:
    FFTConvolver();
    virtual ~FFTConvolver();
    FFTConvolver (const FFTConvolver&) = delete;
    FFTConvolver& operator= (const FFTConvolver&) = delete;

    // False only when blockSize is 0. An empty response leaves the
    // convolver empty (it then outputs silence). A null ir stands for irLen
    // zeros: the segments are made without transforming anything.
    bool init (size_t blockSize, const float* ir, size_t irLen);
    // The same, with the input history borrowed from `pool` from the start
    // (see borrowInputSpectra) rather than a ring of its own; null: own ring.
    // With a `responsePool`, the response spectra are borrowed from it too,
    // one as each segment is first transformed, and given back when a
    // segment falls silent (beyond a shorter response, or zeros): a segment
    // without one adds nothing. It must outlive the convolver.
    bool init (size_t blockSize, const float* ir, size_t irLen, SpectrumPool* pool,
               SpectrumPool* responsePool = nullptr);

    // Convolves its own input with the response of `source` (same block
    // size and segments, no response spectra of its own), which must stay
    // initialised while this one is used. Responses go to the source, by
    // init or update; this one follows from its next call on. False when
    // the source is empty.
    bool initFollowing (const FFTConvolver& source);
    bool initFollowing (const FFTConvolver& source, SpectrumPool* pool);
    bool isFollowing() const { return responseSource != nullptr; }

    // From here on the input history lives in spectra borrowed from `pool`
    // (shared with other convolvers) instead of a ring of its own, released
    // as soon as they leave the response's reach; a block of silence takes
    // none and is not transformed. The output is unchanged as long as the
    // pool has a spectrum when one is needed; a block that finds it empty
    // is treated as silence. Call after init or initFollowing; the pool must
    // outlive this convolver (or its next init or reset), which gives the
    // spectra back.
    void borrowInputSpectra (SpectrumPool& pool);

    // Replaces the response in place, keeping the signal history. The new
    // response must fit the segments created by init; a longer one is cut
    // to them and reported as false, as is a call on an empty convolver.
    bool update (const float* ir, size_t irLen);

    // Step-wise update: transforms segments [first, first + count) of the new
    // response (clipped to the segments it needs). The call with first == 0
    // sets the new segment count; until all segments are transformed the
    // convolver runs on a mix of old and new segments. Same fit rule and
    // result as update.
    bool updateSegments (const float* ir, size_t irLen, size_t first, size_t count);
    size_t segmentsNeeded (size_t irLen) const;

    // The same for a response assembled from sections (whole segments each):
    // setSegmentCount sets how many segments the new response has (at most
    // those created by init), and updateSegmentFrom transforms segment
    // `sourceSegment` of the section (ir, irLen) into segment `segment`;
    // past the section's end it is silence.
    void setSegmentCount (size_t count);
    void updateSegmentFrom (const float* ir, size_t irLen, size_t sourceSegment, size_t segment);

    // Gives the borrowed response spectra back (the response falls silent)
    // without changing the segment count: for a response whose input and
    // output are over. Own spectra are kept.
    void releaseResponse();

    // input and output may be the same array.
    void process (const float* input, float* output, size_t len);

    void reset();

    // One whole block (B input samples to B output samples) in bounded
    // pieces, so its cost can be spread over time. beginBlock records the
    // block; advanceBlock runs its work up to the given number of work units
    // out of blockWorkUnits(), in a fixed order: the forward transform's
    // steps, the multiply-accumulate (segments 1 .. count-1, then segment 0,
    // each over all bins, with the same arithmetic as process), the inverse
    // transform's steps, the last of which writes the output and moves the
    // ring on. A transform step counts as spectrumSize units and runs whole
    // once the target passes its start; a bin counts as one unit. Only
    // between blocks (nothing buffered by process), and input and output
    // must stay valid until the block completes. The segment count and ring
    // position are fixed at beginBlock.
    void beginBlock (const float* input, float* output);
    size_t blockWorkUnits() const;
    size_t blockWorkDone() const { return blockDone; }
    void advanceBlock (size_t target);
    bool blockInProgress() const { return blockOutput != nullptr; }

    // Work done since init: multiply-accumulated bins and transforms run.
    struct WorkCounters
    {
        uint64_t macBins = 0;
        uint64_t transforms = 0;     // whole transforms completed
        uint64_t transformSteps = 0; // of transformStepCount() each
    };
    size_t transformStepCount() const { return realFft.stepCount(); }
    const WorkCounters& getWorkCounters() const { return work; }

    size_t getBlockSize() const { return blockSize; }
    size_t getSegmentCount() const { return segmentCount; }
    // Segments created by init: the most any update can use.
    size_t getSegmentCapacity() const { return responseSpectra.size(); }

private:
    size_t segmentsFor (size_t irLen) const;
    void makeInputHistory (size_t slots, SpectrumPool* pool);
    void sizeBlockBuffers();
    void transformSegment (const float* ir, size_t irLen, size_t segment, SplitComplex& spectrum);
    void forwardCurrentBlock();
    void accumulateSegmentBins (size_t segment, size_t firstBin, size_t endBin, size_t slot, size_t count);
    bool holdsBlockOfLag (size_t slot, size_t lag) const;
    SplitComplex* spectrumForBlock (size_t slot, const float* samples);
    void returnUnreachableSpectra();
    void nextBlock();
    void accumulateUnits (size_t begin, size_t end);
    void finishCurrentBlock (float* output, size_t pos, size_t n);
    void completeBlock();
    void finishTransformInProgress();
    const SplitComplex* responseSpectrum (size_t segment) const;
    void makeResponseSpectra (size_t segments, SpectrumPool* pool);
    SplitComplex* writableSegment (size_t segment);
    void silenceSegment (size_t segment);
    void silenceSegmentsFrom (size_t first);
    void followSource();

    size_t blockSize = 0;
    size_t segmentSize = 0;
    size_t segmentCount = 0;
    size_t spectrumSize = 0;
    SpectrumStore ownInputSpectra;
    std::vector<SplitComplex*> inputSpectra; // null: a silent (or dropped) block
    SpectrumPool* inputPool = nullptr;
    SpectrumStore ownResponseSpectra;
    std::vector<SplitComplex*> responseSpectra; // null: a silent segment (borrowed spectra only)
    SpectrumPool* responsePool = nullptr;
    const FFTConvolver* responseSource = nullptr;
    Buffer<float> workBuffer;
    audiofft::AudioFFT realFft;
    SplitComplex tailSum;
    SplitComplex blockSpectrum;
    Buffer<float> overlap;
    size_t currentSlot = 0;
    // The number of the block each input spectrum holds, and of the current
    // block. A past spectrum is used only when it holds exactly the block of
    // its lag: after an update changes the segment count, slots that the
    // ring did not pass through since (or passes in another order) hold
    // input from long ago, which must count as silence rather than be heard
    // again with the new response.
    std::vector<uint64_t> slotBlocks;
    uint64_t blockNumber = 0;
    Buffer<float> inputBlock;
    size_t inputFill = 0;
    bool tailSumIsZero = true; // no past block reached a product this block
    size_t blockSegments = 0;  // segment count and ring slot of the block begun
    size_t blockSlot = 0;
    const float* blockInput = nullptr;
    float* blockOutput = nullptr;
    size_t blockDone = 0;
    bool blockTransformed = false; // the stepped block's input is not silent
    WorkCounters work;
};

} // namespace fftconvolver

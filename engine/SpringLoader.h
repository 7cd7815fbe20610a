#pragma once

#include "SpringBank.h"
#include "SpringSlots.h"

#include "memory/PageAllocation.h"

#include <cstddef>
#include <vector>

namespace VEN
{
class ZERVBDspProbe;
} // namespace VEN

namespace VEN::DSP
{

// Makes a load: shapes the selected response for its decay (length and
// envelope) into shapedIr and transforms it into both convolvers of the new
// slot. A load's work is spread over the blocks of the 100 ms during which
// the new slot is still silent, so that no single block carries it; the
// shaping already runs while a changed control rests before its load. The
// slot bookkeeping and the fades start at the load itself, as if all of it
// were done at once.
class SpringLoader
{
public:
    SpringLoader (const SpringBank& bank, SpringSlots& slots);

    // Preparing thread, as is readWhole.
    void prepare (std::size_t maxIrLength);
    // All of `entry`, read into the array loads shape into (free until the
    // first load), for a first response that needs no shaping.
    const float* readWhole (const BankEntry& entry);
    // No load running, nothing shaped. Preparing thread, or the audio thread
    // between blocks; everything below is for the audio thread, but finish,
    // which the preparing thread calls too.
    void reset();

    // What the next (or the running) load shapes follows the controls as
    // they stand; a change starts the shaping again.
    void plan (int spring, int size, double decay);
    // One of `callsLeft` even shares of the shaping (while a control rests).
    void shapeShare (int callsLeft);
    int plannedLength() const { return shaping.length; }

    // Starts the load of what plan() chose into the slots' active slot,
    // which is silent for `silentSamples`.
    void begin (int silentSamples);
    // A block's share of the running load: what the next block may need,
    // or an even share of the rest, whichever is more. `blockSize` is the
    // largest a block can be.
    void continueLoad (int numSamples, bool justStarted, int blockSize);
    // Does the rest of a load at once (used before a re-preparation).
    void finish();
    bool isLoading() const { return loading.active; }

    // The unit of the load's work budget is one sample of the spectrum
    // updates' transforms; shaping a sample costs about this many (one power
    // function), or far less at decay 1, where it is a copy.
    static constexpr std::size_t shapingCostPerSample = 5;

private:
    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class VEN::ZERVBDspProbe;

    struct LoadInProgress
    {
        bool active = false;
        int samplesUntilAudible = 0;
        std::size_t workLeft = 0; // in work units, above
        std::size_t lastSliceWork = 0;
    };

    struct Shaping
    {
        const BankEntry* entry = nullptr;
        const float* samples = nullptr; // the entry's own, or those it is resampled from
        int length = 0;
        double curve = 0.0; // the envelope's exponent p; 0 at decay 1
        int shaped = 0;     // samples of shapedIr done
    };

    // Off: all of a load done in the block that starts it and the envelope
    // computed even at decay 1, as a plain implementation would. Only the
    // probe turns it off, for benchmarks that compare the two.
    bool spreadLoads = true;

    std::vector<float, fftconvolver::PageAllocator<float>> shapedIr;
    LoadInProgress loading;
    Shaping shaping;

    std::size_t shapeSome (std::size_t budget);
    bool shapingIsCopy() const;
    std::size_t shapingWorkLeft() const;
    std::size_t shapingWorkPerSample() const;
    std::size_t doLoadWork (std::size_t budget);
    std::size_t loadWorkDueWithin (int samples) const;
    bool updating() const;

    const SpringBank& bank;
    SpringSlots& slots;
};

} // namespace VEN::DSP

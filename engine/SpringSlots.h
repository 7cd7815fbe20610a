#pragma once

#include "memory/BackgroundFaultIn.h"
#include "ModeRouting.h"

#include "memory/PageAllocation.h"
#include "fftconvolver/ThreeStageConvolver.h"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace VEN
{
class ZERVBDspProbe;
} // namespace VEN

namespace VEN::DSP
{

// The convolvers' head and tail block sizes for host blocks of `blockSize`.
std::size_t headBlockSizeFor (int blockSize);
std::size_t tailBlockSizeFor (int blockSize);

// Four rotating convolver slots, two convolvers each (one per wet path), so
// that a spring change rings out instead of cutting off: the slot a load
// leaves has its input faded out and rings on to its end, while the next
// slot fades in. A load also fades out early the slot that the load after it
// will take, should that one still ring, over the new slot's silent time:
// after a fast series of changes the oldest ring-out ends sooner, never
// cut. Convolver c = 2 s + p is slot s's convolver of wet path p.
class SpringSlots
{
public:
    static constexpr int numSlots = 4;
    static constexpr int numConvolvers = 2 * numSlots;
    static constexpr int numPaths = maxWetPaths;

    // The convolver outputs' scale, applied in single precision.
    static constexpr float convolverScale = 0.014f;

    // Preparing thread, as are initialise and release.
    void sizeBlockBuffers (int blockSize);

    // Sizes every convolver for `maxIrLength` (later loads never allocate)
    // and each path's pool of tail input spectra for `poolBlocks` tail
    // blocks, and puts `firstIr` into slot 0. The long tail stages' response
    // spectra come from one pool that holds what every slot could hold at
    // once, and so do their input histories; the pools are only mapped, and
    // a background thread faults in just ahead of what they lend, so memory
    // follows what the slots hold. Slot 0 is ready for the first blocks at
    // return; the slots' smaller arrays are faulted in by that thread.
    // `afterLoad` runs on that thread soon after each loadRead().
    void initialise (int blockSize, std::size_t maxIrLength, std::size_t poolBlocks, const float* firstIr,
                     std::size_t firstLength, std::function<void()> afterLoad = {});
    // Audio thread: a load has read all it needs.
    void loadRead() { backgroundFaultIn.tidySoon(); }
    // Nothing kept: used while the reverb is off.
    void release();
    // No slot in use, none ringing. Preparing thread, or the audio thread
    // between blocks; everything below is for the audio thread.
    void reset();

    // Moves to the next slot for a response of `length` samples: the new
    // slot is silent for `silentSamples` and then fades in, the previous one
    // has its input faded out from 1.2 times that and rings on to its end,
    // and the slot after the new one, if it still rings, has its output
    // faded out within `silentSamples`.
    // Returns the new slot; its convolvers still hold the old response.
    int moveToNextSlot (int silentSamples, int length, double sampleRate);

    // A load of a response of `length` samples is coming, which will leave
    // `fadeBlocks` tail blocks of faded input on each path: have the pools'
    // memory for it resident by then.
    void expectLoad (std::size_t length, std::size_t fadeBlocks);
    // The longest response the slots are sized for.
    std::size_t capacity() const { return maxLength; }

    fftconvolver::ThreeStageConvolver& activeConvolver (int path) { return convolvers[(std::size_t) activeConvolvers[path]]; }
    const fftconvolver::ThreeStageConvolver& activeConvolver (int path) const
    {
        return convolvers[(std::size_t) activeConvolvers[path]];
    }

    // Spread (the default) or in the block that needs it: see
    // ThreeStageConvolver::TailScheduling.
    void setTailScheduling (fftconvolver::ThreeStageConvolver::TailScheduling scheduling);

    // Runs the active slot of each of `paths` wet paths on its path's
    // `activeInput`, and every slot still ringing on its `ringingInput`
    // faded out (both paths: a slot rings out on both, whatever the mode).
    void process (int numSamples, const float* const activeInput[numPaths], const float* const ringingInput[numPaths],
                  int paths, double sampleRate);

    // Path p's wet sample i of the last block: the sum over the slots, the
    // active slot fading in.
    double wetSample (int path, int i, double sampleRate)
    {
        if (tailsActive <= 0)
            return (double) (convolverOutputs[(std::size_t) activeConvolvers[path]][(std::size_t) i] * convolverScale);
        return wetSampleOfAllSlots (path, i, sampleRate);
    }

private:
    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class VEN::ZERVBDspProbe;

    double wetSampleOfAllSlots (int path, int i, double sampleRate);
    void runRingingSlots (int numSamples, const float* const pathInput[numPaths], int paths, double sampleRate);
    std::size_t tailSegmentsOf (std::size_t length) const;

    std::array<std::vector<float>, numConvolvers> convolverOutputs;
    // The input history of the long tail stages, one pool per wet path
    // (declared before the convolvers, which give their spectra back).
    std::array<fftconvolver::SpectrumPool, numPaths> tailInputPools;
    // The long tail stages' response spectra, shared by all slots.
    fftconvolver::SpectrumPool tailResponsePool;
    std::array<fftconvolver::ThreeStageConvolver, numConvolvers> convolvers;
    std::size_t headSize = 0;
    std::size_t tailSize = 0;
    int activeConvolvers[numPaths] = { 0, 1 };
    int slotCounter = -1;        // the slot of the last load; -1 before any
    int tailsActive = 0;         // positive while an old slot still rings
    int tailRemaining[numSlots] {};
    int irLength = 0;            // of the response last loaded
    double fadeInPosition[numPaths] {};
    double fadeOutPosition[numConvolvers] {};
    // Per convolver: position in an early fade of its output, of
    // earlyFadeLength samples; negative while it has none.
    double earlyFadePosition[numConvolvers] {};
    double earlyFadeLength = 1.0;
    bool ranThisBlock[numSlots] {}; // a ringing slot's outputs are this block's

    std::size_t maxLength = 0;

    // The two temporary blocks of the ring-out pass.
    std::vector<float> ringOutA;
    std::vector<float> ringOutB;

    // Faults in what initialise left for later; declared last, so that it
    // stops before any memory it works on goes away.
    BackgroundFaultIn backgroundFaultIn;
};

} // namespace VEN::DSP

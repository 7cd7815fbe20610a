#pragma once

#include "memory/BackgroundFaultIn.h"
#include "ModeRouting.h"

#include "memory/PageAllocation.h"
#include "fftconvolver/TwoStageFFTConvolver.h"

#include <array>
#include <cstddef>
#include <vector>

namespace VEN::DSP
{

// Ten rotating convolver slots, two convolvers each (one per wet path), so
// that a spring change rings out instead of cutting off: the slot a load
// leaves has its input faded out and rings on to its end, while the next
// slot fades in. Convolver c = 2 s + p is slot s's convolver of wet path p.
class SpringSlots
{
public:
    static constexpr int numSlots = 10;
    static constexpr int numConvolvers = 2 * numSlots;
    static constexpr int numPaths = maxWetPaths;

    // The convolver outputs' scale, applied in single precision.
    static constexpr float convolverScale = 0.014f;

    void sizeBlockBuffers (int blockSize);

    // Sizes every convolver for `maxIrLength` (later loads replace spectra
    // in place without allocating) and each path's pool of tail input
    // spectra for `poolBlocks` tail blocks, and puts `firstIr` into slot 0.
    // Slot 0 is ready for the first blocks at return; the rest is faulted in
    // by a background thread.
    void initialise (int blockSize, std::size_t maxIrLength, std::size_t poolBlocks, const float* firstIr,
                     std::size_t firstLength);
    static std::size_t headBlockSize (int blockSize);
    static std::size_t tailBlockSize (int blockSize);
    // Nothing kept: used while the reverb is off.
    void release();
    // No slot in use, none ringing.
    void reset();

    // Moves to the next slot for a response of `length` samples: the new
    // slot is silent for `silentSamples` and then fades in, the previous one
    // has its input faded out from 1.2 times that and rings on to its end.
    // Returns the new slot; its convolvers still hold the old response.
    int moveToNextSlot (int silentSamples, int length, double sampleRate);

    fftconvolver::TwoStageFFTConvolver& activeConvolver (int path) { return convolvers[(std::size_t) activeConvolvers[path]]; }
    const fftconvolver::TwoStageFFTConvolver& activeConvolver (int path) const
    {
        return convolvers[(std::size_t) activeConvolvers[path]];
    }

    // Spread (the default) or in the block that needs it: see
    // TwoStageFFTConvolver::TailScheduling.
    void setTailScheduling (fftconvolver::TwoStageFFTConvolver::TailScheduling scheduling);

    // Runs the active slot of each of `paths` wet paths on its path's input,
    // and every slot still ringing on its input faded out (both inputs: a
    // slot rings out on both paths, whatever the mode).
    void process (int numSamples, const float* const pathInput[numPaths], int paths, double sampleRate);

    // Path p's wet sample i of the last block: the sum over the slots, the
    // active slot fading in.
    double wetSample (int path, int i, double sampleRate);

    //==============================================================================
    std::array<std::vector<float>, numConvolvers> convolverOutputs;
    // The input history of the long tail stages, one pool per wet path
    // (declared before the convolvers, which give their spectra back).
    std::array<fftconvolver::SpectrumPool, numPaths> tailInputPools;
    std::array<fftconvolver::TwoStageFFTConvolver, numConvolvers> convolvers;
    // All zeros: what a convolver holds beyond a shorter response.
    std::vector<float, fftconvolver::PageAllocator<float>> silentIr;
    std::size_t headSize = 0;
    std::size_t tailSize = 0;
    int activeConvolvers[numPaths] = { 0, 1 };
    int slotCounter = -1;        // the slot of the last load; -1 before any
    int tailsActive = 0;         // positive while an old slot still rings
    int tailRemaining[numSlots] {};
    int irLength = 0;            // of the response last loaded
    double fadeInPosition[numPaths] {};
    double fadeOutPosition[numConvolvers] {};

private:
    void runRingingSlots (int numSamples, const float* const pathInput[numPaths], int paths, double sampleRate);

    // The two temporary blocks of the ring-out pass.
    std::vector<float> ringOutA;
    std::vector<float> ringOutB;

    // Faults in what initialise left for later; declared last, so that it
    // stops before any memory it works on goes away.
    BackgroundFaultIn backgroundFaultIn;
};

} // namespace VEN::DSP

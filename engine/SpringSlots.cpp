#include "SpringSlots.h"

#include "fftconvolver/NextPowerOfTwo.h"

#include <algorithm>
#include <cassert>

namespace VEN::DSP
{

namespace
{
    inline double fadeInGain (double position, double sampleRate)
    {
        return std::min (std::max (position / sampleRate, 0.0), 1.0);
    }

    inline double fadeOutGain (double position, double sampleRate)
    {
        const double x = position / sampleRate;
        return x > 1.0 ? 0.0 : 1.0 - std::max (x, 0.0);
    }

    inline double earlyFadeGain (double position, double length)
    {
        return position < 0.0 ? 1.0 : std::max (1.0 - position / length, 0.0);
    }
}

void SpringSlots::sizeBlockBuffers (int blockSize)
{
    const auto samples = (std::size_t) blockSize;

    for (auto& output : convolverOutputs)
        output.assign (samples, 0.0f);

    ringOutA.assign (samples, 0.0f);
    ringOutB.assign (samples, 0.0f);
}

std::size_t headBlockSizeFor (int blockSize)
{
    return fftconvolver::NextPowerOfTwo ((std::size_t) std::max (blockSize, 1));
}

std::size_t tailBlockSizeFor (int blockSize)
{
    return std::max<std::size_t> (2 * headBlockSizeFor (blockSize), 8192);
}

void SpringSlots::initialise (int blockSize, std::size_t maxIrLength, std::size_t poolBlocks, const float* firstIr,
                              std::size_t firstLength, std::function<void()> afterLoad)
{
    assert (firstLength <= maxIrLength);
    reset();
    headSize = headBlockSizeFor (blockSize);
    tailSize = tailBlockSizeFor (blockSize);
    maxLength = maxIrLength;

    // Both channels of a slot always hold the same response, so the second
    // convolves with the first one's spectra instead of a copy of them.
    backgroundFaultIn.stop();
    for (auto& convolver : convolvers)
        convolver.reset();

    // Slot 0 is the only one used before a spring changes, and the pools
    // hand out their spectra one tail block at a time: the rest of that
    // memory is faulted in while the first blocks play, not here. (A
    // convolver only notes its pool at init.)
    const auto initialiseSlot = [this, maxIrLength] (int s) {
        auto& first = convolvers[(std::size_t) (2 * s)];
        first.init (headSize, tailSize, nullptr, maxIrLength, &tailInputPools[0], &tailResponsePool);
        convolvers[(std::size_t) (2 * s + 1)].initFollowing (first, &tailInputPools[1]);
    };

    // The pools' pages are left to the keeper, which faults in only what
    // they lend and a little ahead of it.
    {
        const fftconvolver::DeferredFaultIn keeperFaultsIn;
        constexpr std::size_t keepAhead = 4;
        for (auto& pool : tailInputPools)
            pool.init (poolBlocks, tailSize + 1, keepAhead);
        tailResponsePool.init ((std::size_t) numSlots * tailSegmentsOf (maxIrLength), tailSize + 1, keepAhead);
        for (auto* pool : { &tailInputPools[0], &tailInputPools[1], &tailResponsePool })
            if (pool->bytesOf (pool->size()) >= fftconvolver::largeAllocationBytes)
                fftconvolver::useSmallPages (pool->storageStart(), pool->bytesOf (pool->size()));
    }

    initialiseSlot (0);
    irLength = (int) firstLength;
    convolvers[0].update (firstIr, nullptr, firstLength);

    fftconvolver::DeferredFaultIn later;
    for (int s = 1; s < numSlots; ++s)
        initialiseSlot (s);
    backgroundFaultIn.start (later.take(), { &tailInputPools[0], &tailInputPools[1], &tailResponsePool }, std::move (afterLoad));
}

std::size_t SpringSlots::tailSegmentsOf (std::size_t length) const
{
    return length > 2 * tailSize ? fftconvolver::segmentsFor (length - 2 * tailSize, tailSize) : 0;
}

void SpringSlots::expectLoad (std::size_t length, std::size_t fadeBlocks)
{
    tailResponsePool.expect (tailSegmentsOf (length));
    for (auto& pool : tailInputPools)
        pool.expect (fadeBlocks);
}

void SpringSlots::release()
{
    backgroundFaultIn.stop();
    for (auto& convolver : convolvers)
        convolver.reset();

    for (auto& pool : tailInputPools)
        pool.init (0, 0);
    tailResponsePool.init (0, 0);

    irLength = 0;
}

void SpringSlots::reset()
{
    activeConvolvers[0] = 0;
    activeConvolvers[1] = 1;
    std::fill (std::begin (tailRemaining), std::end (tailRemaining), 0);
    std::fill (std::begin (fadeOutPosition), std::end (fadeOutPosition), 1.0);
    std::fill (std::begin (earlyFadePosition), std::end (earlyFadePosition), -1.0);
    std::fill (std::begin (ranThisBlock), std::end (ranThisBlock), false);
    slotCounter = -1;
    fadeInPosition[0] = fadeInPosition[1] = 1.0;
    tailsActive = 0;
}

int SpringSlots::moveToNextSlot (int silentSamples, int length, double sampleRate)
{
    const int previousSlot = slotCounter;
    const int nextSlot = (previousSlot + 1) % numSlots;
    slotCounter = nextSlot;

    const int h = silentSamples;
    const int previousLength = irLength;
    irLength = length;

    fadeInPosition[0] = fadeInPosition[1] = -h;
    fadeOutPosition[activeConvolvers[0]] = -1.2 * h;
    fadeOutPosition[activeConvolvers[1]] = -1.2 * h;
    tailRemaining[std::max (previousSlot, 0)] = (int) (1.2 * h + std::max (previousLength, length) + sampleRate);

    activeConvolvers[0] = 2 * nextSlot;
    activeConvolvers[1] = 2 * nextSlot + 1;
    earlyFadePosition[2 * nextSlot] = earlyFadePosition[2 * nextSlot + 1] = -1.0;

    // Loads are a rest apart, far more than h: the slot faded now is silent
    // before the next load takes it.
    const int following = (nextSlot + 1) % numSlots;
    if (following != std::max (previousSlot, 0) && tailRemaining[following] > 0)
    {
        earlyFadeLength = std::max (h, 1);
        earlyFadePosition[2 * following] = earlyFadePosition[2 * following + 1] = 0.0;
        tailRemaining[following] = std::min (tailRemaining[following], std::max (h, 1));
    }

    tailsActive = 1;
    return nextSlot;
}

void SpringSlots::setTailScheduling (fftconvolver::ThreeStageConvolver::TailScheduling scheduling)
{
    for (auto& convolver : convolvers)
        convolver.setTailScheduling (scheduling);
}

void SpringSlots::process (int numSamples, const float* const activeInput[numPaths],
                           const float* const ringingInput[numPaths], int paths, double sampleRate)
{
    if (tailsActive > 0)
        runRingingSlots (numSamples, ringingInput, paths, sampleRate);

    for (int p = 0; p < paths; ++p)
    {
        const int c = activeConvolvers[p];
        convolvers[(std::size_t) c].process (activeInput[p], convolverOutputs[(std::size_t) c].data(), (std::size_t) numSamples);
    }
}

// Slots that still ring out get their input faded out; the active slot,
// when it rings at the same time, is run by the main pass.
void SpringSlots::runRingingSlots (int numSamples, const float* const pathInput[numPaths], int paths, double sampleRate)
{
    const auto n = (std::size_t) numSamples;
    const float* inA = pathInput[0];
    const float* inB = pathInput[1];
    tailsActive = 0;

    for (int s = 0; s < numSlots; ++s)
    {
        ranThisBlock[s] = tailRemaining[s] > 0;
        if (! ranThisBlock[s])
            continue;

        tailsActive += tailRemaining[s];
        tailRemaining[s] -= numSamples;
        // Rung out: its output is silent from here on, and its response
        // spectra serve the next loads until a load comes back to it.
        if (tailRemaining[s] <= 0 && 2 * s != activeConvolvers[0])
            convolvers[(std::size_t) (2 * s)].releaseTailResponse();

        double& positionA = fadeOutPosition[2 * s];
        double& positionB = fadeOutPosition[2 * s + 1];

        for (int i = 0; i < numSamples; ++i)
        {
            ringOutA[(std::size_t) i] = (float) (inA[i] * fadeOutGain (positionA, sampleRate));
            positionA += 1.0;
            ringOutB[(std::size_t) i] = (float) (inB[i] * fadeOutGain (positionB, sampleRate));
            positionB += 1.0;
        }

        if (2 * s != activeConvolvers[0])
        {
            convolvers[(std::size_t) (2 * s)].process (ringOutA.data(), convolverOutputs[(std::size_t) (2 * s)].data(), n);
            convolvers[(std::size_t) (2 * s + 1)].process (ringOutB.data(), convolverOutputs[(std::size_t) (2 * s + 1)].data(), n);
        }
        else if (paths <= 1)
        {
            const int second = activeConvolvers[1];
            convolvers[(std::size_t) second].process (ringOutB.data(), convolverOutputs[(std::size_t) second].data(), n);
        }
    }
}

double SpringSlots::wetSampleOfAllSlots (int p, int i, double sampleRate)
{
    // A slot that has rung out adds nothing: its last outputs were silent,
    // or, faded early, silenced.
    double w = 0.0;
    for (int s = 0; s < numSlots; ++s)
    {
        const int c = 2 * s + p;
        const bool active = c == activeConvolvers[p];
        if (! active && ! ranThisBlock[s])
            continue;

        double term = (double) (convolverOutputs[(std::size_t) c][(std::size_t) i] * convolverScale);

        if (active)
        {
            term *= fadeInGain (fadeInPosition[p], sampleRate);
            fadeInPosition[p] += 1.0;
        }
        else if (earlyFadePosition[c] >= 0.0)
        {
            term *= earlyFadeGain (earlyFadePosition[c], earlyFadeLength);
            earlyFadePosition[c] += 1.0;
        }

        w += term;
    }
    return w;
}

} // namespace VEN::DSP

#include "ZERVBDsp.h"

#include "LevelLaws.h"
#include "SampleRateFamily.h"
#include "SharedResponses.h"
#include "SpringIrs.h"

#include "fftconvolver/NextPowerOfTwo.h"
#include "fftconvolver/Stretcher.h"
#include "ven_dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <iterator>
#include <numeric>
#include <utility>

namespace VEN
{

bool ZERVBDsp::needsFullPreparation (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) const
{
    return initialising || newSampleRate != sampleRate || newBlockSize != blockSize || newNumInputs != numInputs
        || newNumOutputs != numOutputs;
}

void ZERVBDsp::prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs)
{
    // Hosts never pass a rate of zero or below; should one, work as at 48 kHz
    // rather than divide by it.
    if (! (newSampleRate > 0.0))
        newSampleRate = 48000.0;

    newBlockSize = std::max (newBlockSize, 0);
    const DSP::BackgroundFaultIn::PreparationScope preparing;

    // Preparation may take its time; a load still spreading finishes here.
    finishLoad();

    if (needsFullPreparation (newSampleRate, newBlockSize, newNumInputs, newNumOutputs))
    {
        sampleRate = newSampleRate;
        blockSize = newBlockSize;
        numInputs = newNumInputs;
        numOutputs = newNumOutputs;

        prepareSignalChain();

        if (reverbAvailable.load())
            prepareSprings();
        else
            releaseConvolvers();

        applyDefaults();
    }

    resetRunningState();
}

// What depends on the rate and the channels alone.
void ZERVBDsp::prepareSignalChain()
{
    smoothingCoefficient = 1.0 - std::exp (-1.0 / (0.05 * sampleRate));
    monoToStereo = numInputs == 1 && numOutputs == 2;

    wetChain.prepare (std::min (std::max (numInputs, numOutputs), maxChannels), sampleRate);

    // The duck: a 20 Hz low-pass 40 dB down. The meters: 2 Hz ballistics.
    duck.prepare (sampleRate);
    meters.prepare (sampleRate);

    reverbAvailable.store (sampleRate <= maxReverbSampleRate);
    rateGain = sampleRateGain (sampleRate);
    sizeBlockBuffers();
}

// The bank at this rate and the convolvers sized for its longest response.
void ZERVBDsp::prepareSprings()
{
    const auto family = chooseSampleRateFamily (sampleRate);

    if (family.resample)
    {
        interpolationFactor = family.interpolation;
        decimationFactor = family.decimation;
    }

    // Size "2" is stretched on a thread of its own while this one fills the
    // bank. The convolvers are sized only once it is done: sizing them starts
    // the background fault-in, whose first round (megabytes of huge pages at
    // once) would otherwise run beside the stretch and slow it down several
    // times over, more than the sizing itself takes.
    const int bankFamily = family.baseRate == 44100 ? 22050 : 24000;
    auto stretched = std::async (std::launch::async, [bankFamily] { return stretchedSizeTwo (bankFamily); });
    fillBank (bankFamily);

    if (family.resample)
        resampleBank();

    const auto set = stretched.get();
    initialiseConvolvers();
    referToStretched (set, family.resample);
}

// Size "2" is size "1" stretched to twice its length, made once per family
// for the process.
std::shared_ptr<const DSP::ResponseSet> ZERVBDsp::stretchedSizeTwo (int family)
{
    return DSP::sharedResponses ({ 0, family, 1, 1 }, [family] {
        DSP::ResponseSet set ((std::size_t) DSP::numSprings);
        fftconvolver::Stretcher stretcher;

        // The longest responses first (some springs are stored shorter): the
        // stretcher's area is then mapped once, and the shorter ones reuse
        // it and the transform tables the two lengths have in common.
        int springs[DSP::numSprings];
        std::iota (std::begin (springs), std::end (springs), 0);
        const auto lengthOf = [family] (int spring) { return IR::springIrOfSpring (spring, DSP::sizeOne, family).length; };
        std::sort (std::begin (springs), std::end (springs), [&] (int a, int b) { return std::pair (lengthOf (b), a) < std::pair (lengthOf (a), b); });

        // The results' fresh pages are faulted in on another thread while the
        // first stretch makes its tables and area, which take as long.
        auto sized = std::async (std::launch::async, [&set, &lengthOf] {
            for (int spring = 0; spring < DSP::numSprings; ++spring)
                set[(std::size_t) spring].resize (2 * lengthOf (spring));
        });

        for (const int spring : springs)
        {
            const auto one = IR::springIrOfSpring (spring, DSP::sizeOne, family);
            const float* result = stretcher.stretch (one.data, one.length, 2.0);
            if (sized.valid())
                sized.get();
            std::copy (result, result + 2 * one.length, set[(std::size_t) spring].begin());
        }

        return set;
    });
}

// The stored sizes are read where they are embedded. Until the stretched
// responses are made, size "2" holds only its length (twice size "1"'s).
void ZERVBDsp::fillBank (int family)
{
    for (int spring = 0; spring < DSP::numSprings; ++spring)
    {
        for (int size = 0; size < DSP::numStoredSizes; ++size)
        {
            const auto stored = IR::springIrOfSpring (spring, size, family);
            bank[(size_t) DSP::bankEntry (spring, size)].refer (stored.data, stored.length);
        }

        const auto one = IR::springIrOfSpring (spring, DSP::sizeOne, family);
        bank[(size_t) DSP::bankEntry (spring, DSP::sizeTwo)].refer (nullptr, 2 * one.length);
    }
}

void ZERVBDsp::referToStretched (const std::shared_ptr<const DSP::ResponseSet>& stretched, bool resampled)
{
    for (int spring = 0; spring < DSP::numSprings; ++spring)
    {
        auto& entry = bank[(size_t) DSP::bankEntry (spring, DSP::sizeTwo)];
        const auto& two = (*stretched)[(size_t) spring];

        if (resampled)
            entry.referToSource (two.data(), two.size(), entry.size(), stretched);
        else
            entry.refer (two.data(), two.size(), stretched);
    }
}

// An entry is resampled when it is first needed, as its load's shaping
// (SpringLoading.cpp); here the bank only learns its lengths at this rate.
void ZERVBDsp::resampleBank()
{
    DSP::designInterpolatorTaps (interpolatorTaps, interpolationFactor);
    DSP::designDecimatorTaps (decimatorTaps, decimationFactor);
    resampler.prepare (interpolationFactor, decimationFactor, interpolatorTaps, decimatorTaps);

    for (auto& entry : bank)
        entry.makeWhenNeeded (resampler.outputLength (entry.size()));
}

void ZERVBDsp::sizeBlockBuffers()
{
    inputStage.prepare (blockSize);
    const auto samples = (std::size_t) blockSize;

    for (auto& output : convolverOutputs)
        output.assign (samples, 0.0f);

    for (int ch = 0; ch < maxChannels; ++ch)
    {
        dryInput[(size_t) ch].assign (samples, 0.0);
    }

    ringOutA.assign (samples, 0.0f);
    ringOutB.assign (samples, 0.0f);
}

// No slot in use, none ringing, no load pending.
void ZERVBDsp::resetSlots()
{
    activeConvolvers[0] = 0;
    activeConvolvers[1] = 1;
    std::fill (std::begin (tailRemaining), std::end (tailRemaining), 0);
    std::fill (std::begin (fadeOutPosition), std::end (fadeOutPosition), 1.0);
    slotCounter = -1;
    fadeInPosition[0] = fadeInPosition[1] = 1.0;
    tailsActive = 0;
    reloadCountdown = 0;
    loadNow = false;
    loading = {};
    shaping = {};
}

void ZERVBDsp::initialiseConvolvers()
{
    resetSlots();
    headSize = fftconvolver::NextPowerOfTwo ((std::size_t) std::max (blockSize, 1));
    tailSize = std::max<std::size_t> (2 * headSize, 8192);

    for (const auto& entry : bank)
        maxIrLength = std::max (maxIrLength, entry.size());

    silentIr.assign (maxIrLength, 0.0f);
    shapedIr.assign (maxIrLength, 0.0f);

    // Every convolver is sized for the longest response, so that later loads
    // replace spectra in place without allocating. Both channels of a slot
    // always hold the same response, so the second convolves with the
    // first one's spectra instead of a copy of them.
    backgroundFaultIn.stop();
    for (auto& convolver : convolvers)
        convolver.reset();

    // Slot 0 is the only one used before a spring changes, and the pools
    // hand out their spectra one tail block at a time: the rest of that
    // memory is faulted in while the first blocks play, not here. (A
    // convolver only notes its pool at init.)
    const auto initialiseSlot = [this] (int s) {
        auto& first = convolvers[(size_t) (2 * s)];
        first.init (headSize, tailSize, nullptr, maxIrLength, &tailInputPools[0]);
        convolvers[(size_t) (2 * s + 1)].initFollowing (first, &tailInputPools[1]);
    };
    initialiseSlot (0);

    fftconvolver::DeferredFaultIn later;
    for (auto& pool : tailInputPools)
        pool.init (tailPoolSize(), tailSize + 1);
    for (int s = 1; s < numSlots; ++s)
        initialiseSlot (s);

    // Slot 0 starts with the defaults' response: Spring A, size "1", decay 1.
    const auto& entry = bank[(size_t) DSP::bankEntry (0, DSP::sizeOne)];
    readEntry (entry, 0, entry.size(), shapedIr.data());
    irLength = (int) entry.size();
    convolvers[0].update (shapedIr.data(), silentIr.data(), entry.size());
    backgroundFaultIn.start (later.take());
}

// Only the slot in use takes input all the time; the one a load leaves has its
// input faded to silence within 1.12 s. So within the reach of the longest
// response the slots of one path hold at most that reach of input blocks,
// plus a fade (and a block either side of it) for every load that can fall
// in it, loads being at least one rest apart; the path's pool provides that
// many.
std::size_t ZERVBDsp::tailPoolSize() const
{
    const auto blocksOf = [this] (double samples) { return (std::size_t) std::ceil (samples / (double) tailSize); };
    const std::size_t reachBlocks = blocksOf ((double) maxIrLength);
    const std::size_t fadeBlocks = blocksOf (1.12 * sampleRate) + 3;
    const std::size_t loadsInReach = (std::size_t) std::ceil (((double) maxIrLength + 1.12 * sampleRate)
                                                              / (double) reloadWaitSamples())
                                   + 1;
    return reachBlocks + loadsInReach * fadeBlocks;
}

// Nothing of the bank or the convolvers is kept while the reverb is off.
void ZERVBDsp::releaseConvolvers()
{
    backgroundFaultIn.stop();
    for (auto& convolver : convolvers)
        convolver.reset();

    for (auto& pool : tailInputPools)
        pool.init (0, 0);

    for (auto& entry : bank)
        entry.clear();

    shaping = {};
    loading = {};
    loadNow = false;
    reloadCountdown = 0;
    irLength = 0;
}

const char* ZERVBDsp::getLimitation() const
{
    return reverbAvailable.load() ? nullptr : "The reverb works up to 384 kHz; at this rate the signal passes dry.";
}

void ZERVBDsp::applyDefaults()
{
    initialising = true;

    powerOn.store (true, std::memory_order_relaxed);
    targetValues = {};
    targetValues.power = 1.0;
    targetValues.inputGain[0] = targetValues.inputGain[1] = 1.618653104714325;
    targetValues.outputGain[0] = targetValues.outputGain[1] = 0.6182352798230905;
    targetValues.duck = 1.0;

    routing = MODEROUTING[modeStereo];
    duck.start (sampleRate);

    sizeIndex = 3;
    setSpring (0.0f, paramSpring);
    inputStage.setBassCut (0.1f, sampleRate);
    targetValues.preDelay = 0.0;
    setTone (targetValues.low, paramLow, 0.5f);
    setTone (targetValues.mid, paramMid, 0.5f);
    setTone (targetValues.high, paramHigh, 0.5f);
    linked = true;
    targetValues.mix = 0.5;
    targetValues.dry = 1.0;
    setSpring (1.0f, paramDecay);

    initialising = false;
}

void ZERVBDsp::resetRunningState()
{
    currentValues = targetValues;

    wetChain.reset();

    inputStage.reset();
    duck.reset();
    meters.reset();
}

} // namespace VEN

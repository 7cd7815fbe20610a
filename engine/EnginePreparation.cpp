#include "ZERVBDsp.h"

#include "LevelLaws.h"
#include "SampleRateFamily.h"
#include "SharedResponses.h"
#include "SpringIrs.h"

#include "Stretcher.h"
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

    // A host may promise blocks of any size (Audacity: 1048576 samples);
    // larger ones are processed in pieces of this size, so that the
    // convolvers and per-block buffers stay the size of real blocks.
    newBlockSize = std::clamp (newBlockSize, 0, maxPreparedBlockSize);
    const DSP::BackgroundFaultIn::PreparationScope preparing;

    // Preparation may take its time; a load still spreading finishes here.
    finishLoad();

    if (needsFullPreparation (newSampleRate, newBlockSize, newNumInputs, newNumOutputs))
    {
        sampleRate = newSampleRate;
        blockSize = newBlockSize;
        numInputs = newNumInputs;
        numOutputs = newNumOutputs;

        // Size "2" takes longest to make, so it starts first, on a thread of
        // its own.
        const auto family = chooseSampleRateFamily (sampleRate);
        limitation.store (reverbLimitation());
        const bool reverb = limitation.load() == nullptr;
        rateGain = sampleRateGain (family.baseRate, family.interpolation, family.decimation);
        auto stretched = reverb ? std::async (std::launch::async,
                                              [family, &bankFile = *springs] { return stretchedSizeTwo (bankFile, bankFamilyOf (family)); })
                                : std::future<std::shared_ptr<const DSP::ResponseSet>>();

        prepareSignalChain();

        if (reverb)
            prepareSprings (family, stretched);
        else
            releaseConvolvers();

        applyDefaults();
    }

    resetRunningState();
}

// Null when the reverb can run at the rate with the process's bank (which
// the first call opens and checks), else why not.
const char* ZERVBDsp::reverbLimitation()
{
    static_assert (maxReverbSampleRate == 384000.0, "the text below names the limit");
    if (sampleRate > maxReverbSampleRate)
        return "The reverb works up to 384 kHz; at this rate the signal passes dry.";
    if (springs == nullptr)
        springs = &IR::installedSpringBank();
    return springs->isOpen() ? nullptr : springs->problem().c_str();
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
    knock.prepare (sampleRate);

    sizeBlockBuffers();
}

// The bank at this rate and the convolvers sized for its longest response.
// They are sized only once size "2" is stretched: sizing them starts the
// background fault-in, whose first round (megabytes of huge pages at once)
// would otherwise run beside the stretch and slow it down several times
// over, more than the sizing itself takes.
void ZERVBDsp::prepareSprings (const SampleRateFamily& family, std::future<std::shared_ptr<const DSP::ResponseSet>>& stretched)
{
    // Every array a load may read is checked now, while the stretch runs;
    // a damaged bank leaves the reverb off.
    if (const char* damage = springs->damageIn (bankFamilyOf (family)))
    {
        stretched.wait();
        limitation.store (damage);
        releaseConvolvers();
        return;
    }

    bank.fill (*springs, bankFamilyOf (family));

    if (family.resample)
        bank.resampleAt (family.interpolation, family.decimation);

    const auto set = stretched.get();
    initialiseConvolvers();
    bank.referToStretched (set, family.resample);
}

int ZERVBDsp::bankFamilyOf (const SampleRateFamily& family)
{
    return family.baseRate == 44100 ? 22050 : 24000;
}

// Size "2" is size "1" stretched to twice its length, made once per family
// for the process.
std::shared_ptr<const DSP::ResponseSet> ZERVBDsp::stretchedSizeTwo (const IR::SpringBankFile& bankFile, int family)
{
    return DSP::sharedResponses ({ 0, family, 1, 1 }, [&bankFile, family] {
        DSP::ResponseSet set ((std::size_t) DSP::numSprings);

        // The longest responses first (some springs are stored shorter): the
        // stretcher's area is then mapped once, and the shorter ones reuse
        // it and the transform tables the two lengths have in common.
        int springs[DSP::numSprings];
        std::iota (std::begin (springs), std::end (springs), 0);
        const auto lengthOf = [&bankFile, family] (int spring) { return bankFile.arrayOfSpring (spring, DSP::sizeOne, family).length; };
        std::sort (std::begin (springs), std::end (springs), [&] (int a, int b) { return std::pair (lengthOf (b), a) < std::pair (lengthOf (a), b); });

        // The results' fresh pages are faulted in on another thread while the
        // first stretch makes its tables and area, which take as long.
        auto sized = std::async (std::launch::async, [&set, &lengthOf] {
            for (int spring = 0; spring < DSP::numSprings; ++spring)
                set[(std::size_t) spring].resize (2 * lengthOf (spring));
        });

        // One stretcher: a second one beside it would take its own area of
        // fresh memory, which costs more than the transforms it would share
        // out when the host has to back that memory first.
        DSP::Stretcher stretcher;
        for (const int spring : springs)
        {
            // A damaged array is not handed out; preparation then turns the
            // reverb off.
            const auto one = bankFile.arrayOfSpring (spring, DSP::sizeOne, family);
            if (one.length == 0)
                continue;
            const float* result = stretcher.stretch (one.data, one.length, 2.0);
            if (sized.valid())
                sized.get();
            std::copy (result, result + 2 * one.length, set[(std::size_t) spring].begin());
        }

        return set;
    });
}

void ZERVBDsp::sizeBlockBuffers()
{
    inputStage.prepare (sampleRate, blockSize);
    slots.sizeBlockBuffers (blockSize);
    knockBlock.assign ((std::size_t) blockSize, 0.0f);
    for (auto& path : knockedInput)
        path.assign ((std::size_t) blockSize, 0.0f);

    for (auto* buffers : { &dryInput, &wetBlock, &outputBlock, &meterBlock })
        for (auto& buffer : *buffers)
            buffer.assign ((std::size_t) blockSize, 0.0);
}

// Every convolver is sized for the longest response, so that later loads
// replace spectra in place without allocating. Slot 0 starts with the
// defaults' response: Spring A, size "1", decay 1.
void ZERVBDsp::initialiseConvolvers()
{
    reloadCountdown = 0;
    const std::size_t maxIrLength = bank.longest();
    loader.prepare (maxIrLength);

    const auto& entry = bank.entry (0, DSP::sizeOne);
    const float* first = loader.readWhole (entry);
    // What a load read of the bank file (and the stretch, and the line above)
    // is copied by then: the process need not keep those pages.
    const IR::SpringBankFile* bankFile = springs;
    slots.initialise (blockSize, maxIrLength, tailPoolSize (maxIrLength), first, entry.size(),
                      [bankFile] { bankFile->releasePages(); });
    bankFile->releasePages();
}

// Only the slot in use takes input all the time; the one a load leaves has its
// input faded to silence within 1.12 s. So within the reach of the longest
// response (maxIrLength samples) the slots of one path hold at most that reach of input blocks,
// plus a fade (and a block either side of it) for every load that can fall
// in it, loads being at least one rest apart; the path's pool provides that
// many.
std::size_t ZERVBDsp::tailPoolSize (std::size_t maxIrLength) const
{
    const auto tailSize = (double) DSP::tailBlockSizeFor (blockSize);
    const auto reach = (double) maxIrLength;
    const auto blocksOf = [tailSize] (double samples) { return (std::size_t) std::ceil (samples / tailSize); };
    const std::size_t reachBlocks = blocksOf (reach);
    const std::size_t fadeBlocks = fadeTailBlocks();
    const std::size_t loadsInReach = (std::size_t) std::ceil ((reach + 1.12 * sampleRate) / (double) reloadWaitSamples())
                                   + 1;
    return reachBlocks + loadsInReach * fadeBlocks;
}

// The tail blocks of one path's input that a load's fade leaves in the
// slot it leaves: the 1.12 s fade and a block either side of it.
std::size_t ZERVBDsp::fadeTailBlocks() const
{
    const auto tailSize = (double) DSP::tailBlockSizeFor (blockSize);
    return (std::size_t) std::ceil (1.12 * sampleRate / tailSize) + 3;
}

// Nothing of the bank or the convolvers is kept while the reverb is off.
void ZERVBDsp::releaseConvolvers()
{
    slots.release();
    bank.clear();
    loader.reset();
    reloadCountdown = 0;
}

const char* ZERVBDsp::getLimitation() const
{
    return limitation.load();
}

// Every control at a new instance's value, through the same dispatch as a
// host's changes (no load is asked for while initialising).
void ZERVBDsp::applyDefaults()
{
    initialising = true;
    targetValues = {};
    for (int index = 0; index < numZERVBParameters; ++index)
        parameterChanged (index, parameterDefaults[index]);
    initialising = false;
}

void ZERVBDsp::resetRunningState()
{
    currentValues = targetValues;

    wetChain.reset();

    inputStage.reset();
    duck.reset();
    meters.reset();
    knock.reset();
}

} // namespace VEN

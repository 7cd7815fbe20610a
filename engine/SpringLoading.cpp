#include "ZERVBDsp.h"

#include "LevelLaws.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VEN
{

void ZERVBDsp::setSpring (float value, ZERVBParameterId id)
{
    if (loadNow)
    {
        loadSpring();
        return;
    }

    switch (id)
    {
        case paramSpring:
            springIndex = (int) value;
            targetValues.springGain = springGain (springIndex);
            break;

        case paramSpringSize:
            sizeIndex = (int) value;
            break;

        case paramDecay:
            // Clamped: a decay above 1 would ask for more response than
            // the bank entry (and the convolvers) hold.
            decay = 0.1 + 0.9 * std::clamp (value, 0.0f, 1.0f);
            break;

        default:
            return;
    }

    // Every change restarts the wait, so a load follows only once the
    // control has rested.
    if (! initialising)
        reloadCountdown = 1;
}

// Loads the selected response into the next slot: the new slot fades in from
// 100 ms after the load, the previous one has its input faded out from 120 ms
// and rings on to its end. What is left of the shaping, and the spectrum
// updates, are spread over the blocks of those first, silent 100 ms
// (continueLoad).
void ZERVBDsp::loadSpring()
{
    const int previousSlot = slotCounter;
    const int nextSlot = (previousSlot + 1) % numSlots;
    slotCounter = nextSlot;

    planShaping();
    const int h = (int) (0.1 * sampleRate);
    const int length = shaping.length;
    const int previousLength = irLength;
    irLength = length;

    fadeInPosition[0] = fadeInPosition[1] = -h;
    fadeOutPosition[activeConvolvers[0]] = -1.2 * h;
    fadeOutPosition[activeConvolvers[1]] = -1.2 * h;
    tailRemaining[std::max (previousSlot, 0)] = (int) (1.2 * h + std::max (previousLength, length) + sampleRate);

    activeConvolvers[0] = 2 * nextSlot;
    activeConvolvers[1] = 2 * nextSlot + 1;

    // Both convolvers take the response from shapedIr once it is completely
    // shaped. Nothing of the new slot is heard for h samples, so a segment
    // is due only from the block in which it first convolves input from
    // after the load into output that is heard: in the first tail stage,
    // heard a tail block after its input, from its first block on when
    // h < T; in the head stage only at h. continueLoad does what is due
    // before each call and spreads the rest.
    auto& first = convolvers[(size_t) activeConvolvers[0]];
    auto& second = convolvers[(size_t) activeConvolvers[1]];
    first.beginUpdate (shapedIr.data(), silentIr.data(), (size_t) length, (size_t) h);
    second.beginUpdate (shapedIr.data(), silentIr.data(), (size_t) length, (size_t) h);

    loading.active = true;
    loading.samplesUntilAudible = h;
    loading.workLeft = shapingWorkLeft() + first.pendingUpdateCost() + second.pendingUpdateCost();

    loadNow = false;
    tailsActive = 1;

    if (! spreadLoads)
        finishLoad();
}

// What the next load shapes follows the controls as they stand; a change
// starts the shaping again.
void ZERVBDsp::planShaping()
{
    const int entryIndex = DSP::bankEntry (std::clamp (springIndex, 0, DSP::numSprings - 1),
                                           std::clamp (sizeIndex, 0, DSP::numSizes - 1));
    const auto& entry = bank[(size_t) entryIndex];
    const int length = std::min ((int) ((double) entry.size() * decay), (int) shapedIr.size());
    const double curve = 5.0 - 5.0 * decay;

    const float* samples = entry.isMadeWhenNeeded() ? entry.sourceData() : entry.data();

    if (shaping.entry != &entry || shaping.samples != samples || shaping.length != length || shaping.curve != curve)
        shaping = { &entry, samples, length, curve, 0 };
}

// Samples [begin, end) of an entry at the engine's rate.
void ZERVBDsp::readEntry (const DSP::BankEntry& entry, std::size_t begin, std::size_t end, float* into) const
{
    if (entry.isMadeWhenNeeded())
        resampler.resample (entry.sourceData(), entry.sourceSize(), into, begin, end);
    else
        std::copy (entry.data() + begin, entry.data() + end, into + begin);
}

// At decay 1 the envelope is exactly 1, so with the safeguards on shaping is
// a copy (without them the plain computation runs, for comparison).
bool ZERVBDsp::shapingIsCopy() const
{
    return shaping.curve == 0.0 && spreadLoads;
}

// A resampled sample costs its multiply-adds, at about four to a unit.
std::size_t ZERVBDsp::shapingWorkPerSample() const
{
    const std::size_t reading = shaping.entry != nullptr && shaping.entry->isMadeWhenNeeded()
                                  ? (resampler.termsPerSample() + 3) / 4
                                  : 0;
    return reading + (shapingIsCopy() ? (std::size_t) 1 : shapingCostPerSample);
}

std::size_t ZERVBDsp::shapingWorkLeft() const
{
    return (std::size_t) (shaping.length - shaping.shaped) * shapingWorkPerSample();
}

// Decay both shortens the response and bends its envelope down early; at
// decay 1 the entry passes untouched.
std::size_t ZERVBDsp::shapeSome (std::size_t budget)
{
    if (shaping.shaped >= shaping.length)
        return 0;

    const double p = shaping.curve;
    const bool copy = shapingIsCopy();
    const auto perSample = shapingWorkPerSample();
    const int count = (int) std::min<std::size_t> ((size_t) (shaping.length - shaping.shaped),
                                                   std::max<std::size_t> (budget / perSample, 1));
    const int begin = shaping.shaped;
    const int end = begin + count;

    readEntry (*shaping.entry, (std::size_t) begin, (std::size_t) end, shapedIr.data());

    if (! copy)
    {
        const double last = (double) (shaping.length - 1);

        for (int k = begin; k < end; ++k)
        {
            const double u = last > 0.0 ? k / last : 0.0;
            const double w = (1.0 - u) / (1.0 + p * p * u) + u * std::pow (1.0 - u, p);
            shapedIr[(size_t) k] = (float) (w * shapedIr[(size_t) k]);
        }
    }

    shaping.shaped = end;
    return (size_t) count * perSample;
}

std::size_t ZERVBDsp::doLoadWork (std::size_t budget)
{
    std::size_t done = shapeSome (budget);

    // A step always transforms at least one segment, so only the first
    // convolver of a call may overrun the budget, by at most that segment.
    bool mayOverrun = done == 0;

    for (const int c : activeConvolvers)
    {
        auto& convolver = convolvers[(size_t) c];

        if (shaping.shaped < shaping.length || ! convolver.isUpdating() || done >= budget)
            continue;

        if (! mayOverrun && budget - done < convolver.nextUpdateStepCost())
            break;

        const std::size_t before = convolver.pendingUpdateCost();
        convolver.updateStep (budget - done);
        done += before - convolver.pendingUpdateCost();
        mayOverrun = false;
    }

    return done;
}

// What must be done before a call of up to `samples` more: the segments due
// within it, and all the shaping before them.
std::size_t ZERVBDsp::loadWorkDueWithin (int samples) const
{
    std::size_t due = 0;
    for (const int c : activeConvolvers)
        due += convolvers[(size_t) c].updateCostDueWithin ((std::size_t) samples);
    return due > 0 ? due + shapingWorkLeft() : 0;
}

void ZERVBDsp::continueLoad (int numSamples, bool justStarted)
{
    if (! loading.active)
        return;

    if (! justStarted)
        loading.samplesUntilAudible -= numSamples;

    // Calls left before a block might reach audible samples, assuming the
    // next blocks are as long as this one but allowing for one of the
    // prepared (largest) size.
    const int margin = std::max (blockSize, numSamples);
    const int callsLeft = std::max (1, (loading.samplesUntilAudible - margin + numSamples) / std::max (numSamples, 1));
    const std::size_t share = (loading.workLeft + (size_t) callsLeft - 1) / (size_t) callsLeft;

    const std::size_t due = loadWorkDueWithin (margin);
    const std::size_t done = doLoadWork (callsLeft == 1 ? loading.workLeft : std::max (share, due));
    loading.lastSliceWork = done;
    loading.workLeft -= std::min (done, loading.workLeft);

    const bool finished = shaping.shaped >= shaping.length && ! convolvers[(size_t) activeConvolvers[0]].isUpdating()
                       && ! convolvers[(size_t) activeConvolvers[1]].isUpdating();

    if (finished)
        loading.active = false;
    else if (callsLeft == 1)
        finishLoad();
}

void ZERVBDsp::setRealtimeSafeguards (bool on)
{
    spreadLoads = on;

    for (auto& convolver : convolvers)
        convolver.setTailScheduling (on ? fftconvolver::TwoStageFFTConvolver::TailScheduling::Spread
                                        : fftconvolver::TwoStageFFTConvolver::TailScheduling::Hooks);
}

void ZERVBDsp::finishLoad()
{
    while (loading.active)
    {
        doLoadWork (std::numeric_limits<std::size_t>::max() / 2);
        loading.active = shaping.shaped < shaping.length || convolvers[(size_t) activeConvolvers[0]].isUpdating()
                      || convolvers[(size_t) activeConvolvers[1]].isUpdating();
    }

    loading.workLeft = 0;
}

// How long a changed spring, size or decay must rest before it loads.
int ZERVBDsp::reloadWaitSamples() const
{
    return sampleRate <= 50000.0 ? 24576 : (sampleRate <= 100000.0 ? 49152 : 98304);
}

void ZERVBDsp::reloadTrigger (int numSamples)
{
    // An empty block carries no time: the wait neither advances nor fires.
    if (reloadCountdown <= 0 || numSamples <= 0)
        return;

    const int limit = reloadWaitSamples();
    const int blocksToWait = limit / numSamples;

    // While the control rests, shape the response its load will need, in
    // even shares over the wait (shapedIr is free once no load runs).
    if (spreadLoads && ! loading.active)
    {
        planShaping();
        const int callsLeft = std::max (1, blocksToWait - reloadCountdown + 1);
        shapeSome ((shapingWorkLeft() + (size_t) callsLeft - 1) / (size_t) callsLeft);
    }

    if (reloadCountdown >= blocksToWait)
    {
        loadSpring();
        reloadCountdown = 0;
        continueLoad (numSamples, true);
    }
    else
    {
        ++reloadCountdown;
    }
}
} // namespace VEN

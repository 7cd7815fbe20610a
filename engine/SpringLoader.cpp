#include "SpringLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VEN::DSP
{

SpringLoader::SpringLoader (const SpringBank& bank_, SpringSlots& slots_) : bank (bank_), slots (slots_) {}

void SpringLoader::prepare (std::size_t maxIrLength)
{
    reset();
    shapedIr.assign (maxIrLength, 0.0f);
}

const float* SpringLoader::readWhole (const BankEntry& entry)
{
    bank.read (entry, 0, entry.size(), shapedIr.data());
    return shapedIr.data();
}

void SpringLoader::reset()
{
    loading = {};
    shaping = {};
}

void SpringLoader::plan (int spring, int size, double decay)
{
    const auto& entry = bank.entry (spring, size);
    const int length = std::min ((int) ((double) entry.size() * decay), (int) shapedIr.size());
    const double curve = 5.0 - 5.0 * decay;

    const float* samples = entry.isMadeWhenNeeded() ? entry.sourceData() : entry.data();

    if (shaping.entry != &entry || shaping.samples != samples || shaping.length != length || shaping.curve != curve)
        shaping = { &entry, samples, length, curve, 0 };
}

// At decay 1 the envelope is exactly 1, so with the safeguards on shaping is
// a copy (without them the plain computation runs, for comparison).
bool SpringLoader::shapingIsCopy() const
{
    return shaping.curve == 0.0 && spreadLoads;
}

// A resampled sample costs its multiply-adds, at about four to a unit.
std::size_t SpringLoader::shapingWorkPerSample() const
{
    const std::size_t reading = shaping.entry != nullptr ? (bank.readTermsPerSample (*shaping.entry) + 3) / 4 : 0;
    return reading + (shapingIsCopy() ? (std::size_t) 1 : shapingCostPerSample);
}

std::size_t SpringLoader::shapingWorkLeft() const
{
    return (std::size_t) (shaping.length - shaping.shaped) * shapingWorkPerSample();
}

void SpringLoader::shapeShare (int callsLeft)
{
    shapeSome ((shapingWorkLeft() + (std::size_t) callsLeft - 1) / (std::size_t) callsLeft);
}

// Decay both shortens the response and bends its envelope down early; at
// decay 1 the entry passes untouched.
std::size_t SpringLoader::shapeSome (std::size_t budget)
{
    if (shaping.shaped >= shaping.length)
        return 0;

    const double p = shaping.curve;
    const bool copy = shapingIsCopy();
    const auto perSample = shapingWorkPerSample();
    const int count = (int) std::min<std::size_t> ((std::size_t) (shaping.length - shaping.shaped),
                                                   std::max<std::size_t> (budget / perSample, 1));
    const int begin = shaping.shaped;
    const int end = begin + count;

    bank.read (*shaping.entry, (std::size_t) begin, (std::size_t) end, shapedIr.data());

    if (! copy)
    {
        const double last = (double) (shaping.length - 1);

        for (int k = begin; k < end; ++k)
        {
            const double u = last > 0.0 ? k / last : 0.0;
            const double w = (1.0 - u) / (1.0 + p * p * u) + u * std::pow (1.0 - u, p);
            shapedIr[(std::size_t) k] = (float) (w * shapedIr[(std::size_t) k]);
        }
    }

    shaping.shaped = end;
    return (std::size_t) count * perSample;
}

// Both convolvers take the response from shapedIr once it is completely
// shaped. Nothing of the new slot is heard for h samples, so a segment is
// due only from the block in which it first convolves input from after the
// load into output that is heard: in the late stage's tail section, heard a tail
// block after its input, from its first block on when h < T; in the head
// stage only at h. continueLoad does what is due before each call and
// spreads the rest.
void SpringLoader::begin (int silentSamples)
{
    auto& first = slots.activeConvolver (0);
    auto& second = slots.activeConvolver (1);
    const auto length = (std::size_t) shaping.length;
    first.responseUpdate().begin (shapedIr.data(), nullptr, length, (std::size_t) silentSamples);
    second.responseUpdate().begin (shapedIr.data(), nullptr, length, (std::size_t) silentSamples);

    loading.active = true;
    loading.samplesUntilAudible = silentSamples;
    loading.workLeft = shapingWorkLeft() + first.responseUpdate().pendingCost() + second.responseUpdate().pendingCost();

    if (! spreadLoads)
        finish();
}

bool SpringLoader::updating() const
{
    return slots.activeConvolver (0).responseUpdate().isRunning() || slots.activeConvolver (1).responseUpdate().isRunning();
}

std::size_t SpringLoader::doLoadWork (std::size_t budget)
{
    std::size_t done = shapeSome (budget);

    // A step always transforms at least one segment, so only the first
    // convolver of a call may overrun the budget, by at most that segment.
    bool mayOverrun = done == 0;

    for (const int path : { 0, 1 })
    {
        auto& convolver = slots.activeConvolver (path);

        if (shaping.shaped < shaping.length || ! convolver.responseUpdate().isRunning() || done >= budget)
            continue;

        if (! mayOverrun && budget - done < convolver.responseUpdate().nextStepCost())
            break;

        const std::size_t before = convolver.responseUpdate().pendingCost();
        convolver.responseUpdate().step (budget - done);
        done += before - convolver.responseUpdate().pendingCost();
        mayOverrun = false;
    }

    return done;
}

// What must be done before a call of up to `samples` more: the segments due
// within it, and all the shaping before them.
std::size_t SpringLoader::loadWorkDueWithin (int samples) const
{
    std::size_t due = 0;
    for (const int path : { 0, 1 })
        due += slots.activeConvolver (path).responseUpdate().costDueWithin ((std::size_t) samples);
    return due > 0 ? due + shapingWorkLeft() : 0;
}

void SpringLoader::continueLoad (int numSamples, bool justStarted, int blockSize)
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
    const std::size_t share = (loading.workLeft + (std::size_t) callsLeft - 1) / (std::size_t) callsLeft;

    const std::size_t due = loadWorkDueWithin (margin);
    const std::size_t done = doLoadWork (callsLeft == 1 ? loading.workLeft : std::max (share, due));
    loading.lastSliceWork = done;
    loading.workLeft -= std::min (done, loading.workLeft);

    if (shaping.shaped >= shaping.length && ! updating())
        loading.active = false;
    else if (callsLeft == 1)
        finish();
}

void SpringLoader::finish()
{
    while (loading.active)
    {
        doLoadWork (std::numeric_limits<std::size_t>::max() / 2);
        loading.active = shaping.shaped < shaping.length || updating();
    }

    loading.workLeft = 0;
}

} // namespace VEN::DSP

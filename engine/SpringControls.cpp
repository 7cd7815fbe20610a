// The spring, size and decay controls: a change waits until the control has
// rested, then loads into the next slot.
#include "ZERVBDsp.h"

#include "LevelLaws.h"

#include <algorithm>

namespace VEN
{

void ZERVBDsp::setSpring (float value, ZERVBParameterId id)
{
    switch (id)
    {
        case paramSpring:
            springIndex = (int) value;
            targetValues.springGain = springGain (springIndex);
            knock.setGain ((float) knockGain (springIndex));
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
// updates, are spread over the blocks of those first, silent 100 ms.
void ZERVBDsp::loadSpring()
{
    loader.plan (springIndex, sizeIndex, decay);
    const int h = (int) (0.1 * sampleRate);
    slots.moveToNextSlot (h, loader.plannedLength(), sampleRate);
    loader.begin (h);
}

void ZERVBDsp::finishLoad()
{
    loader.finish();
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
    if (realtimeSafeguards && ! loader.isLoading())
    {
        loader.plan (springIndex, sizeIndex, decay);
        loader.shapeShare (std::max (1, blocksToWait - reloadCountdown + 1));
    }
    slots.expectLoad (realtimeSafeguards ? (std::size_t) loader.plannedLength() : slots.capacity(), fadeTailBlocks());

    if (reloadCountdown >= blocksToWait)
    {
        loadSpring();
        reloadCountdown = 0;
        loader.continueLoad (numSamples, true, blockSize);
    }
    else
    {
        ++reloadCountdown;
    }
}

} // namespace VEN

#include "ZERVBDsp.h"

#include "LevelLaws.h"

#include <algorithm>
#include <cmath>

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
            targetValues[slotSpringGain] = springGain (springIndex);
            break;

        case paramSpringSize:
            sizeIndex = (int) value;
            break;

        case paramDecay:
            targetValues[slotDecay] = 0.1 + 0.9 * value;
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
// and rings on to its end.
void ZERVBDsp::loadSpring()
{
    const int previousSlot = slotCounter;
    const int nextSlot = (previousSlot + 1) % numSlots;
    slotCounter = nextSlot;

    const int h = (int) (0.1 * sampleRate);
    const int entryIndex = std::clamp (springIndex, 0, 5) * 7 + std::clamp (sizeIndex, 0, 6);
    const auto& entry = bank[(size_t) entryIndex];
    const double decay = targetValues[slotDecay];
    const int length = (int) ((double) entry.size() * decay);
    const int previousLength = irLength;
    irLength = length;

    // Decay both shortens the response and bends its envelope down early; at
    // decay 1 the entry passes untouched.
    const double p = 5.0 - 5.0 * decay;
    const double last = (double) (length - 1);

    for (int k = 0; k < length; ++k)
    {
        const double u = last > 0.0 ? k / last : 0.0;
        const double w = (1.0 - u) / (1.0 + p * p * u) + u * std::pow (1.0 - u, p);
        shapedIr[(size_t) k] = (float) (w * entry[(size_t) k]);
    }

    fadeInPosition[0] = fadeInPosition[1] = -h;
    fadeOutPosition[activeConvolvers[0]] = -1.2 * h;
    fadeOutPosition[activeConvolvers[1]] = -1.2 * h;
    tailRemaining[std::max (previousSlot, 0)] = (int) (1.2 * h + std::max (previousLength, length) + sampleRate);

    activeConvolvers[0] = 2 * nextSlot;
    activeConvolvers[1] = 2 * nextSlot + 1;
    convolvers[(size_t) (2 * nextSlot)].update (shapedIr.data(), silentIr.data(), (size_t) length);
    convolvers[(size_t) (2 * nextSlot + 1)].update (shapedIr.data(), silentIr.data(), (size_t) length);

    loadNow = false;
    tailsActive = 1;
}

void ZERVBDsp::reloadTrigger (int numSamples)
{
    // An empty block carries no time: the wait neither advances nor fires.
    if (reloadCountdown <= 0 || numSamples <= 0)
        return;

    const int limit = sampleRate <= 50000.0 ? 24576 : (sampleRate <= 100000.0 ? 49152 : 98304);

    if (reloadCountdown >= limit / numSamples)
    {
        loadNow = true;
        setSpring (0.0f, paramSpring);
        reloadCountdown = 0;
    }
    else
    {
        ++reloadCountdown;
    }
}

} // namespace VEN

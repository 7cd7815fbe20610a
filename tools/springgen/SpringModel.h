// One spring of a tank as a parametric physical model (after Välimäki, Parker
// and Abel's spring reverberation model): a low chirp loop of stretched
// all-passes with a slowly modulated return delay, and a faint, unstretched
// high chirp loop lightly coupled into it.
#pragma once

#include "TankTable.h"

#include <cstddef>
#include <vector>

namespace VEN::SpringGen
{
struct ModelResponse
{
    std::vector<double> samples;
    double rate = 0.0; // model rate; the arrays are resampled from it
};

// The model runs at 2 K fC with an integer stretch K, so fC needs no
// fractional delay, and at least 25 kHz, so the band limit fits.
int stretchFor (double cutoffHz);
double modelRate (double cutoffHz);

// Loop timing and gain of one spring, derived from its table entry.
struct LoopDesign
{
    double rate;              // model rate, 2 K fC
    int stretch;              // K
    std::size_t forwardDelay; // samples before the forward half's cascade
    double returnDelay;       // samples before the return half's cascade, before modulation
    double feedback;          // loop gain per round trip
    std::size_t highDelay;    // delay of the high chirp loop
};
LoopDesign designLoop (const SpringSpec& spring, const TankSpec& tank);

// Impulse response of one spring over the given model time, without the
// tank's overall decay envelope.
ModelResponse renderSpring (const SpringSpec& spring, const TankSpec& tank, double seconds);

// The envelope that, together with the loop's own losses, gives the tank its T60.
double envelopeT60 (const TankSpec& tank);
} // namespace VEN::SpringGen

/*
 * Designs the meters' 2 Hz low-pass for the rate, and clears both meters' filter histories and
 * readings.
 */
#include "Meters.h"

#include <algorithm>

namespace VEN::DSP
{

void Meters::prepare (double sampleRate)
{
    meterFilterCoefficients = designed (LowPass, sampleRate, 2.0, 0.45, 1.0);
}

void Meters::reset()
{
    // Both meters' x1, x2, y1 and y2 as one run of eight doubles.
    std::fill (&meterState[0][0], &meterState[0][0] + 8, 0.0);
    values[0].store (0.0, std::memory_order_relaxed);
    values[1].store (0.0, std::memory_order_relaxed);
}


} // namespace VEN::DSP

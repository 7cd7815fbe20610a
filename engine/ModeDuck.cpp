/*
 * Designs the duck's 20 Hz low-pass for the rate and clears each channel's filter.
 */
#include "ModeDuck.h"

#include <algorithm>
#include <iterator>

namespace VEN::DSP
{

void ModeDuck::prepare (double sampleRate)
{
    duckFilterCoefficients = designed (LowPass, sampleRate, 20.0, 0.71, 0.01);
}

void ModeDuck::reset()
{
    // The countdown and released flag are left as they were.
    std::fill (std::begin (duckFilterState), std::end (duckFilterState), BiquadState {});
}


} // namespace VEN::DSP

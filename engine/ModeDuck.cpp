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
    std::fill (std::begin (duckFilterState), std::end (duckFilterState), BiquadState {});
}

double ModeDuck::process (int channel, double x, double amount)
{
    const double y = runBiquad (duckFilterCoefficients, duckFilterState[channel], x);

    if (amount > 0.0)
    {
        // Only reaching 1 matters, so the count stops there rather than
        // running on (and wrapping) while the duck glides out.
        released = duckCountdown <= 1;
        if (duckCountdown > 0)
            --duckCountdown;
    }

    return (y - x) * amount + x;
}

} // namespace VEN::DSP

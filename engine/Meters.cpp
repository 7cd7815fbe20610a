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
    std::fill (&meterState[0][0], &meterState[0][0] + 8, 0.0);
    values[0].store (0.0, std::memory_order_relaxed);
    values[1].store (0.0, std::memory_order_relaxed);
}

// Direct form I, so that the clamp can act on the fed-back outputs.
void Meters::update (double meter0, double meter1)
{
    const auto& c = meterFilterCoefficients;
    const double inputs[2] = { meter0, meter1 };

    for (int k = 0; k < 2; ++k)
    {
        double* s = meterState[k];
        const double x = inputs[k];
        const double y = c.b0 * x + c.b1 * s[0] + c.b2 * s[1] - c.a1 * s[2] - c.a2 * s[3];
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = std::clamp (y, 0.0, 1.0);
        values[k].store (y, std::memory_order_relaxed);
    }
}

} // namespace VEN::DSP

#pragma once

#include "ven_dsp/FilterDesign.h"

namespace VEN::DSP
{

// A second-order section, a0 normalised to 1: y = (b0 + b1 z^-1 + b2 z^-2) x
// / (1 + a1 z^-1 + a2 z^-2). Filter designs write the same five numbers as
// an array in the order b0, b1, a1, b2, a2 (fromDesign).
struct BiquadCoefficients
{
    double b0 = 0.0;
    double b1 = 0.0;
    double a1 = 0.0;
    double b2 = 0.0;
    double a2 = 0.0;

    static BiquadCoefficients fromDesign (const double (&c)[5]) { return { c[0], c[1], c[2], c[3], c[4] }; }

    // The section with the exact reciprocal response.
    BiquadCoefficients inverted() const { return { 1.0 / b0, a1 / b0, b1 / b0, a2 / b0, b2 / b0 }; }

    bool operator== (const BiquadCoefficients& o) const
    {
        return b0 == o.b0 && b1 == o.b1 && a1 == o.a1 && b2 == o.b2 && a2 == o.a2;
    }
    bool operator!= (const BiquadCoefficients& o) const { return ! (*this == o); }
};

// Transposed direct form II: the state is s1, s2.
struct BiquadState
{
    double s1 = 0.0;
    double s2 = 0.0;
};

// The kernels' cookbook design (see FilterDesign.h) as a coefficient set.
inline BiquadCoefficients designed (PrototypeFilterType type, double sampleRate, double frequency, double q, double gain)
{
    double c[5] {};
    prototype (c, type, sampleRate, frequency, q, gain);
    return BiquadCoefficients::fromDesign (c);
}

inline BiquadCoefficients prewarpedDesign (PrototypeFilterType type, double sampleRate, double frequency, double q,
                                           double gain)
{
    double c[5] {};
    prewarped (c, type, sampleRate, frequency, q, gain);
    return BiquadCoefficients::fromDesign (c);
}

inline double runBiquad (const BiquadCoefficients& c, BiquadState& s, double x)
{
    const double y = c.b0 * x + s.s1;
    s.s1 = c.b1 * x - c.a1 * y + s.s2;
    s.s2 = c.b2 * x - c.a2 * y;
    return y;
}

} // namespace VEN::DSP

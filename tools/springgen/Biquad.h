// Second-order sections for the spring model and the analysis, run in
// transposed direct form II, with the usual bilinear designs.
#pragma once

#include <complex>
#include <vector>

namespace VEN::SpringGen
{
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    double process (double x)
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    std::complex<double> response (double hz, double rate) const;
};

using BiquadChain = std::vector<Biquad>;

double process (BiquadChain& chain, double x);
std::complex<double> response (const BiquadChain& chain, double hz, double rate);
// Group delay in samples, by a small difference of the unwrapped phase.
double groupDelay (const BiquadChain& chain, double hz, double rate);

Biquad lowPass (double hz, double q, double rate);
Biquad highPass (double hz, double q, double rate);
Biquad peak (double hz, double q, double gainDb, double rate);
Biquad firstOrderHighPass (double hz, double rate);
// Even orders only.
BiquadChain butterworthLowPass (int order, double hz, double rate);
BiquadChain butterworthHighPass (int order, double hz, double rate);
} // namespace VEN::SpringGen

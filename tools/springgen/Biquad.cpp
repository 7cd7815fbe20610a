/*
 * Builds second-order sections from the common bilinear formulas, normalised by a0, and evaluates
 * chains of them in time and frequency. A chain is run or measured section by section, in order,
 * and each section keeps its own state.
 */
#include "Biquad.h"

#include "ven_dsp/MathConstants.h"

#include <cmath>

namespace VEN::SpringGen
{
namespace
{
    using DSP::PI;

    // Divides everything by a0, so process can take the leading denominator coefficient as 1.
    Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        Biquad s;
        s.b0 = b0 / a0;
        s.b1 = b1 / a0;
        s.b2 = b2 / a0;
        s.a1 = a1 / a0;
        s.a2 = a2 / a0;
        return s;
    }

    double butterworthQ (int order, int section)
    {
        // Q of each pole pair of a Butterworth filter; for order 4 the two sections get 1/(2
        // sin(pi/8)) ≈ 1.307 and 1/(2 sin(3pi/8)) ≈ 0.541.
        return 1.0 / (2.0 * std::sin ((2.0 * section + 1.0) * PI / (2.0 * order)));
    }
} // namespace

std::complex<double> Biquad::response (double hz, double rate) const
{
    // z^-1 on the unit circle at hz.
    const auto z1 = std::polar (1.0, -2.0 * PI * hz / rate);
    const auto z2 = z1 * z1;
    return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}

double process (BiquadChain& chain, double x)
{
    for (auto& s : chain)
        x = s.process (x);
    return x;
}

std::complex<double> response (const BiquadChain& chain, double hz, double rate)
{
    std::complex<double> h = 1.0;
    for (const auto& s : chain)
        h *= s.response (hz, rate);
    return h;
}

double groupDelay (const BiquadChain& chain, double hz, double rate)
{
    // Central difference over ±1e-5 of the rate. Taking the phase of the ratio avoids any wrap
    // between the two points.
    const double step = rate * 1e-5;
    const double phase = std::arg (response (chain, hz + step, rate) / response (chain, hz - step, rate));
    return -phase / (2.0 * PI * 2.0 * step / rate);
}

Biquad lowPass (double hz, double q, double rate)
{
    const double w = 2.0 * PI * hz / rate, c = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    return normalised ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad highPass (double hz, double q, double rate)
{
    const double w = 2.0 * PI * hz / rate, c = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    return normalised ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad peak (double hz, double q, double gainDb, double rate)
{
    const double w = 2.0 * PI * hz / rate, c = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    // Amplitude A = 10^(gain/40), whose square is the linear peak gain; e.g. +6 dB gives A ≈ 1.41.
    const double a = std::pow (10.0, gainDb / 40.0);
    return normalised (1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
}

Biquad firstOrderHighPass (double hz, double rate)
{
    // Bilinear first-order high-pass with the prewarped k = tan(pi f / fs).
    const double k = std::tan (PI * hz / rate);
    return normalised (1.0, -1.0, 0.0, 1.0 + k, k - 1.0, 0.0);
}

BiquadChain butterworthLowPass (int order, double hz, double rate)
{
    BiquadChain chain;
    // One section per pole pair, order/2 in all.
    for (int i = 0; i < order / 2; ++i)
        chain.push_back (lowPass (hz, butterworthQ (order, i), rate));
    return chain;
}

BiquadChain butterworthHighPass (int order, double hz, double rate)
{
    BiquadChain chain;
    for (int i = 0; i < order / 2; ++i)
        chain.push_back (highPass (hz, butterworthQ (order, i), rate));
    return chain;
}
} // namespace VEN::SpringGen

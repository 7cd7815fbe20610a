/*
 * Predicts, in the frequency domain, the engine's wet-to-dry loudness for a loaded impulse
 * response. The response's spectrum, the default bass-cut high-pass and the fixed wet gains are
 * weighed against a pink spectrum over 20 Hz to 20 kHz, with or without K-weighting. The float and
 * double overloads share one template.
 */
#include "ChainLevel.h"

#include "Biquad.h"
#include "Fft.h"

#include <cmath>
#include <complex>

namespace VEN::SpringGen
{
double rateGain (double rate)
{
    // Rates of 48 kHz and above get the fixed lower gain; any lower rate gets unity.
    return rate >= 48000.0 ? 0.8413951416451951 : 1.0;
}

double defaultBassCutHz()
{
    // The default value maps linearly onto 10 to 1000 Hz in float arithmetic: 0.1*990+10, about
    // 109 Hz.
    return double (DEFAULTBASSCUTVALUE * 990.0f + 10.0f);
}

double wetPathGain (int springIndex, double rate)
{
    // Spring gain in dB made linear, times the convolver scale and the rate gain.
    return double (CONVOLVERSCALE) * std::pow (10.0, GAINSPRINGDB[springIndex] / 20.0) * rateGain (rate);
}

double kWeightingPower (double hz)
{
    // The standard's two sections, specified at 48 kHz.
    Biquad shelf, highPass;
    shelf.b0 = 1.53512485958697;
    shelf.b1 = -2.69169618940638;
    shelf.b2 = 1.19839281085285;
    shelf.a1 = -1.69065929318241;
    shelf.a2 = 0.73248077421585;
    highPass.b0 = 1.0;
    highPass.b1 = -2.0;
    highPass.b2 = 1.0;
    highPass.a1 = -1.99004745483398;
    highPass.a2 = 0.99007225036621;
    // Both sections are fixed at 48 kHz, so the weighting is evaluated at 48 kHz whatever the
    // response's rate.
    return std::norm (shelf.response (hz, 48000.0) * highPass.response (hz, 48000.0));
}

namespace
{
    template <typename Sample>
    double wetToDry (const Sample* ir, std::size_t count, double rate, int springIndex, bool weighted)
    {
        const std::size_t size = NextPowerOfTwo (count);
        const Spectrum h = spectrumOf (ir, count, size);
        const Biquad bassCut = highPass (defaultBassCutHz(), 0.7071067811865475, rate);
        double wet = 0.0, dry = 0.0;
        for (std::size_t k = 1; k <= size / 2; ++k)
        {
            const double hz = double (k) * rate / double (size);
            if (hz < 20.0 || hz > 20000.0)
                continue;
            // Dividing by hz weights each linear bin as pink noise does; the dry reference is the
            // same sum without the wet path.
            const double pink = (weighted ? kWeightingPower (hz) : 1.0) / hz;
            dry += pink;
            wet += pink * std::norm (bassCut.response (hz, rate)) * std::norm (h[k]);
        }
        // Adds the wet path's gain in dB to the weighted power ratio in dB.
        return 20.0 * std::log10 (wetPathGain (springIndex, rate)) + 10.0 * std::log10 (wet / dry);
    }
} // namespace

double wetToDryDb (const float* ir, std::size_t count, double rate, int springIndex)
{
    return wetToDry (ir, count, rate, springIndex, true);
}

double wetToDryDb (const double* ir, std::size_t count, double rate, int springIndex)
{
    return wetToDry (ir, count, rate, springIndex, true);
}

double wetToDryUnweightedDb (const float* ir, std::size_t count, double rate, int springIndex)
{
    return wetToDry (ir, count, rate, springIndex, false);
}
} // namespace VEN::SpringGen

#include "BankArrays.h"
#include "Biquad.h"
#include "ChainLevel.h"
#include "Fft.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VEN::SpringGen;
namespace IR = VEN::IR;

namespace
{
// The engine's chain at default settings, as its description gives it.
constexpr double INPUTGAIN = 1.618653104714325;
constexpr double OUTPUTGAIN = 0.6182352798230905;
constexpr float CONVOLVERSCALE = 0.014f;
constexpr double SPRINGGAINDB[6] = { 14.4, 14.6, 15.6, 11.7, 12.6, 12.0 };
double rateGainAt (double rate) { return rate == 48000.0 ? 0.8413951416451951 : 1.0; }

// One period of pink noise (1/f power from 20 Hz to 20 kHz, random phases).
std::vector<double> pinkNoise (std::size_t period, double rate)
{
    Random random (7);
    Spectrum x (period, 0.0);
    const double pi = 3.14159265358979323846;
    for (std::size_t k = 1; k < period / 2; ++k)
    {
        const double hz = double (k) * rate / double (period);
        if (hz >= 20.0 && hz <= 20000.0)
        {
            x[k] = std::polar (1.0 / std::sqrt (hz), pi * random.bipolar());
            x[period - k] = std::conj (x[k]);
        }
    }
    Fft (period).inverse (x);
    std::vector<double> out (period);
    for (std::size_t i = 0; i < period; ++i)
        out[i] = x[i].real();
    return out;
}

double rmsOf (const std::vector<double>& x)
{
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return std::sqrt (sum / double (x.size()));
}

// Wet at Mix 1 over dry at Mix 0 in dB for steady pink noise, simulated
// sample by sample: input gain, the default bass cut (109 Hz), the response
// (circular convolution over the noise period, which is the steady state),
// the convolver scale, the sample-rate and spring gains, the output gain.
double simulatedWetToDryDb (const BankArray& a)
{
    const std::size_t period = 1u << 18;
    const double rate = a.response.rate;
    const std::vector<double> pink = pinkNoise (period, rate);

    Biquad bassCut = highPass (double (0.1f * 990.0f + 10.0f), 0.7071067811865475, rate);
    Spectrum input (period);
    for (int pass = 0; pass < 2; ++pass) // the second pass is in steady state
        for (std::size_t i = 0; i < period; ++i)
            input[i] = double (float (bassCut.process (double (float (pink[i] * INPUTGAIN)))));
    const Spectrum h = spectrumOf (a.response.samples, a.response.count, period);
    const Fft fft (period);
    fft.forward (input);
    for (std::size_t k = 0; k < period; ++k)
        input[k] *= h[k];
    fft.inverse (input);

    const double wetGain = double (CONVOLVERSCALE) * rateGainAt (rate) * std::pow (10.0, SPRINGGAINDB[a.springIndex] / 20.0) * OUTPUTGAIN;
    std::vector<double> wet (period), dry (period);
    for (std::size_t i = 0; i < period; ++i)
    {
        wet[i] = input[i].real() * wetGain;
        dry[i] = pink[i] * INPUTGAIN * OUTPUTGAIN;
    }
    return 20.0 * std::log10 (rmsOf (wet) / rmsOf (dry));
}
} // namespace

TEST (SpringBankLevel, WetMatchesDryForPinkNoiseAtSizeOne)
{
    for (int s = 0; s < 6; ++s)
        for (int family : IR::FAMILIES)
        {
            const auto a = bankArray (s, family, IR::SIZEONE);
            const auto& r = a.response;
            EXPECT_NEAR (wetToDryDb (r.samples, r.count, r.rate, s), 0.0, 0.5) << a.name() << " (loudness weighted)";
            EXPECT_NEAR (simulatedWetToDryDb (a), 0.0, 3.0) << a.name() << " (simulated chain, unweighted)";
        }
}

TEST (SpringBankLevel, LoudnessChangesLittleAcrossSizes)
{
    for (int s = 0; s < 6; ++s)
        for (int z = 0; z < IR::NUMSTOREDSIZES; ++z)
        {
            const auto a = bankArray (s, 24000, z);
            EXPECT_NEAR (wetToDryDb (a.response.samples, a.response.count, a.response.rate, s), 0.0, 3.0) << a.name();
        }
}

TEST (SpringBankLevel, LoudnessWeightingIsThatOfTheStandard)
{
    // BS.1770 puts a 997 Hz tone 0.691 dB up; the high shelf adds about 4 dB.
    EXPECT_NEAR (10.0 * std::log10 (kWeightingPower (997.0)), 0.691, 0.01);
    EXPECT_NEAR (10.0 * std::log10 (kWeightingPower (15000.0)), 4.0, 0.1);
    EXPECT_LT (10.0 * std::log10 (kWeightingPower (20.0)), -10.0);
}

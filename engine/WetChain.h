#pragma once

#include "Biquad.h"
#include "ModeRouting.h"
#include "CircularBuffer.h"
#include "SmoothedControls.h"

#include <memory>
#include <type_traits>

namespace VEN
{
class ZERVBDspProbe;
} // namespace VEN

namespace VEN::DSP
{

// After the slots: the pre-delay (the second path 12 ms later than the
// first), the three tone bands and the spring and rate gains, per wet path.
class WetChain
{
public:
    // Preparing thread.
    void prepare (int numChannels, double sampleRate);
    // Preparing thread, or the audio thread between blocks.
    void reset();
    // Audio thread.
    double process (int path, double w, const SmoothedControls& cur, double rateGain);
    // The same over a block of `wetSample (path, i)` into out[path], for the
    // first `numPaths` paths, with controls that stay as they are through the
    // block (a stopped glide): the filters' state lives in locals instead of
    // being stored and reloaded every sample, and the paths' chains run side
    // by side.
    template <typename WetSample>
    void processBlock (int numPaths, WetSample&& wetSample, double* const* out, int numSamples,
                       const SmoothedControls& cur, double rateGain);

private:
    static double afterDelayLine (double a, double b, double fraction, const SmoothedControls& cur, BiquadState& low,
                                  BiquadState& mid, BiquadState& high, double rateGain);

    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class VEN::ZERVBDspProbe;

    std::unique_ptr<CircularBuffer> preDelayBuffer = std::make_unique<CircularBuffer>();
    double rightDelayOffset = 0.0;
    BiquadState toneState[3][maxWetPaths] {}; // per band (low, mid, high) and path
};

// Per sample: inline, so the chain's filters keep their state in registers
// across the calls of one block.
inline double WetChain::process (int path, double w, const SmoothedControls& cur, double rateGain)
{
    const int p = path;
    const double delay = cur.preDelay + (p >= 1 ? rightDelayOffset : 0.0);
    preDelayBuffer->write (p, w);
    const int whole = (int) delay;
    const double fraction = delay - whole;
    const double a = preDelayBuffer->readBack (p, whole);
    const double b = preDelayBuffer->readBack (p, whole + 1);
    preDelayBuffer->advance (p);
    return afterDelayLine (a, b, fraction, cur, toneState[0][p], toneState[1][p], toneState[2][p], rateGain);
}

// The interpolated delay, the tone bands and the gains: one sample, written
// once, so that the per-sample and block forms round alike.
inline double WetChain::afterDelayLine (double a, double b, double fraction, const SmoothedControls& cur,
                                        BiquadState& low, BiquadState& mid, BiquadState& high, double rateGain)
{
    double w = a + (b - a) * fraction;
    w = runBiquad (cur.low, low, w);
    w = runBiquad (cur.mid, mid, w);
    w = runBiquad (cur.high, high, w);
    return w * rateGain * cur.springGain;
}

template <typename WetSample>
void WetChain::processBlock (int numPaths, WetSample&& wetSample, double* const* out, int numSamples,
                             const SmoothedControls& cur, double rateGain)
{
    const auto run = [&] (auto paths) {
        constexpr int P = decltype (paths)::value;
        CircularBuffer& line = *preDelayBuffer;
        int whole[P];
        double fraction[P];
        BiquadState state[3][P];
        for (int p = 0; p < P; ++p)
        {
            const double delay = cur.preDelay + (p >= 1 ? rightDelayOffset : 0.0);
            whole[p] = (int) delay;
            fraction[p] = delay - whole[p];
            for (int band = 0; band < 3; ++band)
                state[band][p] = toneState[band][p];
        }

        for (int i = 0; i < numSamples; ++i)
        {
            for (int p = 0; p < P; ++p)
            {
                line.write (p, wetSample (p, i));
                const double a = line.readBack (p, whole[p]);
                const double b = line.readBack (p, whole[p] + 1);
                line.advance (p);
                out[p][i] = afterDelayLine (a, b, fraction[p], cur, state[0][p], state[1][p], state[2][p], rateGain);
            }
        }

        for (int p = 0; p < P; ++p)
            for (int band = 0; band < 3; ++band)
                toneState[band][p] = state[band][p];
    };

    if (numPaths >= 2)
        run (std::integral_constant<int, 2> {});
    else if (numPaths == 1)
        run (std::integral_constant<int, 1> {});
}

} // namespace VEN::DSP

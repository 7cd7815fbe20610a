#pragma once

#include "Biquad.h"
#include "ModeRouting.h"
#include "CircularBuffer.h"
#include "SmoothedControls.h"

#include <memory>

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
    // The same over a block of `wetSample (i)` into out, for controls that
    // stay as they are through the block (a stopped glide): the filters'
    // state lives in locals instead of being stored and reloaded per sample.
    template <typename WetSample>
    void processBlock (int path, WetSample&& wetSample, double* out, int numSamples, const SmoothedControls& cur,
                       double rateGain);

private:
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
    w = a + (b - a) * fraction;

    w = runBiquad (cur.low, toneState[0][p], w);
    w = runBiquad (cur.mid, toneState[1][p], w);
    w = runBiquad (cur.high, toneState[2][p], w);

    return w * rateGain * cur.springGain;
}

template <typename WetSample>
void WetChain::processBlock (int path, WetSample&& wetSample, double* out, int numSamples, const SmoothedControls& cur,
                             double rateGain)
{
    const int p = path;
    const double delay = cur.preDelay + (p >= 1 ? rightDelayOffset : 0.0);
    const int whole = (int) delay;
    const double fraction = delay - whole;
    CircularBuffer& line = *preDelayBuffer;
    BiquadState low = toneState[0][p], mid = toneState[1][p], high = toneState[2][p];

    for (int i = 0; i < numSamples; ++i)
    {
        line.write (p, wetSample (i));
        const double a = line.readBack (p, whole);
        const double b = line.readBack (p, whole + 1);
        line.advance (p);
        double w = a + (b - a) * fraction;

        w = runBiquad (cur.low, low, w);
        w = runBiquad (cur.mid, mid, w);
        w = runBiquad (cur.high, high, w);
        out[i] = w * rateGain * cur.springGain;
    }

    toneState[0][p] = low;
    toneState[1][p] = mid;
    toneState[2][p] = high;
}

} // namespace VEN::DSP

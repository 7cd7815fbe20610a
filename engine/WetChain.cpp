#include "WetChain.h"

#include <algorithm>
#include <iterator>

namespace VEN::DSP
{

// A second of delay line per path.
void WetChain::prepare (int numChannels, double sampleRate)
{
    rightDelayOffset = 12.0 * sampleRate / 1000.0;
    preDelayBuffer = CircularBuffer::realloc (std::move (preDelayBuffer), numChannels, (int) sampleRate);
}

void WetChain::reset()
{
    preDelayBuffer->clear();
    for (auto& band : toneState)
        std::fill (std::begin (band), std::end (band), BiquadState {});
}

double WetChain::process (int path, double w, const SmoothedControls& cur, double rateGain)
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

} // namespace VEN::DSP

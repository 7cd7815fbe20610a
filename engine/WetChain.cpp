/*
 * Sizes the pre-delay line and the second path's offset for a sample rate, and clears the line and
 * the tone bands' memory.
 */
#include "WetChain.h"

#include <algorithm>
#include <iterator>

namespace VEN::DSP
{

// A second of delay line per path.
void WetChain::prepare (int numChannels, double sampleRate)
{
    // 12 ms in samples, e.g. 576 at 48000 Hz.
    rightDelayOffset = 12.0 * sampleRate / 1000.0;
    preDelayBuffer = CircularBuffer::realloc (std::move (preDelayBuffer), numChannels, (int) sampleRate);
}

void WetChain::reset()
{
    preDelayBuffer->clear();
    for (auto& band : toneState)
        std::fill (std::begin (band), std::end (band), BiquadState {});
}

} // namespace VEN::DSP

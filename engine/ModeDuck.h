#pragma once

#include "Biquad.h"

namespace VEN::DSP
{

// The mode-change duck: a mode change re-routes the audio at once, under a
// 20 Hz low-pass 40 dB down that glides in and is released after a second's
// worth of samples, counted once per output channel (so half a second in
// stereo). How much of it is heard is the smoothed duck amount.
class ModeDuck
{
public:
    void prepare (double sampleRate);
    void reset();
    void start (double sampleRate) { duckCountdown = (int) sampleRate; }

    // One output channel's sample under `amount` of the duck; clears `target`
    // (the amount's target) once the countdown has run out.
    double process (int channel, double x, double amount, double& target);

    BiquadCoefficients duckFilterCoefficients;
    BiquadState duckFilterState[8] {};
    int duckCountdown = 0;
};

} // namespace VEN::DSP

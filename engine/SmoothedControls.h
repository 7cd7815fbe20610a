#pragma once

#include "Biquad.h"

namespace VEN::DSP
{

// The controls that reach the audio through a glide: parameter changes set
// a target, and every sample the current values move a little towards it
// (a one-pole with a 50 ms time constant). Filter coefficients glide
// coefficient by coefficient, so a tone change never redesigns a filter per
// sample.
struct SmoothedControls
{
    double power = 0.0;      // 1 on, 0 off
    double inputGain[2] {};  // per input-stage channel
    double outputGain[2] {}; // per output channel
    double duck = 0.0;       // the mode-change duck, 0 to 1
    double preDelay = 0.0;   // in samples
    double mix = 0.0;        // 0 dry to 1 wet
    double dry = 0.0;        // 0 when the dry signal is muted, else 1
    double springGain = 0.0; // linear
    BiquadCoefficients low, mid, high;

    void glideTowards (const SmoothedControls& target, double coefficient)
    {
        const auto glide = [coefficient] (double& current, double goal) { current += (goal - current) * coefficient; };
        const auto glideBand = [&glide] (BiquadCoefficients& current, const BiquadCoefficients& goal) {
            glide (current.b0, goal.b0);
            glide (current.b1, goal.b1);
            glide (current.a1, goal.a1);
            glide (current.b2, goal.b2);
            glide (current.a2, goal.a2);
        };

        glide (power, target.power);
        for (int k = 0; k < 2; ++k)
        {
            glide (inputGain[k], target.inputGain[k]);
            glide (outputGain[k], target.outputGain[k]);
        }
        glide (duck, target.duck);
        glide (preDelay, target.preDelay);
        glide (mix, target.mix);
        glide (dry, target.dry);
        glide (springGain, target.springGain);
        glideBand (low, target.low);
        glideBand (mid, target.mid);
        glideBand (high, target.high);
    }

    bool operator== (const SmoothedControls& o) const
    {
        return power == o.power && inputGain[0] == o.inputGain[0] && inputGain[1] == o.inputGain[1]
            && outputGain[0] == o.outputGain[0] && outputGain[1] == o.outputGain[1] && duck == o.duck
            && preDelay == o.preDelay && mix == o.mix && dry == o.dry && springGain == o.springGain && low == o.low
            && mid == o.mid && high == o.high;
    }
    bool operator!= (const SmoothedControls& o) const { return ! (*this == o); }
};

} // namespace VEN::DSP

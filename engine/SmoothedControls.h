#pragma once

#include "Biquad.h"

#include <cmath>

namespace VEN::DSP
{

// The controls that reach the audio through a glide: parameter changes set
// a target, and every sample the current values move a little towards it
// (a one-pole with a 50 ms time constant). Filter coefficients glide
// coefficient by coefficient, so a tone change never redesigns a filter per
// sample.
struct SmoothedControls
{
    // Close enough to count as there. A glide towards 0 would otherwise take
    // over half a minute of ever smaller steps (denormals are flushed) to stop,
    // and the blocks run on the per-sample path all that time; 1e-12 of any
    // of these values is far below anything audible.
    static constexpr double arrived = 1.0e-12;

    double power = 0.0;      // 1 on, 0 off
    double inputGain[2] {};  // per input-stage channel
    double outputGain[2] {}; // per output channel
    double duck = 0.0;       // the mode-change duck, 0 to 1
    double preDelay = 0.0;   // in samples
    double mix = 0.0;        // 0 dry to 1 wet
    double dry = 0.0;        // 0 when the dry signal is muted, else 1
    double springGain = 0.0; // linear
    BiquadCoefficients low, mid, high;

    // One step of the glide; false when it moved no value.
    bool glideTowards (const SmoothedControls& target, double coefficient)
    {
        bool moved = false;
        const auto glide = [coefficient, &moved] (double& current, double goal) {
            double next = current + (goal - current) * coefficient;
            if (std::abs (goal - next) <= arrived)
                next = goal;
            moved = moved || next != current;
            current = next;
        };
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
        return moved;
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

// The glide of the controls, a few dozen operations a sample, skipped once
// it has stopped: when a step moves no value (each is as close to its
// target as a step can bring it), no later step moves one either, until a
// value or the coefficient changes. Audio thread.
class ControlGlide
{
public:
    // At the start of a block: glide again if anything changed since it stopped.
    void checkForChanges (const SmoothedControls& current, const SmoothedControls& target, double coefficient)
    {
        if (stopped && (current != stoppedAt.current || target != stoppedAt.target || coefficient != stoppedAt.coefficient))
            stopped = false;
    }

    // A target changed within a block.
    void targetChanged() { stopped = false; }

    // No value moves until something changes: the block can run with the
    // current values as constants.
    bool isStopped() const { return stopped; }

    void step (SmoothedControls& current, const SmoothedControls& target, double coefficient)
    {
        if (stopped || current.glideTowards (target, coefficient))
            return;
        stopped = true;
        stoppedAt = { current, target, coefficient };
    }

private:
    struct Values
    {
        SmoothedControls current, target;
        double coefficient = 0.0;
    };

    bool stopped = false;
    Values stoppedAt;
};

} // namespace VEN::DSP

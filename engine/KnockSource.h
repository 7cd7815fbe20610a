#pragma once

#include <array>

namespace VEN
{
class ZERVBDspProbe;
} // namespace VEN

namespace VEN::DSP
{

// A knock on the tank: the short, dull thud of a knuckle on its pan, to be
// fed into a tank's input so that what is heard is the springs ringing.
// It is the sum of a few damped modes of the pan, mostly low mids, each
// higher one weaker and shorter, so the knock is over in a few milliseconds
// and has little above a few kHz. Each mode is a two-pole resonator whose
// impulse response is its decaying sine sampled exactly, so the knock has the
// same shape at every rate and needs nothing random.
//
// A knock is that system's response to one impulse. A trigger while a knock
// still rings adds a second impulse, so the new knock adds to the old one, as
// a second knock on a ringing pan would: nothing is cut off, nothing clicks.
class KnockSource
{
public:
    static constexpr int numModes = 6;
    // How long the modes run after the last trigger: by then the slowest
    // is more than 120 dB down, and they are let go.
    static constexpr double ringSeconds = 0.05;

    // Preparing thread.
    void prepare (double sampleRate);
    // Preparing thread, or the audio thread between blocks: silence, and no
    // knock pending.
    void reset();
    // Audio thread (and the preparing thread, for the default): the level of
    // the knocks triggered from now on, linear; at 1 a knock peaks at full
    // scale. A knock already ringing keeps the level it started with.
    void setGain (float linear) { gain = linear; }
    // Audio thread: one knock, starting at the first sample of the next addTo.
    void trigger();
    // Audio thread: the knocks' next `numSamples` samples added into `block`.
    void addTo (float* block, int numSamples);
    // Audio thread: whether a knock rings or is about to.
    bool isRinging() const { return ringRemaining > 0; }

private:
    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class VEN::ZERVBDspProbe;

    // y[n] = feedback1 y[n-1] - feedback2 y[n-2] + input x[n-1].
    struct Resonator
    {
        double feedback1 = 0.0, feedback2 = 0.0, input = 0.0;
        double y1 = 0.0, y2 = 0.0;
    };

    std::array<Resonator, numModes> modes {};
    double pending = 0.0;       // the impulse the next sample takes in
    double lastImpulse = 0.0;   // the impulse of the sample before
    double normalisation = 1.0; // so that a knock of gain 1 peaks at 1
    float gain = 1.0f;
    int ringLength = 0;
    int ringRemaining = 0;
};

} // namespace VEN::DSP

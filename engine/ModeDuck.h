#pragma once

#include "Biquad.h"
#include "ModeRouting.h"

namespace VEN
{
class ZERVBDspProbe;
} // namespace VEN

namespace VEN::DSP
{

// The mode-change duck: a mode change re-routes the audio at once, under a
// 20 Hz low-pass 40 dB down that glides in and is released after a second's
// worth of samples, counted once per output channel (so half a second in
// stereo). How much of it is heard is the smoothed duck amount.
class ModeDuck
{
public:
    // Preparing thread.
    void prepare (double sampleRate);
    // Preparing thread, or the audio thread between blocks.
    void reset();
    // Audio thread (and the preparing thread, for the defaults), as are
    // process and isReleased.
    void start (double sampleRate)
    {
        duckCountdown = (int) sampleRate;
        released = false;
    }

    // One output channel's sample under `amount` of the duck.
    double process (int channel, double x, double amount);
    // The same for a block of each of the first `channels` output channels,
    // in place (x[channel]), the amount held. The channels' filters run side
    // by side: each one's recursion waits on its previous sample, not on
    // the other channel.
    void processBlock (double* const* x, int channels, int numSamples, double amount);
    // Whether the countdown ran out in the last process call that had any
    // duck: the amount's target then goes to 0.
    bool isReleased() const { return released; }

private:
    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class VEN::ZERVBDspProbe;

    double step (BiquadState& state, double x, double amount);

    BiquadCoefficients duckFilterCoefficients;
    BiquadState duckFilterState[maxEngineChannels] {}; // per output channel
    int duckCountdown = 0;
    bool released = false;
};

// One sample through a channel's filter state: shared by process and
// processBlock so that both round alike.
inline double ModeDuck::step (BiquadState& state, double x, double amount)
{
    const double y = runBiquad (duckFilterCoefficients, state, x);

    if (amount > 0.0)
    {
        // Only reaching 1 matters, so the count stops there rather than
        // running on (and wrapping) while the duck glides out.
        released = duckCountdown <= 1;
        if (duckCountdown > 0)
            --duckCountdown;
    }

    return (y - x) * amount + x;
}

inline double ModeDuck::process (int channel, double x, double amount)
{
    return step (duckFilterState[channel], x, amount);
}

inline void ModeDuck::processBlock (double* const* x, int channels, int numSamples, double amount)
{
    if (channels >= 2)
    {
        BiquadState first = duckFilterState[0], second = duckFilterState[1];
        double* x0 = x[0];
        double* x1 = x[1];
        for (int i = 0; i < numSamples; ++i)
        {
            x0[i] = step (first, x0[i], amount);
            x1[i] = step (second, x1[i], amount);
        }
        duckFilterState[0] = first;
        duckFilterState[1] = second;
    }
    else if (channels == 1)
    {
        BiquadState state = duckFilterState[0];
        for (int i = 0; i < numSamples; ++i)
            x[0][i] = step (state, x[0][i], amount);
        duckFilterState[0] = state;
    }
}

} // namespace VEN::DSP

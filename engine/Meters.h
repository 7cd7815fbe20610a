#pragma once

#include "Biquad.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace VEN
{
class ZERVBDspProbe;
} // namespace VEN

namespace VEN::DSP
{

// The two VU meters: 2 Hz ballistics on the output's magnitude, the filter's
// fed-back outputs clamped to 0..1. Written on the audio thread and read on
// the editor's timer through relaxed atomics: a reading may be a sample old.
class Meters
{
public:
    // Preparing thread.
    void prepare (double sampleRate);
    // Preparing thread, or the audio thread between blocks.
    void reset();
    // Audio thread.
    void update (double meter0, double meter1);
    // The same for a block of each meter's inputs.
    void updateBlock (const double* meter0, const double* meter1, int numSamples);
    // Any thread.
    double value (int index) const { return values[index].load (std::memory_order_relaxed); }

private:
    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class VEN::ZERVBDspProbe;

    static double filterStep (const BiquadCoefficients& c, double (&s)[4], double x);

    BiquadCoefficients meterFilterCoefficients;
    double meterState[2][4] {}; // per meter: x1, x2, y1, y2
    std::atomic<double> values[2] { { 0.0 }, { 0.0 } };
};

// Direct form I, so that the clamp can act on the fed-back outputs. One
// sample of one meter, shared by update and updateBlock so that both round
// alike.
inline double Meters::filterStep (const BiquadCoefficients& c, double (&s)[4], double x)
{
    const double y = c.b0 * x + c.b1 * s[0] + c.b2 * s[1] - c.a1 * s[2] - c.a2 * s[3];
    s[1] = s[0];
    s[0] = x;
    s[3] = s[2];
    s[2] = std::clamp (y, 0.0, 1.0);
    return y;
}

inline void Meters::update (double meter0, double meter1)
{
    const double inputs[2] = { meter0, meter1 };

    for (int k = 0; k < 2; ++k)
        values[k].store (filterStep (meterFilterCoefficients, meterState[k], inputs[k]), std::memory_order_relaxed);
}

// The filters' state in locals, the two meters side by side (each one's
// recursion waits on its previous sample, not on the other meter), and the
// readings stored once, as the block's last (a reading is allowed to be that
// old).
inline void Meters::updateBlock (const double* meter0, const double* meter1, int numSamples)
{
    if (numSamples <= 0)
        return;

    double first[4], second[4];
    std::copy (std::begin (meterState[0]), std::end (meterState[0]), first);
    std::copy (std::begin (meterState[1]), std::end (meterState[1]), second);
    double y0 = 0.0, y1 = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        y0 = filterStep (meterFilterCoefficients, first, meter0[i]);
        y1 = filterStep (meterFilterCoefficients, second, meter1[i]);
    }

    std::copy (std::begin (first), std::end (first), meterState[0]);
    std::copy (std::begin (second), std::end (second), meterState[1]);
    values[0].store (y0, std::memory_order_relaxed);
    values[1].store (y1, std::memory_order_relaxed);
}

} // namespace VEN::DSP

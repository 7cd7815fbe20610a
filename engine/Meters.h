#pragma once

#include "Biquad.h"

#include <atomic>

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
    // Any thread.
    double value (int index) const { return values[index].load (std::memory_order_relaxed); }

private:
    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class VEN::ZERVBDspProbe;

    BiquadCoefficients meterFilterCoefficients;
    double meterState[2][4] {}; // per meter: x1, x2, y1, y2
    std::atomic<double> values[2] { { 0.0 }, { 0.0 } };
};

} // namespace VEN::DSP

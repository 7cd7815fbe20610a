#pragma once

#include "ModeRouting.h"
#include "Oversampler.h"

#include <array>
#include <vector>

namespace VEN
{
class ZERVBDspProbe;
} // namespace VEN

namespace VEN::DSP
{

// Dwell: how hard the tanks are driven, as a tube driver pushes a tank's
// transducer. The tank input (full scale 1.0) goes into a symmetric tanh
// with a drive of maxDrive times the dwell and comes out divided by that
// drive, so that quiet signals pass at their level while peaks are rounded
// and held down: at 100 % a -6 dBFS sine is driven to twice full scale and
// a -30 dBFS one loses less than a tenth of a dB. The saturation runs at four
// times the rate (Oversampler), so that its harmonics above the audio band
// are filtered out instead of folding back into it.
//
// At a dwell of exactly 0 nothing is touched. The driven path is late by
// `latency` samples (its filters are linear-phase), so moving between the
// two is a crossfade, never a switch: a dwell above 0 starts the filters,
// lets them fill from the signal, then fades the driven path in (fadeSeconds)
// while the drive glides up; back at 0, the drive glides down to 0 first
// (glideSeconds), then the driven path, by then only delayed, fades out and
// the driver is bypassed again.
class DwellDriver
{
public:
    static constexpr int maxChannels = maxEngineChannels;
    // The drive at 100 %: +12 dB into the saturation, taken off after it.
    static constexpr float maxDrive = 4.0f;
    static constexpr double glideSeconds = 0.05;
    static constexpr double fadeSeconds = 0.01;
    // How late the driven path is, in samples.
    static constexpr int latency = Oversampler::latency;

    // Preparing thread: memory for blocks of up to `maxBlockSize` samples.
    void prepare (double sampleRate, int maxBlockSize);
    // Preparing thread, or the audio thread between blocks: the filters
    // cleared and the dwell at its target at once, bypassed if that is 0.
    void reset();
    // Audio thread (and the preparing thread, for the default): the dwell,
    // 0 to 1, which the drive glides to.
    void setDwell (float value);

    // Audio thread: the tank inputs, in place; numChannels at most
    // maxChannels. A channel left out of a block keeps its filters' memory.
    void process (float* const* channels, int numChannels, int numSamples);
    // Audio thread: whether the last block left every sample untouched and
    // the next one will too, unless the dwell changes.
    bool isBypassed() const { return ! engaged; }

    // Any thread: the saturation, tanh (drive x) / drive, which is x itself
    // at a drive of 0.
    static float saturated (float x, float drive);

private:
    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class VEN::ZERVBDspProbe;

    void processPiece (float* const* channels, int numChannels, int start, int numSamples);
    void engage();

    std::array<Oversampler, maxChannels> oversamplers;
    int maxBlock = 0;

    double target = 0.0;
    double dwell = 0.0; // where the glide is
    double glideStep = 0.0;
    int glideRemaining = 0;
    int glideLength = 1;

    bool engaged = false;
    double fade = 0.0; // how much of the output is the driven path
    double fadeStep = 1.0;
    int fillRemaining = 0; // samples until the filters hold only signal

    std::vector<float> drives; // per sample at four times the rate
    std::vector<float> fades;  // per sample
    std::vector<float> driven; // a channel's driven path
};

} // namespace VEN::DSP

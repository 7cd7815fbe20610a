#pragma once

#include "Biquad.h"
#include "DwellDriver.h"
#include "ModeRouting.h"

#include <array>
#include <vector>

namespace VEN
{
class ZERVBDspProbe;
} // namespace VEN

namespace VEN::DSP
{

// What the convolvers hear: the input channels averaged as the mode routes
// them, the input gains as they stand at the start of the block, the bass
// cut (a high-pass that acts at once, it is not smoothed), and the dwell's
// driver (untouched at a dwell of 0).
class InputStage
{
public:
    static constexpr int maxChannels = maxEngineChannels;
    using Block = std::array<std::vector<double>, maxChannels>;

    // Preparing thread.
    void prepare (double sampleRate, int blockSize);
    // Preparing thread, or the audio thread between blocks.
    void reset();
    // Audio thread (and the preparing thread, for the defaults).
    void setBassCut (float value, double sampleRate);
    void setDwell (float value) { dwell.setDwell (value); }

    // Audio thread.
    void process (int numSamples, const ModeRouting& routing, int numOutputs, const Block& dryInput,
                  const double (&gains)[maxChannels]);
    // Audio thread: an input-stage channel of the last block.
    const float* filteredInput (int channel) const { return filtered[(std::size_t) channel].data(); }

private:
    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class VEN::ZERVBDspProbe;

    BiquadCoefficients bassCutCoefficients;
    BiquadState bassCutState[maxChannels] {};
    std::array<std::vector<float>, maxChannels> filtered; // per input-stage channel
    DwellDriver dwell;
};

} // namespace VEN::DSP

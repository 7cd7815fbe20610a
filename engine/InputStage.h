#pragma once

#include "Biquad.h"
#include "ModeRouting.h"

#include <array>
#include <vector>

namespace VEN::DSP
{

// What the convolvers hear: the input channels averaged as the mode routes
// them, the input gains as they stand at the start of the block, and the
// bass cut (a high-pass that acts at once, it is not smoothed).
class InputStage
{
public:
    static constexpr int maxChannels = maxEngineChannels;
    using Block = std::array<std::vector<double>, maxChannels>;

    // Preparing thread.
    void prepare (int blockSize);
    // Preparing thread, or the audio thread between blocks.
    void reset();
    // Audio thread (and the preparing thread, for the defaults).
    void setBassCut (float value, double sampleRate);

    // Audio thread.
    void process (int numSamples, const ModeRouting& routing, int numOutputs, const Block& dryInput,
                  const double (&gains)[maxChannels]);

    BiquadCoefficients bassCutCoefficients;
    BiquadState bassCutState[maxChannels] {};
    std::array<std::vector<float>, maxChannels> filteredInput; // per input-stage channel
};

} // namespace VEN::DSP

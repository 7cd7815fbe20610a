#include "InputStage.h"

#include "ControlLaws.h"

#include <algorithm>
#include <iterator>

namespace VEN::DSP
{

void InputStage::prepare (double sampleRate, int blockSize)
{
    for (auto& channel : filtered)
        channel.assign ((std::size_t) blockSize, 0.0f);
    dwell.prepare (sampleRate, blockSize);
}

void InputStage::reset()
{
    std::fill (std::begin (bassCutState), std::end (bassCutState), BiquadState {});
    dwell.reset();
}

// 10 Hz to 1000 Hz, linear in the value.
void InputStage::setBassCut (float value, double sampleRate)
{
    const float hertz = value * ControlLaw::bassCutSpanHz + ControlLaw::bassCutLowestHz;
    constexpr double q = 0.7071067811865475;
    bassCutCoefficients = designed (HighPass, sampleRate, (double) hertz, q, 1.0);
}

void InputStage::process (int numSamples, const ModeRouting& routing, int numOutputs, const Block& dryInput,
                          const double (&gains)[maxChannels])
{
    const int numStage = std::min (routing.numStageChannels, numOutputs);
    const int numAveraged = std::min (routing.numAveraged, numOutputs);
    const double averaging = 1.0 / std::max (numAveraged, 1);

    for (int j = 0; j < numStage; ++j)
    {
        const double gain = gains[j];
        auto& out = filtered[(size_t) j];
        auto& state = bassCutState[j];

        for (int i = 0; i < numSamples; ++i)
        {
            double sum = 0.0;
            for (int k = j; k < j + numAveraged; ++k)
                sum += (k < maxChannels ? dryInput[(size_t) k][(size_t) i] : 0.0) * averaging;

            const float v = (float) (sum * gain);
            out[(size_t) i] = (float) runBiquad (bassCutCoefficients, state, v);
        }
    }

    float* const channels[maxChannels] = { filtered[0].data(), filtered[1].data() };
    dwell.process (channels, numStage, numSamples);
}

} // namespace VEN::DSP

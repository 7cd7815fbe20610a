/*
 * Builds the signal the convolvers take in: each stage channel averages a run of dry input
 * channels, scales it by its gain and runs it through the bass-cut high-pass, whose per-channel
 * state carries across blocks. The dwell driver then works on those buffers in place. prepare must
 * size the buffers before process runs.
 */
#include "InputStage.h"

#include "ControlLaws.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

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
    // At 0.5 this gives 0.5 × 990 + 10 = 505 Hz. A Q of 1/√2 is the Butterworth value, flat with
    // no peak at the corner.
    const float hertz = value * ControlLaw::bassCutSpanHz + ControlLaw::bassCutLowestHz;
    constexpr double q = 0.7071067811865475;
    bassCutCoefficients = designed (HighPass, sampleRate, (double) hertz, q, 1.0);
}

void InputStage::process (int numSamples, const ModeRouting& routing, int numOutputs, const Block& dryInput,
                          const double (&gains)[maxChannels])
{
    const int numStage = std::min (routing.numStageChannels, numOutputs);
    const int numAveraged = std::min (routing.numAveraged, numOutputs);
    // The max keeps an averaged count of 0 from dividing by zero.
    const double averaging = 1.0 / std::max (numAveraged, 1);

    // The channels' filters side by side in one loop, their state in
    // locals: independent recursions overlap instead of waiting on each other.
    const auto run = [&] (auto stages) {
        constexpr int S = decltype (stages)::value;
        BiquadState state[S];
        float* out[S];
        for (int j = 0; j < S; ++j)
        {
            state[j] = bassCutState[j];
            out[j] = filtered[(size_t) j].data();
        }

        for (int i = 0; i < numSamples; ++i)
        {
            for (int j = 0; j < S; ++j)
            {
                double sum = 0.0;
                // With two channels averaged, stage channel 0 is (in0 + in1) / 2. Indices past
                // maxChannels add 0 rather than read out of range.
                for (int k = j; k < j + numAveraged; ++k)
                    sum += (k < maxChannels ? dryInput[(size_t) k][(size_t) i] : 0.0) * averaging;

                const float v = (float) (sum * gains[j]);
                out[j][i] = (float) runBiquad (bassCutCoefficients, state[j], v);
            }
        }

        for (int j = 0; j < S; ++j)
            bassCutState[j] = state[j];
    };

    static_assert (maxChannels == 2, "the stage runs one or two channels");
    // With numStage 0 no filter runs, and the buffers keep what the last block wrote.
    if (numStage >= 2)
        run (std::integral_constant<int, 2> {});
    else if (numStage == 1)
        run (std::integral_constant<int, 1> {});

    float* const channels[maxChannels] = { filtered[0].data(), filtered[1].data() };
    dwell.process (channels, numStage, numSamples);
}

} // namespace VEN::DSP

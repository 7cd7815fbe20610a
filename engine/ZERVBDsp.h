#pragma once

#include "BaseDsp.h"

namespace VEN
{

// PLACEHOLDER ENGINE: passes audio through unchanged. It stands in for the
// spring-reverb engine only so that the plug-in frame can be built, hosted
// and tested; it is not the reverb.
class ZERVBDsp : public BaseDsp
{
public:
    explicit ZERVBDsp (BaseProcessor& owner);

    // The longest tail the reverb can produce: the longest response the bank
    // can load (size "2" of the 44.1 kHz family, 2 x 262144 samples at
    // 44100 Hz), plus the longest pre-delay and the second path's 12 ms.
    static constexpr double maxTailSeconds = 2.0 * 262144.0 / 44100.0 + 0.5 + 0.012;

    void prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) override;
    void releaseResources() override;
    void parameterChanged (int index, float value) override;
    void processFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    double getMeterValue (int index) override;
};

} // namespace VEN

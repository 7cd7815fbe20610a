#include "ZERVBDsp.h"

#include <algorithm>

namespace VEN
{

namespace
{
    // Mono in, stereo out arrives as a two-channel buffer whose second
    // channel holds no input: give it the first channel so both sides carry
    // the signal.
    template <typename Sample>
    void passThrough (int numSamples, int numInputs, int numOutputs, const Sample* const* inputs, Sample* const* outputs)
    {
        for (int ch = 0; ch < numOutputs; ++ch)
        {
            const Sample* source = inputs[std::min (ch, std::max (numInputs, 1) - 1)];

            if (source != outputs[ch])
                std::copy (source, source + numSamples, outputs[ch]);
        }
    }
}

ZERVBDsp::ZERVBDsp (BaseProcessor& owner) : BaseDsp (owner) {}

void ZERVBDsp::prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    numInputs = newNumInputs;
    numOutputs = newNumOutputs;
}

void ZERVBDsp::releaseResources() {}

void ZERVBDsp::parameterChanged (int, float) {}

void ZERVBDsp::processFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    passThrough (numSamples, numInputs, numOutputs, inputs, outputs);
}

void ZERVBDsp::processDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    passThrough (numSamples, numInputs, numOutputs, inputs, outputs);
}

void ZERVBDsp::processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    passThrough (numSamples, numInputs, numOutputs, inputs, outputs);
}

void ZERVBDsp::processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    passThrough (numSamples, numInputs, numOutputs, inputs, outputs);
}

double ZERVBDsp::getMeterValue (int) { return 0.0; }

} // namespace VEN

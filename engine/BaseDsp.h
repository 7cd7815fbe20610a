#pragma once

namespace VEN
{

class BaseProcessor;

// The processor's and the editor's only view of the signal processing.
// Processing is in place: hosts hand the same channel array as input and
// output, and no channel count travels with a block (the counts of the last
// preparation apply).
class BaseDsp
{
public:
    explicit BaseDsp (BaseProcessor* owner) : processor (owner) {}
    virtual ~BaseDsp() = default;

    BaseDsp (const BaseDsp&) = delete;
    BaseDsp& operator= (const BaseDsp&) = delete;

    virtual void prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) = 0;
    virtual void releaseResources() = 0;
    virtual void parameterChanged (int index, float value) = 0;
    // Audio thread, before a block: a button parameter (one the processor
    // made momentary) was pressed, once per press.
    virtual void pressed (int /*index*/) {}
    virtual void processFloat (int numSamples, const float* const* inputs, float* const* outputs) = 0;
    virtual void processDouble (int numSamples, const double* const* inputs, double* const* outputs) = 0;
    virtual void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) = 0;
    virtual void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) = 0;

    // Meter reading 0 to 1 of meter `index` (0 = channel A, 1 = channel B);
    // called from the editor's timer while the audio thread runs.
    virtual double getMeterValue (int index) = 0;

    virtual double getHostMeterValue (int /*index*/) { return 0.0; }

    // What the processing cannot do at the prepared configuration, for the
    // editor's information box; null when there is nothing to say. Read from
    // the message thread.
    virtual const char* getLimitation() const { return nullptr; }

    int latency = 0;
    int blockSize = 0;
    double sampleRate = 0.0;
    int numInputs = 0;
    int numOutputs = 0;
    // The owning processor, for engines that must reach it; the spring
    // engine does not (it depends on nothing of the processor).
    BaseProcessor* processor = nullptr;
};

} // namespace VEN

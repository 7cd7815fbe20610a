#pragma once

#include "ZERVBProcessor.h"

#include <memory>
#include <utility>
#include <vector>

namespace juce
{
// JUCE's own message pump step (the product is built without modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace VEN::test
{

// An engine that remembers what the processor hands it.
class RecordingDsp : public VEN::BaseDsp
{
public:
    using VEN::BaseDsp::BaseDsp;

    struct Preparation
    {
        double sampleRate;
        int blockSize, inputs, outputs;
    };

    void prepareToPlay (double rate, int size, int ins, int outs) override
    {
        sampleRate = rate;
        blockSize = size;
        numInputs = ins;
        numOutputs = outs;
        preparations.push_back ({ rate, size, ins, outs });
    }

    void releaseResources() override {}
    void parameterChanged (int index, float value) override { sent.emplace_back (index, value); }
    void pressed (int index) override { presses.push_back (index); }
    void processFloat (int, const float* const*, float* const*) override { ++floatBlocks; }
    void processDouble (int, const double* const*, double* const*) override { ++doubleBlocks; }
    void processBypassedFloat (int, const float* const*, float* const*) override { ++bypassedBlocks; }
    void processBypassedDouble (int, const double* const*, double* const*) override { ++bypassedBlocks; }
    double getMeterValue (int) override { return 0.0; }

    std::vector<std::pair<int, float>> takeSent() { return std::exchange (sent, {}); }
    std::vector<int> takePresses() { return std::exchange (presses, {}); }

    std::vector<Preparation> preparations;
    std::vector<std::pair<int, float>> sent;
    std::vector<int> presses;
    int floatBlocks = 0, doubleBlocks = 0, bypassedBlocks = 0;
};

// The real product processor with its engine swapped for a recorder.
class RecordingProcessor : public VEN::ZERVBProcessor
{
public:
    RecordingProcessor()
    {
        auto swapped = std::make_unique<RecordingDsp> (this);
        recorder = swapped.get();
        dsp = std::move (swapped);
    }

    void setReportedLatency (int samples) { setLatencySamples (samples); }

    RecordingDsp* recorder = nullptr;
};

inline juce::RangedAudioParameter& param (VEN::BaseProcessor& p, const juce::String& id)
{
    return *p.getParameters().getParameter (id);
}

inline float valueOf (VEN::BaseProcessor& p, const juce::String& id)
{
    return param (p, id).getValue();
}

// Runs what the message thread has been asked to do, as its event loop does
// between two of the editor's or the host's calls.
inline void deliverMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// As a host or the editor moves a parameter on the message thread, which
// then returns to its event loop.
inline void move (VEN::BaseProcessor& p, const juce::String& id, float normalised)
{
    param (p, id).setValueNotifyingHost (normalised);
    deliverMessages();
}

template <typename Sample = float>
void runBlock (VEN::BaseProcessor& p, int channels = 2, int samples = 64)
{
    juce::AudioBuffer<Sample> buffer (channels, samples);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

} // namespace VEN::test

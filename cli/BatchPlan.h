#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace VEN::cli
{

struct BatchJob
{
    juce::String inputName; // as given on the command line, for the messages
    juce::File input;
    juce::File output;
};

struct BatchPlan
{
    std::vector<BatchJob> jobs;
    juce::String error; // empty when every input has an output of its own
};

// Where -d puts the result for `input`: the input's name in `folder`,
// with its extension when the renderer writes that format, else as .wav.
juce::File batchOutputFile (const juce::File& input, const juce::File& folder);

// One job per input, relative names taken against `base`. Refuses a plan in
// which two inputs would write one output or an output would replace an
// input, before anything is rendered.
BatchPlan planBatch (const juce::StringArray& inputNames, const juce::File& folder, const juce::File& base);

} // namespace VEN::cli

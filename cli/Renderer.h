#pragma once

#include "RenderOptions.h"
#include "BaseProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace VEN::cli
{

// The plug-in settles for this long on silence, after its settings are
// applied, before the input starts: a changed spring loads only once the
// control has rested, then fades in, and a mode change ducks the output.
// A host that plays a session has long passed that point, so a render should
// too.
constexpr double preRollSeconds = VEN::BaseProcessor::settlingSeconds;

// Rendering stops this long after the output has fallen below -96 dBFS:
// longer than the longest pre-delay (500 ms) with a spring's first echo, so
// a render whose dry signal is muted does not stop before its reverb starts.
constexpr double silenceToStopSeconds = 1.0;
constexpr float silenceLevel = 1.5849e-5f;

struct RenderResult
{
    juce::AudioBuffer<float> output;
    juce::String error;
};

// Applies the program and parameter settings; returns an error text or "".
using Configure = std::function<juce::String (juce::AudioProcessor&)>;

// Fraction done, 0 to 1.
using Progress = std::function<void (double)>;

// Drives `processor` as a host does: layout, prepare, a first block, the
// settings, a silent pre-roll, then the input in blocks and the reverb tail.
// Works with the product's own processor and with a hosted plug-in instance.
RenderResult renderThroughProcessor (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                     double sampleRate, const RenderOptions& options, const Configure& configure,
                                     const Progress& progress = {});

// The program and --set options of `options`, applied in order.
juce::String applyOptions (juce::AudioProcessor& processor, const RenderOptions& options);

} // namespace VEN::cli

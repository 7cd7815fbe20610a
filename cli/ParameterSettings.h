#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace VEN::cli
{

// A parameter by its name or ID, ignoring case; null when there is none.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name);

// Each returns an empty string on success, else one line saying what is wrong.
juce::String applyProgram (juce::AudioProcessor& processor, const juce::String& nameOrIndex);
juce::String applySetting (juce::AudioProcessor& processor, const RenderOptions::Setting& setting);

// What the shell completes the value of --program or --set to, one a line:
// the program names, or each parameter's name and "=".
juce::String completionsFor (juce::AudioProcessor& processor, const juce::String& option);

// The parameters with their ranges and defaults, and the programs.
juce::String describeParametersAndPrograms (juce::AudioProcessor& processor);

} // namespace VEN::cli

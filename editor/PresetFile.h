#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace VEN
{

class Knob;
class Toggle;

namespace PresetFile
{

    // The text of a preset file, lines ended by "\n": a header, then one line
    // per knob ("ID: value") and per toggle ("ID: 0 Off"), in registration order.
    juce::String createText (const juce::String& productName, const juce::OwnedArray<Knob>& knobs,
                             const juce::OwnedArray<Toggle>& toggles, juce::AudioProcessorValueTreeState& parameters);

    // Writes the text with CR LF line ends, replacing the file in one step so a
    // failed write leaves an earlier file as it was. Failures are silent.
    bool write (const juce::File& file, const juce::String& text);

} // namespace PresetFile
} // namespace VEN

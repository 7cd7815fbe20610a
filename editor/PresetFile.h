#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace VEN
{

class Knob;
class Toggle;

namespace PresetFile
{

    // The text of a preset file, lines ended by "\n": a header, then one line
    // per knob ("ID: value") and per toggle ("ID: 0 Off"), in registration
    // order. Controls of parameters from firstLaterParameter on come after
    // all the others: the lines of a file written before those parameters
    // existed keep their places, and a reader of such a file finds all of
    // them where it did.
    juce::String createText (const juce::String& productName, const juce::OwnedArray<Knob>& knobs,
                             const juce::OwnedArray<Toggle>& toggles, juce::AudioProcessorValueTreeState& parameters,
                             int firstLaterParameter);

    // Writes the text with CR LF line ends, replacing the file in one step so a
    // failed write leaves an earlier file as it was. Failures are silent.
    bool write (const juce::File& file, const juce::String& text);

} // namespace PresetFile
} // namespace VEN

#pragma once

#include <juce_core/juce_core.h>

// Display texts and their parsers for the continuous parameters. Every
// parameter's range is linear 0 to 1; its units and curves live only here.
namespace VEN::ParameterText
{

// The shared rule of all styles: |n| padded to `minDigits`, a point before
// the last `decimals` digits, the sign, cut to five characters, then the unit.
juce::String formatFixed (long long n, int minDigits, int decimals, const juce::String& unit);

juce::String percentText (float value, const juce::String& unit);
juce::String tenthPercentText (float value);
juce::String frequencyText (float value);
juce::String timeText (float value);
juce::String gainText (float value);

float percentValue (const juce::String& text);
float frequencyValue (const juce::String& text);
float timeValue (const juce::String& text);
float gainValue (const juce::String& text);

// The same laws on numbers: a value in the unit its text shows (percent for
// the levels, Hz, ms, dB) and back. Texts and plain values (LV2 control
// ports, the renderer's --set) agree exactly.
double percentPlain (float value);
double frequencyPlain (float value);
double timePlain (float value);
double gainPlain (float value);

float percentFromPlain (float plain);
float frequencyFromPlain (float plain);
float timeFromPlain (float plain);
float gainFromPlain (float plain);

} // namespace VEN::ParameterText

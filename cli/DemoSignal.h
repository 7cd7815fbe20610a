#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace VEN::cli
{

// A short dry phrase to hear the reverb on without any file at hand: plucked
// guitar-like notes and a snare-like hit, mono, the same every time.
juce::AudioBuffer<float> makeDemoPhrase (double sampleRate);

constexpr double demoSampleRate = 48000.0;

} // namespace VEN::cli

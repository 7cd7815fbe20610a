#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Ties two parameters together: while enabled, moving one moves the other by
// the same amount, so the pair keeps its offset (until one side clamps).
class ParameterLink : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterLink (juce::AudioProcessorValueTreeState& state, const juce::String& idA, const juce::String& idB);
    ~ParameterLink() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Set while the link moves the partner: the partner's own change
    // notification then only records its value. The sole feedback guard.
    bool busy = false;
    bool enabled = false;

private:
    juce::AudioProcessorValueTreeState* state;
    juce::String idA;
    juce::String idB;
    std::atomic<float> lastValues[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLink)
};

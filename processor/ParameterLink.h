#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <initializer_list>
#include <vector>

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

    // Switched from the "Link" parameter, which may change on the audio
    // thread (automation) while the message thread moves a level.
    std::atomic<bool> enabled { false };

private:
    juce::AudioProcessorValueTreeState* state;
    juce::String idA;
    juce::String idB;
    std::atomic<float> lastValues[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLink)
};

// Switches links on and off with an On/Off parameter, so that the links
// follow it whether or not an editor is open (renderer, closed window,
// automation).
class ParameterLinkSwitch : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterLinkSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& switchId,
                         std::initializer_list<ParameterLink*> links);
    ~ParameterLinkSwitch() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

private:
    juce::AudioProcessorValueTreeState* state;
    juce::String switchId;
    std::vector<ParameterLink*> links;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLinkSwitch)
};

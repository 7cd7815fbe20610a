#include "ParameterLink.h"

ParameterLink::ParameterLink (juce::AudioProcessorValueTreeState& stateToUse, const juce::String& firstId,
                              const juce::String& secondId)
    : state (&stateToUse), idA (firstId), idB (secondId)
{
    state->addParameterListener (idA, this);
    state->addParameterListener (idB, this);
    lastValues[0] = state->getParameter (idA)->getValue();
    lastValues[1] = state->getParameter (idB)->getValue();
}

ParameterLink::~ParameterLink()
{
    state->removeParameterListener (idA, this);
    state->removeParameterListener (idB, this);
}

void ParameterLink::parameterChanged (const juce::String& parameterID, float newValue)
{
    const int slot = parameterID == idA ? 0 : 1;
    auto* changed = state->getParameter (slot == 0 ? idA : idB);
    const float normalised = changed->convertTo0to1 (newValue);

    if (busy || ! enabled)
    {
        lastValues[slot] = normalised;
        return;
    }

    const bool wasBusy = busy;
    busy = true;

    auto* partner = state->getParameter (slot == 0 ? idB : idA);
    const float target = partner->getValue() + (normalised - lastValues[slot]);
    lastValues[slot] = normalised;

    partner->beginChangeGesture();
    partner->setValue (target);
    // Hosts must only ever see normalised values, so report the clamped one.
    partner->sendValueChangedMessageToListeners (partner->getValue());
    partner->endChangeGesture();

    busy = wasBusy;
}

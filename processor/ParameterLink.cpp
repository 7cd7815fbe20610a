#include "ParameterLink.h"

#include <cmath>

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

    auto* partner = state->getParameter (slot == 0 ? idB : idA);
    const float movement = normalised - lastValues[slot];
    const float target = partner->getValue() + movement;

    // A movement from or to a value that is not a number, or onto a partner
    // that is not one, would make both sides NaN for good, since every later
    // movement is measured from the last value: such a change is only
    // recorded, and the next finite one moves the partner again.
    if (busy || ! enabled || ! std::isfinite (movement) || ! std::isfinite (target))
    {
        lastValues[slot] = normalised;
        return;
    }

    const bool wasBusy = busy;
    busy = true;
    lastValues[slot] = normalised;

    partner->beginChangeGesture();
    partner->setValue (target);
    // Hosts must only ever see normalised values, so report the clamped one.
    partner->sendValueChangedMessageToListeners (partner->getValue());
    partner->endChangeGesture();

    busy = wasBusy;
}

ParameterLinkSwitch::ParameterLinkSwitch (juce::AudioProcessorValueTreeState& stateToUse, const juce::String& id,
                                          std::initializer_list<ParameterLink*> linksToSwitch)
    : state (&stateToUse), switchId (id), links (linksToSwitch)
{
    state->addParameterListener (switchId, this);
    parameterChanged (switchId, state->getParameter (switchId)->getValue());
}

ParameterLinkSwitch::~ParameterLinkSwitch()
{
    state->removeParameterListener (switchId, this);
}

void ParameterLinkSwitch::parameterChanged (const juce::String&, float)
{
    const bool on = state->getParameter (switchId)->getValue() > 0.5f;

    for (auto* link : links)
        link->enabled = on;
}

#include "PresetFile.h"

#include "Knob.h"
#include "Toggle.h"

namespace VEN::PresetFile
{

juce::String createText (const juce::String& productName, const juce::OwnedArray<Knob>& knobs,
                         const juce::OwnedArray<Toggle>& toggles, juce::AudioProcessorValueTreeState& parameters)
{
    juce::String text = "Preset for " + productName + "\n\n";

    for (auto* knob : knobs)
        text << knob->getComponentID() << ": " << juce::String (knob->getValue()) << "\n";

    for (auto* toggle : toggles)
    {
        const bool on = toggle->getToggleState();
        juce::String choiceName;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (toggle->getComponentID())))
            choiceName = choice->choices[on ? 1 : 0];
        text << toggle->getComponentID() << ": " << (on ? "1" : "0") << " " << choiceName << "\n";
    }
    return text;
}

bool write (const juce::File& file, const juce::String& text)
{
    return file.replaceWithText (text, false, false, "\r\n");
}

} // namespace VEN::PresetFile

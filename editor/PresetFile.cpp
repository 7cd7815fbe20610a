/*
 * Builds a preset's text from the editor's knobs and toggles and saves it to disk. createText
 * walks the controls twice, once for earlier parameters and once for later ones, listing knobs
 * before toggles in each pass.
 */
#include "PresetFile.h"

#include "Knob.h"
#include "Toggle.h"

namespace VEN::PresetFile
{

juce::String createText (const juce::String& productName, const juce::OwnedArray<Knob>& knobs,
                         const juce::OwnedArray<Toggle>& toggles, juce::AudioProcessorValueTreeState& parameters,
                         int firstLaterParameter)
{
    // A control whose ID names no parameter counts as earlier, so it lands in the first pass.
    auto isLater = [&] (const juce::Component& control) {
        auto* parameter = parameters.getParameter (control.getComponentID());
        return parameter != nullptr && parameter->getParameterIndex() >= firstLaterParameter;
    };

    juce::String text = "Preset for " + productName + "\n\n";

    for (const bool later : { false, true })
    {
        for (auto* knob : knobs)
            if (isLater (*knob) == later)
                text << knob->getComponentID() << ": " << juce::String (knob->getValue()) << "\n";

        for (auto* toggle : toggles)
        {
            if (isLater (*toggle) != later)
                continue;
            const bool on = toggle->getToggleState();
            juce::String choiceName;
            // Off takes choice 0 and on takes choice 1. A toggle without a choice parameter gets
            // an empty name after its digit.
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (toggle->getComponentID())))
                choiceName = choice->choices[on ? 1 : 0];
            text << toggle->getComponentID() << ": " << (on ? "1" : "0") << " " << choiceName << "\n";
        }
    }
    return text;
}

bool write (const juce::File& file, const juce::String& text)
{
    // Writes no Unicode header and ends lines with CR LF. The bool reports whether the replace
    // succeeded.
    return file.replaceWithText (text, false, false, "\r\n");
}

} // namespace VEN::PresetFile

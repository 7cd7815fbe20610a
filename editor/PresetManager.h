#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "BaseProcessor.h"

namespace VEN
{

// A drop-down of the processor's factory programs; choosing one switches
// the program. It shows the program in use, also when the host changes it.
class PresetManager : public juce::Component,
                      private juce::Timer
{
public:
    explicit PresetManager (BaseProcessor& processor);
    ~PresetManager() override;

    void resized() override;

    juce::ComboBox& getComboBox() noexcept { return comboBox; }

private:
    void selectionChanged();
    void timerCallback() override;
    void showCurrentProgram();

    // A smaller font, so the longest program name fits the bottom bar's box.
    struct CompactLookAndFeel : juce::LookAndFeel_V4
    {
        juce::Font getComboBoxFont (juce::ComboBox&) override { return juce::Font (13.0f); }
    };

    BaseProcessor& processor;
    CompactLookAndFeel lookAndFeel;
    juce::ComboBox comboBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

} // namespace VEN

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "FilmStrip.h"

namespace VEN
{

// The six-button spring selector: a horizontal slider over the spring
// choices, drawn from a strip with one frame per lit button and an unlit
// frame for when the effect is switched off.
class ZERVBSwitch : public juce::Slider
{
public:
    ZERVBSwitch (const juce::String& resourceName, int frameCount, int unlitFrame, int choices);
    ~ZERVBSwitch() override;

    void setPowered (bool shouldBePowered);
    bool isPowered() const noexcept { return powered; }

    int getFrameIndex() const;

    void paint (juce::Graphics& g) override;

private:
    // Lines the slider's hit positions up with the printed buttons: button k
    // of n covers the k-th n-th of the strip.
    class ButtonRowLayout : public juce::LookAndFeel_V4
    {
    public:
        explicit ButtonRowLayout (int numChoices) : choices (numChoices) {}
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    private:
        int choices;
    };

    ButtonRowLayout layout;
    FilmStrip::Strip strip;
    int unlitFrame;
    bool powered = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZERVBSwitch)
};

} // namespace VEN

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "FilmStrip.h"

namespace VEN
{

// A push button that holds an Off/On parameter On only while it is pressed
// (a knock): the mouse going down sets it On, letting go sets it Off, both
// inside one change gesture, so a host records the press as it was played.
// Return and an accessibility client's press make a whole press at once.
// Drawn from a two-row strip: the upper frame at rest, the lower pushed in,
// shown while held and while anything else holds the parameter On.
class MomentaryButton : public juce::Button
{
public:
    MomentaryButton (const juce::String& resourceName, juce::Rectangle<int> bounds);
    ~MomentaryButton() override;

    void attachTo (juce::RangedAudioParameter& parameter);

    bool isHeld() const noexcept { return held; }

    // The row drawn: 0 at rest, 1 pushed in.
    int getRow() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void clicked() override;
    void press();
    void release();
    bool parameterIsOn() const;

    FilmStrip::Strip strip;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MomentaryButton)
};

} // namespace VEN

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "FilmStrip.h"

namespace VEN
{

// A rotary control drawn from a filmstrip: one frame per position, frame 0 at
// the minimum. Mouse handling and parameter binding are the slider's.
class Knob : public juce::Slider
{
public:
    // `centre` is the knob's centre; every knob is 100 x 100 around it.
    Knob (const juce::String& resourceName, int frameCount, juce::Point<int> centre);
    ~Knob() override;

    int getFrameIndex() const;
    int getFrameCount() const noexcept { return strip.getFrameCount(); }

    void setColumnCount (int newColumnCount);
    void setColumn (int newColumn);

    void paint (juce::Graphics& g) override;

    static constexpr int size = 100;

private:
    FilmStrip::Strip strip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace VEN

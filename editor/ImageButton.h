#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "FilmStrip.h"

namespace VEN
{

// A push button drawn from a strip: frame 0 normally, frame 1 while held
// down. Hovering changes nothing.
class ImageButton : public juce::Button
{
public:
    explicit ImageButton (juce::Image image = {}, int frameCount = 1, juce::Rectangle<int> bounds = {});
    ~ImageButton() override;

    void setImage (juce::Image newImage);
    void setFrameCount (int newFrameCount);

    int getFrameIndex (bool down) const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    FilmStrip::Strip strip;
    std::array<int, 2> frames { 0, 1 }; // normal, pressed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageButton)
};

// An invisible click area laid over printed artwork.
class TransparentButton : public juce::Button
{
public:
    explicit TransparentButton (const juce::String& name);
    ~TransparentButton() override;

    void paintButton (juce::Graphics&, bool, bool) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransparentButton)
};

} // namespace VEN

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "FilmStrip.h"

namespace VEN
{

// An on/off control drawn from a two-row strip. Without `inverted` the upper
// row shows the on state; this product's strips keep the off look on top,
// so its panel sets `inverted` on every toggle.
class Toggle : public juce::ToggleButton
{
public:
    Toggle (const juce::String& resourceName, juce::Rectangle<int> bounds);
    ~Toggle() override;

    bool inverted = false;

    void setColumnCount (int newColumnCount);
    void setColumn (int newColumn);
    int getColumn() const noexcept { return strip.getColumn(); }
    int getFrameWidth() const noexcept { return strip.getFrameWidth(); }

    // The row drawn for the current state: 0 is the upper frame.
    int getRow() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    FilmStrip::Strip strip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};

} // namespace VEN

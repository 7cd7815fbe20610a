/*
 * Draws a toggle button from a two-row film strip, choosing the row from the button's state and
 * the inverted flag.
 */
#include "Toggle.h"

namespace VEN
{

Toggle::Toggle (const juce::String& resourceName, juce::Rectangle<int> bounds)
    : strip (FilmStrip::loadProductImage (resourceName), 2)
{
    setBounds (bounds);
}

Toggle::~Toggle() = default;

void Toggle::setColumnCount (int newColumnCount)
{
    if (strip.setColumnCount (newColumnCount))
        repaint();
}

void Toggle::setColumn (int newColumn)
{
    if (strip.setColumn (newColumn))
        repaint();
}

int Toggle::getRow() const
{
    // With inverted set, the on state gives false here and so row 1, the lower frame.
    const bool shown = getToggleState() != inverted;
    return shown ? 0 : 1;
}

void Toggle::paintButton (juce::Graphics& g, bool, bool)
{
    strip.draw (g, getRow(), getLocalBounds());
}

} // namespace VEN

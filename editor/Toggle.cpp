#include "Toggle.h"

#include "FilmStrip.h"

namespace VEN
{

Toggle::Toggle (const juce::String& resourceName, juce::Rectangle<int> bounds)
    : image (FilmStrip::loadProductImage (resourceName))
{
    frameWidth = image.getWidth();
    frameHeight = image.getHeight() / 2;
    setBounds (bounds);
}

Toggle::~Toggle() = default;

void Toggle::setColumnCount (int newColumnCount)
{
    newColumnCount = juce::jmax (1, newColumnCount);
    if (newColumnCount != columnCount)
    {
        columnCount = newColumnCount;
        frameWidth = image.getWidth() / columnCount;
        repaint();
    }
}

void Toggle::setColumn (int newColumn)
{
    if (newColumn != column)
    {
        column = newColumn;
        repaint();
    }
}

int Toggle::getRow() const
{
    const bool shown = getToggleState() != inverted;
    return shown ? 0 : 1;
}

void Toggle::paintButton (juce::Graphics& g, bool, bool)
{
    FilmStrip::drawFrame (g, image, frameWidth, frameHeight, column, getRow(), getLocalBounds());
}

} // namespace VEN

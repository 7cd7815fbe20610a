#include "Knob.h"

#include "FilmStrip.h"

namespace VEN
{

Knob::Knob (const juce::String& resourceName, int frames, juce::Point<int> centre)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      image (FilmStrip::loadProductImage (resourceName)),
      frameCount (juce::jmax (1, frames))
{
    frameWidth = image.getWidth() / columnCount;
    frameHeight = image.getHeight() / frameCount;
    setBounds (centre.x - size / 2, centre.y - size / 2, size, size);
}

Knob::~Knob() = default;

int Knob::getFrameIndex() const
{
    return FilmStrip::frameForValue (getValue(), getMinimum(), getMaximum(), frameCount);
}

void Knob::setColumnCount (int newColumnCount)
{
    newColumnCount = juce::jmax (1, newColumnCount);
    if (newColumnCount != columnCount)
    {
        columnCount = newColumnCount;
        frameWidth = image.getWidth() / columnCount;
        repaint();
    }
}

void Knob::setColumn (int newColumn)
{
    if (newColumn != column)
    {
        column = newColumn;
        repaint();
    }
}

void Knob::paint (juce::Graphics& g)
{
    FilmStrip::drawFrame (g, image, frameWidth, frameHeight, column, getFrameIndex(), getLocalBounds());
}

} // namespace VEN

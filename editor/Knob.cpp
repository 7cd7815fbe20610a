/*
 * A filmstrip knob: the slider keeps the value, and each paint derives the frame to draw from it.
 */
#include "Knob.h"

namespace VEN
{

Knob::Knob (const juce::String& resourceName, int frameCount, juce::Point<int> centre)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      strip (FilmStrip::loadProductImage (resourceName), frameCount)
{
    // Centred box: centre (200, 150) gives bounds (150, 100, 100, 100).
    setBounds (centre.x - size / 2, centre.y - size / 2, size, size);
}

Knob::~Knob() = default;

int Knob::getFrameIndex() const
{
    // Uses the slider's own range, so a changed range re-maps the frames with no other update.
    return FilmStrip::frameForValue (getValue(), getMinimum(), getMaximum(), strip.getFrameCount());
}

void Knob::setColumnCount (int newColumnCount)
{
    if (strip.setColumnCount (newColumnCount))
        repaint();
}

void Knob::setColumn (int newColumn)
{
    if (strip.setColumn (newColumn))
        repaint();
}

void Knob::paint (juce::Graphics& g)
{
    strip.draw (g, getFrameIndex(), getLocalBounds());
}

} // namespace VEN

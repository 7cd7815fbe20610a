#include "Meter.h"

#include "FilmStrip.h"

#include <cmath>
#include <limits>

namespace VEN
{

namespace
{

// Equal within rounding, relative to the larger magnitude; non-finite
// values only equal themselves.
bool nearlyEqual (double a, double b)
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;
    const double difference = std::abs (a - b);
    return difference <= std::numeric_limits<double>::min()
           || difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<double>::epsilon();
}

} // namespace

Meter::Meter() = default;
Meter::~Meter() = default;

void Meter::setValue (double newValue)
{
    if (nearlyEqual (newValue, value))
        return;

    value = juce::jlimit (0.0, 1.0, newValue);
    if (label != nullptr)
        label->setText (textFromValue ? textFromValue (value) : juce::String (value), juce::dontSendNotification);
    repaint();
}

ImageMeter::ImageMeter (const juce::String& resourceName, int frames, juce::Rectangle<int> bounds)
    : image (FilmStrip::loadProductImage (resourceName)), frameCount (juce::jmax (1, frames))
{
    frameWidth = image.getWidth();
    frameHeight = image.getHeight() / frameCount;
    setBounds (bounds);
    value = 0.0;
}

ImageMeter::~ImageMeter() = default;

int ImageMeter::getFrameIndex() const
{
    const auto last = (double) (float) (frameCount - 1);
    const int index = juce::jlimit (0, frameCount - 1, (int) (last * value));
    return inverted ? frameCount - 1 - index : index;
}

void ImageMeter::paint (juce::Graphics& g)
{
    FilmStrip::drawFrame (g, image, frameWidth, frameHeight, 0, getFrameIndex(), getLocalBounds());
}

} // namespace VEN

/*
 * Meters keep a clamped reading: setValue skips repeats, updates an optional label and repaints,
 * and ImageMeter maps the reading to a strip frame.
 */
#include "Meter.h"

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
        // The absolute test catches differences among tiny values near zero; the relative one
        // allows one epsilon of the larger magnitude, so 0.5 and 0.5 + 1e-17 count as equal.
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

ImageMeter::ImageMeter (const juce::String& resourceName, int frameCount, juce::Rectangle<int> bounds)
    : strip (FilmStrip::loadProductImage (resourceName), frameCount)
{
    setBounds (bounds);
    value = 0.0;
}

ImageMeter::~ImageMeter() = default;

int ImageMeter::getFrameIndex() const
{
    const int last = strip.getFrameCount() - 1;
    // Truncated: 64 frames at 0.5 give 63 * 0.5 = 31.5, so frame 31, or 63 - 31 = 32 when
    // inverted.
    const int index = juce::jlimit (0, last, (int) ((double) (float) last * value));
    return inverted ? last - index : index;
}

void ImageMeter::paint (juce::Graphics& g)
{
    strip.draw (g, getFrameIndex(), getLocalBounds());
}

} // namespace VEN

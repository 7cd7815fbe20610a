/*
 * Image-drawn buttons: ImageButton paints the frame of its strip chosen by the pressed state, and
 * TransparentButton paints nothing over existing artwork.
 */
#include "ImageButton.h"

namespace VEN
{

ImageButton::ImageButton (juce::Image image, int frameCount, juce::Rectangle<int> bounds)
    : juce::Button ("ImageButton"), strip (std::move (image), frameCount)
{
    setBounds (bounds);
}

ImageButton::~ImageButton() = default;

void ImageButton::setImage (juce::Image newImage)
{
    strip.setImage (std::move (newImage));
    repaint();
}

void ImageButton::setFrameCount (int newFrameCount)
{
    strip.setFrameCount (newFrameCount);
    repaint();
}

int ImageButton::getFrameIndex (bool down) const
{
    // Clamped to the last frame, so a one-frame picture shows frame 0 when pressed too: jmin (1,
    // 0) = 0.
    return juce::jmin (frames[down ? 1 : 0], strip.getFrameCount() - 1);
}

void ImageButton::paintButton (juce::Graphics& g, bool, bool down)
{
    strip.draw (g, getFrameIndex (down), getLocalBounds());
}

TransparentButton::TransparentButton (const juce::String& name) : juce::Button (name) {}

TransparentButton::~TransparentButton() = default;

} // namespace VEN

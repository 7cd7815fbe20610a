#include "ImageButton.h"

#include "FilmStrip.h"

namespace VEN
{

ImageButton::ImageButton (juce::Image newImage, int newFrameCount, juce::Rectangle<int> bounds)
    : juce::Button ("ImageButton"), image (std::move (newImage)), frameCount (juce::jmax (1, newFrameCount))
{
    updateFrameSize();
    setBounds (bounds);
}

ImageButton::~ImageButton() = default;

void ImageButton::setImage (juce::Image newImage)
{
    image = std::move (newImage);
    updateFrameSize();
    repaint();
}

void ImageButton::setFrameCount (int newFrameCount)
{
    frameCount = juce::jmax (1, newFrameCount);
    updateFrameSize();
    repaint();
}

void ImageButton::updateFrameSize()
{
    frameWidth = image.getWidth();
    frameHeight = image.getHeight() / frameCount;
}

int ImageButton::getFrameIndex (bool down) const
{
    return juce::jmin (frames[down ? 1 : 0], frameCount - 1);
}

void ImageButton::paintButton (juce::Graphics& g, bool, bool down)
{
    FilmStrip::drawFrame (g, image, frameWidth, frameHeight, 0, getFrameIndex (down), getLocalBounds());
}

TransparentButton::TransparentButton (const juce::String& name) : juce::Button (name) {}

TransparentButton::~TransparentButton() = default;

} // namespace VEN

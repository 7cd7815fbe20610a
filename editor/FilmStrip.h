#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VEN::FilmStrip
{

// Decodes one of the product's embedded pictures, shared through JUCE's
// image cache; an unknown name gives a null image.
juce::Image loadProductImage (const juce::String& resourceName);

// Frame showing value v of [min, max] in a strip of frameCount frames: the
// linear position of the value, truncated, whatever the parameter's skew.
int frameForValue (double value, double minimum, double maximum, int frameCount);

// A picture of equal frames stacked vertically (frame 0 on top), possibly
// in several columns, of which one is drawn. A null picture draws nothing.
class Strip
{
public:
    Strip() = default;
    Strip (juce::Image image, int frameCount, int columnCount = 1);

    void setImage (juce::Image newImage);
    void setFrameCount (int newFrameCount);

    // Both return whether anything changed, so the owner knows to repaint.
    bool setColumnCount (int newColumnCount);
    bool setColumn (int newColumn);

    int getFrameCount() const noexcept { return frameCount; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }
    int getColumn() const noexcept { return column; }

    // Draws one frame of the current column scaled into `destination`.
    void draw (juce::Graphics& g, int frame, juce::Rectangle<int> destination) const;

private:
    void updateFrameSize();

    juce::Image image;
    int frameCount = 1;
    int columnCount = 1;
    int column = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

} // namespace VEN::FilmStrip

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VEN::FilmStrip
{

// Decodes one of the product's embedded pictures, shared through JUCE's
// image cache; an unknown name gives a null image.
juce::Image loadProductImage (const juce::String& resourceName);

// Draws one frame of a strip scaled into `destination`. A null image draws
// nothing.
void drawFrame (juce::Graphics& g, const juce::Image& strip, int frameWidth, int frameHeight, int column, int frame,
                juce::Rectangle<int> destination);

// Frame showing value v of [min, max] in a strip of frameCount frames: the
// linear position of the value, truncated, whatever the parameter's skew.
int frameForValue (double value, double minimum, double maximum, int frameCount);

} // namespace VEN::FilmStrip

#include "FilmStrip.h"

#include "PluginBinaryData.h"

namespace VEN::FilmStrip
{

juce::Image loadProductImage (const juce::String& resourceName)
{
    int size = 0;
    const char* data = PluginBinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}

void drawFrame (juce::Graphics& g, const juce::Image& strip, int frameWidth, int frameHeight, int column, int frame,
                juce::Rectangle<int> destination)
{
    if (! strip.isValid() || frameWidth <= 0 || frameHeight <= 0)
        return;

    g.drawImage (strip, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 column * frameWidth, frame * frameHeight, frameWidth, frameHeight);
}

int frameForValue (double value, double minimum, double maximum, int frameCount)
{
    if (frameCount <= 1 || maximum <= minimum)
        return 0;
    const auto index = (int) ((double) (frameCount - 1) / (maximum - minimum) * (value - minimum));
    return juce::jlimit (0, frameCount - 1, index);
}

} // namespace VEN::FilmStrip

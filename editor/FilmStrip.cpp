/*
 * Loads embedded pictures and draws filmstrip frames: a Strip keeps an image with its frame and
 * column counts, recomputes the frame size whenever any of them changes, and draw copies the cell
 * at the current column and a given frame, whose index frameForValue derives from a value's place
 * in its range.
 */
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

int frameForValue (double value, double minimum, double maximum, int frameCount)
{
    // One frame, or an empty or reversed range, gives frame 0; this also spares the division below
    // a zero span.
    if (frameCount <= 1 || maximum <= minimum)
        return 0;
    // Example: 128 frames over [0, 1] at 0.5 give 127 * 0.5 = 63.5, truncated to 63; values
    // outside the range are clamped next.
    const auto index = (int) ((double) (frameCount - 1) / (maximum - minimum) * (value - minimum));
    return juce::jlimit (0, frameCount - 1, index);
}

Strip::Strip (juce::Image newImage, int newFrameCount, int newColumnCount)
    : image (std::move (newImage)), frameCount (juce::jmax (1, newFrameCount)), columnCount (juce::jmax (1, newColumnCount))
{
    updateFrameSize();
}

void Strip::setImage (juce::Image newImage)
{
    image = std::move (newImage);
    updateFrameSize();
}

void Strip::setFrameCount (int newFrameCount)
{
    frameCount = juce::jmax (1, newFrameCount);
    updateFrameSize();
}

bool Strip::setColumnCount (int newColumnCount)
{
    newColumnCount = juce::jmax (1, newColumnCount);
    if (newColumnCount == columnCount)
        return false;
    columnCount = newColumnCount;
    updateFrameSize();
    return true;
}

bool Strip::setColumn (int newColumn)
{
    if (newColumn == column)
        return false;
    column = newColumn;
    return true;
}

void Strip::updateFrameSize()
{
    // Integer division drops any remainder: a 100-pixel-wide image in 3 columns gives 33-pixel
    // frames.
    frameWidth = image.getWidth() / columnCount;
    frameHeight = image.getHeight() / frameCount;
}

void Strip::draw (juce::Graphics& g, int frame, juce::Rectangle<int> destination) const
{
    if (! image.isValid() || frameWidth <= 0 || frameHeight <= 0)
        return;

    g.drawImage (image, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 column * frameWidth, frame * frameHeight, frameWidth, frameHeight);
}

} // namespace VEN::FilmStrip

#pragma once

#include <juce_graphics/juce_graphics.h>

#include "PngEncoder.h"

namespace VEN::ArtGen
{

// The straight RGBA that JUCE's PNG writer would store for this image, so a
// file of exactly these pixels decodes as JUCE's own file of it did.
inline VEN::PngEncode::Rgba straightPixels (const juce::Image& image)
{
    VEN::PngEncode::Rgba pixels { image.getWidth(), image.getHeight(), {} };
    pixels.bytes.reserve (4 * (size_t) pixels.width * (size_t) pixels.height);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto* p = source.getPixelPointer (x, y);
            juce::PixelARGB pixel;
            if (image.hasAlphaChannel())
            {
                pixel = *(const juce::PixelARGB*) p;
                pixel.unpremultiply();
            }
            else
                pixel.set (*(const juce::PixelRGB*) p);
            pixels.bytes.insert (pixels.bytes.end(), { pixel.getRed(), pixel.getGreen(), pixel.getBlue(), pixel.getAlpha() });
        }
    return pixels;
}

} // namespace VEN::ArtGen

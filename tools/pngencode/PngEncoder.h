#pragma once

// A lossless PNG writer that spends build time on smaller files: the
// artwork is embedded in every plug-in binary, so each byte saved here is a
// byte less in every installed format. No JUCE, only zlib.

#include <cstdint>
#include <vector>

namespace VEN::PngEncode
{

// Straight (not premultiplied) pixels, row by row, four bytes R G B A each.
struct Rgba
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

// The smallest PNG this encoder finds for exactly these pixels. With
// hasAlpha false the alpha bytes are ignored and the file is opaque; with
// it true the file always declares transparency, even when every pixel is
// opaque, so a reader gives back an image with an alpha channel as before.
// Returns nothing for an empty image or one whose bytes do not match its size.
std::vector<std::uint8_t> encode (const Rgba& pixels, bool hasAlpha);

} // namespace VEN::PngEncode

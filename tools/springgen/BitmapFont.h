// A 5 x 7 pixel font of the printable ASCII characters, for the labels of the
// analysis pictures: the analysis program links no font library, and the
// pictures come out the same on every machine.
#pragma once

#include "IndexedImage.h"

#include <string>

namespace VEN::SpringGen
{
constexpr int GLYPHWIDTH = 5;
constexpr int GLYPHHEIGHT = 7;

// Width of `text` drawn `scale` times the glyph size, one glyph column
// apart, and the height of its capitals (g, j, p, q and y reach two rows
// lower), in pixels.
int textWidth (const std::string& text, int scale);
inline int textHeight (int scale) { return GLYPHHEIGHT * scale; }

// Draws `text` with its top-left corner at (x, y); characters outside
// printable ASCII are drawn as '?'.
void drawText (IndexedImage& image, int x, int y, const std::string& text, int scale, std::uint8_t index);
} // namespace VEN::SpringGen

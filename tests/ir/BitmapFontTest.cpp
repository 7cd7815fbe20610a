// The analysis pictures' label font: every character in its box, no two
// alike, and widths as the layout of the axes expects them.
#include "BitmapFont.h"

#include <gtest/gtest.h>

#include <set>

using namespace VEN::SpringGen;

namespace
{
// Palette index drawn with; the background is 0, so any pixel equal to INK is ink.
constexpr std::uint8_t INK = 1;

// The image adds a margin of at on every side and 2 * scale more rows, so ink drawn outside the
// expected box still lands in the image where the test can see it.
IndexedImage drawn (const std::string& text, int scale, int at)
{
    IndexedImage image (textWidth (text, scale) + 2 * at, textHeight (scale) + 2 * scale + 2 * at, 0);
    drawText (image, at, at, text, scale, INK);
    return image;
}
} // namespace

TEST (BitmapFont, EveryCharacterStaysInItsBoxAndNoTwoLookAlike)
{
    std::set<std::vector<std::uint8_t>> shapes;
    for (char c = ' '; c <= '~'; ++c)
    {
        const std::string text (1, c);
        for (int scale : { 1, 3 })
        {
            const int at = 4;
            const auto image = drawn (text, scale, at);
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    if (image.pixels[std::size_t (y * image.width + x)] == INK)
                    {
                        ASSERT_GE (x, at) << "'" << c << "' at scale " << scale;
                        ASSERT_LT (x, at + GLYPHWIDTH * scale) << "'" << c << "' at scale " << scale;
                        ASSERT_GE (y, at) << "'" << c << "' at scale " << scale;
                        ASSERT_LT (y, at + (GLYPHHEIGHT + 2) * scale) << "'" << c << "' at scale " << scale;
                    }
        }
        // Shapes are compared at scale 1 with no margin; insert fails when an identical pixel
        // vector already exists.
        EXPECT_TRUE (shapes.insert (drawn (text, 1, 0).pixels).second) << "'" << c << "' looks like another character";
    }
}

TEST (BitmapFont, UnprintableCharactersShowAsQuestionMarks)
{
    // A tab, DEL and a lone byte above 127 all have to draw exactly what "?" draws.
    for (const char* text : { "\t", "\x7f", "\xc3" })
        EXPECT_EQ (drawn (text, 2, 1).pixels, drawn ("?", 2, 1).pixels) << int (static_cast<unsigned char> (text[0]));
}

struct WidthCase
{
    const char* text;
    int scale;
    int width;
};

TEST (BitmapFont, TextIsAsWideAsItsGlyphsAndTheGapsBetween)
{
    // "0.5" measures 17 at scale 1, 34 at 2, and "kHz" 51 at 3, so glyphs and gaps scale together;
    // the empty string gives 0, so no gap is added without a glyph.
    const WidthCase cases[] = { { "", 2, 0 }, { "0", 1, 5 }, { "0.5", 1, 17 }, { "0.5", 2, 34 }, { "kHz", 3, 51 } };
    for (const auto& c : cases)
        EXPECT_EQ (textWidth (c.text, c.scale), c.width) << c.text << " at scale " << c.scale;
}

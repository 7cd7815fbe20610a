// The artwork's PNG encoder against JUCE's PNG reader: whatever encoding it
// picks, every pixel must decode as the pixels given, and as JUCE's own file
// of the same picture.

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <random>

#include "PngEncoder.h"
#include "StraightPixels.h"

namespace VEN::EditorTest
{
namespace
{

    juce::Image decode (const std::vector<std::uint8_t>& png)
    {
        // loadFrom picks a reader by the data's content. Undecodable input gives an invalid Image,
        // which expectDecodesTo asserts against.
        return juce::ImageFileFormat::loadFrom (png.data(), png.size());
    }

    // The pixel as stored (premultiplied for ARGB), not unpremultiplied as
    // getPixelAt gives it, which would hide rounding differences.
    juce::uint32 storedPixel (const juce::Image::BitmapData& data, int x, int y)
    {
        juce::PixelARGB pixel;
        // ARGB pixels are read as stored. RGB images keep 3 bytes per pixel, so set widens them to
        // an opaque ARGB value. That way both formats reduce to one 32-bit number.
        if (data.pixelFormat == juce::Image::ARGB)
            pixel = *(const juce::PixelARGB*) data.getPixelPointer (x, y);
        else
            pixel.set (*(const juce::PixelRGB*) data.getPixelPointer (x, y));
        // Got and want both pass through getNativeARGB, so equality means identical stored bytes.
        return pixel.getNativeARGB();
    }

    // What a reader makes of a straight pixel: premultiplied when the file has
    // alpha, as JUCE keeps ARGB images.
    juce::PixelARGB expectedPixel (const VEN::PngEncode::Rgba& pixels, int x, int y, bool hasAlpha)
    {
        // Rgba bytes are row-major, four per pixel in R, G, B, A order. For example, pixel (2, 1)
        // of a 61-wide image starts at 4 * (61 + 2) = 252.
        const auto* p = &pixels.bytes[4 * ((size_t) y * (size_t) pixels.width + (size_t) x)];
        // Without alpha, the file carries no alpha, so the pixel is made opaque and premultiply
        // leaves it unchanged.
        juce::PixelARGB pixel (hasAlpha ? p[3] : 0xff, p[0], p[1], p[2]);
        pixel.premultiply();
        return pixel;
    }

    void expectDecodesTo (const VEN::PngEncode::Rgba& pixels, bool hasAlpha)
    {
        // encode returns an empty vector when it rejects its input, so emptiness is asserted
        // before decoding.
        const auto png = VEN::PngEncode::encode (pixels, hasAlpha);
        ASSERT_FALSE (png.empty());
        const auto image = decode (png);
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), pixels.width);
        ASSERT_EQ (image.getHeight(), pixels.height);
        // The alpha request must survive the round trip: encoding with false must decode to an
        // image without an alpha channel.
        EXPECT_EQ (image.hasAlphaChannel(), hasAlpha);

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        int wrong = 0;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto want = expectedPixel (pixels, x, y, hasAlpha).getNativeARGB();
                const auto got = storedPixel (data, x, y);
                // Every mismatch is counted but only the first five are reported, which keeps a
                // badly broken encoding readable. wrong must still be zero.
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex << got << ", want " << want;
            }
        EXPECT_EQ (wrong, 0);
    }

    int colourTypeOf (const std::vector<std::uint8_t>& png)
    {
        // A PNG starts with the 8-byte signature, then IHDR's length, type, width and height (4
        // bytes each), bit depth at 24 and colour type at 25. PNG's types are 0 grey, 2 RGB, 3
        // palette, 4 grey with alpha and 6 RGBA.
        return png.size() > 25 ? png[25] : -1; // IHDR's colour type byte
    }

    VEN::PngEncode::Rgba makePixels (int width, int height, const std::function<std::array<std::uint8_t, 4> (int, int)>& pixelAt)
    {
        // The bytes start empty and grow four per pixel, row by row, matching the indexing in
        // expectedPixel.
        VEN::PngEncode::Rgba pixels { width, height, {} };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto p = pixelAt (x, y);
                pixels.bytes.insert (pixels.bytes.end(), p.begin(), p.end());
            }
        return pixels;
    }

    TEST (PngEncoder, NoisePixelsWithAndWithoutAlphaComeBackExactly)
    {
        // A fixed seed makes the noise the same on every run. Each 32-bit draw is split into the
        // four channel bytes.
        std::mt19937 random (11);
        const auto noise = makePixels (61, 37, [&] (int, int) {
            const auto v = random();
            return std::array<std::uint8_t, 4> { std::uint8_t (v), std::uint8_t (v >> 8), std::uint8_t (v >> 16), std::uint8_t (v >> 24) };
        });
        expectDecodesTo (noise, true);
        expectDecodesTo (noise, false);
    }

    TEST (PngEncoder, GradientsComeBackExactly)
    {
        const auto smooth = makePixels (300, 120, [] (int x, int y) {
            // The uint8_t casts wrap: x runs to 299, so red goes 0 to 255 and then 0 to 43. Alpha
            // falls from 255 to 136 as y grows.
            return std::array<std::uint8_t, 4> { std::uint8_t (x), std::uint8_t (y * 2), std::uint8_t (x + y), std::uint8_t (255 - y) };
        });
        expectDecodesTo (smooth, true);
        expectDecodesTo (smooth, false);
    }

    TEST (PngEncoder, FewColoursGoToAPaletteAndComeBackExactly)
    {
        // The colours include a fully transparent entry and a half-transparent one. Pixel (14, 5)
        // picks (14 / 7 + 5 / 5) % 4 = 3, giving { 1, 2, 3, 255 }.
        const std::array<std::array<std::uint8_t, 4>, 4> colours { { { 200, 10, 10, 255 }, { 0, 0, 0, 0 }, { 10, 200, 10, 128 }, { 1, 2, 3, 255 } } };
        const auto pixels = makePixels (90, 50, [&] (int x, int y) { return colours[size_t ((x / 7 + y / 5) % 4)]; });
        // Type 3 is expected with and without alpha, so the palette choice follows the few
        // colours, not the alpha request.
        EXPECT_EQ (colourTypeOf (VEN::PngEncode::encode (pixels, true)), 3);
        EXPECT_EQ (colourTypeOf (VEN::PngEncode::encode (pixels, false)), 3);
        expectDecodesTo (pixels, true);
        expectDecodesTo (pixels, false);
    }

    TEST (PngEncoder, GreyPixelsGoToGreyAndComeBackExactly)
    {
        const auto pixels = makePixels (400, 80, [] (int x, int y) {
            // Equal R, G and B keep every pixel grey. Alpha varies with x, so with alpha type 4 is
            // expected, and without it type 0.
            const auto v = std::uint8_t ((x * 7 + y * 3) % 256);
            return std::array<std::uint8_t, 4> { v, v, v, std::uint8_t (x % 256) };
        });
        EXPECT_EQ (colourTypeOf (VEN::PngEncode::encode (pixels, true)), 4);
        EXPECT_EQ (colourTypeOf (VEN::PngEncode::encode (pixels, false)), 0);
        expectDecodesTo (pixels, true);
        expectDecodesTo (pixels, false);
    }

    TEST (PngEncoder, OpaqueImageWithAlphaChannelKeepsIt)
    {
        const auto pixels = makePixels (300, 40, [] (int x, int y) {
            return std::array<std::uint8_t, 4> { std::uint8_t (x), std::uint8_t (y), 7, 255 };
        });
        // Every pixel is opaque, yet alpha is requested, so the decoded image must still have an
        // alpha channel. The same holds for the two-colour image below.
        expectDecodesTo (pixels, true);
        const auto few = makePixels (30, 40, [] (int x, int) {
            return std::array<std::uint8_t, 4> { std::uint8_t (x % 2 * 255), 0, 0, 255 };
        });
        expectDecodesTo (few, true);
    }

    TEST (PngEncoder, NothingForAnEmptyOrMismatchedImage)
    {
        // Both an empty Rgba and a 4 x 4 image holding 15 bytes instead of 64 give empty output.
        EXPECT_TRUE (VEN::PngEncode::encode ({}, true).empty());
        EXPECT_TRUE (VEN::PngEncode::encode ({ 4, 4, std::vector<std::uint8_t> (15) }, true).empty());
    }

    // A drawn picture (antialiased edges, translucent layers, gradients) decodes
    // exactly as the file JUCE's own writer makes of it.
    TEST (PngEncoder, DrawnPicturesDecodeAsJuceWrittenFilesDo)
    {
        // Both formats are run: ARGB with translucent drawing, and RGB, which JUCE keeps opaque.
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        {
            // true clears the image, so undrawn ARGB pixels are transparent black.
            juce::Image picture (format, 240, 160, true);
            {
                // The Graphics lives only inside this block, so drawing is over before the image
                // is written or read.
                juce::Graphics g (picture);
                g.setGradientFill (juce::ColourGradient (juce::Colours::orange.withAlpha (0.8f), 0, 0, juce::Colours::navy, 240, 160, false));
                g.fillEllipse (10, 10, 200, 130);
                g.setColour (juce::Colours::white.withAlpha (0.3f));
                g.drawLine (0, 150, 240, 5, 3.5f);
                g.setColour (juce::Colours::black.withAlpha (0.55f));
                g.fillRoundedRectangle (120, 40, 90, 90, 12);
            }

            juce::MemoryOutputStream juceFile;
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, juceFile));
            // The reference is decoded with the same reader, so the comparison is of decoded
            // pixels, not of file bytes.
            const auto reference = juce::ImageFileFormat::loadFrom (juceFile.getData(), juceFile.getDataSize());
            // straightPixels turns the picture into the Rgba form encode takes, and alpha is
            // requested only when the picture has an alpha channel.
            const auto ours = decode (VEN::PngEncode::encode (VEN::ArtGen::straightPixels (picture), picture.hasAlphaChannel()));
            ASSERT_TRUE (ours.isValid());
            // The formats must match first, so storedPixel reads both images the same way.
            ASSERT_EQ (ours.getFormat(), reference.getFormat());

            const juce::Image::BitmapData ourData (ours, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData referenceData (reference, juce::Image::BitmapData::readOnly);
            int wrong = 0;
            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                    wrong += storedPixel (ourData, x, y) != storedPixel (referenceData, x, y) ? 1 : 0;
            // Every pixel must match JUCE's file. The failure message names the format that
            // failed.
            EXPECT_EQ (wrong, 0) << (format == juce::Image::ARGB ? "ARGB" : "RGB");
        }
    }

} // namespace
} // namespace VEN::EditorTest

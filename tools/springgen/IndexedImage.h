// A picture of palette indices, written as a palette PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VEN::SpringGen
{
struct Rgb
{
    std::uint8_t r, g, b;
};

struct IndexedImage
{
    IndexedImage (int w, int h, std::uint8_t background) : width (w), height (h), pixels (std::size_t (w * h), background) {}

    // Points outside the picture are ignored, so callers need not clip.
    void set (int x, int y, std::uint8_t index)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[std::size_t (y * width + x)] = index;
    }

    void fill (int x, int y, int w, int h, std::uint8_t index)
    {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                set (column, row, index);
    }

    int width;
    int height;
    std::vector<std::uint8_t> pixels;
};

// Returns false when the file cannot be written.
bool writePalettePng (const std::string& path, const IndexedImage& image, const std::vector<Rgb>& palette);
} // namespace VEN::SpringGen

/*
 * Writes an IndexedImage as an 8-bit palette PNG through libpng, row by row, at the highest
 * compression level.
 */
#include "IndexedImage.h"

#include <png.h>

#include <cstdio>

namespace VEN::SpringGen
{
bool writePalettePng (const std::string& path, const IndexedImage& image, const std::vector<Rgb>& palette)
{
    std::vector<png_color> colours;
    for (const auto& c : palette)
        colours.push_back ({ c.r, c.g, c.b });

    FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct (png) : nullptr;
    // libpng reports errors by longjmp back to this point, as does a failed allocation here; the
    // structures and the file are released and false is returned.
    if (info == nullptr || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (file);
        return false;
    }
    png_init_io (png, file);
    png_set_IHDR (png, info, png_uint_32 (image.width), png_uint_32 (image.height), 8, PNG_COLOR_TYPE_PALETTE,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE (png, info, colours.data(), int (colours.size()));
    png_set_compression_level (png, 9);
    png_write_info (png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row (png, image.pixels.data() + std::size_t (y * image.width));
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    // A failed close, which can leave data unwritten, also reports failure.
    return std::fclose (file) == 0;
}
} // namespace VEN::SpringGen

#include "Spectrogram.h"

#include "Fft.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace VEN::SpringGen
{
namespace
{
    constexpr int GRID = 255;   // palette index of the grid lines; 0..254 is the level ramp

    std::vector<png_color> palette()
    {
        // Black through violet and red to pale yellow.
        const double stops[][3] = { { 0, 0, 4 }, { 60, 15, 110 }, { 150, 40, 120 }, { 230, 80, 60 }, { 250, 170, 40 }, { 252, 250, 190 } };
        const int n = 5;
        std::vector<png_color> colours (256);
        for (int i = 0; i < GRID; ++i)
        {
            const double x = double (i) / (GRID - 1) * n;
            const int s = std::min (n - 1, int (x));
            const double t = x - s;
            auto mix = [&] (int c) { return png_byte (std::lround (stops[s][c] + (stops[s + 1][c] - stops[s][c]) * t)); };
            colours[std::size_t (i)] = { mix (0), mix (1), mix (2) };
        }
        colours[GRID] = { 110, 110, 110 };
        return colours;
    }

    // Level in dB per cell, row 0 at the top (highest frequency).
    std::vector<double> levels (const Response& r, const SpectrogramView& view)
    {
        const std::size_t window = nextPowerOfTwo (std::size_t (view.windowSeconds * r.rate));
        const std::size_t size = 4 * window;
        const Fft fft (size);
        const double pi = 3.14159265358979323846;
        std::vector<double> cells (std::size_t (view.width * view.height), -300.0);
        Spectrum frame (size);
        for (int x = 0; x < view.width; ++x)
        {
            const double centre = view.seconds * r.rate * (x + 0.5) / view.width;
            std::fill (frame.begin(), frame.end(), 0.0);
            for (std::size_t i = 0; i < window; ++i)
            {
                const long at = long (centre) - long (window / 2) + long (i);
                if (at >= 0 && std::size_t (at) < r.count)
                    frame[i] = r.samples[at] * (0.5 - 0.5 * std::cos (2.0 * pi * double (i) / double (window)));
            }
            fft.forward (frame);
            for (int y = 0; y < view.height; ++y)
            {
                const double hz = view.maxHz * (view.height - 1 - y + 0.5) / view.height;
                const auto bin = std::min (size / 2, std::size_t (std::lround (hz / r.rate * double (size))));
                cells[std::size_t (y * view.width + x)] = 10.0 * std::log10 (std::norm (frame[bin]) + 1e-300);
            }
        }
        return cells;
    }
} // namespace

bool writeSpectrogramPng (const std::string& path, const Response& r, const SpectrogramView& view)
{
    const std::vector<double> cells = levels (r, view);
    const double top = *std::max_element (cells.begin(), cells.end());
    std::vector<png_byte> pixels (cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        const double x = std::clamp ((cells[i] - top + view.rangeDb) / view.rangeDb, 0.0, 1.0);
        pixels[i] = png_byte (std::lround (x * (GRID - 1)));
    }
    for (int x = 0; x < view.width; ++x)
        for (int y = 0; y < view.height; ++y)
        {
            const bool onTime = int (std::fmod (x * view.seconds / view.width, 0.5) * view.width / view.seconds) == 0;
            const double hz = view.maxHz * (view.height - 1 - y) / view.height;
            const bool onHz = int (std::fmod (hz, 1000.0) * view.height / view.maxHz) == 0;
            if ((onTime && y % 4 == 0) || (onHz && x % 4 == 0))
                pixels[std::size_t (y * view.width + x)] = GRID;
        }

    const auto colours = palette();
    FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct (png) : nullptr;
    if (info == nullptr || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (file);
        return false;
    }
    png_init_io (png, file);
    png_set_IHDR (png, info, png_uint_32 (view.width), png_uint_32 (view.height), 8, PNG_COLOR_TYPE_PALETTE,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE (png, info, colours.data(), int (colours.size()));
    png_set_compression_level (png, 9);
    png_write_info (png, info);
    for (int y = 0; y < view.height; ++y)
        png_write_row (png, pixels.data() + std::size_t (y * view.width));
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return std::fclose (file) == 0;
}
} // namespace VEN::SpringGen

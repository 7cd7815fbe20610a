/*
 * Draws a response as an 8-bit palette picture: levels computes a dB grid from short zero-padded
 * Hann-windowed FFTs, drawPlot maps it onto the colour ramp relative to the loudest cell and
 * overlays a dotted grid, drawAxes and drawTitle fill the margins, and writeSpectrogramPng sizes
 * the image and saves it. Indices 0 to 252 are levels; the last three indices are the grid, margin
 * and ink colours.
 */
#include "Spectrogram.h"

#include "BitmapFont.h"
#include "Fft.h"
#include "IndexedImage.h"

#include "ven_dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace VEN::SpringGen
{
namespace
{
    // Palette: a level ramp from black to pale yellow, then three colours of
    // their own.
    constexpr int RAMP = 253;
    // The ramp fills indices 0 to RAMP - 1, so the fixed colours take the last three indices.
    constexpr std::uint8_t GRID = 253;
    constexpr std::uint8_t MARGIN = 254;
    constexpr std::uint8_t INK = 255;

    // Glyph scales, tick length, spacing and the margins around the plot, in
    // pixels: room for the title above, the labels and axis titles below and
    // to the left.
    constexpr int TITLESCALE = 3;
    constexpr int LABELSCALE = 2;
    constexpr int TICK = 6;
    constexpr int GAP = 5;
    constexpr int LEFT = 64;
    constexpr int RIGHT = 28;
    constexpr int TOP = 60;
    constexpr int BOTTOM = 58;

    std::vector<Rgb> palette()
    {
        const double stops[][3] = { { 0, 0, 4 }, { 60, 15, 110 }, { 150, 40, 120 }, { 230, 80, 60 }, { 250, 170, 40 }, { 252, 250, 190 } };
        const int n = 5;
        std::vector<Rgb> colours (256);
        for (int i = 0; i < RAMP; ++i)
        {
            // Six stops make five segments, and x runs from 0 to 5 along the ramp. At the last
            // index, x = 5 is clamped to segment 4 with t = 1, which lands exactly on the final
            // stop.
            const double x = double (i) / (RAMP - 1) * n;
            const int s = std::min (n - 1, int (x));
            const double t = x - s;
            auto mix = [&] (int c) { return std::uint8_t (std::lround (stops[s][c] + (stops[s + 1][c] - stops[s][c]) * t)); };
            colours[std::size_t (i)] = { mix (0), mix (1), mix (2) };
        }
        colours[GRID] = { 110, 110, 110 };
        colours[MARGIN] = { 24, 24, 28 };
        colours[INK] = { 228, 228, 228 };
        return colours;
    }
    // Level in dB per cell, row 0 at the top (highest frequency).
    std::vector<double> levels (const Response& r, const SpectrogramView& view)
    {
        const std::size_t window = NextPowerOfTwo (std::size_t (view.windowSeconds * r.rate));
        // The FFT is four times the window, zero-padded, so bins sample the spectrum four times
        // more densely.
        const std::size_t size = 4 * window;
        const Fft fft (size);
        using DSP::PI;
        std::vector<double> cells (std::size_t (view.width * view.height), -300.0);
        Spectrum frame (size);
        for (int x = 0; x < view.width; ++x)
        {
            const double centre = view.seconds * r.rate * (x + 0.5) / view.width;
            // forward works in place, so the frame is cleared for each column to keep the padding
            // zero.
            std::fill (frame.begin(), frame.end(), 0.0);
            for (std::size_t i = 0; i < window; ++i)
            {
                // The window is centred on the column's middle in time. Positions outside the
                // response stay zero.
                const long at = long (centre) - long (window / 2) + long (i);
                if (at >= 0 && std::size_t (at) < r.count)
                    frame[i] = r.samples[at] * (0.5 - 0.5 * std::cos (2.0 * PI * double (i) / double (window)));
            }
            fft.forward (frame);
            for (int y = 0; y < view.height; ++y)
            {
                // Rows are read at their centres, top down. With maxHz 8000 and height 320, row 0
                // is 7987.5 Hz, which is bin 371 at 44100 Hz and size 2048. Bins are clamped to
                // size / 2.
                const double hz = view.maxHz * (view.height - 1 - y + 0.5) / view.height;
                const auto bin = std::min (size / 2, std::size_t (std::lround (hz / r.rate * double (size))));
                cells[std::size_t (y * view.width + x)] = 10.0 * std::log10 (std::norm (frame[bin]) + 1e-300);
            }
        }
        return cells;
    }
} // namespace

namespace
{
    std::string tickLabel (double value, bool oneDecimal)
    {
        char text[32];
        std::snprintf (text, sizeof text, oneDecimal && value != 0.0 ? "%.1f" : "%.0f", value);
        return text;
    }

    void drawPlot (IndexedImage& image, const std::vector<double>& cells, const SpectrogramView& view)
    {
        // The loudest cell gets ramp index 252, and any cell rangeDb or more below it gets 0.
        const double top = *std::max_element (cells.begin(), cells.end());
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
            {
                const double level = std::clamp ((cells[std::size_t (y * view.width + x)] - top + view.rangeDb) / view.rangeDb, 0.0, 1.0);
                image.set (LEFT + x, TOP + y, std::uint8_t (std::lround (level * (RAMP - 1))));
            }

        for (int x = 0; x < view.width; ++x)
            for (int y = 0; y < view.height; ++y)
            {
                // A grid line sits where the position within a tick interval truncates to pixel 0.
                // It is dotted, with every fourth pixel drawn. Rows use their lower edge here.
                const bool onTime = int (std::fmod (x * view.seconds / view.width, view.secondsPerTick) * view.width / view.seconds) == 0;
                const double hz = view.maxHz * (view.height - 1 - y) / view.height;
                const bool onHz = int (std::fmod (hz, view.hzPerTick) * view.height / view.maxHz) == 0;
                if ((onTime && y % 4 == 0) || (onHz && x % 4 == 0))
                    image.set (LEFT + x, TOP + y, GRID);
            }
    }

    void drawAxes (IndexedImage& image, const SpectrogramView& view)
    {
        const int bottom = TOP + view.height;
        image.fill (LEFT - 1, TOP, 1, view.height + 1, INK);
        image.fill (LEFT - 1, bottom, view.width + 1, 1, INK);
        const int labelHeight = textHeight (LABELSCALE);

        const bool fractionalSeconds = std::fmod (view.secondsPerTick, 1.0) != 0.0;
        // The tolerance keeps the final tick at the axis end despite rounding accumulated in t.
        for (double t = 0.0; t <= view.seconds + 1e-9; t += view.secondsPerTick)
        {
            const int x = LEFT + int (std::lround (t / view.seconds * view.width));
            image.fill (x - 1, bottom, 1, TICK, INK);
            const auto label = tickLabel (t, fractionalSeconds);
            drawText (image, x - textWidth (label, LABELSCALE) / 2, bottom + TICK + GAP, label, LABELSCALE, INK);
        }
        const std::string timeTitle = "time (s)";
        drawText (image, LEFT + (view.width - textWidth (timeTitle, LABELSCALE)) / 2,
                  bottom + TICK + 2 * GAP + labelHeight, timeTitle, LABELSCALE, INK);

        for (double hz = 0.0; hz <= view.maxHz + 1e-9; hz += view.hzPerTick)
        {
            const int y = TOP + view.height - 1 - int (std::lround (hz / view.maxHz * view.height));
            image.fill (LEFT - 1 - TICK, y, TICK, 1, INK);
            // Labels are in kHz, with a decimal only when the step isn't whole kHz; zero is always
            // printed without one.
            const auto label = tickLabel (hz / 1000.0, std::fmod (view.hzPerTick, 1000.0) != 0.0);
            drawText (image, LEFT - 1 - TICK - GAP - textWidth (label, LABELSCALE), y - labelHeight / 2, label,
                      LABELSCALE, INK);
        }
        const std::string hzTitle = "kHz";
        // The unit sits above the frequency axis, right-aligned with the labels.
        drawText (image, LEFT - 1 - TICK - GAP - textWidth (hzTitle, LABELSCALE), TOP - GAP - labelHeight - labelHeight / 2,
                  hzTitle, LABELSCALE, INK);
    }

    void drawTitle (IndexedImage& image, const SpectrogramView& view)
    {
        const int titleHeight = textHeight (TITLESCALE);
        drawText (image, LEFT, GAP, view.title, TITLESCALE, INK);
        const int subtitleX = LEFT + textWidth (view.title, TITLESCALE) + 3 * GAP;
        // The subtitle is lowered so its bottom lines up with the title's.
        drawText (image, subtitleX, GAP + titleHeight - textHeight (LABELSCALE), view.subtitle, LABELSCALE, INK);
    }
} // namespace

bool writeSpectrogramPng (const std::string& path, const Response& r, const SpectrogramView& view)
{
    // The image starts in the margin colour. The plot, axes and title are drawn over it in that
    // order.
    IndexedImage image (LEFT + view.width + RIGHT, TOP + view.height + BOTTOM, MARGIN);
    drawPlot (image, levels (r, view), view);
    drawAxes (image, view);
    drawTitle (image, view);
    return writePalettePng (path, image, palette());
}
} // namespace VEN::SpringGen

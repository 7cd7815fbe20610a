// Spectrogram pictures of spring responses, written as palette PNG files.
#pragma once

#include "Analysis.h"

#include <string>

namespace VEN::SpringGen
{
struct SpectrogramView
{
    std::string title;     // large, top left
    std::string subtitle;  // smaller, after the title
    double seconds = 2.0;  // time axis, from the start
    double maxHz = 8000.0; // frequency axis, from 0
    double secondsPerTick = 0.5;
    double hzPerTick = 1000.0;
    double rangeDb = 80.0; // below the loudest cell is black
    double windowSeconds = 0.0116;
    int width = 800; // of the plot, inside the axes
    int height = 320;
};

// The plot with a faint grid and labelled ticks on both axes at every tick
// step, under its title. Returns false when the file cannot be written.
bool writeSpectrogramPng (const std::string& path, const Response& r, const SpectrogramView& view = {});
} // namespace VEN::SpringGen

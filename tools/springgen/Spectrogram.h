// Spectrogram pictures of spring responses, written as palette PNG files.
#pragma once

#include "Analysis.h"

#include <string>

namespace VEN::SpringGen
{
struct SpectrogramView
{
    double seconds = 2.0;     // time axis, from the start
    double maxHz = 8000.0;    // frequency axis, from 0
    double rangeDb = 80.0;    // below the loudest cell is black
    double windowSeconds = 0.0116;
    int width = 800;
    int height = 320;
};

// Faint grid lines every 0.5 s and every 1 kHz. Returns false when the file
// cannot be written.
bool writeSpectrogramPng (const std::string& path, const Response& r, const SpectrogramView& view = {});
} // namespace VEN::SpringGen

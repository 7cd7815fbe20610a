#pragma once

#include "AudioFiles.h"
#include "Renderer.h"

namespace VEN::cli
{

struct FileResult
{
    juce::String error;   // empty on success
    double seconds = 0.0; // length of what was written
    // What the user should know about a written file: an input cut off,
    // what the engine could not do (no spring bank), samples clipped by the
    // output format.
    juce::StringArray warnings;

    static FileResult failure (const juce::String& error) { return { error, 0.0, {} }; }
};

// What clipping the 16- or 24-bit format does to `samples` (the audio is
// written as it is): a warning with the count and the peak, or "".
juce::String describeClipping (const juce::AudioBuffer<float>& samples, int bitDepth);

// Runs `source` through a ZE-RVB processor of its own, set up by `options`,
// and writes the result to `output`; the result's warnings start with the
// source's own. Safe to call from several threads at once.
FileResult renderToFile (const LoadedAudio& source, const juce::File& output, const RenderOptions& options,
                         const Progress& progress = {});

// The same for a sound file: the output's name is checked before the input is
// read, so a render that cannot be written is not started.
FileResult renderFileToFile (const juce::File& input, const juce::File& output, const RenderOptions& options,
                             const Progress& progress = {});

// The settings' wet response to a unit impulse, cut where it has died away.
FileResult writeImpulseResponse (const juce::File& output, const RenderOptions& options);

} // namespace VEN::cli

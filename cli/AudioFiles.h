#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace VEN::cli
{

// The sample rates the renderer reads and renders at.
constexpr int minSampleRate = 8000;
constexpr int maxSampleRate = 768000;

struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    juce::String error;
    juce::String warning; // read, but not all the header promised (a cut-off file)
};

// WAV, AIFF, FLAC or Ogg Vorbis. A WAV or AIFF file that holds less audio
// than its header promises (cut off while copying or recording) gives what
// it holds, with a warning that names both lengths; a directory, a missing
// file or one with no audio gives an error.
LoadedAudio readAudioFile (const juce::File& file);

// Whether the two names reach one file: the same path, or through "./", a
// symlink or a hard link to an existing file.
bool sameFile (const juce::File& a, const juce::File& b);

// Whether `file` names a format and folder that can take samples of
// `bitDepth`, so a render can stop before it starts; returns an error text or "".
juce::String checkOutputFile (const juce::File& file, int bitDepth);

// Writes through a temporary file beside the target that is moved into place
// only when complete, so a failed render never leaves a partial file (nor
// destroys an existing one). Returns an error text or "".
juce::String writeAudioFile (const juce::AudioBuffer<float>& samples, double sampleRate, const juce::File& file,
                             int bitDepth);

} // namespace VEN::cli

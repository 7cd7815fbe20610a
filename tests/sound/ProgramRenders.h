#pragma once

// The sound of every factory program, kept as reference windows: renders of
// the demo phrase at 44.1, 48 and 96 kHz with blocks of 64 and 512 samples,
// as the engine made them before its inside was reshaped for memory and
// speed. Changes of schedule must leave every window within 1e-6 of the wet
// peak.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace VEN::sound
{

struct RenderCase
{
    int program;
    double sampleRate;
    int blockSize;
};

std::vector<RenderCase> renderCases();

// Where the kept windows lie in a render of `length` samples.
std::vector<std::pair<int, int>> windowsOf (int length);

struct ReferenceRender
{
    RenderCase what;
    int length = 0;             // samples per channel of the whole render
    float peak = 0.0f;          // the whole render's peak
    std::vector<float> windows; // channel 0's windows, then channel 1's
};

// The exact sound, kept as a hash of every sample of each render (written by
// `zervb_sound_tests --write-hashes FILE` from the engine before its inside was
// reorganised into units, which must change no bit). Hashes are only
// comparable on a machine whose arithmetic (FFT kernels, maths library)
// gives the same fingerprint.
uint64_t renderHash (const juce::AudioBuffer<float>& render);
uint64_t arithmeticFingerprint();

struct RenderHashes
{
    uint64_t fingerprint = 0;
    std::vector<std::pair<RenderCase, uint64_t>> hashes;
};

bool writeHashes (const juce::File& file, const RenderHashes& hashes);
RenderHashes readHashes (const juce::File& file, juce::String& error);

// The render of one case through the product's processor.
juce::AudioBuffer<float> renderProgram (const RenderCase& c);

ReferenceRender keepWindows (const RenderCase& c, const juce::AudioBuffer<float>& render);

// The fixture file: a header line, then each reference's numbers and
// windows, then a checksum of all of it.
bool writeReferences (const juce::File& file, const std::vector<ReferenceRender>& references);
std::vector<ReferenceRender> readReferences (const juce::File& file, juce::String& error);

} // namespace VEN::sound

/*
 * Renders each factory program through the processor and keeps two kinds of fixture from the
 * results. One is sampled windows with the render's length and peak, in a binary file closed by a
 * checksum. The other is one FNV-1a hash per whole render, in a text file together with a
 * fingerprint of this machine's FFT and maths-library results. renderCases lists the cases,
 * renderProgram makes one render, keepWindows cuts it down with windowsOf, and each write/read
 * pair round-trips one fixture. The readers report a bad file through the error string and return
 * an empty result.
 */
#include "ProgramRenders.h"

#include "DemoSignal.h"
#include "Renderer.h"
#include "ZERVBProcessor.h"

#include "audiofft/AudioFFT.h"

#include <cmath>

namespace VEN::sound
{

namespace
{
    // Written without a terminator, and readReferences compares exactly strlen(header) bytes
    // against it, so changing this text makes every kept fixture unreadable.
    constexpr const char* header = "ZE-RVB program renders 1\n";
    // Each render keeps one leading window of 512 samples, then 12 windows of 64 samples spread
    // evenly through it.
    constexpr int leadingSamples = 512;
    constexpr int numWindows = 12;
    constexpr int windowSamples = 64;

    // FNV-1a over the bytes: enough to notice a damaged or hand-edited file.
    uint64_t checksum (const void* data, size_t size)
    {
        uint64_t h = 14695981039346656037ull;
        for (size_t i = 0; i < size; ++i)
        {
            h ^= static_cast<const unsigned char*> (data)[i];
            h *= 1099511628211ull;
        }
        return h;
    }
}

// Hashes the raw bit pattern of each channel's floats in channel order, so any bit change alters
// the hash, even -0.0 against 0.0; the machine's byte order is part of the result too.
uint64_t renderHash (const juce::AudioBuffer<float>& render)
{
    uint64_t h = 14695981039346656037ull;
    for (int ch = 0; ch < render.getNumChannels(); ++ch)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (render.getReadPointer (ch));
        for (size_t i = 0; i < (size_t) render.getNumSamples() * sizeof (float); ++i)
        {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
    }
    return h;
}

// A transform of the engine's sizes there and back, and the maths library's
// functions the engine designs and shapes with.
uint64_t arithmeticFingerprint()
{
    // A real transform of 16384 samples gives 16384/2+1 = 8193 bins. The input comes from a
    // fixed-seed linear congruential generator with uint32 wraparound, so every machine transforms
    // the same numbers.
    std::vector<float> signal (16384), re (8193), im (8193), back (16384);
    uint32_t state = 12345;
    for (auto& x : signal)
    {
        state = state * 1664525u + 1013904223u;
        // Maps the 32-bit state into [-0.5, 0.5).
        x = (float) ((double) state / 4294967296.0 - 0.5);
    }
    VEN::audiofft::AudioFFT fft;
    fft.init (signal.size());
    fft.fft (signal.data(), re.data(), im.data());
    fft.ifft (back.data(), re.data(), im.data());

    // Six library results at each of five arguments: 30 doubles.
    std::vector<double> libm;
    for (double x : { 0.1, 0.7, 1.3, 2.9, 10.5 })
        for (double y : { std::sin (x), std::cos (x), std::exp (-x), std::pow (x, 1.7), std::log10 (x), std::tan (x / 4.0) })
            libm.push_back (y);

    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h] (const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
        {
            h ^= static_cast<const unsigned char*> (data)[i];
            h *= 1099511628211ull;
        }
    };
    // Mixes the spectrum, the round trip and the library values in a fixed order, so a difference
    // in any one of them changes the fingerprint.
    mix (re.data(), re.size() * sizeof (float));
    mix (im.data(), im.size() * sizeof (float));
    mix (back.data(), back.size() * sizeof (float));
    mix (libm.data(), libm.size() * sizeof (double));
    return h;
}

bool writeHashes (const juce::File& file, const RenderHashes& hashes)
{
    // The unsigned hash is cast to signed for toHexString; readHashes reads it with getHexValue64
    // and casts it back, which restores the same 64 bits.
    juce::String text = "ZE-RVB program render hashes 1\nfingerprint " + juce::String::toHexString ((juce::int64) hashes.fingerprint) + "\n";
    for (const auto& [c, hash] : hashes.hashes)
        text << c.program << " " << (int) c.sampleRate << " " << c.blockSize << " " << juce::String::toHexString ((juce::int64) hash) << "\n";
    return file.replaceWithText (text);
}

RenderHashes readHashes (const juce::File& file, juce::String& error)
{
    juce::StringArray lines;
    file.readLines (lines);
    // Blank lines are dropped first, so the line number in the error below counts non-empty lines
    // only.
    lines.removeEmptyStrings();
    if (lines.size() < 2 || lines[0] != "ZE-RVB program render hashes 1" || ! lines[1].startsWith ("fingerprint "))
    {
        error = file.getFullPathName() + " is not a program-render hash file";
        return {};
    }

    RenderHashes hashes;
    hashes.fingerprint = (uint64_t) lines[1].fromFirstOccurrenceOf (" ", false, false).getHexValue64();
    for (int i = 2; i < lines.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], " ", "");
        if (fields.size() != 4)
        {
            error = file.getFullPathName() + ": line " + juce::String (i + 1) + " is not 'program rate block hash'";
            return {};
        }
        hashes.hashes.push_back ({ { fields[0].getIntValue(), (double) fields[1].getIntValue(), fields[2].getIntValue() },
                                   (uint64_t) fields[3].getHexValue64() });
    }
    return hashes;
}

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;
    // 8 programs × 3 rates × 2 block sizes gives 48 cases, ordered program first; the tests find a
    // kept entry by matching its fields, not by its position.
    for (int program = 0; program < 8; ++program)
        for (double rate : { 44100.0, 48000.0, 96000.0 })
            for (int block : { 64, 512 })
                cases.push_back ({ program, rate, block });
    return cases;
}

std::vector<std::pair<int, int>> windowsOf (int length)
{
    // For length 13000, the leading window is [0, 512), then k = 1..12 start at 13000·k/13 = 1000,
    // 2000, …, 12000, each 64 samples long. Ends are clipped to length, so in short renders
    // windows may overlap or be empty.
    std::vector<std::pair<int, int>> windows { { 0, std::min (leadingSamples, length) } };
    for (int k = 1; k <= numWindows; ++k)
    {
        // The 64-bit product keeps length·k from overflowing int.
        const int start = (int) ((int64_t) length * k / (numWindows + 1));
        windows.push_back ({ start, std::min (start + windowSamples, length) });
    }
    return windows;
}

juce::AudioBuffer<float> renderProgram (const RenderCase& c)
{
    VEN::ZERVBProcessor processor;
    cli::RenderOptions options;
    options.program = juce::String (c.program);
    options.blockSize = c.blockSize;
    // Two seconds of tail follow the phrase, so the reverb's decay is part of every reference.
    options.tailSeconds = 2.0;

    const auto phrase = cli::makeDemoPhrase (c.sampleRate);
    auto result = cli::renderThroughProcessor (processor, phrase, c.sampleRate, options,
                                               [&] (juce::AudioProcessor& p) { return cli::applyOptions (p, options); });
    // Checked only in debug builds; a release build returns whatever output the renderer produced.
    jassert (result.error.isEmpty());
    return std::move (result.output);
}

ReferenceRender keepWindows (const RenderCase& c, const juce::AudioBuffer<float>& render)
{
    ReferenceRender r;
    r.what = c;
    r.length = render.getNumSamples();
    r.peak = render.getMagnitude (0, render.getNumSamples());
    // Always stores two channels: a mono render has its only channel stored twice, so windows
    // holds twice the total window length.
    for (int ch = 0; ch < 2; ++ch)
        for (auto [begin, end] : windowsOf (r.length))
            for (int i = begin; i < end; ++i)
                r.windows.push_back (render.getSample (std::min (ch, render.getNumChannels() - 1), i));
    return r;
}

bool writeReferences (const juce::File& file, const std::vector<ReferenceRender>& references)
{
    juce::MemoryOutputStream body;
    // JUCE streams write these numbers little-endian, and readReferences reads them back in the
    // same order.
    body.writeInt ((int) references.size());
    for (const auto& r : references)
    {
        body.writeInt (r.what.program);
        body.writeDouble (r.what.sampleRate);
        body.writeInt (r.what.blockSize);
        body.writeInt (r.length);
        body.writeFloat (r.peak);
        body.writeInt ((int) r.windows.size());
        for (float v : r.windows)
            body.writeFloat (v);
    }

    juce::MemoryOutputStream out;
    out.writeText (header, false, false, nullptr);
    out.write (body.getData(), body.getDataSize());
    // The checksum covers the body only, not the header, and readReferences expects it in the
    // file's last 8 bytes.
    out.writeInt64 ((juce::int64) checksum (body.getData(), body.getDataSize()));
    return file.replaceWithData (out.getData(), out.getDataSize());
}

std::vector<ReferenceRender> readReferences (const juce::File& file, juce::String& error)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
    {
        error = "cannot read " + file.getFullPathName();
        return {};
    }

    const auto headerLength = strlen (header);
    // The 12 bytes are the smallest body, a 4-byte count, plus the 8-byte checksum.
    if (data.getSize() < headerLength + 12 || memcmp (data.getData(), header, headerLength) != 0)
    {
        error = file.getFullPathName() + " is not a program-render fixture";
        return {};
    }

    const auto* body = static_cast<const char*> (data.getData()) + headerLength;
    // The body lies between the header and the trailing 8-byte checksum.
    const auto bodySize = data.getSize() - headerLength - 8;
    juce::MemoryInputStream tail (body + bodySize, 8, false);
    if ((uint64_t) tail.readInt64() != checksum (body, bodySize))
    {
        error = file.getFullPathName() + " fails its checksum";
        return {};
    }

    juce::MemoryInputStream in (body, bodySize, false);
    std::vector<ReferenceRender> references ((size_t) in.readInt());
    for (auto& r : references)
    {
        r.what.program = in.readInt();
        r.what.sampleRate = in.readDouble();
        r.what.blockSize = in.readInt();
        r.length = in.readInt();
        r.peak = in.readFloat();
        r.windows.resize ((size_t) in.readInt());
        for (auto& v : r.windows)
            v = in.readFloat();
    }
    return references;
}

} // namespace VEN::sound

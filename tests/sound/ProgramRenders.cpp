#include "ProgramRenders.h"

#include "DemoSignal.h"
#include "Renderer.h"
#include "ZERVBProcessor.h"

namespace zervb::sound
{

namespace
{
    constexpr const char* header = "ZE-RVB program renders 1\n";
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

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;
    for (int program = 0; program < 8; ++program)
        for (double rate : { 44100.0, 48000.0, 96000.0 })
            for (int block : { 64, 512 })
                cases.push_back ({ program, rate, block });
    return cases;
}

std::vector<std::pair<int, int>> windowsOf (int length)
{
    std::vector<std::pair<int, int>> windows { { 0, std::min (leadingSamples, length) } };
    for (int k = 1; k <= numWindows; ++k)
    {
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
    options.tailSeconds = 2.0;

    const auto phrase = cli::makeDemoPhrase (c.sampleRate);
    auto result = cli::renderThroughProcessor (processor, phrase, c.sampleRate, options,
                                               [&] (juce::AudioProcessor& p) { return cli::applyOptions (p, options); });
    jassert (result.error.isEmpty());
    return std::move (result.output);
}

ReferenceRender keepWindows (const RenderCase& c, const juce::AudioBuffer<float>& render)
{
    ReferenceRender r;
    r.what = c;
    r.length = render.getNumSamples();
    r.peak = render.getMagnitude (0, render.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (auto [begin, end] : windowsOf (r.length))
            for (int i = begin; i < end; ++i)
                r.windows.push_back (render.getSample (std::min (ch, render.getNumChannels() - 1), i));
    return r;
}

bool writeReferences (const juce::File& file, const std::vector<ReferenceRender>& references)
{
    juce::MemoryOutputStream body;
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
    if (data.getSize() < headerLength + 12 || memcmp (data.getData(), header, headerLength) != 0)
    {
        error = file.getFullPathName() + " is not a program-render fixture";
        return {};
    }

    const auto* body = static_cast<const char*> (data.getData()) + headerLength;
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

} // namespace zervb::sound

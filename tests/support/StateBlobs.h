#pragma once

// Session-state blobs for tests: a well-formed blob around any document, and
// seeded families of corrupted ones, of the kinds hosts and damaged session
// files hand back.

#include <juce_core/juce_core.h>

#include <cstring>
#include <iterator>
#include <random>
#include <vector>

namespace VEN::test
{

// The wrapper hosts store: magic, length, the document, a closing zero byte.
inline juce::MemoryBlock blobFor (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

struct CorruptState
{
    juce::String kind;
    juce::MemoryBlock blob;
};

// Documents that parse but say odd things: values that are not numbers or
// not finite, missing or doubled attributes and elements, nesting, unknown
// names. None of them switches "Link" between two level elements.
inline const std::vector<juce::String>& oddDocuments()
{
    static const std::vector<juce::String> documents {
        R"(<OK><PARAM id="Input A" value="nan"/></OK>)",
        R"(<OK><PARAM id="Input B" value="-nan"/><PARAM id="Output A" value="inf"/></OK>)",
        R"(<OK><PARAM id="Output B" value="-inf"/><PARAM id="Mix" value="1e309"/></OK>)",
        R"(<OK><PARAM id="Decay" value=""/><PARAM id="Spring" value="abc"/></OK>)",
        R"(<OK><PARAM id="Pre Delay" value="0.5x"/><PARAM id="Mode" value="NaN"/></OK>)",
        R"(<OK><PARAM id="Spring Size" value="1e38"/><PARAM id="Low" value="-1e38"/></OK>)",
        R"(<OK><PARAM id="Mid" value="   "/><PARAM id="High" value="+"/><PARAM id="Power" value="."/></OK>)",
        R"(<OK><PARAM id="Spring" value="-3"/><PARAM id="Mode" value="99"/><PARAM id="Dry Mute" value="0.7"/></OK>)",
        R"(<OK><PARAM id="Mix" value="0.2"/><PARAM id="Mix" value="nan"/><PARAM id="Mix"/></OK>)",
        R"(<OK><PARAM value="0.3"/><PARAM id="" value="0.3"/><PARAM id="mix" value="0.3"/></OK>)",
        R"(<OK><PARAM id="Input A" value="0.9"><PARAM id="Input B" value="nan"/></PARAM></OK>)",
        R"(<OK><GROUP><PARAM id="Mix" value="nan"/></GROUP>some text<PARAM id="Bass Cut" value="1e-45"/></OK>)",
        R"(<ok><param id="Mix" value="0.1"/><PARAM id="Input A" value="0x10"/></ok>)",
        R"(<OK><PARAM id="Bass Cut" value="3.4028236e38"/><PARAM id="Pre Delay" value="-0"/></OK>)",
        R"(<OK><PARAM id="Input A" value="&#110;an"/><PARAM id="Output A" value="1e-400"/></OK>)",
        R"(<OK><PARAM id="Input A" value="-1e309"/><PARAM id="Input B" value="1e309"/></OK>)",
        R"(<OK/>)",
        R"(<OK><PARAM id="Power" value="0"/><PARAM id="Power" value="inf"/></OK>)",
    };
    return documents;
}

// A few hundred blobs, the same ones for the same seed and good blob.
inline std::vector<CorruptState> corruptStates (const juce::MemoryBlock& good, unsigned seed, int count)
{
    std::mt19937 random (seed);
    const auto below = [&random] (size_t n) { return (size_t) std::uniform_int_distribution<size_t> (0, n - 1) (random); };
    const auto* goodBytes = static_cast<const unsigned char*> (good.getData());

    std::vector<CorruptState> states;

    for (int i = 0; i < count; ++i)
    {
        CorruptState s;

        switch (i % 6)
        {
            case 0: // random bytes, sometimes behind a valid magic
            {
                s.kind = "random bytes";
                const auto n = below (300);
                s.blob.setSize (n);
                auto* bytes = static_cast<unsigned char*> (s.blob.getData());
                for (size_t k = 0; k < n; ++k)
                    bytes[k] = (unsigned char) below (256);
                if (n >= 4 && below (2) == 0)
                    std::memcpy (bytes, goodBytes, 4);
                break;
            }
            case 1: // a good blob cut short
                s.kind = "cut blob";
                s.blob = juce::MemoryBlock (goodBytes, below (good.getSize()));
                break;

            case 2: // a good blob whose length field lies
            {
                s.kind = "wrong length";
                s.blob = good;
                const int lengths[] = { 0, 1, -1, -100000, 9, (int) good.getSize() * 2, 0x7fffffff,
                                        (int) below (good.getSize()) };
                const int length = lengths[below (std::size (lengths))];
                auto* bytes = static_cast<unsigned char*> (s.blob.getData());
                // little-endian, as the wrapper stores it
                for (int b = 0; b < 4; ++b)
                    bytes[4 + b] = (unsigned char) (((unsigned) length >> (8 * b)) & 0xff);
                break;
            }
            case 3: // a good blob with flipped bytes
            {
                s.kind = "flipped bytes";
                s.blob = good;
                auto* bytes = static_cast<unsigned char*> (s.blob.getData());
                const auto flips = 1 + below (4);
                for (size_t k = 0; k < flips; ++k)
                    bytes[below (good.getSize())] ^= (unsigned char) (1u << below (8));
                break;
            }
            case 4: // an odd but well-formed document
            {
                s.kind = "odd document";
                const auto& documents = oddDocuments();
                s.blob = blobFor (documents[below (documents.size())]);
                break;
            }
            default: // a good document with values replaced by junk
            {
                s.kind = "junk values";
                auto text = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8,
                                                    (int) good.getSize() - 9);
                const char* junk[] = { "nan", "inf", "-inf", "1e309", "", "abc", "-nan", "1e-999", "0.5.5" };
                auto start = text.indexOf ("value=\"");
                while (start >= 0)
                {
                    const auto end = text.indexOf (start + 7, "\"");
                    if (below (3) == 0)
                        text = text.substring (0, start + 7) + junk[below (std::size (junk))] + text.substring (end);
                    start = text.indexOf (start + 7, "value=\"");
                }
                s.blob = blobFor (text);
                break;
            }
        }

        states.push_back (std::move (s));
    }

    return states;
}

} // namespace VEN::test

/*
 * Tests that the processor's session state is saved and restored correctly. A saved blob is a
 * four-byte magic, a little-endian length, a one-line XML document of that many bytes and a
 * trailing zero. Most tests set values on a RecordingProcessor through move, which also delivers
 * queued messages, then save or restore a blob. They then compare whole parameter vectors from
 * allValues with exact float equality. Corrupt-state tests reuse one processor, so anything left
 * behind by a bad restore would show in the next good one.
 */
#include "ParameterLink.h"
#include "RecordingProcessor.h"
#include "ZERVBProcessor.h"
#include "StateBlobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

using namespace VEN::test;

namespace
{

// Skips the eight header bytes and drops the trailing zero, so a blob of 109 bytes yields its
// 100-byte document.
juce::String documentOf (const juce::MemoryBlock& blob)
{
    // The length comes from the blob size rather than the length field, so a header that claims
    // more or less than is there does not affect what is read.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

// Normalised values in parameter-index order, so an index such as VEN::paramMix addresses the same
// parameter in every vector.
std::vector<float> allValues (RecordingProcessor& p)
{
    std::vector<float> values;
    for (int i = 0; i < p.getNumParameters(); ++i)
        values.push_back (valueOf (p, p.getParameterId (i)));
    return values;
}

TEST (SessionState, FreshProcessorSavesTheDocumentedBlob)
{
    RecordingProcessor p;
    juce::MemoryBlock blob;
    p.getStateInformation (blob);

    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (0, std::memcmp (bytes, "VC2!", 4));
    // The length field counts only the document, so the whole blob is that length plus eight
    // header bytes and the one terminator.
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (blob.getSize(), length + 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = documentOf (blob);
    EXPECT_EQ (text.getNumBytesAsUTF8(), length);
    // The XML declaration and the root are separated by a single space, and no line breaks or tabs
    // appear anywhere in the document.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // Sorted by id, one PARAM per parameter, with no other children.
    const juce::StringArray order { "Bass Cut", "Decay", "Dry Mute", "Dwell", "High", "Input A", "Input B",
                                    "Knock", "Link", "Low", "Mid", "Mix", "Mode", "Output A", "Output B",
                                    "Power", "Pre Delay", "Spring", "Spring Size" };
    ASSERT_EQ (xml->getNumChildElements(), order.size());

    for (int i = 0; i < order.size(); ++i)
    {
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getStringAttribute ("id"), order[i]);
    }

    EXPECT_EQ (xml->getChildByAttribute ("id", "Power")->getDoubleAttribute ("value"), 1.0);
    // Spring Size is stored as 3 rather than a normalised fraction, so the value attribute does
    // not hold the 0 to 1 value that allValues returns.
    EXPECT_EQ (xml->getChildByAttribute ("id", "Spring Size")->getDoubleAttribute ("value"), 3.0);
    EXPECT_FLOAT_EQ ((float) xml->getChildByAttribute ("id", "Bass Cut")->getDoubleAttribute ("value"), 0.1f);
}

TEST (SessionState, RoundTripRestoresEveryValueExactly)
{
    RecordingProcessor source;
    move (source, "Mix", 0.123456f);
    move (source, "Spring", 0.8f);
    move (source, "Pre Delay", 0.777f);
    move (source, "Dry Mute", 1.0f);
    move (source, "Output A", 0.3f);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    RecordingProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());
    // Exact equality: each value must survive the text round trip bit for bit, including 0.123456.
    EXPECT_EQ (allValues (target), allValues (source));

    juce::MemoryBlock again;
    target.getStateInformation (again);
    // Re-saving what was restored must give the same bytes, so nothing in the document depends on
    // how the values were reached.
    EXPECT_EQ (again, blob);
}

struct Malformed
{
    const char* what;
    juce::MemoryBlock blob;
};

TEST (SessionState, MalformedBlobsChangeNothing)
{
    // The corrupted variants below are cut from this valid blob and keep its header layout, with
    // the length in bytes four to seven.
    const auto valid = blobFor (R"(<?xml version="1.0" encoding="UTF-8"?> <OK><PARAM id="Mix" value="0.9"/></OK>)");

    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = valid;
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    auto negativeLength = valid;
    // All four length bytes set to 0xff read as -1 through the signed little-endian read.
    std::memset (static_cast<char*> (negativeLength.getData()) + 4, 0xff, 4);

    // Each case here covers one way a blob can fail: too short to hold a header and terminator, a
    // bad header, text that does not parse, or a root other than OK. None of them may move any
    // parameter.
    const std::vector<Malformed> cases {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", zeroLength },
        { "negative length", negativeLength },
        { "not xml", blobFor ("this is not a document") },
        { "other root", blobFor (R"(<OTHER><PARAM id="Mix" value="0.9"/></OTHER>)") },
        { "truncated xml", blobFor (R"(<OK><PARAM id="Mix" value="0.9"/>)") },
    };

    for (const auto& c : cases)
    {
        RecordingProcessor p;
        const auto before = allValues (p);
        p.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (allValues (p), before) << c.what;
    }
}

TEST (SessionState, PartialAndUnusualDocuments)
{
    {
        RecordingProcessor p;
        const auto before = allValues (p);
        // The root name is matched without regard to case, and parameters the document does not
        // name keep their current values.
        const auto blob = blobFor (R"(<ok><PARAM id="Mix" value="0.25"/></ok>)");
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        auto expected = before;
        expected[VEN::paramMix] = 0.25f;
        EXPECT_EQ (allValues (p), expected) << "lower-case root, only Mix";
    }
    {
        RecordingProcessor p;
        move (p, "Decay", 0.2f);
        // Decay is moved to 0.2 first so that going back to its default shows. Out-of-range values
        // are clamped rather than rejected: Spring 7 becomes its top choice, Spring F, and Mix 1.5
        // becomes 1.0.
        const auto blob = blobFor (R"(<OK><PARAM id="Decay"/><PARAM id="Spring" value="7"/><PARAM id="Mix" value="1.5"/></OK>)");
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (valueOf (p, "Decay"), 1.0f) << "no value gives the default";
        EXPECT_EQ (param (p, "Spring").getCurrentValueAsText(), "Spring F");
        EXPECT_FLOAT_EQ (valueOf (p, "Mix"), 1.0f);
    }
}

TEST (SessionState, LengthBeyondTheDataIsCutToTheData)
{
    RecordingProcessor p;
    auto blob = blobFor (R"(<OK><PARAM id="Mix" value="0.75"/></OK>)");
    // Zeroing bytes four to seven and then setting byte five to 0x10 makes the little-endian
    // length 0x1000.
    std::memset (static_cast<char*> (blob.getData()) + 4, 0, 4);
    static_cast<unsigned char*> (blob.getData())[5] = 0x10; // 4096 bytes claimed
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (valueOf (p, "Mix"), 0.75f);
}

TEST (SessionState, UnknownElementsSurviveARestoreAndASave)
{
    RecordingProcessor p;
    // The root attribute, the unknown PARAM id with its extra attribute, and the NOTE element must
    // all be written back unchanged and in their original places.
    const auto blob = blobFor (R"(<OK extra="1"><PARAM id="Foo" value="3" note="x"/><NOTE text="keep me"/><PARAM id="Mix" value="0.3"/></OK>)");
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto xml = juce::parseXML (documentOf (saved));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("extra"), "1");
    ASSERT_NE (xml->getChildByAttribute ("id", "Foo"), nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("id", "Foo")->getStringAttribute ("note"), "x");
    ASSERT_NE (xml->getChildByName ("NOTE"), nullptr);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "Foo");
    EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("id"), "Mix");
    // Parameters the document lacked are appended after its own elements.
    EXPECT_EQ (xml->getNumChildElements(), 3 + VEN::numZERVBParameters - 1);
}

TEST (SessionState, LinksActWhileRestoring)
{
    RecordingProcessor saved;
    // With the link disabled, the source can hold Input A and Input B at different values while
    // Link is still on.
    saved.inputLink->enabled = false;
    move (saved, "Input A", 0.7f);
    move (saved, "Input B", 0.3f);
    move (saved, "Link", 0.0f);
    juce::MemoryBlock blob;
    saved.getStateInformation (blob);

    RecordingProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    // The restore sets ids in document order, Input A, then Input B, then Link. The fresh target's
    // Link is on, so setting Input B to 0.3 carries Input A with it before Link is switched off.
    EXPECT_FLOAT_EQ (valueOf (restored, "Input A"), 0.3f);
    EXPECT_FLOAT_EQ (valueOf (restored, "Input B"), 0.3f);
}

// Hosts restore on whatever thread they like (a VST3 host's own thread is
// not the plug-in's message thread); the links then act in document order
// all the same, each value passed on before the next is set.
TEST (SessionState, LinksActInDocumentOrderOnAnyThread)
{
    const auto blob = blobFor (R"(<OK><PARAM id="Input A" value="0.7"/><PARAM id="Input B" value="0.3"/><PARAM id="Link" value="0"/></OK>)");

    RecordingProcessor restored;
    // Joined before checking, so the restore has finished before the values are read.
    std::thread host ([&] { restored.setStateInformation (blob.getData(), (int) blob.getSize()); });
    host.join();
    EXPECT_FLOAT_EQ (valueOf (restored, "Input A"), 0.3f);
    EXPECT_FLOAT_EQ (valueOf (restored, "Input B"), 0.3f);
}

TEST (SessionState, SavingChangesNothing)
{
    RecordingProcessor p;
    p.prepareToPlay (48000.0, 64);
    runBlock (p);
    const auto before = allValues (p);
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    EXPECT_EQ (allValues (p), before);
    runBlock (p);
    // Everything recorded since construction is taken here, so the check covers preparation, both
    // blocks and the save.
    EXPECT_TRUE (p.recorder->takeSent().empty());
}

// Every parameter away from its default, so a reset to defaults shows.
void moveEverythingAway (RecordingProcessor& p)
{
    move (p, "Mode", 0.0f);
    move (p, "Spring", 0.6f);
    move (p, "Bass Cut", 0.35f);
    move (p, "Pre Delay", 0.4f);
    move (p, "Decay", 0.3f);
    move (p, "Low", 0.7f);
    move (p, "Mid", 0.2f);
    move (p, "High", 0.9f);
    move (p, "Dry Mute", 1.0f);
    move (p, "Input A", 0.6f);
    move (p, "Output A", 0.35f);
    move (p, "Power", 0.0f);
    move (p, "Spring Size", 0.0f);
    move (p, "Link", 0.0f);
}

TEST (SessionState, ParametersTheDocumentDoesNotNameKeepTheirValues)
{
    struct Case
    {
        const char* document;
        const char* changed;
        float expected;
    };

    // Each case names at most one parameter. Spring 7 clamps to 1.0, a missing value gives Decay's
    // default of 1.0, and an unknown id next to an unknown element changes nothing.
    const Case cases[] = {
        { R"(<ok><PARAM id="Mix" value="0.25"/></ok>)", "Mix", 0.25f },
        { R"(<OK><PARAM id="Decay"/></OK>)", "Decay", 1.0f },
        { R"(<OK><PARAM id="Spring" value="7"/></OK>)", "Spring", 1.0f },
        { R"(<OK><NOTE/><PARAM id="Foo" value="2"/></OK>)", nullptr, 0.0f },
    };

    for (const auto& c : cases)
    {
        RecordingProcessor p;
        moveEverythingAway (p);
        auto expected = allValues (p);
        // The one parameter the document names is expected to change; every other entry keeps the
        // value moveEverythingAway gave it.
        if (c.changed != nullptr)
            expected[(size_t) p.getParameters().getParameter (c.changed)->getParameterIndex()] = c.expected;

        const auto blob = blobFor (c.document);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (allValues (p), expected) << c.document;

        // What the document lacked is saved again with the value it kept.
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        // A fresh processor starts from defaults, so matching expected shows that the save wrote
        // every kept value, not just those the document named.
        RecordingProcessor fresh;
        fresh.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (allValues (fresh), expected) << c.document;
    }
}

TEST (SessionState, AValueThatIsNotAFiniteNumberIsTreatedAsAbsent)
{
    // 1e39 is finite as a double but above the largest float. The others are not finite, are empty
    // or blank, or are only partly a decimal number.
    const char* texts[] = { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e309", "-1e309", "1e39",
                            "", " ", "abc", "0.5x", "0x1", "+", ".", "e5", "1e", "--1", "0.5.5" };

    for (const char* id : { "Input A", "Mix", "Spring", "Decay" })
    {
        for (const char* text : texts)
        {
            RecordingProcessor p;
            moveEverythingAway (p);
            const auto before = allValues (p);
            const auto blob = blobFor (juce::String ("<OK><PARAM id=\"") + id + "\" value=\"" + text + "\"/></OK>");
            p.setStateInformation (blob.getData(), (int) blob.getSize());
            EXPECT_EQ (allValues (p), before) << id << " = '" << text << "'";
        }
    }
}

TEST (SessionState, PlainDecimalNumbersAreRead)
{
    // Surrounding spaces, a leading plus sign, a missing leading or trailing digit and an exponent
    // in either case are all accepted. -3 and 1e30 are clamped to the ends of Mix's range.
    const std::pair<const char*, float> cases[] = { { "0.25", 0.25f }, { " 0.25 ", 0.25f }, { "+.25", 0.25f },
                                                    { "2.5e-1", 0.25f }, { "25E-2", 0.25f }, { "1.", 1.0f },
                                                    { "-0", 0.0f }, { "-3", 0.0f }, { "1e30", 1.0f } };

    for (const auto& [text, expected] : cases)
    {
        RecordingProcessor p;
        const auto blob = blobFor (juce::String (R"(<OK><PARAM id="Mix" value=")") + text + "\"/></OK>");
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (valueOf (p, "Mix"), expected) << text;
    }
}

// Restoring a session on top of a poisoned or odd one gives exactly the
// session: nothing of what came before may stick.
TEST (SessionState, AGoodRestoreAfterAnyCorruptStateIsExact)
{
    // Restoring moves linked levels through their links in document order,
    // so only a session that switches "Link" off before its levels comes
    // back exactly whatever offset the levels had before; its document
    // starts with "Link".
    RecordingProcessor source;
    const auto linkFirst = blobFor (R"(<OK><PARAM id="Link" value="0"/></OK>)");
    // Only Link changes here, and the saved document still lists ids in sorted order.
    source.setStateInformation (linkFirst.getData(), (int) linkFirst.getSize());
    move (source, "Mode", 1.0f);
    move (source, "Spring", 0.6f);
    move (source, "Input A", 0.45f);
    move (source, "Output B", 0.62f);
    move (source, "Output A", 0.3f);
    move (source, "Mix", 0.8f);
    move (source, "Decay", 0.6f);
    move (source, "Dry Mute", 1.0f);
    juce::MemoryBlock good;
    source.getStateInformation (good);
    const auto expected = allValues (source);

    // One processor takes every corrupt state in turn, so any value a bad restore leaves behind
    // would reach the next good restore.
    RecordingProcessor p;
    int nonFinite = 0, outOfRange = 0, inexact = 0;

    for (const auto& corrupt : corruptStates (good, 20261213u, 600))
    {
        p.setStateInformation (corrupt.blob.getData(), (int) corrupt.blob.getSize());

        for (float v : allValues (p))
        {
            nonFinite += std::isfinite (v) ? 0 : 1;
            // Normalised values must stay within 0 to 1 even after a corrupt restore.
            outOfRange += (v >= 0.0f && v <= 1.0f) ? 0 : 1;
        }

        // Restoring the good blob after each corrupt one must give the source's values exactly.
        p.setStateInformation (good.getData(), (int) good.getSize());
        if (allValues (p) != expected)
        {
            ++inexact;
            ADD_FAILURE() << "after a " << corrupt.kind;
        }
    }

    EXPECT_EQ (nonFinite, 0);
    EXPECT_EQ (outOfRange, 0);
    EXPECT_EQ (inexact, 0);
}

// The same corrupted states into the real processor while it plays: the
// output stays finite, and a good restore brings back its sound.
TEST (SessionState, ThePlayingEngineSurvivesCorruptStates)
{
    // The real engine, not the recorder, so the check is on the audio it actually renders.
    VEN::ZERVBProcessor p;
    p.setPlayConfigDetails (2, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    juce::MemoryBlock good;
    // The good state is the fresh processor's defaults.
    p.getStateInformation (good);

    // A fixed seed, so every run feeds the same noise.
    juce::Random noise (7);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    int nonFiniteBlocks = 0;

    // Fills both channels with noise between -0.25 and 0.25, processes one block, and returns
    // false at the first non-finite output sample.
    const auto play = [&] {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, noise.nextFloat() * 0.5f - 0.25f);
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    };

    for (const auto& corrupt : corruptStates (good, 77u, 300))
    {
        p.setStateInformation (corrupt.blob.getData(), (int) corrupt.blob.getSize());
        nonFiniteBlocks += play() ? 0 : 1;
    }

    p.setStateInformation (good.getData(), (int) good.getSize());
    juce::MemoryBlock after;
    p.getStateInformation (after);
    // The good restore must leave no trace of the corrupt ones: the re-save is byte-identical to
    // the good blob.
    EXPECT_EQ (after, good);
    EXPECT_EQ (nonFiniteBlocks, 0);
    EXPECT_TRUE (play());
}

} // namespace

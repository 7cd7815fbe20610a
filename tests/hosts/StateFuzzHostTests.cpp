// Corrupted sessions handed to the built VST3 through JUCE's own VST3 host,
// as a DAW hands back a damaged project: nothing the host sees or hears may
// become non-finite, and a good session afterwards comes back exactly.

#include "HostedPlugin.h"
#include "StateBlobs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using VEN::test::HostedPlugin;

// The host's own state format for a VST3: the component's bytes (our blob)
// in base64 inside its XML wrapper.
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (state, data);
    return data;
}

std::vector<float> hostValues (juce::AudioProcessor& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

TEST (HostedStateFuzz, CorruptSessionsNeverReachTheHostOrTheAudioAsNonFiniteValues)
{
    juce::String error;
    auto plugin = HostedPlugin::load (HostedPlugin::Format::vst3, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (48000.0, 512);

    // A good session away from the defaults. Restoring moves linked levels
    // through their links, in document order (a documented rule that makes
    // the result depend on the levels' offset before the restore), so the
    // session that comes back exactly after anything is one that switches
    // "Link" off before its levels.
    const auto good = VEN::test::blobFor (
        R"(<?xml version="1.0" encoding="UTF-8"?> <OK><PARAM id="Link" value="0"/><PARAM id="Mix" value="0.8"/><PARAM id="Spring" value="3"/><PARAM id="Decay" value="0.6"/><PARAM id="Output B" value="0.3"/></OK>)");
    plugin->setStateInformation (hostStateAround (good).getData(), (int) hostStateAround (good).getSize());
    juce::MemoryBlock goodComponent;
    {
        juce::MemoryBlock hostState;
        plugin->getStateInformation (hostState);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        ASSERT_NE (xml, nullptr);
        ASSERT_TRUE (goodComponent.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()));
    }
    const auto expected = hostValues (*plugin);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random noise (3);
    int nonFiniteValues = 0, nonFiniteBlocks = 0, inexact = 0, blobs = 0;

    for (const auto& corrupt : VEN::test::corruptStates (goodComponent, 11u, 240))
    {
        const auto state = hostStateAround (corrupt.blob);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        ++blobs;

        for (float v : hostValues (*plugin))
            nonFiniteValues += std::isfinite (v) && v >= 0.0f && v <= 1.0f ? 0 : 1;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, noise.nextFloat() - 0.5f);
        plugin->processBlock (buffer, midi);
        bool finite = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));
        nonFiniteBlocks += finite ? 0 : 1;

        const auto goodState = hostStateAround (goodComponent);
        plugin->setStateInformation (goodState.getData(), (int) goodState.getSize());
        if (hostValues (*plugin) != expected)
        {
            ++inexact;
            juce::String diff;
            const auto got = hostValues (*plugin);
            for (size_t k = 0; k < got.size(); ++k)
                if (got[k] != expected[k])
                    diff << plugin->getParameters()[(int) k]->getName (64) << " " << got[k] << " vs " << expected[k] << "; ";
            ADD_FAILURE() << "after a " << corrupt.kind << " (blob " << blobs << "): " << diff;
        }
    }

    EXPECT_EQ (blobs, 240);
    EXPECT_EQ (nonFiniteValues, 0);
    EXPECT_EQ (nonFiniteBlocks, 0);
    EXPECT_EQ (inexact, 0);
}

} // namespace

/*
 * Loads the built plug-in through JUCE's VST3 or LV2 hosting, finds its parameters by name, and
 * steps the message thread by hand, so asynchronous traffic between host and plug-in can finish
 * inside a test that has no event loop. load keeps one format object per format for the whole
 * process and passes it to instantiate, which uses the first description found for the bundle path
 * or URI. pumpMessages is the base loop. pumpMessagesUntil and runBlocks both build on it, so
 * tests run blocks and pump rather than only setting values.
 */
#include "HostedPlugin.h"

namespace juce
{
// JUCE's own message pump step (the product is built without modal loops,
// so the public runDispatchLoopUntil is not available).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace VEN::test
{

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& identifier,
                                                            double sampleRate, int blockSize, juce::String& error)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, identifier);

        if (found.isEmpty())
        {
            error = "no plug-in found in " + identifier;
            return nullptr;
        }

        // Only the first description is used, so a bundle that reports several types loads the
        // first.
        return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    }
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::load (Format format, double sampleRate, int blockSize,
                                                               juce::String& error)
{
    if (format == Format::vst3)
    {
        // Constructed on the first VST3 load and reused by every later one.
        static juce::VST3PluginFormat vst3;
        return instantiate (vst3, ZERVB_VST3_BUNDLE, sampleRate, blockSize, error);
    }

    // LV2 plug-ins are found by URI once their bundle's folder has been scanned.
    static juce::LV2PluginFormat lv2;
    // The lambda runs once per process, on the first LV2 load, and scans the bundle's parent
    // folder. Later loads find the URI in the already scanned format.
    static const bool scanned = [] {
        lv2.searchPathsForPlugins (juce::FileSearchPath (juce::File (ZERVB_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                   false, false);
        return true;
    }();
    juce::ignoreUnused (scanned);
    return instantiate (lv2, ZERVB_LV2_URI, sampleRate, blockSize, error);
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // When nothing is pending, dispatch returns false and the loop sleeps 1 ms rather than
    // spinning.
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool pumpMessagesUntil (const std::function<bool()>& arrived, int limitMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMilliseconds;

    while (! arrived())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        // The condition is checked before any pumping, so a condition that already holds returns
        // true at once. Otherwise the loop pumps in 5 ms slices between checks.
        pumpMessages (5);
    }

    return true;
}

void runBlocks (juce::AudioPluginInstance& instance, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < blocks; ++i)
    {
        // Each block starts from silence, because processBlock leaves its output in the buffer.
        buffer.clear();
        instance.processBlock (buffer, midi);
        // Gives the messages posted during this block 20 ms to be delivered before the next block.
        pumpMessages (20);
    }
}

} // namespace VEN::test

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <ostream>

namespace VEN::test
{

// The built plug-in, loaded from its bundle through JUCE's own hosting code
// exactly as a JUCE-based host would load it.
struct HostedPlugin
{
    enum class Format
    {
        vst3,
        lv2
    };

    static std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize,
                                                            juce::String& error);

    static const char* name (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }
};

// How gtest shows a format parameter.
inline void PrintTo (HostedPlugin::Format format, std::ostream* out) { *out << HostedPlugin::name (format); }

// The hosted instance's parameter with this name, or null.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& name);

// Lets the message thread's queue run for a while, as a host's event loop does.
void pumpMessages (int milliseconds);

// Lets it run until `arrived` holds or up to `limitMilliseconds` (what a
// slow machine or a sanitizer build may need); whether it arrived.
bool pumpMessagesUntil (const std::function<bool()>& arrived, int limitMilliseconds = 5000);

// Parameter changes, program changes and restored state travel between a
// host and its plug-in with the audio blocks (and, for VST3, back to the
// host's controller through the message thread), as in a running DAW.
void runBlocks (juce::AudioPluginInstance& instance, int blocks = 4);

} // namespace VEN::test

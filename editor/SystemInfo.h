#pragma once

#include <juce_core/juce_core.h>

namespace VEN::SystemInfo
{

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 (<CPU model> <vendor>)"
// on Linux; elsewhere JUCE's name of the system with the same CPU part.
juce::String describeSystem();

// The PRETTY_NAME of an os-release file, without its quotes; empty if absent.
juce::String distributionName (const juce::File& osRelease);

} // namespace VEN::SystemInfo

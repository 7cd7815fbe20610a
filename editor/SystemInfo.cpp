/*
 * Builds a one-line description of the operating system and CPU. On Linux it uses the os-release
 * PRETTY_NAME and the kernel release; elsewhere it uses JUCE's system name.
 */
#include "SystemInfo.h"

#if JUCE_LINUX
#include <sys/utsname.h>
#endif

namespace VEN::SystemInfo
{

juce::String distributionName (const juce::File& osRelease)
{
    juce::StringArray lines;
    osRelease.readLines (lines);
    // The first PRETTY_NAME line wins. Only the first '=' splits the line, so PRETTY_NAME="A=B"
    // gives A=B.
    for (const auto& line : lines)
        if (line.startsWith ("PRETTY_NAME="))
            return line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
    return {};
}

static juce::String operatingSystem()
{
#if JUCE_LINUX
    auto name = distributionName (juce::File ("/etc/os-release"));
    if (name.isEmpty())
        name = distributionName (juce::File ("/usr/lib/os-release"));

    utsname kernel {};
    // If uname fails the release stays empty, which gives text such as "Name, Linux ".
    const juce::String release = uname (&kernel) == 0 ? juce::String (kernel.release) : juce::String();
    return (name.isNotEmpty() ? name + ", " : juce::String()) + "Linux " + release;
#else
    return juce::SystemStats::getOperatingSystemName();
#endif
}

juce::String describeSystem()
{
    // JUCE reads the model and vendor from /proc/cpuinfo on Linux.
    return operatingSystem() + " (" + juce::SystemStats::getCpuModel() + " " + juce::SystemStats::getCpuVendor() + ")";
}

} // namespace VEN::SystemInfo

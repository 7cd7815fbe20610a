#pragma once

#include <juce_core/juce_core.h>

namespace VEN::ManualLocation
{

// The manual installed with the plug-in, found relative to the binary that
// holds this code: beside it (LV2 bundle, standalone in the build tree), in
// the VST3 bundle's Resources folder, or in share/doc/ze-rvb for a
// standalone program in bin/. A non-existent file when none is installed.
juce::File findInstalledManual (const juce::File& binary);

// Where the manual is online, for when none is installed.
juce::URL onlineManual();

} // namespace VEN::ManualLocation

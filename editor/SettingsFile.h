#pragma once

#include <juce_core/juce_core.h>

#include "MenuChoice.h"

namespace VEN::SettingsFile
{

struct Preferences
{
    MenuChoice knobMode = knobModeLinear;
    MenuChoice knobSensitivity = knobSensitivityNormal;
    MenuChoice uiSize = guiSizeM;
};

// A missing, unreadable, empty or malformed file (or one too large or too
// deeply nested to be a settings file), or a property that is
// missing or not one of its known texts (compared exactly), gives that
// preference's default.
Preferences read (const juce::File& file);

// Writes the properties as a JSON object. The new content replaces the old
// file in one step, so a failed write leaves the previous settings intact;
// failures are silent.
void write (const juce::File& file, const juce::var& properties);

} // namespace VEN::SettingsFile

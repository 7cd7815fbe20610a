#pragma once

#include "ArtFonts.h"

namespace VEN::ArtGen
{

// Two-row strips: the upper frame is the off look, the lower the on look.
juce::Image drawPowerLampStrip();
juce::Image drawBatToggleStrip();

// A push button held only while pressed: the upper frame at rest, the
// lower pushed in.
juce::Image drawPushButtonStrip();

// Two columns of two rows; the right column is a pressed variant.
juce::Image drawLinkButtonStrip();

// Six push buttons "A" to "F": frames 0 to 5 light one of them, the
// remaining frames show them all unlit.
juce::Image drawSpringSelectorStrip (const Fonts& fonts, int frames, int choices);

} // namespace VEN::ArtGen

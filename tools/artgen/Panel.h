#pragma once

#include "ArtFonts.h"

namespace VEN::ArtGen
{

// The front panel at 2x: brushed aluminium with every control's printing.
// Switched off, the meter lamps are dark and the whole panel is dimmer.
juce::Image drawPanel (const Fonts& fonts, bool lit);

} // namespace VEN::ArtGen

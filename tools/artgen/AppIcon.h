#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VEN::ArtGen
{

// The program's icon for the desktop menu: a brushed-aluminium tile with a
// spring in a dark window and the red power lamp, drawn afresh for each size
// (never scaled down) so that small sizes stay crisp.
juce::Image drawAppIcon (int size);

} // namespace VEN::ArtGen

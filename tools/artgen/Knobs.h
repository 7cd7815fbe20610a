#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VEN::ArtGen
{

// Radii in base pixels, shared with the panel so scales sit just outside.
inline constexpr float largeKnobRadius = 31.0f;
inline constexpr float knobRadius = 27.0f;
inline constexpr float selectorKnobRadius = 27.0f;

// A fluted bakelite knob with a turned aluminium cap; frame k points at
// k / (frames - 1) of the rotary arc.
juce::Image drawRotaryKnobStrip (int frames, bool large);

// A chicken-head selector; one frame per position over the rotary arc.
juce::Image drawSelectorKnobStrip (int frames);

} // namespace VEN::ArtGen

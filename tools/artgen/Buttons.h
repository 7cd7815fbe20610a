#pragma once

#include "ArtFonts.h"

namespace VEN::ArtGen
{

// Bottom-bar buttons, two frames each: normal, pressed.
juce::Image drawBannerStrip (const Fonts& fonts);
juce::Image drawSettingsStrip();

// The maker's mark: three overlapping rings.
void drawVennMark (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float thickness);

} // namespace VEN::ArtGen

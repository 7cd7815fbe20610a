#pragma once

#include "ArtFonts.h"

namespace VEN::ArtGen
{

// The printed face of one VU meter (scale, red zone, lettering) inside a
// 200 x 100 window at `area`; unlit when the unit is switched off.
void drawMeterFace (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<float> area, const juce::String& channel,
                    bool lit);

// The needle over a transparent face, frame 0 at rest, the last frame at
// full deflection, with the window's glass glare on top.
juce::Image drawNeedleStrip (int frames);

} // namespace VEN::ArtGen

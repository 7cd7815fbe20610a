#pragma once

#include <juce_core/juce_core.h>

#include <vector>

#include "ZERVBParameterId.h"

namespace VEN::ArtGen
{

// One printed mark around a knob: where on the rotary arc (0 to 1), its
// text (empty for a bare tick) and whether it is a long tick.
struct ScaleMark
{
    float proportion;
    juce::String text;
    bool major;
};

// What is printed around a control on the panel: its caption and its scale.
struct KnobLegend
{
    juce::String caption;
    std::vector<ScaleMark> marks;
    bool large; // the level knobs are bigger than the rest
};

KnobLegend legendFor (VEN::ZERVBParameterId parameter);

} // namespace VEN::ArtGen

#pragma once

#include <juce_core/juce_core.h>

#include <array>

#include "ZERVBParameterId.h"

namespace VEN
{

// How a parameter shows its value; continuous styles are in ParameterText.
enum class ParameterStyle
{
    choice,
    percent,
    frequency,
    time,
    gain
};

struct ZERVBParameterInfo
{
    ZERVBParameterId id;
    const char* name; // also the parameter ID
    ParameterStyle style;
    float defaultValue;                    // normalised value, or the default choice index
    const char* unit;                      // percent style only
    const juce::StringArray* (*choices)(); // choice style only
    bool meta;                             // moves its partner through a link
};

// The one table of the product's parameters, in index order.
const std::array<ZERVBParameterInfo, numZERVBParameters>& zervbParameters();

} // namespace VEN

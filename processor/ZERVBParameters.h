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
    tenthPercent, // a percentage shown to a tenth, always with its " %"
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
    const char* unit;                      // percent styles only
    const juce::StringArray* (*choices)(); // choice style only
    bool meta;                             // moves its partner through a link
    // A control that acts when it is switched on, as a button is pressed
    // (a knock): each change from Off to On by a host, automation or the
    // panel acts once; a restore or a program that sets it On does not.
    bool momentary;
};

// The one table of the product's parameters, in index order.
const std::array<ZERVBParameterInfo, numZERVBParameters>& zervbParameters();

} // namespace VEN

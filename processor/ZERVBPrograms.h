#pragma once

#include <array>

#include "ZERVBParameterId.h"

namespace VEN
{

// Programs set the parameters 0 to 14; "Link" and "Dry Mute" are never set.
constexpr int numZERVBProgramValues = paramMix + 1;
constexpr int numZERVBPrograms = 8;

struct ZERVBProgramInfo
{
    const char* name;
    // Normalised values, choice parameters included (the parameter maps them
    // to the nearest choice, and clamps values outside 0 to 1).
    std::array<float, numZERVBProgramValues> values;
};

// The one table of factory programs, in program order.
const std::array<ZERVBProgramInfo, numZERVBPrograms>& zervbPrograms();

} // namespace VEN

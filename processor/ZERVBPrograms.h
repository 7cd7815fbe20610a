#pragma once

#include <array>
#include <optional>

#include "ZERVBParameterId.h"

namespace VEN
{

// Programs set the parameters 0 to 14 and "Dwell"; "Link", "Dry Mute" and
// "Knock" are never set.
constexpr int numZERVBProgramValues = paramMix + 1;
constexpr int numZERVBPrograms = 8;

struct ZERVBProgramInfo
{
    const char* name;
    // Normalised values, choice parameters included (the parameter maps them
    // to the nearest choice, and clamps values outside 0 to 1).
    std::array<float, numZERVBProgramValues> values;
    // Normalised; a program's sound is that of its tank driven as it was
    // made, so every factory program has none.
    float dwell = 0.0f;
};

// What a program sets a parameter to, or nothing for a parameter it leaves
// as it is.
std::optional<float> programValue (const ZERVBProgramInfo& program, int parameterIndex);

// The one table of factory programs, in program order.
const std::array<ZERVBProgramInfo, numZERVBPrograms>& zervbPrograms();

} // namespace VEN

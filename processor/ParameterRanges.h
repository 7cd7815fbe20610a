#pragma once

#include "ZERVBParameters.h"

namespace VEN
{

// A parameter's values as a host or a user outside the panel sees them: in
// the unit its text shows (Hz, ms, dB, %, 0 to 100 for the levels), or the
// index of its choice.
struct PlainRange
{
    double lowest, highest;
    juce::String unit; // "" for the 0 to 100 levels and for choices

    // "0 to 500 ms"
    juce::String describe() const;
};

PlainRange plainRangeOf (const ZERVBParameterInfo& parameter);

// The plain value of a normalised one, and back (a choice's index is
// rounded; anything outside the range lands at its nearer end).
double toPlain (const ZERVBParameterInfo& parameter, float normalised);
float fromPlain (const ZERVBParameterInfo& parameter, float plain);

} // namespace VEN

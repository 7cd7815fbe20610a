#pragma once

#include "ParameterRanges.h"

#include <optional>

namespace VEN::cli
{

// A continuous parameter's value as a musician types it: a number in the
// parameter's own unit, or in another unit that converts plainly (s for
// Pre Delay, kHz for Bass Cut, % for the levels).
using VEN::PlainRange;
using VEN::plainRangeOf;

// The range as --list shows it, with the other units a value may be given
// in and, for the 0 to 100 levels, how they read on the panel's 0 to 10
// scales: "0 to 500 ms (or s)".
juce::String describeForList (const VEN::ZERVBParameterInfo& parameter);

struct PlainValue
{
    double value = 0.0;  // in the range's own unit
    juce::String error;  // empty when the text was read and lies in range
};

// Reads `text` for `parameter` (named in the error), refusing a unit the
// parameter does not take and a value outside its range, never clamping.
PlainValue readPlainValue (const VEN::ZERVBParameterInfo& parameter, const juce::String& text);

} // namespace VEN::cli

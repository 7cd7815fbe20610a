/*
 * Converts a parameter's normalised 0 to 1 value to the plain value a host or user sees, and back,
 * with the law chosen by the style in the parameter's table row. Continuous styles go through the
 * ParameterText laws and choices through their index. plainRangeOf gives the ends those laws
 * reach, which describe turns into text.
 */
#include "ParameterRanges.h"

#include "ControlLaws.h"
#include "ParameterText.h"

#include <cmath>

namespace VEN
{

namespace
{
    using Style = ParameterStyle;

    // Whole values print without a point, so 100 gives "100"; others get three decimals with the
    // trailing zeros dropped, so 2.5 becomes "2.500" and then "2.5".
    juce::String number (double v)
    {
        if (v == std::floor (v))
            return juce::String ((long long) v);
        return juce::String (v, 3).trimCharactersAtEnd ("0");
    }

    // Only reached for choice rows; every choice list in the table has at least two entries, so
    // the result is at least 1.
    int lastChoice (const ZERVBParameterInfo& parameter) { return parameter.choices()->size() - 1; }
}

juce::String PlainRange::describe() const
{
    return number (lowest) + " to " + number (highest) + (unit.isEmpty() ? "" : " " + unit);
}

PlainRange plainRangeOf (const ZERVBParameterInfo& parameter)
{
    using namespace ControlLaw;

    switch (parameter.style)
    {
        case Style::percent:
        case Style::tenthPercent: return { 0.0, 100.0, juce::String (parameter.unit).trim() };
        case Style::frequency: return { bassCutLowestHz, (double) bassCutLowestHz + (double) bassCutSpanHz, "Hz" };
        case Style::time:      return { 0.0, preDelayMaximumMs, "ms" };
        case Style::gain:      return { -toneRangeDb, toneRangeDb, "dB" };
        case Style::choice:    break;
    }
    // Choices run from index 0 to their last index and have no unit; a seven-entry list gives 0 to
    // 6.
    return { 0.0, (double) lastChoice (parameter), {} };
}

double toPlain (const ZERVBParameterInfo& parameter, float normalised)
{
    const float v = juce::jlimit (0.0f, 1.0f, normalised);

    switch (parameter.style)
    {
        case Style::percent:
        case Style::tenthPercent: return ParameterText::percentPlain (v);
        case Style::frequency: return ParameterText::frequencyPlain (v);
        case Style::time:      return ParameterText::timePlain (v);
        case Style::gain:      return ParameterText::gainPlain (v);
        case Style::choice:    break;
    }
    // Rounds to the nearest index: with seven choices, 0.5 gives round (0.5 * 6) = 3.
    return std::round ((double) v * lastChoice (parameter));
}

float fromPlain (const ZERVBParameterInfo& parameter, float plain)
{
    switch (parameter.style)
    {
        case Style::percent:
        // Only the percent law is clamped here; the other FromPlain laws clamp their own input
        // before mapping it.
        case Style::tenthPercent: return juce::jlimit (0.0f, 1.0f, ParameterText::percentFromPlain (plain));
        case Style::frequency: return ParameterText::frequencyFromPlain (plain);
        case Style::time:      return ParameterText::timeFromPlain (plain);
        case Style::gain:      return ParameterText::gainFromPlain (plain);
        case Style::choice:    break;
    }
    const int last = lastChoice (parameter);
    const int index = juce::jlimit (0, last, (int) std::lround (plain));
    return (float) index / (float) last;
}

} // namespace VEN

/*
 * Holds the laws between each continuous parameter's normalised value and its shown unit, and
 * builds the texts and parsers on them. Each text function scales the plain value by a power of
 * ten, rounds it to an integer and hands it to formatFixed with the matching count of decimals.
 * Each parser reads the text's leading number and runs it through the same FromPlain law that
 * plain values use.
 */
#include "ParameterText.h"

#include "ControlLaws.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace VEN::ParameterText
{

namespace
{
    using namespace ControlLaw;
    constexpr double frequencyLowest = bassCutLowestHz;
    constexpr double frequencyHighest = (double) bassCutLowestHz + (double) bassCutSpanHz;

    // Halves go away from zero.
    long long nearest (double x) { return std::llround (x); }

    // The leading number of a text, read as JUCE reads it, in single precision.
    float leadingNumber (const juce::String& text) { return (float) text.getDoubleValue(); }
}

juce::String formatFixed (long long n, int minDigits, int decimals, const juce::String& unit)
{
    std::string digits = std::to_string (std::llabs (n));

    // Padding keeps at least one digit before the point, because every caller passes minDigits one
    // more than decimals.
    if ((int) digits.size() < minDigits)
        digits.insert (0, (size_t) minDigits - digits.size(), '0');

    digits.insert (digits.size() - (size_t) decimals, ".");

    if (n < 0)
        digits.insert (0, "-");

    // For percentText at 1.0, n = 10000 becomes "100.00" and is cut to "100.0"; at 0, "0" is
    // padded to "000" and becomes "0.00".
    return juce::String (digits.substr (0, 5)) + unit;
}

double percentPlain (float value)
{
    return (double) (value * 100.0f);
}

double frequencyPlain (float value)
{
    return frequencyLowest + (double) bassCutSpanHz * (double) value;
}

double timePlain (float value)
{
    const double v = value;
    // Linear up to a normalised 0.5 and exponential above it; any time beyond the shown maximum is
    // reported as the maximum itself.
    const double ms = v <= 0.5 ? preDelayLinearMs * v : preDelayCurveMs * std::exp (preDelayCurveRate * v);
    return ms > preDelayShownAsMaximumMs ? preDelayMaximumMs : ms;
}

double gainPlain (float value)
{
    return 2.0 * toneRangeDb * (double) value - toneRangeDb;
}

float percentFromPlain (float plain)
{
    // Not clamped here; fromPlain in ParameterRanges clamps the result for the percent styles.
    return plain / 100.0f;
}

float frequencyFromPlain (float plain)
{
    const double hertz = juce::jlimit (frequencyLowest, frequencyHighest, (double) plain);
    return (float) ((hertz - frequencyLowest) / (double) bassCutSpanHz);
}

float timeFromPlain (float plain)
{
    const double ms = juce::jlimit (0.0f, (float) preDelayMaximumMs, plain);

    // The inverse chooses its branch by the knee time on the millisecond side, not by 0.5 on the
    // normalised side.
    if (ms <= preDelayKneeMs)
        return (float) (ms / preDelayLinearMs);

    return (float) (std::log (ms / preDelayCurveMs) / preDelayCurveRate);
}

float gainFromPlain (float plain)
{
    const float decibels = juce::jlimit ((float) -toneRangeDb, (float) toneRangeDb, plain);
    return (float) (((double) decibels + toneRangeDb) / (2.0 * toneRangeDb));
}

juce::String percentText (float value, const juce::String& unit)
{
    return formatFixed (nearest (percentPlain (value) * 100.0), 3, 2, unit);
}

juce::String tenthPercentText (float value)
{
    return formatFixed (nearest (percentPlain (value) * 10.0), 2, 1, " %");
}

juce::String frequencyText (float value)
{
    return formatFixed (nearest (frequencyPlain (value) * 10.0), 2, 1, " Hz");
}

juce::String timeText (float value)
{
    return formatFixed (nearest (timePlain (value) * 1000.0), 4, 3, " ms");
}

juce::String gainText (float value)
{
    return formatFixed (nearest (gainPlain (value) * 1000.0), 4, 3, " dB");
}

float percentValue (const juce::String& text)
{
    return percentFromPlain (leadingNumber (text));
}

float frequencyValue (const juce::String& text)
{
    return frequencyFromPlain (leadingNumber (text));
}

float timeValue (const juce::String& text)
{
    return timeFromPlain (leadingNumber (text));
}

float gainValue (const juce::String& text)
{
    return gainFromPlain (leadingNumber (text));
}

} // namespace VEN::ParameterText

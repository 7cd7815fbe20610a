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

    if ((int) digits.size() < minDigits)
        digits.insert (0, (size_t) minDigits - digits.size(), '0');

    digits.insert (digits.size() - (size_t) decimals, ".");

    if (n < 0)
        digits.insert (0, "-");

    return juce::String (digits.substr (0, 5)) + unit;
}

juce::String percentText (float value, const juce::String& unit)
{
    const float percent = value * 100.0f;
    return formatFixed (nearest ((double) percent * 100.0), 3, 2, unit);
}

juce::String frequencyText (float value)
{
    const double hertz = frequencyLowest + (double) bassCutSpanHz * (double) value;
    return formatFixed (nearest (hertz * 10.0), 2, 1, " Hz");
}

juce::String timeText (float value)
{
    const double v = value;
    const double ms = v <= 0.5 ? preDelayLinearMs * v : preDelayCurveMs * std::exp (preDelayCurveRate * v);
    const long long n = ms > preDelayShownAsMaximumMs ? nearest (preDelayMaximumMs * 1000.0) : nearest (ms * 1000.0);
    return formatFixed (n, 4, 3, " ms");
}

juce::String gainText (float value)
{
    const double decibels = 2.0 * toneRangeDb * (double) value - toneRangeDb;
    return formatFixed (nearest (decibels * 1000.0), 4, 3, " dB");
}

float percentValue (const juce::String& text)
{
    return leadingNumber (text) / 100.0f;
}

float frequencyValue (const juce::String& text)
{
    const double hertz = juce::jlimit (frequencyLowest, frequencyHighest, (double) leadingNumber (text));
    return (float) ((hertz - frequencyLowest) / (double) bassCutSpanHz);
}

float timeValue (const juce::String& text)
{
    const double ms = juce::jlimit (0.0f, (float) preDelayMaximumMs, leadingNumber (text));

    if (ms <= preDelayKneeMs)
        return (float) (ms / preDelayLinearMs);

    return (float) (std::log (ms / preDelayCurveMs) / preDelayCurveRate);
}

float gainValue (const juce::String& text)
{
    const float decibels = juce::jlimit ((float) -toneRangeDb, (float) toneRangeDb, leadingNumber (text));
    return (float) (((double) decibels + toneRangeDb) / (2.0 * toneRangeDb));
}

} // namespace VEN::ParameterText

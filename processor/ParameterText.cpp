#include "ParameterText.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace VEN::ParameterText
{

namespace
{
    // 10 Hz at 0, 100 Hz at 0.5, 1000 Hz at 1: f = e^(v * span + base).
    constexpr double frequencySpan = 4.605170249938965;
    constexpr double frequencyBase = 2.3025851249694824;

    // Linear up to 20 ms at the middle of the knob, exponential to 500 ms.
    constexpr double timeLinearScale = 40.0;
    constexpr double timeCurveScale = 0.8;
    constexpr double timeCurveRate = 6.4378;
    constexpr double timeKnee = 20.0;
    constexpr double timeMaximum = 500.0;
    constexpr double timeShownAsMaximum = 499.0;

    constexpr double gainRange = 16.0;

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
    const double hertz = std::exp ((double) value * frequencySpan + frequencyBase);
    return formatFixed (nearest (hertz * 10.0), 2, 1, " Hz");
}

juce::String timeText (float value)
{
    const double v = value;
    const double ms = v <= 0.5 ? timeLinearScale * v : timeCurveScale * std::exp (timeCurveRate * v);
    const long long n = ms > timeShownAsMaximum ? 500000 : nearest (ms * 1000.0);
    return formatFixed (n, 4, 3, " ms");
}

juce::String gainText (float value)
{
    const double decibels = 2.0 * gainRange * (double) value - gainRange;
    return formatFixed (nearest (decibels * 1000.0), 4, 3, " dB");
}

float percentValue (const juce::String& text)
{
    return leadingNumber (text) / 100.0f;
}

float frequencyValue (const juce::String& text)
{
    const double hertz = juce::jlimit (10.0f, 1000.0f, leadingNumber (text));
    return (float) ((std::log (hertz) - frequencyBase) / frequencySpan);
}

float timeValue (const juce::String& text)
{
    const double ms = juce::jlimit (0.0f, (float) timeMaximum, leadingNumber (text));

    if (ms <= timeKnee)
        return (float) (ms / timeLinearScale);

    return (float) (std::log (ms / timeCurveScale) / timeCurveRate);
}

float gainValue (const juce::String& text)
{
    const float decibels = juce::jlimit ((float) -gainRange, (float) gainRange, leadingNumber (text));
    return (decibels + (float) gainRange) * 0.03125f;
}

} // namespace VEN::ParameterText

/*
 * Reads and describes values of continuous parameters in the units a musician types. splitNumber
 * separates a leading decimal number from the text that follows it. readPlainValue checks that
 * text against the units of the parameter's style and scales by the unit's factor before testing
 * the range. describeForList shows the range together with the other units it accepts.
 */
#include "PlainValues.h"


#include <cmath>
#include <utility>
#include <vector>

namespace VEN::cli
{

namespace
{
    using Style = VEN::ParameterStyle;

    // Units a text may carry for a style, with the factor into its own unit;
    // a bare number is in its own unit.
    std::vector<std::pair<juce::String, double>> unitsOf (Style style)
    {
        switch (style)
        {
            case Style::percent:
            // Tenth-percent parameters accept the same % unit as percent ones.
            case Style::tenthPercent: return { { "%", 1.0 } };
            case Style::frequency: return { { "Hz", 1.0 }, { "kHz", 1000.0 } };
            case Style::time:      return { { "ms", 1.0 }, { "s", 1000.0 } };
            case Style::gain:      return { { "dB", 1.0 } };
            case Style::choice:    break;
        }
        return {};
    }

    // The leading decimal number of `text` and what follows it, or nothing
    // when it does not start with one.
    std::optional<std::pair<double, juce::String>> splitNumber (const juce::String& text)
    {
        const auto t = text.trim();
        int end = 0;
        const auto digitsFrom = [&t] (int i) {
            while (i < t.length() && juce::CharacterFunctions::isDigit (t[i]))
                ++i;
            return i;
        };

        // Trace of "2.5 kHz": there is no sign, the whole digits end at 1, and the point extends
        // the number to 3, giving 2.5 with "kHz" left over.
        if (t[end] == '-' || t[end] == '+')
            ++end;

        const int wholeEnd = digitsFrom (end);
        int numberEnd = wholeEnd;
        // The point itself is not a digit: for "." the count is 1 - 0 - 1 = 0 and the text is
        // refused, while ".5" leaves one digit.
        if (t[numberEnd] == '.')
            numberEnd = digitsFrom (numberEnd + 1);

        // At least one digit, before or after the point.
        if (numberEnd - end - (numberEnd > wholeEnd ? 1 : 0) < 1)
            return std::nullopt;

        // An exponent is taken only when digits follow it: in "1e" the e stays in the rest and is
        // later refused as a unit.
        if (t[numberEnd] == 'e' || t[numberEnd] == 'E')
        {
            int exponent = numberEnd + 1;
            if (t[exponent] == '-' || t[exponent] == '+')
                ++exponent;
            if (const int exponentEnd = digitsFrom (exponent); exponentEnd > exponent)
                numberEnd = exponentEnd;
        }

        // The rest is trimmed, so "300 ms" and "300ms" give the same unit.
        return std::make_pair (t.substring (0, numberEnd).getDoubleValue(), t.substring (numberEnd).trim());
    }
}

juce::String describeForList (const VEN::ZERVBParameterInfo& parameter)
{
    const auto range = plainRangeOf (parameter);
    auto text = range.describe();

    juce::StringArray others;
    for (const auto& [name, factor] : unitsOf (parameter.style))
        if (name != range.unit)
            others.add (name);

    // A range without a unit gets the note about the panel's 0 to 10 scales instead of a list of
    // other units.
    if (range.unit.isEmpty())
        text << " (the panel's 0 to 10, times ten)";
    else if (! others.isEmpty())
        text << " (or " << others.joinIntoString (", ") << ")";

    return text;
}

PlainValue readPlainValue (const VEN::ZERVBParameterInfo& parameter, const juce::String& text)
{
    const auto range = plainRangeOf (parameter);
    const auto refused = [&] {
        return PlainValue { 0.0, juce::String (parameter.name) + " takes " + range.describe() + ", not \"" + text + "\"" };
    };

    const auto split = splitNumber (text);
    if (! split)
        return refused();

    auto [value, unit] = *split;

    if (unit.isNotEmpty())
    {
        bool known = false;
        // Units are compared ignoring case, so "KHZ" reads as kHz, while "ms" and "s" remain
        // distinct.
        for (const auto& [name, factor] : unitsOf (parameter.style))
            if (unit.equalsIgnoreCase (name))
            {
                value *= factor;
                known = true;
            }

        if (! known)
            return refused();
    }

    // The negated test also refuses NaN; values exactly at either end of the range are accepted.
    if (! (value >= range.lowest && value <= range.highest))
        return refused();

    return { value, {} };
}

} // namespace VEN::cli

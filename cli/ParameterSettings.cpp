/*
 * Turns command-line text into parameter and program changes on a processor, and lists both for
 * help and shell completion. applySetting finds a parameter by name or ID and uses one of four
 * readings. These are a normalised number, a choice by name, a plain value with a unit read
 * through PlainValues for parameters in the product table, or the parameter's own text parser for
 * the rest. Each reading ends in setValueNotifyingHost, followed by settleParameterLinks when the
 * processor is a BaseProcessor. Errors come back as one line of text that lists the valid names,
 * choices or programs.
 */
#include "ParameterSettings.h"

#include "PlainValues.h"
#include "BaseProcessor.h"

namespace VEN::cli
{

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    // Only ranged parameters can match; the first one in the processor's order whose name or ID
    // equals the text, ignoring case, wins.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getName (1024).equalsIgnoreCase (name) || ranged->getParameterID().equalsIgnoreCase (name))
                return ranged;

    return nullptr;
}

namespace
{
    juce::StringArray parameterNames (juce::AudioProcessor& processor)
    {
        juce::StringArray names;
        // Lists every parameter by display name, ranged or not, for error messages and
        // completions.
        for (auto* parameter : processor.getParameters())
            names.add (parameter->getName (1024));
        return names;
    }

    // The parameters' own parsers read a text without a number as 0; a
    // command line should say so instead of quietly using it.
    bool startsWithNumber (const juce::String& text)
    {
        auto t = text.trimStart();
        // A leading sign is skipped, then a leading point, so "-.5" and ".5" count as numbers
        // while ".", "-" and "abc" do not.
        if (t.startsWithChar ('-') || t.startsWithChar ('+'))
            t = t.substring (1);
        if (t.startsWithChar ('.'))
            t = t.substring (1);
        return t.isNotEmpty() && juce::CharacterFunctions::isDigit (t[0]);
    }

    // The product's own description of a continuous parameter, found by
    // name so that a hosted instance's parameters find theirs too.
    const VEN::ZERVBParameterInfo* tableEntry (const juce::RangedAudioParameter& parameter)
    {
        for (const auto& info : VEN::zervbParameters())
            if (info.style != VEN::ParameterStyle::choice && parameter.getName (1024) == info.name)
                return &info;
        return nullptr;
    }

    bool isButton (const juce::RangedAudioParameter& parameter)
    {
        for (const auto& info : VEN::zervbParameters())
            if (info.momentary && parameter.getName (1024) == info.name)
                return true;
        return false;
    }

    bool isWholeNumber (const juce::String& text)
    {
        // At most five digits, so the later getIntValue stays far from overflow; signs, spaces and
        // points are refused.
        return text.isNotEmpty() && text.length() < 6 && text.containsOnly ("0123456789");
    }
}

juce::String applyProgram (juce::AudioProcessor& processor, const juce::String& nameOrIndex)
{
    int index = -1;

    // A name match takes priority over reading the text as an index; when two programs share a
    // name, the last match is kept.
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (processor.getProgramName (i).equalsIgnoreCase (nameOrIndex))
            index = i;

    // A number is treated as an index only when no program has that name and it is below the
    // program count: with 8 programs, "7" selects the last and "8" is refused.
    if (index < 0 && isWholeNumber (nameOrIndex) && nameOrIndex.getIntValue() < processor.getNumPrograms())
        index = nameOrIndex.getIntValue();

    if (index < 0)
    {
        juce::StringArray names;
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            names.add (juce::String (i) + " \"" + processor.getProgramName (i) + "\"");
        return "unknown program \"" + nameOrIndex + "\" (programs: " + names.joinIntoString (", ") + ")";
    }

    processor.setCurrentProgram (index);
    return {};
}

juce::String applySetting (juce::AudioProcessor& processor, const RenderOptions::Setting& setting)
{
    auto* parameter = findParameter (processor, setting.name);

    if (parameter == nullptr)
        return "unknown parameter \"" + setting.name + "\" (parameters: "
             + parameterNames (processor).joinIntoString (", ") + ")";

    float normalised = 0.0f;

    if (setting.normalised)
    {
        // Both a leading number and purely numeric characters are required, since getDoubleValue
        // alone would read "0.5x" as 0.5.
        if (! startsWithNumber (setting.value) || ! setting.value.trim().containsOnly ("0123456789.+-eE"))
            return "\"" + setting.value + "\" is not a number for " + parameter->getName (1024);

        const double v = setting.value.getDoubleValue();
        // Written as a negated range test, so NaN, which fails both comparisons, is refused as
        // well.
        if (! (v >= 0.0 && v <= 1.0))
            return "a normalised value lies between 0 and 1; " + setting.value + " does not";

        normalised = (float) v;
    }
    else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        int index = -1;
        // Choice names are compared ignoring case; with duplicates, the last index is kept.
        for (int i = 0; i < choice->choices.size(); ++i)
            if (choice->choices[i].equalsIgnoreCase (setting.value))
                index = i;

        if (index < 0)
            return "\"" + setting.value + "\" is not a choice of " + parameter->getName (1024) + " (choices: "
                 + choice->choices.joinIntoString (", ") + ")";

        normalised = choice->convertTo0to1 ((float) index);
    }
    else if (const auto* info = tableEntry (*parameter))
    {
        // readPlainValue checks the unit and range and returns the value already scaled by the
        // unit's factor, so "0.2 s" becomes 200 for a time parameter.
        const auto plain = readPlainValue (*info, setting.value);
        if (plain.error.isNotEmpty())
            return plain.error;

        // The parameter's own parser reads the number in its own unit.
        normalised = parameter->getValueForText (juce::String (plain.value, 9));
    }
    else
    {
        // Without a leading number the parser would read 0, so the message suggests the text the
        // parameter shows at the middle of its range.
        if (! startsWithNumber (setting.value))
            return "cannot read a value for " + parameter->getName (1024) + " from \"" + setting.value
                 + "\" (for example \"" + parameter->getText (0.5f, 1024) + "\")";

        normalised = parameter->getValueForText (setting.value);
    }

    parameter->setValueNotifyingHost (normalised);

    // Batch renders set their values on worker threads: a linked partner
    // follows each value before the next is read, as on the message thread.
    if (auto* product = dynamic_cast<VEN::BaseProcessor*> (&processor))
        product->settleParameterLinks();

    return {};
}

juce::String completionsFor (juce::AudioProcessor& processor, const juce::String& option)
{
    juce::StringArray lines;
    if (option == "--program")
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            lines.add (processor.getProgramName (i));
    else if (option == "--set")
        for (const auto& name : parameterNames (processor))
            lines.add (name + "=");
    // A trailing newline is added only when there is at least one line, so an unknown option
    // prints nothing at all.
    return lines.joinIntoString ("\n") + (lines.isEmpty() ? "" : "\n");
}

juce::String describeParametersAndPrograms (juce::AudioProcessor& processor)
{
    juce::String text = "Parameters (name: range, default):\n";

    for (auto* parameter : processor.getParameters())
    {
        // Parameters that are not ranged are left out of the listing.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        // Names are padded to 12 characters, so the ranges of shorter names line up in one column.
        text << "  " << ranged->getName (1024).paddedRight (' ', 12) << "  ";

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            text << choice->choices.joinIntoString (" | ")
                 << (isButton (*ranged) ? " (a button: each change to On knocks the tank; --knock knocks at set times)" : "");
        else if (const auto* info = tableEntry (*ranged))
            text << describeForList (*info);
        else
            text << ranged->getText (0.0f, 1024) << " to " << ranged->getText (1.0f, 1024);

        // The default is shown through the parameter's own text, in its own unit.
        text << ", default " << ranged->getText (ranged->getDefaultValue(), 1024) << "\n";
    }

    text << "\nPrograms:\n";
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        text << "  " << i << "  " << processor.getProgramName (i) << "\n";

    return text;
}

} // namespace VEN::cli

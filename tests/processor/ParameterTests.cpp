/*
 * Checks the parameter table a host sees through RecordingProcessor: ids, names, flags and
 * defaults by index, the choice lists, and both text conversions. The expected table also gives
 * the index order, so row i must match getParameterId (i). Value-to-text and text-to-value cases
 * run as parameterised suites, each on a fresh processor. A round-trip test ties the two
 * conversions together across several continuous styles.
 */
#include "RecordingProcessor.h"
#include "ZERVBParameters.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace VEN::test;

namespace
{

// One expected parameter. meta is true only for the four level controls, the ones the links move
// in pairs.
struct TableRow
{
    const char* id;
    bool isChoice;
    float defaultValue; // normalised
    const char* defaultText;
    bool meta;
};

// Index order is the table order; defaults are normalised here.
const TableRow expectedTable[] = {
    { "Power", true, 1.0f, "On", false },
    { "Input A", false, 0.5f, "50.00", true },
    { "Input B", false, 0.5f, "50.00", true },
    { "Output A", false, 0.5f, "50.00", true },
    { "Output B", false, 0.5f, "50.00", true },
    { "Mode", true, 0.5f, "Stereo", false },
    { "Spring", true, 0.0f, "Spring A", false },
    { "Bass Cut", false, 0.1f, "109.0 Hz", false },
    { "Pre Delay", false, 0.0f, "0.000 ms", false },
    { "Spring Size", true, 0.5f, "1", false },
    { "Decay", false, 1.0f, "100.0", false },
    { "Low", false, 0.5f, "0.000 dB", false },
    { "Mid", false, 0.5f, "0.000 dB", false },
    { "High", false, 0.5f, "0.000 dB", false },
    { "Mix", false, 0.5f, "50.00 %", false },
    { "Link", true, 1.0f, "On", false },
    { "Dry Mute", true, 0.0f, "Off", false },
    { "Knock", true, 0.0f, "Off", false },
    { "Dwell", false, 0.0f, "0.0 %", false },
};

TEST (ParameterTable, IdsNamesDefaultsAndFlagsFollowTheTable)
{
    RecordingProcessor p;
    // The table's length fixes the count, and both the processor and the processor reached through
    // its parameter state must report it.
    constexpr int numParameters = (int) std::size (expectedTable);
    ASSERT_EQ (p.getNumParameters(), numParameters);
    ASSERT_EQ (p.getParameters().processor.getParameters().size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = expectedTable[i];
        // Tags each failing expectation with the row's id, since one loop checks every row.
        SCOPED_TRACE (row.id);
        EXPECT_EQ (p.getParameterId (i), row.id);

        auto& parameter = param (p, row.id);
        // The 100-character limit is well above every id, so the name is compared uncut.
        EXPECT_EQ (parameter.getName (100), row.id);
        EXPECT_EQ (parameter.getParameterID(), row.id);
        EXPECT_EQ (parameter.getVersionHint(), 1);
        EXPECT_EQ (parameter.getLabel(), "");
        EXPECT_EQ (parameter.isMetaParameter(), row.meta);
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_FALSE (parameter.isOrientationInverted());
        EXPECT_EQ (parameter.getCategory(), juce::AudioProcessorParameter::genericParameter);
        // Choice defaults are normalised too. Mode's 0.5 is index 1 of three (Stereo), and Spring
        // Size's 0.5 is index 3 of seven ("1").
        EXPECT_FLOAT_EQ (parameter.getDefaultValue(), row.defaultValue);
        EXPECT_FLOAT_EQ (parameter.getValue(), row.defaultValue);
        EXPECT_EQ (parameter.getCurrentValueAsText(), row.defaultText);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (&parameter) != nullptr, row.isChoice);

        // Continuous parameters keep a plain linear 0 to 1 range with no step. The units and
        // curves in the text cases come only from the text conversion.
        if (! row.isChoice)
        {
            const auto range = parameter.getNormalisableRange();
            EXPECT_EQ (range.start, 0.0f);
            EXPECT_EQ (range.end, 1.0f);
            EXPECT_EQ (range.interval, 0.0f);
            EXPECT_EQ (range.skew, 1.0f);
        }
    }
}

TEST (ParameterTable, ChoiceLists)
{
    RecordingProcessor p;
    // Copies the named parameter's choices; the reference cast throws std::bad_cast if that
    // parameter is not a choice.
    const auto choicesOf = [&] (const char* id) {
        return dynamic_cast<juce::AudioParameterChoice&> (param (p, id)).choices;
    };

    EXPECT_EQ (choicesOf ("Power"), juce::StringArray ({ "Off", "On" }));
    EXPECT_EQ (choicesOf ("Link"), juce::StringArray ({ "Off", "On" }));
    EXPECT_EQ (choicesOf ("Dry Mute"), juce::StringArray ({ "Off", "On" }));
    EXPECT_EQ (choicesOf ("Knock"), juce::StringArray ({ "Off", "On" }));
    EXPECT_EQ (choicesOf ("Mode"), juce::StringArray ({ "Mono", "Stereo", "Mono2Stereo" }));
    EXPECT_EQ (choicesOf ("Spring"),
               juce::StringArray ({ "Spring A", "Spring B", "Spring C", "Spring D", "Spring E", "Spring F" }));
    EXPECT_EQ (choicesOf ("Spring Size"), juce::StringArray ({ "1/2", "2/3", "5/6", "1", "4/3", "5/3", "2" }));
}

struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

// Lets gtest name each instantiated case by id, value and text instead of raw bytes; it is found
// by argument-dependent lookup in this namespace.
void PrintTo (const TextCase& c, std::ostream* out) { *out << c.id << " at " << c.value << " shows \"" << c.text << '"'; }

class ValueToText : public testing::TestWithParam<TextCase> {};

TEST_P (ValueToText, ShowsTheFiveCharacterText)
{
    RecordingProcessor p;
    const auto& c = GetParam();
    // A 1024 length limit keeps the request from cutting the text, so any five-character cut seen
    // is the parameter's own.
    EXPECT_EQ (param (p, c.id).getText (c.value, 1024), c.text);
}

// The examples of every style, and the edges where the five-character cut,
// the sign or the 499 ms rule decide the text.
INSTANTIATE_TEST_SUITE_P (Styles, ValueToText, testing::Values (
    TextCase { "Input A", 0.0f, "0.00" }, TextCase { "Input A", 0.1f, "10.00" },
    TextCase { "Input A", 0.5f, "50.00" }, TextCase { "Input A", 0.9f, "90.00" },
    TextCase { "Input A", 1.0f, "100.0" }, TextCase { "Decay", 1.0f, "100.0" },
    TextCase { "Mix", 1.0f, "100.0 %" }, TextCase { "Mix", 0.0f, "0.00 %" },
    TextCase { "Dwell", 0.0f, "0.0 %" }, TextCase { "Dwell", 0.125f, "12.5 %" },
    TextCase { "Dwell", 1.0f, "100.0 %" }, TextCase { "Knock", 1.0f, "On" },
    TextCase { "Bass Cut", 0.0f, "10.0 Hz" }, TextCase { "Bass Cut", 0.1f, "109.0 Hz" },
    TextCase { "Bass Cut", 0.5f, "505.0 Hz" }, TextCase { "Bass Cut", 0.9f, "901.0 Hz" },
    TextCase { "Bass Cut", 0.090909f, "100.0 Hz" },
    TextCase { "Bass Cut", 1.0f, "1000. Hz" },
    TextCase { "Pre Delay", 0.0f, "0.000 ms" }, TextCase { "Pre Delay", 0.1f, "4.000 ms" },
    TextCase { "Pre Delay", 0.5f, "20.00 ms" }, TextCase { "Pre Delay", 0.9f, "262.6 ms" },
    TextCase { "Pre Delay", 1.0f, "500.0 ms" }, TextCase { "Pre Delay", 0.9997f, "500.0 ms" },
    TextCase { "Pre Delay", 0.99965f, "498.8 ms" },
    TextCase { "Low", 0.0f, "-15.0 dB" }, TextCase { "Low", 0.1f, "-12.0 dB" },
    TextCase { "Low", 0.5f, "0.000 dB" }, TextCase { "Low", 0.9f, "12.00 dB" },
    TextCase { "Low", 1.0f, "15.00 dB" }, TextCase { "Low", 0.4f, "-3.00 dB" },
    TextCase { "High", 0.6f, "3.000 dB" },
    TextCase { "Mode", 0.5f, "Stereo" }, TextCase { "Spring Size", 1.0f, "2" },
    TextCase { "Spring", 0.3f, "Spring C" }));

struct ParseCase
{
    const char* id;
    const char* text;
    // Expected normalised result, compared within 1e-5.
    float value;
};

void PrintTo (const ParseCase& c, std::ostream* out) { *out << c.id << " reads \"" << c.text << "\" as " << c.value; }

class TextToValue : public testing::TestWithParam<ParseCase> {};

TEST_P (TextToValue, ParsesAndClamps)
{
    RecordingProcessor p;
    const auto& c = GetParam();
    // Text past a parameter's ends clamps: "250 %" for Mix gives 1 and "-10" for Decay gives 0.
    // Pre Delay's "900 ms" gives 0.99999 rather than 1. Mid's "no number" gives its centre, 0.5,
    // which shows as 0 dB.
    EXPECT_NEAR (param (p, c.id).getValueForText (c.text), c.value, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Styles, TextToValue, testing::Values (
    ParseCase { "Pre Delay", "25 ms", 0.53466f }, ParseCase { "Pre Delay", "10", 0.25f },
    ParseCase { "Pre Delay", "900 ms", 0.99999f }, ParseCase { "Pre Delay", "-4", 0.0f },
    ParseCase { "Bass Cut", "100 Hz", 0.090909f }, ParseCase { "Bass Cut", "109 Hz", 0.1f },
    ParseCase { "Bass Cut", "5 Hz", 0.0f },
    ParseCase { "Bass Cut", "2000", 1.0f },
    ParseCase { "Low", "-3 dB", 0.4f }, ParseCase { "High", "40 dB", 1.0f },
    ParseCase { "High", "-15 dB", 0.0f }, ParseCase { "Mid", "+15 dB", 1.0f },
    ParseCase { "Mid", "no number", 0.5f },
    ParseCase { "Input A", "5", 0.05f }, ParseCase { "Mix", "250 %", 1.0f },
    ParseCase { "Decay", "-10", 0.0f }));

TEST (ParameterText, ParsingWhatIsShownGivesTheValueBack)
{
    RecordingProcessor p;

    for (const char* id : { "Input A", "Bass Cut", "Pre Delay", "Low", "Mix" })
    {
        auto& parameter = param (p, id);

        // 0.0625 is exact in binary, so the loop reaches 1.0 exactly and checks 17 values per
        // parameter.
        for (float v = 0.0f; v <= 1.0f; v += 0.0625f)
        {
            const auto text = parameter.getText (v, 1024);
            // Compares texts, not values. Parsing a shown text must give a value that shows the
            // same text, even if rounding moved the value.
            EXPECT_EQ (parameter.getText (parameter.getValueForText (text), 1024), text) << id << " at " << v;
        }
    }
}

} // namespace

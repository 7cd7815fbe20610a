#include "ParameterSettings.h"
#include "ZERVBProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

float valueOf (juce::AudioProcessor& p, const char* name)
{
    for (auto* parameter : p.getParameters())
        if (parameter->getName (1024) == name)
            return parameter->getValue();
    return -1.0f;
}

juce::String textOf (juce::AudioProcessor& p, const char* name)
{
    for (auto* parameter : p.getParameters())
        if (parameter->getName (1024) == name)
            return parameter->getCurrentValueAsText();
    return {};
}

// The renderer has no editor, yet "Link=Off" must let each level of a pair
// be set on its own, and with the link on a level moves its partner.
TEST (RenderSettings, TheLinkSettingDecidesWhetherPairsMoveTogether)
{
    for (const bool linked : { false, true })
    {
        VEN::ZERVBProcessor p;
        ASSERT_EQ (VEN::cli::applySetting (p, { "Link", linked ? "On" : "Off" }), "");
        ASSERT_EQ (VEN::cli::applySetting (p, { "Input A", "80" }), "");
        ASSERT_EQ (VEN::cli::applySetting (p, { "Output B", "20" }), "");

        EXPECT_FLOAT_EQ (valueOf (p, "Input A"), 0.8f);
        EXPECT_FLOAT_EQ (valueOf (p, "Output B"), 0.2f);
        EXPECT_FLOAT_EQ (valueOf (p, "Input B"), linked ? 0.8f : 0.5f) << (linked ? "linked" : "not linked");
        EXPECT_FLOAT_EQ (valueOf (p, "Output A"), linked ? 0.2f : 0.5f) << (linked ? "linked" : "not linked");
    }
}

struct TextCase
{
    const char* name;
    const char* text;
    const char* shows; // the parameter's own text afterwards, or "" when refused
    const char* error; // part of the error, when refused
};

// A musician's text in the parameter's own unit or a plainly converted one
// sets that value; a unit the parameter does not use, or a value out of its
// range, is refused with the range and unit, never clamped or misread.
TEST (RenderSettings, ValuesAreReadInTheirUnitsAndNeverClamped)
{
    const std::vector<TextCase> cases {
        { "Pre Delay", "25 ms", "25.00 ms", "" },
        { "Pre Delay", "0.025 s", "25.00 ms", "" },
        { "Pre Delay", "25", "25.00 ms", "" },
        { "Pre Delay", "0.025s", "25.00 ms", "" },
        { "Pre Delay", "500 ms", "500.0 ms", "" },
        { "Pre Delay", "600 ms", "", "Pre Delay takes 0 to 500 ms, not \"600 ms\"" },
        { "Pre Delay", "25 Hz", "", "Pre Delay takes 0 to 500 ms" },
        { "Pre Delay", "-1 ms", "", "Pre Delay takes 0 to 500 ms" },
        { "Bass Cut", "200 Hz", "200.0 Hz", "" },
        { "Bass Cut", "0.2 kHz", "200.0 Hz", "" },
        { "Bass Cut", "5000 Hz", "", "Bass Cut takes 10 to 1000 Hz, not \"5000 Hz\"" },
        { "Bass Cut", "5 Hz", "", "Bass Cut takes 10 to 1000 Hz" },
        { "Mix", "30 %", "30.00 %", "" },
        { "Mix", "30", "30.00 %", "" },
        { "Mix", "30 dB", "", "Mix takes 0 to 100 %, not \"30 dB\"" },
        { "Mix", "150 %", "", "Mix takes 0 to 100 %" },
        { "Low", "-6 dB", "-6.00 dB", "" },
        { "High", "+3.5", "3.500 dB", "" },
        { "Mid", "20 dB", "", "Mid takes -15 to 15 dB" },
        { "Mid", "3 %", "", "Mid takes -15 to 15 dB" },
        { "Input A", "80", "80.00", "" },
        { "Decay", "75 %", "75.00", "" },
        { "Output B", "101", "", "Output B takes 0 to 100, not \"101\"" },
        { "Pre Delay", "soon", "", "Pre Delay takes 0 to 500 ms, not \"soon\"" },
        { "Pre Delay", "1e2 ms", "100.0 ms", "" },
    };

    for (const auto& c : cases)
    {
        VEN::ZERVBProcessor p;
        const auto error = VEN::cli::applySetting (p, { c.name, c.text });
        const juce::String what = juce::String (c.name) + "=" + c.text;

        if (juce::String (c.error).isEmpty())
        {
            EXPECT_EQ (error, "") << what;
            EXPECT_EQ (textOf (p, c.name), c.shows) << what;
        }
        else
        {
            EXPECT_TRUE (error.contains (c.error)) << what << ": " << error;
        }
    }
}

} // namespace

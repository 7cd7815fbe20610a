#include "HostedPlugin.h"
#include "ZERVBProcessor.h"

#include <gtest/gtest.h>

using VEN::test::findParameter;
using VEN::test::HostedPlugin;
using VEN::test::runBlocks;

namespace
{

// What the hosted plug-in has actually selected, read from the session state
// it saves (JUCE's LV2 wrapper stores the processor's state as one base64
// string property): restored into a processor of our own, whose parameter
// then shows the selected choice's text.
juce::String selectedChoice (juce::AudioPluginInstance& hosted, const juce::String& name)
{
    juce::MemoryBlock saved;
    hosted.getStateInformation (saved);
    const auto encoded = saved.toString()
                             .fromFirstOccurrenceOf ("StateString", false, false)
                             .fromFirstOccurrenceOf ("\"", false, false)
                             .upToFirstOccurrenceOf ("\"", false, false);

    juce::MemoryBlock state;
    if (encoded.isEmpty() || ! state.fromBase64Encoding (encoded))
        return "(no readable state)";

    VEN::ZERVBProcessor reader;
    reader.setStateInformation (state.getData(), (int) state.getSize());
    return findParameter (reader, name)->getCurrentValueAsText();
}

struct Choice
{
    const char* name;
    bool isSwitch;
};

void PrintTo (const Choice& c, std::ostream* out) { *out << c.name; }

class Lv2Choice : public testing::TestWithParam<Choice> {};

// An LV2 host offers a choice parameter's labels from the bundle's scale
// points and sends the value written there; whatever it offers must select
// exactly that label in the plug-in. A switch is a toggle to the host, set by
// its two ends.
TEST_P (Lv2Choice, EveryLabelTheHostOffersSelectsThatLabel)
{
    const auto c = GetParam();
    VEN::ZERVBProcessor own;
    const auto labels = findParameter (own, c.name)->getAllValueStrings();
    ASSERT_GE (labels.size(), 2);

    juce::String error;
    auto plugin = HostedPlugin::load (HostedPlugin::Format::lv2, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    auto* hosted = findParameter (*plugin, c.name);
    ASSERT_NE (hosted, nullptr);

    EXPECT_EQ (hosted->isBoolean(), c.isSwitch);
    EXPECT_TRUE (hosted->isDiscrete());

    if (! c.isSwitch)
    {
        EXPECT_EQ (hosted->getAllValueStrings().joinIntoString (", "), labels.joinIntoString (", "))
            << "the labels the host offers";
    }

    plugin->prepareToPlay (48000.0, 512);
    runBlocks (*plugin);

    // Last label first, so every step moves away from the one before and
    // from the default.
    for (int i = labels.size(); --i >= 0;)
    {
        const auto sent = c.isSwitch ? (float) i : hosted->getValueForText (labels[i]);
        hosted->setValueNotifyingHost (sent);
        runBlocks (*plugin, 2);

        EXPECT_EQ (selectedChoice (*plugin, c.name), labels[i]) << "the host offered " << labels[i];
    }

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Parameters, Lv2Choice, testing::Values (
    Choice { "Power", true }, Choice { "Mode", false }, Choice { "Spring", false },
    Choice { "Spring Size", false }, Choice { "Link", true }, Choice { "Dry Mute", true }),
    [] (const auto& paramInfo) { return juce::String (paramInfo.param.name).removeCharacters (" ").toStdString(); });

} // namespace

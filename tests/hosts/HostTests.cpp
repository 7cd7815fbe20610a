/*
 * Loads the built plug-in through HostedPlugin::load as VST3 and as LV2 and checks what a host
 * sees of it: its name, parameters and their texts, the factory programs, a state round trip, the
 * bus layouts it accepts, the Knock as the host and a reopened session drive it, and the sound of
 * Dwell. The Hosted fixture gives each test its own instance at 48 kHz with 512-sample blocks.
 * Tests that need a second instance load their own. Tests prepare and run blocks before they set
 * programs or state or read values back.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using VEN::test::findParameter;
using VEN::test::HostedPlugin;
using VEN::test::runBlocks;
using Format = HostedPlugin::Format;

namespace
{

// Each test runs once per format. A fatal failure in SetUp skips the test body, so every body can
// use the plugin pointer.
class Hosted : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = HostedPlugin::load (GetParam(), 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    // Used where LV2 hosting differs: no value-to-text conversion and no program order.
    bool isLv2() const { return GetParam() == Format::lv2; }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (Hosted, ShowsItsNameAndItsParametersWithTheirTexts)
{
    EXPECT_EQ (plugin->getName(), "ZE-RVB");

    const char* const names[] = { "Power", "Input A", "Input B", "Output A", "Output B", "Mode", "Spring",
                                  "Bass Cut", "Pre Delay", "Spring Size", "Decay", "Low", "Mid", "High",
                                  "Mix", "Link", "Dry Mute", "Knock", "Dwell" };

    // Every host-visible parameter must be found under these exact names.
    for (const char* name : names)
        EXPECT_NE (findParameter (*plugin, name), nullptr) << name;

    struct Text { const char* name; float value; const char* text; };
    // Values are normalised 0..1, and the expected texts keep the plug-in's own digit counts, e.g.
    // "1000. Hz" but "109.0 Hz".
    const Text texts[] = {
        { "Bass Cut", 1.0f, "1000. Hz" }, { "Bass Cut", 0.1f, "109.0 Hz" }, { "Pre Delay", 0.9f, "262.6 ms" },
        { "Low", 0.0f, "-15.0 dB" },      { "Low", 1.0f, "15.00 dB" },      { "Mix", 1.0f, "100.0 %" },
        { "Decay", 1.0f, "100.0" },       { "Input A", 0.5f, "50.00" },     { "Dwell", 0.0f, "0.0 %" },
        { "Knock", 0.0f, "Off" },         { "Knock", 1.0f, "On" },
    };

    // LV2 carries no value-to-text conversion: LV2 hosts print numbers.
    if (isLv2())
        return;

    for (const auto& t : texts)
    {
        // A parameter missing here has already failed the name check above, so it is skipped
        // rather than dereferenced.
        if (auto* parameter = findParameter (*plugin, t.name))
        {
            EXPECT_EQ (parameter->getText (t.value, 1024), t.text) << t.name;
        }
    }

    if (auto* mix = findParameter (*plugin, "Mix"))
    {
        // Mix defaults to the middle of its range, and a typed "25 %" parses back to 0.25.
        EXPECT_FLOAT_EQ (mix->getDefaultValue(), 0.5f);
        EXPECT_NEAR (mix->getValueForText ("25 %"), 0.25f, 1.0e-6f);
    }
}

TEST_P (Hosted, ListsAndRecallsTheFactoryPrograms)
{
    const juce::StringArray expected { "Default", "Dense Bass", "Stoner Guitar", "Surf And Turf",
                                       "Interstellar", "Practice Room", "Front Of House", "Isolated Space" };
    ASSERT_EQ (plugin->getNumPrograms(), 8);

    juce::StringArray names;
    for (int i = 0; i < 8; ++i)
        names.add (plugin->getProgramName (i));

    // LV2 presets have no order of their own; VST3 keeps the program order.
    if (isLv2())
    {
        // Both lists are sorted case-sensitively so that only the set of names is compared.
        auto shown = names;
        shown.sort (false);
        auto sorted = expected;
        sorted.sort (false);
        EXPECT_EQ (shown, sorted);
    }
    else
    {
        EXPECT_EQ (names, expected);
    }

    // The plug-in drops the first request before any block; a host that
    // processes first is answered.
    plugin->prepareToPlay (48000.0, 512);
    runBlocks (*plugin);

    // The index is looked up in the names as this host lists them, so the same call works for
    // either program order.
    plugin->setCurrentProgram (names.indexOf ("Surf And Turf"));
    runBlocks (*plugin);

    auto* spring = findParameter (*plugin, "Spring");
    auto* mix = findParameter (*plugin, "Mix");
    ASSERT_NE (spring, nullptr);
    ASSERT_NE (mix, nullptr);
    // The host rereads the values when the plug-in's notice reaches its
    // event loop.
    VEN::test::pumpMessagesUntil ([&] { return std::abs (spring->getValue() - 0.4f) < 1.0e-6f; });
    // Surf And Turf puts Spring at normalised 0.4 and Mix at about 0.28651.
    EXPECT_NEAR (spring->getValue(), 0.4f, 1.0e-6f) << "Spring C";
    EXPECT_NEAR (mix->getValue(), 0.28651f, 1.0e-5f);
    plugin->releaseResources();
}

TEST_P (Hosted, StateRoundTripThroughTheHost)
{
    auto* mix = findParameter (*plugin, "Mix");
    auto* spring = findParameter (*plugin, "Spring");
    ASSERT_NE (mix, nullptr);
    ASSERT_NE (spring, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    runBlocks (*plugin);
    // Changed after a first block and followed by more blocks, so the plug-in has taken both
    // values before its state is saved.
    mix->setValueNotifyingHost (0.3f);
    spring->setValueNotifyingHost (0.8f);
    runBlocks (*plugin);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    juce::String error;
    auto other = HostedPlugin::load (GetParam(), 48000.0, 512, error);
    ASSERT_NE (other, nullptr) << error;
    // The copy is prepared and run before the restore, so the restore is not the request dropped
    // before any block.
    other->prepareToPlay (48000.0, 512);
    runBlocks (*other);
    other->setStateInformation (state.getData(), (int) state.getSize());
    runBlocks (*other);

    EXPECT_NEAR (findParameter (*other, "Mix")->getValue(), 0.3f, 1.0e-6f);
    EXPECT_NEAR (findParameter (*other, "Spring")->getValue(), 0.8f, 1.0e-6f) << "Spring E";
    other->releaseResources();
    plugin->releaseResources();
}

TEST_P (Hosted, AcceptsOnlyTheSupportedLayoutsAndProcessesAudio)
{
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    // Stereo in and out is accepted; stereo in with mono out is refused.
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (stereo));

    juce::AudioProcessor::BusesLayout stereoToMono;
    stereoToMono.inputBuses.add (juce::AudioChannelSet::stereo());
    stereoToMono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (stereoToMono));

    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    // A 0.25-amplitude sine at 0.05 radians per sample; only finiteness of the output is checked.
    for (int i = 0; i < 512; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float) i));
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    plugin->releaseResources();
}

// The blocks' peak in dBFS after `prepare`, as a host plays silence.
float silencePeakDb (juce::AudioPluginInstance& plugin, int blocks, const std::function<void()>& before = {})
{
    // Runs once before the first block, so a change made here reaches the plug-in with that block.
    if (before)
        before();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, 512));
    }
    // A peak of exactly zero comes back as the -200 dB floor rather than minus infinity.
    return juce::Decibels::gainToDecibels (peak, -200.0f);
}

// Knock switched On by the host knocks the tank once (about -12 dBFS at Mix
// 100 %); a session saved with it On does not knock when it is opened.
TEST_P (Hosted, KnocksWhenTheHostSwitchesKnockOnButNotWhenASessionOpens)
{
    auto* knock = findParameter (*plugin, "Knock");
    auto* mix = findParameter (*plugin, "Mix");
    ASSERT_NE (knock, nullptr);
    ASSERT_NE (mix, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    // With Mix at 100 % and no knock, silence stays below -150 dBFS, so any later sound is the
    // knock's.
    EXPECT_LT (silencePeakDb (*plugin, 100, [&] { mix->setValueNotifyingHost (1.0f); }), -150.0f);

    // The 20 blocks, about 0.21 s, after Knock goes On hold the knock's peak.
    EXPECT_NEAR (silencePeakDb (*plugin, 20, [&] { knock->setValueNotifyingHost (1.0f); }), -12.0f, 1.5f);
    // Held On while the tank rings out, then let go: nothing more.
    silencePeakDb (*plugin, 600);
    EXPECT_LT (silencePeakDb (*plugin, 100), -80.0f);
    // Switching Knock back Off does not knock again.
    EXPECT_LT (silencePeakDb (*plugin, 100, [&] { knock->setValueNotifyingHost (0.0f); }), -80.0f);

    knock->setValueNotifyingHost (1.0f);
    runBlocks (*plugin);
    juce::MemoryBlock session;
    plugin->getStateInformation (session);

    juce::String error;
    auto reopened = HostedPlugin::load (GetParam(), 48000.0, 512, error);
    ASSERT_NE (reopened, nullptr) << error;
    reopened->prepareToPlay (48000.0, 512);
    // Restoring a session saved with Knock On must leave silence silent.
    EXPECT_LT (silencePeakDb (*reopened, 100, [&] { reopened->setStateInformation (session.getData(), (int) session.getSize()); }),
               -150.0f);
    // Lets the host reread the restored values, which must show Knock On while the output stays
    // silent.
    VEN::test::pumpMessages (50);
    EXPECT_NEAR (findParameter (*reopened, "Knock")->getValue(), 1.0f, 1.0e-6f);
    EXPECT_LT (silencePeakDb (*reopened, 50), -150.0f);
    reopened->releaseResources();
    plugin->releaseResources();
}

// Dwell drives the tank: a loud note's reverb changes, its level does not
// run away.
TEST_P (Hosted, DwellDrivesTheTank)
{
    // Renders with a fresh instance per Dwell setting and Input A at full. After 100 warm-up
    // blocks it records 100 blocks of a 0.5-amplitude sine at 0.13 radians per sample, its phase
    // carried across blocks by b * 512 + i.
    const auto render = [&] (float dwell) {
        juce::String error;
        auto instance = HostedPlugin::load (GetParam(), 48000.0, 512, error);
        // EXPECT rather than ASSERT because ASSERT can only be used in functions returning void,
        // and this lambda returns the buffer.
        EXPECT_NE (instance, nullptr) << error;
        instance->prepareToPlay (48000.0, 512);
        findParameter (*instance, "Dwell")->setValueNotifyingHost (dwell);
        findParameter (*instance, "Input A")->setValueNotifyingHost (1.0f);
        runBlocks (*instance, 100);

        juce::AudioBuffer<float> out (2, 512 * 100);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 100; ++b)
        {
            for (int i = 0; i < 512; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.13f * (float) (b * 512 + i)));
            instance->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * 512, buffer, ch, 0, 512);
        }
        instance->releaseResources();
        return out;
    };

    const auto clean = render (0.0f);
    const auto driven = render (1.0f);
    // Channel 0 only: the driven render must differ from the clean one by more than 0.1 % of its
    // energy, and its peak must stay under twice the clean peak.
    double difference = 0.0, level = 0.0;
    for (int i = 0; i < clean.getNumSamples(); ++i)
    {
        difference += std::pow (driven.getSample (0, i) - clean.getSample (0, i), 2.0);
        level += std::pow (clean.getSample (0, i), 2.0);
    }
    EXPECT_GT (difference / level, 1.0e-3) << "the driven tank sounds different";
    EXPECT_LT (driven.getMagnitude (0, driven.getNumSamples()), 2.0f * clean.getMagnitude (0, clean.getNumSamples()));
}

// Each instantiation is named by HostedPlugin::name of its format.
INSTANTIATE_TEST_SUITE_P (Formats, Hosted, testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& paramInfo) { return std::string (HostedPlugin::name (paramInfo.param)); });

} // namespace

/*
 * Checks that the built plug-in, hosted as VST3 or LV2, gives the same samples as the zervb-render
 * executable for the same program and block size. Each case runs the renderer as a child process
 * into a temporary WAV and reads it back. It then renders the demo phrase through the hosted
 * instance with matching options and compares every sample within 1e-6. The renderer's 1.5 s tail
 * must equal options.tailSeconds, or the sample counts differ.
 */
#include "AudioFiles.h"
#include "DemoSignal.h"
#include "HostedPlugin.h"
#include "Renderer.h"

#include <gtest/gtest.h>

using VEN::test::HostedPlugin;
using Format = HostedPlugin::Format;

namespace
{

// One case: the plug-in format, the factory program by name, and the block size used on both
// sides.
struct Equality
{
    Format format;
    const char* program;
    int blockSize;
};

void PrintTo (const Equality& c, std::ostream* out)
{
    *out << HostedPlugin::name (c.format) << ", " << c.program << ", blocks of " << c.blockSize;
}

class RenderEquality : public testing::TestWithParam<Equality> {};

// A DAW hosting the built plug-in hears exactly what zervb-render writes:
// the same program, block size and input give the same samples.
TEST_P (RenderEquality, HostedPluginMatchesTheRenderer)
{
    const auto& c = GetParam();
    const auto scratch = juce::File::createTempFile ("zervb-equality");
    ASSERT_TRUE (scratch.createDirectory());
    const auto rendered = scratch.getChildFile ("rendered.wav");

    juce::ChildProcess renderer;
    ASSERT_TRUE (renderer.start (juce::StringArray { ZERVB_RENDER, "--program", c.program, "--block", juce::String (c.blockSize),
                                                     "--bits", "32", "--tail", "1.5", "-o", rendered.getFullPathName() }));
    const auto log = renderer.readAllProcessOutput();
    // Waits up to 120 s before the exit code is checked.
    renderer.waitForProcessToFinish (120000);
    ASSERT_EQ (renderer.getExitCode(), 0u) << log;

    const auto expected = VEN::cli::readAudioFile (rendered);
    // The scratch folder is removed once the file is read, before its contents are checked.
    scratch.deleteRecursively();
    ASSERT_EQ (expected.error, "");

    juce::String error;
    auto plugin = HostedPlugin::load (c.format, VEN::cli::demoSampleRate, c.blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;

    VEN::cli::RenderOptions options;
    options.program = c.program;
    options.blockSize = c.blockSize;
    options.tailSeconds = 1.5;

    // LV2 ports are fixed by the bundle's description (stereo in and out), so
    // that host gets the mono phrase on both inputs, which the plug-in
    // processes exactly as it does a mono input feeding a stereo output.
    const auto phrase = VEN::cli::makeDemoPhrase (VEN::cli::demoSampleRate);
    // One input channel for VST3 and two for LV2, each a copy of the same phrase.
    juce::AudioBuffer<float> input (c.format == Format::lv2 ? 2 : 1, phrase.getNumSamples());
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        input.copyFrom (ch, 0, phrase, 0, 0, phrase.getNumSamples());

    const auto hosted = VEN::cli::renderThroughProcessor (
        *plugin, input, VEN::cli::demoSampleRate, options,
        [&options] (juce::AudioProcessor& p) { return VEN::cli::applyOptions (p, options); });
    ASSERT_EQ (hosted.error, "");

    ASSERT_EQ (hosted.output.getNumChannels(), expected.samples.getNumChannels());
    ASSERT_EQ (hosted.output.getNumSamples(), expected.samples.getNumSamples());

    // The largest absolute difference over all channels and samples.
    float largestDifference = 0.0f;
    for (int ch = 0; ch < hosted.output.getNumChannels(); ++ch)
        for (int i = 0; i < hosted.output.getNumSamples(); ++i)
            largestDifference = std::max (largestDifference,
                                          std::abs (hosted.output.getSample (ch, i) - expected.samples.getSample (ch, i)));

    EXPECT_LE (largestDifference, 1.0e-6f);
    // Guards against a false pass, since two silent renders would also match.
    EXPECT_GT (expected.samples.getMagnitude (0, expected.samples.getNumSamples()), 0.05f) << "rendered silence";
}

INSTANTIATE_TEST_SUITE_P (Hosts, RenderEquality, testing::Values (
    Equality { Format::vst3, "Surf And Turf", 512 },
    Equality { Format::lv2, "Surf And Turf", 512 },
    Equality { Format::vst3, "Isolated Space", 256 },
    Equality { Format::lv2, "Dense Bass", 128 }),
    [] (const auto& paramInfo) {
        // Names cases by format and index, so the Dense Bass case becomes LV2_3.
        return std::string (HostedPlugin::name (paramInfo.param.format)) + "_" + std::to_string (paramInfo.index);
    });

} // namespace

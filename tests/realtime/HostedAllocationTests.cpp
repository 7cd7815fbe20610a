// The built plug-in, processing inside JUCE's own VST3 and LV2 hosting: the
// count covers the whole of each processBlock call on the audio thread, so
// the format wrapper compiled into the plug-in is counted along with the
// processor and the engine, and so is the host's own part of the call. A
// count of nothing therefore also shows that the host side allocates nothing.

#include "AllocationCounter.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <random>

using VEN::test::HostedPlugin;
using Format = HostedPlugin::Format;

namespace
{

struct Hosting
{
    Format format;
    int blockSize;
};

std::string describe (const Hosting& h) { return std::string (HostedPlugin::name (h.format)) + "_" + std::to_string (h.blockSize); }
void PrintTo (const Hosting& h, std::ostream* out) { *out << describe (h); }

class HostedProcessing : public testing::TestWithParam<Hosting>
{};

TEST_P (HostedProcessing, AllocatesNothingAfterPreparation)
{
    const auto c = GetParam();
    constexpr double rate = 48000.0;

    juce::String error;
    auto plugin = HostedPlugin::load (c.format, rate, c.blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (rate, c.blockSize);

    juce::AudioBuffer<float> buffer (2, c.blockSize);
    juce::MidiBuffer midi;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    std::size_t allocations = 0, releases = 0;
    int blocks = 0, blocksThatUsedTheHeap = 0;

    // A host processes with the message thread running beside it; changes
    // are made there, between blocks, and reach the plug-in with the next.
    auto process = [&] (int count, bool counted) {
        for (int b = 0; b < count; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (ch, i, noise (random));

            if (counted)
            {
                const VEN::test::AllocationCounter counter;
                plugin->processBlock (buffer, midi);
                allocations += counter.count();
                releases += counter.releases();
                blocks += 1;
                blocksThatUsedTheHeap += counter.count() + counter.releases() > 0 ? 1 : 0;
            }
            else
            {
                plugin->processBlock (buffer, midi);
            }

            VEN::test::pumpMessages (1);
        }
    };

    process (4, false); // the first blocks after preparation are not counted
    process (50, true);

    // Every parameter over its range, each change followed by blocks, and
    // with the choices a spring change and its load.
    for (auto* parameter : plugin->getParameters())
    {
        for (float value : { 0.0f, 0.37f, 1.0f, parameter->getDefaultValue() })
        {
            parameter->setValueNotifyingHost (value);
            process (3, true);
        }
    }

    process ((int) (0.5 * rate) / c.blockSize, true); // a spring load's spread work and its fade

    EXPECT_EQ (allocations, 0u) << "in " << blocksThatUsedTheHeap << " of " << blocks << " blocks";
    EXPECT_EQ (releases, 0u) << "in " << blocksThatUsedTheHeap << " of " << blocks << " blocks";
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedProcessing, testing::Values (Hosting { Format::vst3, 512 }, Hosting { Format::vst3, 64 }, Hosting { Format::lv2, 512 }),
                          [] (const auto& test) { return describe (test.param); });

} // namespace

/*
 * Exercises the processor frame through a RecordingProcessor whose recorder logs what reaches the
 * engine: preparations, parameter values sent, and blocks processed or bypassed. The sent list
 * fills as blocks run. It holds values that moved past a threshold since they were last sent, or
 * every value after a preparation that changed rate, block size or channel count. Layout, bypass,
 * tail and identity checks cover what a host reads before and around processing.
 */
#include "RecordingProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VEN::test;

namespace
{

TEST (ProcessorFrame, IdentityAndCapabilities)
{
    RecordingProcessor p;
    EXPECT_EQ (p.getName(), "ZE-RVB");
    EXPECT_TRUE (p.supportsDoublePrecisionProcessing());
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    // With no bypass parameter, bypass reaches the processor only through processBlockBypassed,
    // tested below.
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    // Two channels in and out is the main-bus layout before any setBusesLayout.
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

// A reverb must report its tail, or hosts cut it off when they bounce or
// suspend silent tracks: the longest response plus the longest pre-delay.
TEST (ProcessorFrame, ReportsTheLongestReverbTail)
{
    RecordingProcessor p;
    // 524288 / 44100 is about 11.889 s; adding 0.512 s gives about 12.401 s, which the next check
    // bounds from below at 12.3.
    EXPECT_NEAR (p.getTailLengthSeconds(), 524288.0 / 44100.0 + 0.512, 1.0e-9);
    EXPECT_GT (p.getTailLengthSeconds(), 12.3);
}

TEST (ProcessorFrame, FirstBlockSendsOnlyWhatDiffersFromTheDefaults)
{
    RecordingProcessor p;
    p.prepareToPlay (48000.0, 512);
    runBlock (p);
    // A fresh processor's first block sends nothing, so every value at its default counts as
    // already known to the engine.
    EXPECT_TRUE (p.recorder->takeSent().empty());

    RecordingProcessor q;
    q.prepareToPlay (48000.0, 512);
    move (q, "Mix", 0.7f);
    move (q, "Decay", 1.0f - 0.00005f); // below the threshold
    runBlock (q);
    const auto sent = q.recorder->takeSent();
    // Only Mix is sent, because Decay's 0.00005 step from its default stays under the send
    // threshold.
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].first, VEN::paramMix);
    EXPECT_FLOAT_EQ (sent[0].second, 0.7f);
}

TEST (ProcessorFrame, PreparationForwardsTheConfigurationToTheEngine)
{
    RecordingProcessor p;
    p.prepareToPlay (44100.0, 256);
    ASSERT_EQ (p.recorder->preparations.size(), 1u);
    EXPECT_EQ (p.recorder->preparations[0].sampleRate, 44100.0);
    EXPECT_EQ (p.recorder->preparations[0].blockSize, 256);
    EXPECT_EQ (p.recorder->preparations[0].inputs, 2);
    EXPECT_EQ (p.recorder->preparations[0].outputs, 2);
    // The processor also keeps the last configuration in atomics, readable from any thread.
    EXPECT_EQ (p.preparedSampleRate.load(), 44100.0);
    EXPECT_EQ (p.preparedBlockSize.load(), 256);
    EXPECT_EQ (p.preparedNumInputs.load(), 2);
    EXPECT_EQ (p.preparedNumOutputs.load(), 2);

    // The engine is always called, even for an unchanged configuration.
    p.prepareToPlay (44100.0, 256);
    EXPECT_EQ (p.recorder->preparations.size(), 2u);
}

// A second preparation after a 48 kHz, 512-sample start. resendsAll says whether the next block
// must send every parameter.
struct Reprepare
{
    const char* what;
    double sampleRate;
    int blockSize;
    bool resendsAll;
};

void PrintTo (const Reprepare& c, std::ostream* out) { *out << c.what; }

class ResendAfterPreparation : public testing::TestWithParam<Reprepare> {};

TEST_P (ResendAfterPreparation, ResendsAllOnlyWhenTheConfigurationChanged)
{
    const auto& c = GetParam();
    RecordingProcessor p;
    p.prepareToPlay (48000.0, 512);
    runBlock (p);
    // Drains the first block's sends, so only what follows the second preparation is counted.
    p.recorder->takeSent();

    p.prepareToPlay (c.sampleRate, c.blockSize);
    runBlock (p);
    const auto sent = p.recorder->takeSent();

    // nextafter (48000, 1e9) is one representable step above 48000 and still counts as unchanged,
    // so the rate comparison tolerates that difference.
    if (! c.resendsAll)
    {
        EXPECT_TRUE (sent.empty()) << c.what;
        return;
    }

    // A resend lists every parameter exactly once, in index order.
    ASSERT_EQ (sent.size(), (size_t) VEN::numZERVBParameters) << c.what;
    for (int i = 0; i < VEN::numZERVBParameters; ++i)
        EXPECT_EQ (sent[(size_t) i].first, i);

    // Raw values: choice indices, normalised continuous values.
    EXPECT_EQ (sent[VEN::paramMode].second, 1.0f);
    // Spring Size's default "1" is index 3 of seven, sent as 3 rather than its normalised 0.5.
    EXPECT_EQ (sent[VEN::paramSpringSize].second, 3.0f);
    EXPECT_EQ (sent[VEN::paramMix].second, 0.5f);
    EXPECT_EQ (sent[VEN::paramPower].second, 1.0f);

    // The resend also marks every value as sent, so the following block has nothing to send.
    runBlock (p);
    EXPECT_TRUE (p.recorder->takeSent().empty());
}

INSTANTIATE_TEST_SUITE_P (Configurations, ResendAfterPreparation, testing::Values (
    Reprepare { "same", 48000.0, 512, false },
    Reprepare { "one step above", std::nextafter (48000.0, 1.0e9), 512, false },
    Reprepare { "other rate", 44100.0, 512, true },
    Reprepare { "other block size", 48000.0, 256, true }));

TEST (ProcessorFrame, ChannelCountChangeResendsEverything)
{
    RecordingProcessor p;
    p.prepareToPlay (48000.0, 512);
    runBlock (p);

    // Mono in, stereo out keeps rate and block size, so only the input channel count differs at
    // the next preparation.
    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (monoToStereo));

    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.recorder->preparations.back().inputs, 1);
    runBlock (p);
    EXPECT_EQ (p.recorder->takeSent().size(), (size_t) VEN::numZERVBParameters);
}

TEST (ProcessorFrame, SlowMovementsAccumulateUntilTheyCrossTheThreshold)
{
    RecordingProcessor p;
    p.prepareToPlay (48000.0, 512);
    runBlock (p);

    // Each block moves Mix by 0.00004, and distance is measured from the last value sent, 0.5.
    // Distances of 0.00004 and 0.00008 stay unsent and 0.00012 is sent, so the threshold lies
    // above 0.00008 and at most near 0.00012.
    float mix = 0.5f;
    for (int block = 1; block <= 3; ++block)
    {
        mix += 0.00004f;
        move (p, "Mix", mix);
        runBlock (p);
        const auto sent = p.recorder->takeSent();

        if (block < 3)
        {
            EXPECT_TRUE (sent.empty()) << "block " << block;
        }
        else
        {
            ASSERT_EQ (sent.size(), 1u);
            EXPECT_EQ (sent[0].first, VEN::paramMix);
            EXPECT_FLOAT_EQ (sent[0].second, mix);
        }
    }
}

TEST (ProcessorFrame, ProcessesSingleAndDoublePrecisionBlocks)
{
    RecordingProcessor p;
    p.prepareToPlay (48000.0, 64);
    runBlock<float> (p);
    runBlock<double> (p);
    // Each precision reaches its own engine counter once.
    EXPECT_EQ (p.recorder->floatBlocks, 1);
    EXPECT_EQ (p.recorder->doubleBlocks, 1);
}

// One main-bus layout, given by input and output channel counts; a count of 0 gives an empty
// channel set.
struct LayoutCase
{
    int ins, outs;
    bool accepted;
};

void PrintTo (const LayoutCase& c, std::ostream* out)
{
    *out << c.ins << " in, " << c.outs << " out: " << (c.accepted ? "accepted" : "refused");
}

class Layouts : public testing::TestWithParam<LayoutCase> {};

TEST_P (Layouts, AcceptsExactlyMonoMonoMonoStereoAndStereoStereo)
{
    const auto& c = GetParam();
    RecordingProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.ins));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.outs));
    // Only acceptance is checked; the layout is never applied.
    EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.ins << " -> " << c.outs;
}

INSTANTIATE_TEST_SUITE_P (Table, Layouts, testing::Values (
    LayoutCase { 1, 1, true }, LayoutCase { 1, 2, true }, LayoutCase { 2, 2, true },
    LayoutCase { 2, 1, false }, LayoutCase { 0, 2, false }, LayoutCase { 2, 0, false },
    LayoutCase { 0, 0, false }, LayoutCase { 3, 3, false }, LayoutCase { 2, 6, false },
    LayoutCase { 6, 6, false }));

// Runs one bypassed block with stereo output and one or two inputs. Channel 1 starts at twice
// channel 0 (0.02 against 0.01 at i = 0), so the two channels can be told apart.
template <typename Sample>
void checkBypass (int inputs)
{
    RecordingProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (48000.0, 32);

    // The buffer always has two channels. With a mono input, channel 1 carries output only, so
    // bypass must zero its prefilled data while channel 0 passes unchanged.
    juce::AudioBuffer<Sample> buffer (2, 32);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 32; ++i)
            buffer.setSample (ch, i, (Sample) (0.01 * (i + 1) * (ch + 1)));

    juce::MidiBuffer midi;
    p.processBlockBypassed (buffer, midi);

    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), (Sample) (0.01 * (i + 1)));
        EXPECT_EQ (buffer.getSample (1, i), inputs == 2 ? (Sample) (0.02 * (i + 1)) : Sample (0));
    }

    // Without reported latency, bypass stays in the frame: the engine counts no bypassed block and
    // no parameter is sent.
    EXPECT_EQ (p.recorder->bypassedBlocks, 0);
    EXPECT_TRUE (p.recorder->sent.empty());
}

TEST (ProcessorFrame, BypassPassesInputsAndSilencesOutputsWithoutInput)
{
    checkBypass<float> (1);
    checkBypass<float> (2);
    checkBypass<double> (1);
    checkBypass<double> (2);
}

TEST (ProcessorFrame, BypassWithLatencyGoesThroughTheEngine)
{
    RecordingProcessor p;
    p.prepareToPlay (48000.0, 32);
    // A nonzero latency, here 10 samples, sends the bypassed block to the engine.
    p.setReportedLatency (10);
    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    p.processBlockBypassed (buffer, midi);
    EXPECT_EQ (p.recorder->bypassedBlocks, 1);
}

TEST (ProcessorFrame, SetParameterValueMovesTheParameterAndClamps)
{
    RecordingProcessor p;
    // Setting by index clamps to the normalised range: 3.0 for Pre Delay lands on 1.0, both in the
    // parameter and in the raw value the engine reads.
    p.setParameterValue (VEN::paramMix, 0.25f);
    EXPECT_FLOAT_EQ (valueOf (p, "Mix"), 0.25f);
    p.setParameterValue (VEN::paramPreDelay, 3.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "Pre Delay"), 1.0f);
    EXPECT_FLOAT_EQ (p.getParameters().getRawParameterValue ("Pre Delay")->load(), 1.0f);
}

} // namespace

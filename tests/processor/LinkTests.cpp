#include "ParameterLink.h"
#include "RecordingProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace VEN::test;

namespace
{

// Puts A and B where a test wants them without the link acting.
void place (RecordingProcessor& p, float a, float b)
{
    p.inputLink->enabled = false;
    move (p, "Input A", a);
    move (p, "Input B", b);
    p.inputLink->enabled = true;
}

TEST (ParameterLinks, BothLinksAreEnabledAfterConstruction)
{
    RecordingProcessor p;
    ASSERT_NE (p.inputLink, nullptr);
    ASSERT_NE (p.outputLink, nullptr);
    EXPECT_TRUE (p.inputLink->enabled);
    EXPECT_TRUE (p.outputLink->enabled);
}

TEST (ParameterLinks, MovingOneMovesThePartnerByTheSameAmount)
{
    RecordingProcessor p;
    place (p, 0.5f, 0.3f);
    move (p, "Input A", 0.7f);
    EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 0.5f);

    move (p, "Input B", 0.4f);
    EXPECT_FLOAT_EQ (valueOf (p, "Input A"), 0.6f);

    // The raw value the engine reads follows too.
    EXPECT_FLOAT_EQ (p.getParameters().getRawParameterValue ("Input A")->load(), 0.6f);
}

TEST (ParameterLinks, ClampingChangesTheOffset)
{
    RecordingProcessor p;
    place (p, 0.9f, 1.0f);
    move (p, "Input A", 1.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 1.0f);
    move (p, "Input A", 0.9f);
    EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 0.9f);
}

TEST (ParameterLinks, DisabledLinkOnlyRecords)
{
    RecordingProcessor p;
    place (p, 0.5f, 0.5f);
    p.inputLink->enabled = false;
    move (p, "Input A", 0.8f);
    EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 0.5f);

    p.inputLink->enabled = true;
    move (p, "Input A", 0.9f);
    EXPECT_NEAR (valueOf (p, "Input B"), 0.6f, 1.0e-6f);
}

TEST (ParameterLinks, PairsAreIndependent)
{
    RecordingProcessor p;
    move (p, "Output A", 0.8f);
    EXPECT_FLOAT_EQ (valueOf (p, "Output B"), 0.8f);
    EXPECT_FLOAT_EQ (valueOf (p, "Input A"), 0.5f);
    EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 0.5f);
}

// Hosts must never be told a value outside 0 to 1, even when the link's
// target overshoots and the partner clamps.
TEST (ParameterLinks, HostHearsOnlyNormalisedValues)
{
    struct Spy : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float v) override
        {
            lowest = std::min (lowest, v);
            highest = std::max (highest, v);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        float lowest = 1.0f, highest = 0.0f;
    } spy;

    RecordingProcessor p;
    place (p, 0.5f, 0.9f);
    p.addListener (&spy);
    move (p, "Input A", 0.8f);
    p.removeListener (&spy);
    EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 1.0f);
    EXPECT_LE (spy.highest, 1.0f);
    EXPECT_GE (spy.lowest, 0.0f);
}

// Without an editor (renderer, closed window, automation) the "Link"
// parameter alone decides whether the pairs move together.
TEST (ParameterLinks, FollowTheLinkParameterWithoutAnEditor)
{
    RecordingProcessor p;
    move (p, "Link", 0.0f);
    EXPECT_FALSE (p.inputLink->enabled);
    EXPECT_FALSE (p.outputLink->enabled);
    move (p, "Input A", 0.8f);
    move (p, "Output B", 0.2f);
    EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 0.5f);
    EXPECT_FLOAT_EQ (valueOf (p, "Output A"), 0.5f);

    move (p, "Link", 1.0f);
    EXPECT_TRUE (p.inputLink->enabled);
    EXPECT_TRUE (p.outputLink->enabled);
    move (p, "Input A", 0.9f);
    EXPECT_NEAR (valueOf (p, "Input B"), 0.6f, 1.0e-6f);
}

// Automation arrives on the audio thread inside JUCE's parameter locks: the
// partner follows at the start of the next block, with its new value but
// without change gestures, which hosts expect from the message thread only.
TEST (ParameterLinks, AMoveOffTheMessageThreadIsPassedOnAtTheNextBlockWithoutGestures)
{
    struct GestureSpy : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.push_back (index); }
        std::vector<int> begun;
    } spy;

    RecordingProcessor p;
    p.prepareToPlay (48000.0, 64);
    runBlock (p);
    p.addListener (&spy);

    std::thread audio ([&] { move (p, "Input A", 0.7f); });
    audio.join();
    EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 0.5f);

    std::thread nextBlock ([&] { runBlock (p); });
    nextBlock.join();
    p.removeListener (&spy);

    EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 0.7f);
    EXPECT_FLOAT_EQ (p.getParameters().getRawParameterValue ("Input B")->load(), 0.7f);
    EXPECT_TRUE (spy.begun.empty());

    // The engine heard the partner's value in the same block.
    bool sentB = false;
    for (const auto& [index, value] : p.recorder->takeSent())
        sentB = sentB || (index == VEN::paramInputB && value == 0.7f);
    EXPECT_TRUE (sentB);
}

// A value that is not a number (as a host might send; infinities are clamped
// by the parameter) must not spread to the partner, and the pair must work
// again once both sides are numbers.
TEST (ParameterLinks, NonFiniteMovementsAreNotPassedOn)
{
    const auto poke = [] (RecordingProcessor& p, const char* id, float v) {
        auto& parameter = param (p, id);
        parameter.setValue (v);
        parameter.sendValueChangedMessageToListeners (v);
    };

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN() })
    {
        RecordingProcessor p;
        poke (p, "Input A", bad);
        EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 0.5f) << bad;

        // The first finite value after it is only recorded; later moves pass.
        move (p, "Input A", 0.6f);
        EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 0.5f) << bad;
        move (p, "Input A", 0.7f);
        EXPECT_NEAR (valueOf (p, "Input B"), 0.6f, 1.0e-6f) << bad;

        // A partner that is not a number is left for its own next value.
        poke (p, "Output B", bad);
        move (p, "Output A", 0.4f);
        EXPECT_FLOAT_EQ (valueOf (p, "Output A"), 0.4f) << bad;
        move (p, "Output B", 0.5f);
        move (p, "Output B", 0.6f);
        EXPECT_NEAR (valueOf (p, "Output A"), 0.5f, 1.0e-6f) << bad;
        EXPECT_TRUE (std::isfinite (valueOf (p, "Output B"))) << bad;
    }
}

} // namespace

// The LV2 panel inside a host's window, as JUCE's LV2 hosting opens it: a
// change made inside the plug-in must reach the host's control, or the host
// shows (and saves, and automates from) a value the plug-in no longer has.

#include "BareXServer.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using VEN::test::findParameter;
using VEN::test::HostedPlugin;
using VEN::test::pumpMessagesUntil;
using VEN::test::runBlocks;

namespace
{

TEST (Lv2Panel, APartnerTheLinkMovesReachesTheHostsControl)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "the panel needs a display";

    const VEN::EditorTest::WindowManagerAtoms atoms;
    juce::String error;
    auto plugin = HostedPlugin::load (HostedPlugin::Format::lv2, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (48000.0, 512);
    runBlocks (*plugin);

    std::unique_ptr<juce::AudioProcessorEditor> panel (plugin->createEditorIfNeeded());
    ASSERT_NE (panel, nullptr);
    panel->addToDesktop (0);
    panel->setVisible (true);
    runBlocks (*plugin);

    auto* inputA = findParameter (*plugin, "Input A");
    auto* inputB = findParameter (*plugin, "Input B");
    ASSERT_NE (inputA, nullptr);
    ASSERT_NE (inputB, nullptr);
    ASSERT_NEAR (inputB->getValue(), 0.5f, 1.0e-6f);

    // "Link" is on by default: the host moves Input A, the plug-in moves
    // Input B with it, and the panel tells the host.
    inputA->setValueNotifyingHost (0.7f);
    const bool arrived = pumpMessagesUntil ([&] {
        runBlocks (*plugin, 1);
        return std::abs (inputB->getValue() - 0.7f) < 1.0e-4f;
    });
    EXPECT_TRUE (arrived) << "the host's Input B stayed at " << inputB->getValue();
    EXPECT_NEAR (inputA->getValue(), 0.7f, 1.0e-6f) << "the host's own edit stands";

    // With the pair where the host now shows it, a further host edit of B
    // moves A by the same amount, as on the panel.
    inputB->setValueNotifyingHost (0.6f);
    EXPECT_TRUE (pumpMessagesUntil ([&] {
        runBlocks (*plugin, 1);
        return std::abs (inputA->getValue() - 0.6f) < 1.0e-4f;
    })) << "the host's Input A stayed at " << inputA->getValue();

    panel.reset();
    plugin->releaseResources();
}

} // namespace

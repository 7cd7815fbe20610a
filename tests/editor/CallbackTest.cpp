// The panel's reactions to Power and Link, from any source of change.

#include "EditorFixture.h"
#include "ParameterLink.h"

namespace juce
{
// JUCE's own message pump step (the product is built without modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace VEN::EditorTest
{
namespace
{

    using CallbackTest = EditorFixture;

    TEST_F (CallbackTest, PowerSwapsThePanelPictureAndUnlightsTheSelector)
    {
        auto& e = openEditor();
        EXPECT_EQ (e.getBackgroundImage(), e.getBackgroundOn());
        EXPECT_TRUE (e.getSpringSelector().isPowered());

        setParameter (0, 0.0f);
        EXPECT_EQ (e.getBackgroundImage(), e.getBackgroundOff());
        EXPECT_FALSE (e.getSpringSelector().isPowered());

        setParameter (0, 1.0f);
        EXPECT_EQ (e.getBackgroundImage(), e.getBackgroundOn());
        EXPECT_TRUE (e.getSpringSelector().isPowered());
    }

    TEST_F (CallbackTest, EditorOpenedWhileOffShowsTheOffPanelAtOnce)
    {
        setParameter (0, 0.0f);
        auto& e = openEditor();
        EXPECT_EQ (e.getBackgroundImage(), e.getBackgroundOff());
        EXPECT_NE (e.getBackgroundOn(), e.getBackgroundOff());
        EXPECT_FALSE (e.getSpringSelector().isPowered());
    }

    TEST_F (CallbackTest, LinkSwitchesBothLinksTogether)
    {
        openEditor();
        EXPECT_TRUE (processor.inputLink->enabled);
        EXPECT_TRUE (processor.outputLink->enabled);

        setParameter (15, 0.0f);
        EXPECT_FALSE (processor.inputLink->enabled);
        EXPECT_FALSE (processor.outputLink->enabled);

        setParameter (15, 1.0f);
        EXPECT_TRUE (processor.inputLink->enabled);
        EXPECT_TRUE (processor.outputLink->enabled);
    }

    TEST_F (CallbackTest, EditorOpenedWithLinkOffDisablesTheLinks)
    {
        setParameter (15, 0.0f);
        processor.inputLink->enabled = true;
        processor.outputLink->enabled = true;

        openEditor();
        EXPECT_FALSE (processor.inputLink->enabled);
        EXPECT_FALSE (processor.outputLink->enabled);
    }

    TEST_F (CallbackTest, LinkedKnobsFollowTheirPartner)
    {
        auto& e = openEditor();
        setParameter (15, 0.0f);
        setParameter (1, 0.5f);
        setParameter (2, 0.3f);
        setParameter (15, 1.0f);
        e.getKnobs()[2]->setValue (0.7, juce::sendNotificationSync); // Input A

        // The link moves the partner once the message thread is back in its
        // event loop, never inside Input A's own change notification.
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        EXPECT_NEAR (parameterValue (2), 0.5f, 1.0e-6f);
        EXPECT_NEAR (e.getKnobs()[3]->getValue(), 0.5, 1.0e-6); // Input B
    }

} // namespace
} // namespace VEN::EditorTest

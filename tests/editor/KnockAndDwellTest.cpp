// The Knock button and the Dwell knob played as a user plays them, and what
// a host and the processor make of it: a press of Knock is one knock, with
// one change gesture around it, whichever way it is pressed.

#include "EditorFixture.h"
#include "MomentaryParameter.h"

namespace juce
{
// JUCE's own message pump step (the product is built without modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace VEN::EditorTest
{
namespace
{

    class KnockAndDwellTest : public EditorFixture
    {
    protected:
        std::vector<float> allValues()
        {
            std::vector<float> values;
            for (int i = 0; i < VEN::numZERVBParameters; ++i)
                values.push_back (parameterValue (i));
            return values;
        }

        // A control that moves a parameter not its own is bound wrongly, or
        // sits under another control.
        void expectOnlyThisMoved (int index, const std::vector<float>& before)
        {
            for (int i = 0; i < VEN::numZERVBParameters; ++i)
            {
                if (i != index)
                {
                    EXPECT_EQ (parameterValue (i), before[(size_t) i]) << processor.getParameterId (i) << " moved";
                }
            }
        }
    };

    constexpr int knockIndex = 17;
    constexpr int dwellIndex = 18;

    // What a host is told of one parameter, in order: "begin" and "end" for
    // its change gestures, and each value it is sent.
    class HostRecord : private juce::AudioProcessorListener
    {
    public:
        HostRecord (juce::AudioProcessor& p, int index) : processor (p), parameterIndex (index)
        {
            processor.addListener (this);
        }

        ~HostRecord() override { processor.removeListener (this); }

        juce::StringArray events;

    private:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (index == parameterIndex)
                events.add (juce::String (value));
        }

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            if (index == parameterIndex)
                events.add ("begin");
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            if (index == parameterIndex)
                events.add ("end");
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
        const int parameterIndex;
    };

    void dispatchPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    VEN::MomentaryButton& knockButton (VEN::ZERVBEditor& e)
    {
        for (auto* button : e.getMomentaryButtons())
            if (button->getComponentID() == "Knock")
                return *button;
        throw std::runtime_error ("no Knock button");
    }

    juce::Point<int> centreOf (juce::Component& control)
    {
        return control.getBounds().getCentre();
    }

    void clickInTheWindow (VEN::ZERVBEditor& e, VEN::MomentaryButton& knock)
    {
        dragInWindow (e, centreOf (knock), centreOf (knock));
    }

    void dragOffAndLetGoElsewhere (VEN::ZERVBEditor& e, VEN::MomentaryButton& knock)
    {
        dragInWindow (e, centreOf (knock), centreOf (knock).translated (0, 150));
    }

    void pressReturn (VEN::ZERVBEditor&, VEN::MomentaryButton& knock)
    {
        // As the focused component receives it.
        juce::Component& focused = knock;
        EXPECT_TRUE (focused.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        dispatchPendingMessages();
    }

    void pressAsAnAccessibilityClient (VEN::ZERVBEditor& e, VEN::MomentaryButton& knock)
    {
        // Only a window on the desktop is offered to accessibility clients.
        e.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        e.setVisible (true);
        auto* handler = knock.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
        EXPECT_EQ (handler->getTitle(), "Knock");
        EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
        dispatchPendingMessages();
    }

    struct PressCase
    {
        const char* how;
        bool hostHoldsKnockOn;
        void (*press) (VEN::ZERVBEditor&, VEN::MomentaryButton&);
        juce::StringArray hostHears;
    };

    // clang-format off
    const PressCase pressCases[] = {
        { "a click in the window",                  false, clickInTheWindow,             { "begin", "1", "0", "end" } },
        { "held, dragged off and let go elsewhere", false, dragOffAndLetGoElsewhere,     { "begin", "1", "0", "end" } },
        { "Return",                                 false, pressReturn,                  { "begin", "1", "0", "end" } },
        { "an accessibility client's press",        false, pressAsAnAccessibilityClient, { "begin", "1", "0", "end" } },
        // Off first, so that the press is a press.
        { "a click while the host holds Knock On",  true,  clickInTheWindow,             { "begin", "0", "1", "0", "end" } },
    };
    // clang-format on

    TEST_F (KnockAndDwellTest, EveryWayOfPressingKnockIsOneKnockInOneGesture)
    {
        for (const auto& c : pressCases)
        {
            SCOPED_TRACE (c.how);
            openEditor();
            auto& knock = knockButton (*editor);
            setParameter (knockIndex, c.hostHoldsKnockOn ? 1.0f : 0.0f);

            const auto before = allValues();

            auto* parameter = processor.getParameters().getParameter ("Knock");
            VEN::MomentaryParameter presses (*parameter, knockIndex);
            const HostRecord host (processor, knockIndex);

            c.press (*editor, knock);

            EXPECT_EQ (presses.takePresses(), 1);
            EXPECT_EQ (host.events, c.hostHears) << host.events.joinIntoString (" ");
            EXPECT_EQ (parameter->getValue(), 0.0f) << "it rests Off";
            EXPECT_FALSE (knock.isHeld());
            expectOnlyThisMoved (knockIndex, before);

            closeEditor();
        }
    }

    // Knock is On for as long as the mouse holds the button, so the engine
    // and a recording host see the press when it is played, not when it ends.
    TEST_F (KnockAndDwellTest, KnockIsOnWhileTheButtonIsHeld)
    {
        auto& knock = knockButton (openEditor());
        VEN::MomentaryParameter presses (*processor.getParameters().getParameter ("Knock"), knockIndex);
        const HostRecord host (processor, knockIndex);
        const auto event = mouseEventAt (knock, { 27.0f, 27.0f });

        knock.mouseDown (event);
        EXPECT_EQ (parameterValue (knockIndex), 1.0f);
        EXPECT_EQ (presses.takePresses(), 1);
        EXPECT_EQ (host.events, juce::StringArray ({ "begin", "1" })) << "the gesture stays open while held";

        knock.mouseUp (event);
        EXPECT_EQ (parameterValue (knockIndex), 0.0f);
        EXPECT_EQ (presses.takePresses(), 0) << "letting go knocks nothing";
        EXPECT_EQ (host.events, juce::StringArray ({ "begin", "1", "0", "end" }));
    }

    TEST_F (KnockAndDwellTest, ClosingThePanelUnderTheFingerLetsKnockGo)
    {
        auto& knock = knockButton (openEditor());
        const HostRecord host (processor, knockIndex);
        knock.mouseDown (mouseEventAt (knock, { 27.0f, 27.0f }));

        closeEditor();
        EXPECT_EQ (parameterValue (knockIndex), 0.0f);
        EXPECT_EQ (host.events, juce::StringArray ({ "begin", "1", "0", "end" }));
    }

    TEST_F (KnockAndDwellTest, DraggingTheDwellKnobUpTurnsDwellAloneUp)
    {
        auto& e = openEditor();
        const auto dwell = std::find_if (e.getKnobs().begin(), e.getKnobs().end(),
                                         [] (VEN::Knob* knob) { return knob->getComponentID() == "Dwell"; });
        ASSERT_NE (dwell, e.getKnobs().end());

        const auto before = allValues();
        const HostRecord host (processor, dwellIndex);

        dragInWindow (e, centreOf (**dwell), centreOf (**dwell).translated (0, -100));

        EXPECT_GT (parameterValue (dwellIndex), 0.2f);
        EXPECT_NE (processor.getParameters().getParameter ("Dwell")->getCurrentValueAsText(), "0.0 %");
        ASSERT_FALSE (host.events.isEmpty());
        EXPECT_EQ (host.events[0], "begin");
        EXPECT_EQ (host.events[host.events.size() - 1], "end");
        expectOnlyThisMoved (dwellIndex, before);
    }

} // namespace
} // namespace VEN::EditorTest

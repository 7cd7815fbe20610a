// Which frame of its strip each kind of control draws.

#include "EditorFixture.h"
#include "FilmStrip.h"

namespace VEN::EditorTest
{
namespace
{

using FrameSelectionTest = EditorFixture;

// frameForValue maps the value onto frames 0 to frames - 1 in proportion to its place in the range
// and truncates: 0.5 over 128 frames gives 0.5 * 127 = 63.5, shown as 63, and 4 in [0, 6] over 7
// frames gives 4.
TEST (FrameForValue, FollowsTheValueLinearlyAndTruncates)
{
    struct Case
    {
        double value, minimum, maximum;
        int frames, expected;
    };
    // The last two cases lie outside the range and expect the first and the last frame, so values
    // are clamped before the mapping.
    const Case cases[] = {
        { 0.0, 0.0, 1.0, 128, 0 },   { 0.5, 0.0, 1.0, 128, 63 },  { 1.0, 0.0, 1.0, 128, 127 },
        { 0.999, 0.0, 1.0, 128, 126 }, { 0.0, 0.0, 6.0, 7, 0 },    { 4.0, 0.0, 6.0, 7, 4 },
        { 6.0, 0.0, 6.0, 7, 6 },     { 1.0, 0.0, 2.0, 3, 1 },     { 2.0, 0.0, 2.0, 3, 2 },
        { -1.0, 0.0, 1.0, 128, 0 },  { 2.0, 0.0, 1.0, 128, 127 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VEN::FilmStrip::frameForValue (c.value, c.minimum, c.maximum, c.frames), c.expected)
            << c.value << " in [" << c.minimum << ", " << c.maximum << "] over " << c.frames;
}

TEST_F (FrameSelectionTest, KnobsShowTheFrameOfTheirParameterValue)
{
    auto& e = openEditor();
    // Knobs are found by component ID, and an unknown ID throws, so a renamed knob fails the test
    // instead of being dereferenced.
    auto knobFor = [&] (const juce::String& id) -> VEN::Knob& {
        for (auto* knob : e.getKnobs())
            if (knob->getComponentID() == id)
                return *knob;
        throw std::runtime_error ("no knob " + id.toStdString());
    };

    struct Case
    {
        const char* id;
        int index;
        float normalised;
        int expectedFrame;
    };
    // Stepped controls follow the same rule: Spring Size at 0.5 over 7 frames gives 0.5 * 6 = 3,
    // and Mode at 0.5 over 3 frames gives 1.
    const Case cases[] = {
        { "Mix", 14, 0.0f, 0 },         { "Mix", 14, 0.5f, 63 },        { "Mix", 14, 1.0f, 127 },
        { "Decay", 10, 0.999f, 126 },   { "Spring Size", 9, 0.0f, 0 },  { "Spring Size", 9, 0.5f, 3 },
        { "Spring Size", 9, 1.0f, 6 },  { "Mode", 5, 0.0f, 0 },         { "Mode", 5, 0.5f, 1 },
        { "Mode", 5, 1.0f, 2 },         { "Dwell", 18, 0.0f, 0 },       { "Dwell", 18, 0.5f, 63 },
        { "Dwell", 18, 1.0f, 127 },
    };
    for (const auto& c : cases)
    {
        // The frame is checked right after the host-style change with no messages dispatched, so
        // the knob must update synchronously.
        setParameter (c.index, c.normalised);
        EXPECT_EQ (knobFor (c.id).getFrameIndex(), c.expectedFrame) << c.id << " at " << c.normalised;
    }
}

TEST_F (FrameSelectionTest, InvertedTogglesDrawTheLowerFrameWhenOn)
{
    auto& e = openEditor();
    auto& power = *e.getToggles()[0];

    struct Case
    {
        bool inverted, on;
        int row;
    };
    // Inverting swaps the rows: an inverted toggle draws row 1 when on and row 0 when off, and a
    // plain one does the opposite.
    for (const auto& c : { Case { true, false, 0 }, Case { true, true, 1 }, Case { false, true, 0 }, Case { false, false, 1 } })
    {
        power.inverted = c.inverted;
        power.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_EQ (power.getRow(), c.row) << "inverted " << c.inverted << ", on " << c.on;
    }
}

// Pushed in while the mouse holds it, and while a host holds Knock On.
TEST_F (FrameSelectionTest, KnockButtonShowsItselfPushedWhileHeldOrOn)
{
    auto& knock = *openEditor().getMomentaryButtons()[0];
    ASSERT_EQ (knock.getComponentID(), "Knock");

    struct Case
    {
        bool held, hostOn;
        int row;
    };
    // Idle gives row 0; being held by the mouse or held On by the host each give the pushed row 1.
    for (const auto& c : { Case { false, false, 0 }, Case { true, false, 1 }, Case { false, true, 1 } })
    {
        // Each case sets the host value afresh, so an On left by the previous case cannot leak
        // into this one.
        setParameter (17, c.hostOn ? 1.0f : 0.0f);
        const auto event = mouseEventAt (knock, { 27.0f, 27.0f });
        if (c.held)
            knock.mouseDown (event);
        EXPECT_EQ (knock.getRow(), c.row) << "held " << c.held << ", host On " << c.hostOn;
        if (c.held)
            knock.mouseUp (event);
        // After the release the button must not count as held, so every case starts released.
        EXPECT_FALSE (knock.isHeld());
    }
}

TEST_F (FrameSelectionTest, LinkToggleDrawsOnlyTheLeftColumn)
{
    auto& link = *openEditor().getToggles()[2];
    EXPECT_EQ (link.getComponentID(), "Link");
    // Frames are 45 pixels wide and the toggle always draws column 0, the left column.
    EXPECT_EQ (link.getFrameWidth(), 45);
    EXPECT_EQ (link.getColumn(), 0);
}

TEST_F (FrameSelectionTest, SpringSelectorShowsTheSpringWhenPoweredAndUnlitWhenNot)
{
    auto& selector = openEditor().getSpringSelector();
    for (int spring = 0; spring < 6; ++spring)
    {
        // spring / 5 spreads springs 0 to 5 over normalised values 0, 0.2 up to 1; powered, the
        // selector shows that spring's frame, and switched off it shows frame 6 whatever the
        // spring.
        setParameter (6, (float) spring / 5.0f);
        setParameter (0, 1.0f);
        EXPECT_EQ (selector.getFrameIndex(), spring);
        setParameter (0, 0.0f);
        EXPECT_EQ (selector.getFrameIndex(), 6) << "spring " << spring << " switched off";
    }
}

TEST (MeterFrames, NeedleFrameFollowsTheClampedReading)
{
    VEN::ImageMeter meter ("VUNeedle_png", 128, { 0, 0, 200, 100 });
    // Readings outside [0, 1] are clamped before the frame is chosen: 1.3 gives frame 127 and a
    // stored value of 1, and 0.999 * 127 = 126.87 truncates to 126.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 1.0, 127 }, { 0.5, 63 }, { -0.25, 0 }, { 1.3, 127 }, { 0.999, 126 } };
    for (auto [reading, frame] : cases)
    {
        meter.setValue (reading);
        EXPECT_EQ (meter.getFrameIndex(), frame) << "reading " << reading;
        EXPECT_GE (meter.getValue(), 0.0);
        EXPECT_LE (meter.getValue(), 1.0);
    }
}

TEST (MeterFrames, AttachedLabelShowsTheReading)
{
    VEN::ImageMeter meter ("VUNeedle_png", 128, { 0, 0, 200, 100 });
    juce::Label label;
    meter.label = &label;
    meter.setValue (0.25);
    EXPECT_EQ (label.getText(), "0.25");

    // With textFromValue set, the label uses it; 2.0 is clamped to 1.0 first, so it reads 100 %.
    meter.textFromValue = [] (double v) { return juce::String (juce::roundToInt (v * 100)) + " %"; };
    meter.setValue (2.0);
    EXPECT_EQ (label.getText(), "100 %");
}

TEST (ImageButtonFrames, PressedFrameOnlyWhileDown)
{
    // A 46 by 108 image split into 2 frames; frame 1 is drawn only while the button is down.
    VEN::ImageButton button (juce::Image (juce::Image::ARGB, 46, 108, true), 2);
    EXPECT_EQ (button.getFrameIndex (false), 0);
    EXPECT_EQ (button.getFrameIndex (true), 1);
}

TEST_F (FrameSelectionTest, EditorFeedsTheMetersFromTheEngine)
{
    auto& e = openEditor();
    // The meter is set to 0.7 first, so the check proves that updateMeters overwrote it with the
    // engine's reading.
    e.getMeter (0)->setValue (0.7);
    e.updateMeters();
    // The engine reads 0 until it has processed audio.
    EXPECT_DOUBLE_EQ (e.getMeter (0)->getValue(), processor.getDsp()->getMeterValue (0));
}

} // namespace
} // namespace VEN::EditorTest

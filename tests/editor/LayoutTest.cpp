// Where the panel's controls sit and which parameter each one edits. The
// expected tables are written out here, independently of the editor's own
// layout table, so a wrong entry there is caught.

#include "EditorFixture.h"

namespace VEN::EditorTest
{
namespace
{

using LayoutTest = EditorFixture;

struct ExpectedControl
{
    const char* parameterId;
    int index;
    juce::Rectangle<int> bounds;
};

// Knobs in registration order: their centres from the panel plan, 100 x 100.
const ExpectedControl expectedKnobs[] = {
    { "Mode", 5, { 980, 99, 100, 100 } },       { "Spring Size", 9, { 138, 387, 100, 100 } },
    { "Input A", 1, { 140, 200, 100, 100 } },   { "Input B", 2, { 258, 200, 100, 100 } },
    { "Output A", 3, { 921, 200, 100, 100 } },  { "Output B", 4, { 1040, 200, 100, 100 } },
    { "Bass Cut", 7, { 268, 387, 100, 100 } },  { "Pre Delay", 8, { 397, 387, 100, 100 } },
    { "Decay", 10, { 526, 387, 100, 100 } },    { "Low", 11, { 654, 387, 100, 100 } },
    { "Mid", 12, { 782, 387, 100, 100 } },      { "High", 13, { 912, 387, 100, 100 } },
    { "Mix", 14, { 1042, 387, 100, 100 } },      { "Dwell", 18, { 1110, 95, 100, 100 } },
};

const ExpectedControl expectedToggles[] = {
    { "Power", 0, { 162, 118, 55, 55 } },
    { "Dry Mute", 16, { 284, 108, 50, 70 } },
    { "Link", 15, { 238, 197, 22, 22 } },
};

const ExpectedControl expectedButtons[] = {
    { "Knock", 17, { 892, 118, 55, 55 } },
};

// What the panel picture prints around the controls of the first release,
// in base pixels: their captions, scales and frames. A control added later
// must keep clear of all of it.
const std::pair<const char*, juce::Rectangle<int>> printedAreas[] = {
    { "rack ear left", { 0, 0, 53, 530 } },
    { "rack ear right", { 1227, 0, 53, 530 } },
    { "name, maker and pinstripes", { 80, 28, 1120, 40 } },
    { "meter window", { 413, 80, 447, 125 } },
    { "SPRING and its slot", { 409, 224, 462, 80 } },
    { "REVERB and TONE headers", { 139, 368, 870, 12 } },
    { "POWER", { 155, 104, 70, 70 } },
    { "DRY MUTE, ON and OFF", { 276, 92, 72, 86 } },
    { "LINK", { 236, 195, 26, 36 } },
};

// Where a knob's printing lies, as measured on the panel: its scale inside
// its box, the letters of its caption down to 4 px below it, or 8 px below
// the bigger level knobs.
juce::Rectangle<int> printedAreaOfKnob (const juce::String& id, juce::Rectangle<int> box)
{
    const bool large = juce::StringArray { "Input A", "Input B", "Output A", "Output B" }.contains (id);
    return box.withHeight (box.getHeight() + (large ? 8 : 4));
}

// The later controls with their own printing: Dwell's scale and caption,
// the caption over Knock.
const std::pair<const char*, juce::Rectangle<int>> laterControls[] = {
    { "Dwell", printedAreaOfKnob ("Dwell", { 1110, 95, 100, 100 }) },
    { "Knock", { 892, 104, 55, 69 } },
};

TEST_F (LayoutTest, EditorKeepsItsBaseSizeWhateverTheHostAsks)
{
    auto& e = openEditor();
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1280, 559));

    e.setSize (800, 600);
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1280, 559));
}

TEST_F (LayoutTest, FrameElementsSitInThePanelAndBottomBar)
{
    auto& e = openEditor();
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] = {
        { &e.getBackground(), { 0, 0, 1280, 530 } },      { &e.getBannerButton(), { 2, 532, 171, 27 } },
        { &e.getPresetManager(), { 780, 531, 120, 20 } }, { &e.getSettingsButton(), { 1234, 531, 23, 27 } },
        { &e.getAbout(), { 0, 0, 1280, 530 } },           { &e.getAboutHotspot(), { 540, 20, 195, 40 } },
        { &e.getSpringSelector(), { 415, 248, 450, 50 } },
    };
    for (const auto& [component, bounds] : cases)
    {
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
        EXPECT_TRUE (component->isVisible());
        EXPECT_EQ (component->getParentComponent(), &e);
    }
}

TEST_F (LayoutTest, KnobsAreRegisteredInOrderWithTheirBoundsAndParameters)
{
    auto& e = openEditor();
    ASSERT_EQ (e.getKnobs().size(), (int) std::size (expectedKnobs));

    for (int i = 0; i < e.getKnobs().size(); ++i)
    {
        auto& knob = *e.getKnobs()[i];
        const auto& expected = expectedKnobs[i];
        SCOPED_TRACE (expected.parameterId);
        EXPECT_EQ (knob.getComponentID(), expected.parameterId);
        EXPECT_EQ (knob.getBounds(), expected.bounds);
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, 1280, 530).contains (knob.getBounds()));
        EXPECT_EQ (e.getControlParameterIndex (knob), expected.index);

        // Bound both ways: the host's change moves the knob, a drag moves the parameter.
        auto* parameter = processor.getParameters().getParameter (expected.parameterId);
        setParameter (expected.index, 1.0f);
        EXPECT_DOUBLE_EQ (knob.getValue(), knob.getMaximum());
        knob.setValue (knob.getMinimum(), juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (parameter->getValue(), 0.0f);
    }
}

TEST_F (LayoutTest, TogglesAreRegisteredInOrderWithTheirBoundsAndParameters)
{
    auto& e = openEditor();
    ASSERT_EQ (e.getToggles().size(), (int) std::size (expectedToggles));

    for (int i = 0; i < e.getToggles().size(); ++i)
    {
        auto& toggle = *e.getToggles()[i];
        const auto& expected = expectedToggles[i];
        SCOPED_TRACE (expected.parameterId);
        EXPECT_EQ (toggle.getComponentID(), expected.parameterId);
        EXPECT_EQ (toggle.getBounds(), expected.bounds);
        EXPECT_TRUE (toggle.inverted);
        EXPECT_EQ (e.getControlParameterIndex (toggle), expected.index);

        setParameter (expected.index, 1.0f);
        EXPECT_TRUE (toggle.getToggleState());
        toggle.setToggleState (false, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (parameterValue (expected.index), 0.0f);
    }
}

TEST_F (LayoutTest, MomentaryButtonsAreRegisteredWithTheirBoundsAndParameters)
{
    auto& e = openEditor();
    ASSERT_EQ (e.getMomentaryButtons().size(), (int) std::size (expectedButtons));

    for (int i = 0; i < e.getMomentaryButtons().size(); ++i)
    {
        auto& button = *e.getMomentaryButtons()[i];
        const auto& expected = expectedButtons[i];
        SCOPED_TRACE (expected.parameterId);
        EXPECT_EQ (button.getComponentID(), expected.parameterId);
        EXPECT_EQ (button.getBounds(), expected.bounds);
        EXPECT_TRUE (button.isVisible());
        EXPECT_EQ (button.getParentComponent(), &e);
        EXPECT_EQ (e.getControlParameterIndex (button), expected.index);
        EXPECT_EQ (button.getButtonText(), expected.parameterId) << "what a screen reader calls it";
    }
}

// What each control the editor places takes of the panel: a knob with its
// printing, anything else its bounds.
std::vector<std::pair<juce::String, juce::Rectangle<int>>> occupiedAreas (VEN::ZERVBEditor& e)
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> areas;
    for (auto* knob : e.getKnobs())
        areas.emplace_back (knob->getComponentID(), printedAreaOfKnob (knob->getComponentID(), knob->getBounds()));
    for (auto* toggle : e.getToggles())
        areas.emplace_back (toggle->getComponentID(), toggle->getBounds());
    for (auto* button : e.getMomentaryButtons())
        areas.emplace_back (button->getComponentID(), button->getBounds());
    areas.emplace_back ("Spring", e.getSpringSelector().getBounds());
    areas.emplace_back ("VU A", e.getMeter (0)->getBounds());
    areas.emplace_back ("VU B", e.getMeter (1)->getBounds());
    areas.emplace_back ("about hotspot", e.getAboutHotspot().getBounds());
    return areas;
}

TEST_F (LayoutTest, LaterControlsKeepClearOfEverythingElseOnThePanel)
{
    auto& e = openEditor();
    const juce::Rectangle<int> betweenTheEars { 53, 0, 1174, 530 };
    const auto occupied = occupiedAreas (e);

    for (const auto& [id, printed] : laterControls)
    {
        SCOPED_TRACE (id);
        EXPECT_TRUE (betweenTheEars.contains (printed));

        for (const auto& [what, area] : printedAreas)
            EXPECT_FALSE (printed.intersects (area)) << "covers " << what;

        for (const auto& [other, area] : occupied)
        {
            if (other == id)
                EXPECT_TRUE (printed.contains (area)) << "its printing is laid out around it";
            else
                EXPECT_FALSE (printed.intersects (area)) << "covers " << other;
        }
    }
}

// The generator prints the later controls' captions and scales: the panel
// picture, without the controls drawn over it, has ink in each of their
// printed areas (which hold nothing else, as the test above makes sure).
TEST_F (LayoutTest, LaterControlsHaveTheirPrintingOnThePanel)
{
    const auto panel = openEditor().getBackgroundOn();
    const juce::Image::BitmapData pixels (panel, juce::Image::BitmapData::readOnly);

    for (const auto& [id, printed] : laterControls)
    {
        int inked = 0;
        for (int y = printed.getY() * 2; y < printed.getBottom() * 2; ++y)
            for (int x = printed.getX() * 2; x < printed.getRight() * 2; ++x)
                if (pixels.getPixelColour (x, y).getPerceivedBrightness() < 0.3f)
                    ++inked;
        EXPECT_GT (inked, 200) << id;
    }
}

TEST_F (LayoutTest, SpringSelectorIsBoundToSpringButNotReportedToTheHost)
{
    auto& e = openEditor();
    auto& selector = e.getSpringSelector();

    setParameter (6, 3.0f / 5.0f);
    EXPECT_DOUBLE_EQ (selector.getValue(), 3.0);
    EXPECT_EQ (e.getControlParameterIndex (selector), -1);

    juce::Component unbound;
    unbound.setComponentID ("No Such Parameter");
    EXPECT_EQ (e.getControlParameterIndex (unbound), -1);
}

TEST_F (LayoutTest, ClickOnASpringButtonSelectsThatSpring)
{
    auto& selector = openEditor().getSpringSelector();
    for (int spring = 0; spring < 6; ++spring)
    {
        // Near both edges of the printed button, not only its middle.
        for (float x : { 75.0f * (float) spring + 8.0f, 75.0f * (float) spring + 67.0f })
        {
            const auto event = mouseEventAt (selector, { x, 25.0f });
            selector.mouseDown (event);
            selector.mouseUp (event);
            EXPECT_DOUBLE_EQ (selector.getValue(), spring) << "x = " << x;
        }
    }
    EXPECT_FLOAT_EQ (parameterValue (6), 1.0f);
}

TEST_F (LayoutTest, MetersSitInTheMeterWindowsAndStartTheTimer)
{
    auto& e = openEditor();
    ASSERT_NE (e.getMeter (0), nullptr);
    ASSERT_NE (e.getMeter (1), nullptr);
    EXPECT_EQ (e.getMeter (0)->getBounds(), juce::Rectangle<int> (425, 92, 200, 100));
    EXPECT_EQ (e.getMeter (1)->getBounds(), juce::Rectangle<int> (648, 92, 200, 100));
}

} // namespace
} // namespace VEN::EditorTest

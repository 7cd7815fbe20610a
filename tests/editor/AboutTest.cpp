// The about page: hidden at start, brought forward by the name on the panel
// or the menu, sent back by a click, and blocking the controls meanwhile.
// Clicks go through the editor's window, so JUCE's hit testing is tested.

#include "EditorFixture.h"

namespace VEN::EditorTest
{
namespace
{

    using AboutTest = EditorFixture;

    bool aboutIsInFront (VEN::ZERVBEditor& e)
    {
        return e.getIndexOfChildComponent (&e.getAbout()) == e.getNumChildComponents() - 1;
    }

    TEST_F (AboutTest, FreshEditorShowsThePanel)
    {
        auto& e = openEditor();
        EXPECT_TRUE (e.getAbout().isVisible());
        EXPECT_EQ (e.getIndexOfChildComponent (&e.getAbout()), 0);
    }

    TEST_F (AboutTest, NameOnThePanelShowsItAndAClickAnywhereHidesIt)
    {
        auto& e = openEditor();
        dragInWindow (e, { 637, 40 }, { 637, 40 });
        EXPECT_TRUE (aboutIsInFront (e));

        dragInWindow (e, { 1000, 400 }, { 1000, 400 });
        EXPECT_FALSE (aboutIsInFront (e));

        // Also on the version label.
        e.getMenu().handleMenuResult (VEN::menuAbout);
        EXPECT_TRUE (aboutIsInFront (e));
        dragInWindow (e, e.getAbout().getVersionLabel().getBounds().getCentre(),
                      e.getAbout().getVersionLabel().getBounds().getCentre());
        EXPECT_FALSE (aboutIsInFront (e));
    }

    TEST_F (AboutTest, KnobsBeneathItDoNotMove)
    {
        auto& e = openEditor();
        auto& mix = *e.getKnobs()[12];
        const auto centre = mix.getBounds().getCentre();
        const double before = mix.getValue();

        e.getMenu().handleMenuResult (VEN::menuAbout);
        dragInWindow (e, centre, centre.translated (0, -60));
        EXPECT_DOUBLE_EQ (mix.getValue(), before);

        // That click sent the page back; now the same drag moves the knob.
        EXPECT_FALSE (aboutIsInFront (e));
        dragInWindow (e, centre, centre.translated (0, -60));
        EXPECT_GT (mix.getValue(), before);
    }

    TEST_F (AboutTest, VersionLabelSitsClearOfTheArtwork)
    {
        auto& label = openEditor().getAbout().getVersionLabel();
        EXPECT_EQ (label.getText(), "VERSION 3.0.0 BUILD 336");
        EXPECT_EQ (label.getPosition(), juce::Point<int> (95, 35));
        EXPECT_EQ (label.getHeight(), 14);
        EXPECT_EQ (label.getFont().getTypefaceName(), "Source Sans Pro");
        EXPECT_GE (label.getWidth(), label.getFont().getStringWidth (label.getText()));
    }

} // namespace
} // namespace VEN::EditorTest

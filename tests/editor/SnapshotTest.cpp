// Renders the whole editor as a host would show it and keeps the pictures as
// test artefacts (in the build tree, see CMakeLists.txt). Every control's
// area must actually show something.

#include "EditorFixture.h"

namespace VEN::EditorTest
{
namespace
{

    using SnapshotTest = EditorFixture;

    // Mean and standard deviation of perceived brightness, each between 0 and 1.
    struct Tone
    {
        float mean, spread;
    };

    // Mean and spread of the brightness over an area of the picture.
    Tone toneOf (const juce::Image& image, juce::Rectangle<int> area)
    {
        double sum = 0.0, sumSquares = 0.0;
        int count = 0;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const double v = pixels.getPixelColour (x, y).getPerceivedBrightness();
                sum += v;
                sumSquares += v * v;
                ++count;
            }
        const double mean = sum / count;
        // The variance is taken as the mean of squares less the square of the mean; rounding can
        // push that slightly below zero, hence the clamp before the square root.
        return { (float) mean, (float) std::sqrt (std::max (0.0, sumSquares / count - mean * mean)) };
    }

    // Gathers each control's name and bounds in editor coordinates: knobs, toggles and momentary
    // buttons under their component IDs, the remaining controls under fixed names.
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> controlAreas (VEN::ZERVBEditor& e)
    {
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> areas;
        for (auto* knob : e.getKnobs())
            areas.emplace_back (knob->getComponentID(), knob->getBounds());
        for (auto* toggle : e.getToggles())
            areas.emplace_back (toggle->getComponentID(), toggle->getBounds());
        for (auto* button : e.getMomentaryButtons())
            areas.emplace_back (button->getComponentID(), button->getBounds());
        areas.emplace_back ("Spring", e.getSpringSelector().getBounds());
        areas.emplace_back ("VU A", e.getMeter (0)->getBounds());
        areas.emplace_back ("VU B", e.getMeter (1)->getBounds());
        areas.emplace_back ("banner", e.getBannerButton().getBounds());
        areas.emplace_back ("settings", e.getSettingsButton().getBounds());
        areas.emplace_back ("presets", e.getPresetManager().getBounds());
        return areas;
    }

    juce::Image snapshot (VEN::ZERVBEditor& e, float scale, const char* fileName)
    {
        // Renders at the given scale with child components clipped to the editor, so the image is
        // the editor's size times scale.
        const auto image = e.createComponentSnapshot (e.getLocalBounds(), true, scale);
        const juce::File folder (ZERVB_SNAPSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (fileName);
        // JUCE's FileOutputStream writes after any existing content, so the old picture is deleted
        // first to keep the PNG whole.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return image;
    }

    void expectEveryControlVisible (VEN::ZERVBEditor& e, const juce::Image& image, float scale)
    {
        for (const auto& [name, area] : controlAreas (e))
        {
            // Areas are in editor units, so they are scaled like the picture: at scale 2, a 50 by
            // 50 control at (100, 40) is read as 100 by 100 at (200, 80).
            const auto tone = toneOf (image, (area.toFloat() * scale).toNearestInt());
            // A spread above 0.02 means the area is not one flat shade.
            EXPECT_GT (tone.spread, 0.02f) << name << " looks blank";
        }
    }

    TEST_F (SnapshotTest, DefaultPanel)
    {
        auto& e = openEditor();
        const auto image = snapshot (e, 1.0f, "editor-default.png");
        // At scale 1 the picture is the editor's own 1280 by 559.
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1280, 559));
        expectEveryControlVisible (e, image, 1.0f);
    }

    TEST_F (SnapshotTest, PoweredOffPanelIsDarker)
    {
        auto& e = openEditor();
        const auto on = snapshot (e, 1.0f, "editor-default.png");
        setParameter (0, 0.0f);
        const auto off = snapshot (e, 1.0f, "editor-power-off.png");

        expectEveryControlVisible (e, off, 1.0f);
        // The top 530 rows must come out at least 20% darker on average once index 0 is set to 0.
        const juce::Rectangle<int> panel (0, 0, 1280, 530);
        EXPECT_LT (toneOf (off, panel).mean, toneOf (on, panel).mean * 0.8f);
        // The spring buttons all go out.
        const auto selector = e.getSpringSelector().getBounds();
        EXPECT_LT (toneOf (off, selector).mean, toneOf (on, selector).mean);
    }

    // Held, the Knock button's cap sits deeper and out of the light.
    TEST_F (SnapshotTest, HeldKnockButtonLooksPushedIn)
    {
        auto& e = openEditor();
        auto& knock = *e.getMomentaryButtons()[0];
        const auto area = knock.getBounds();
        const auto atRest = snapshot (e, 1.0f, "editor-default.png");

        // (27, 27) is in the button's own coordinates; mouseDown and mouseUp are called directly,
        // so the held picture is taken between them.
        const auto event = mouseEventAt (knock, { 27.0f, 27.0f });
        knock.mouseDown (event);
        const auto held = snapshot (e, 1.0f, "editor-knock-held.png");
        knock.mouseUp (event);

        expectEveryControlVisible (e, held, 1.0f);
        EXPECT_LT (toneOf (held, area).mean, toneOf (atRest, area).mean - 0.01f);
        // Exact equality: after release, the area's brightness comes back to the very same mean as
        // before the press.
        EXPECT_EQ (toneOf (snapshot (e, 1.0f, "editor-default.png"), area).mean, toneOf (atRest, area).mean)
            << "let go, it is at rest again";
    }

    TEST_F (SnapshotTest, DoubleScalePanel)
    {
        auto& e = openEditor();
        const auto image = snapshot (e, 2.0f, "editor-200.png");
        // At scale 2 both sides double, giving 2560 by 1118.
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 2560, 1118));
        expectEveryControlVisible (e, image, 2.0f);
    }

} // namespace
} // namespace VEN::EditorTest

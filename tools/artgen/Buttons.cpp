/*
 * Draws button strips of two frames stacked vertically, normal ink on top and lit amber ink below,
 * plus the three-ring mark that the about page also uses. twoFrameStrip gives each frame its own
 * saved state, origin, clip and 2× scale. Each drawing lambda therefore works in logical units
 * within a frame of half the pixel size.
 */
#include "Buttons.h"

#include "Drawing.h"
#include "Palette.h"

namespace VEN::ArtGen
{

namespace
{

    const juce::Colour normalInk { 0xffb8b5ae };

    template <typename Draw>
    juce::Image twoFrameStrip (int width, int frameHeight, Draw&& draw)
    {
        auto strip = makeImage (width, frameHeight * 2);
        juce::Graphics g (strip);
        for (int frame = 0; frame < 2; ++frame)
        {
            // The state is restored after each frame so origins and transforms do not pile up.
            juce::Graphics::ScopedSaveState state (g);
            // Frame 1 is shifted down by one frame height, and the clip stops strokes from
            // spilling into the other frame.
            g.setOrigin (0, frame * frameHeight);
            g.reduceClipRegion (0, 0, width, frameHeight);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            draw (g, frame == 1 ? Palette::amberLit : normalInk);
        }
        return strip;
    }

} // namespace

void drawVennMark (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float thickness)
{
    g.setColour (colour);
    for (int i = 0; i < 3; ++i)
    {
        // The circle centres sit at 0°, 120° and 240°, half a radius out; each circle's radius is
        // 0.8 × radius, so the rings overlap.
        const auto c = polar (centre, radius * 0.5f, juce::MathConstants<float>::twoPi * (float) i / 3.0f);
        g.drawEllipse (juce::Rectangle<float> (radius * 1.6f, radius * 1.6f).withCentre (c), thickness);
    }
}

juce::Image drawBannerStrip (const Fonts& fonts)
{
    // The strip is 342 × 54 pixels, so each frame is 171 × 27 logical units, and y 13.5 is the
    // frame's vertical middle.
    return twoFrameStrip (342, 54, [&] (juce::Graphics& g, juce::Colour ink) {
        drawVennMark (g, { 14.0f, 13.5f }, 8.0f, ink, 1.2f);
        const auto font = Fonts::make (fonts.bold, 15.0f, 0.32f);
        g.setColour (ink);
        g.setFont (font);
        g.drawText ("VENNFIELD", juce::Rectangle<float> (30.0f, 4.0f, 140.0f, 20.0f), juce::Justification::centredLeft, false);
    });
}

juce::Image drawSettingsStrip()
{
    return twoFrameStrip (46, 54, [] (juce::Graphics& g, juce::Colour ink) {
        const juce::Point<float> centre { 11.5f, 13.5f };
        constexpr int teeth = 8;
        juce::Path gear;
        // There are 32 vertices, four per tooth: positions 1 and 2 of each group lie on the outer
        // radius of 8.5 and positions 0 and 3 on 6.4, giving flat-topped teeth.
        for (int i = 0; i < teeth * 4; ++i)
        {
            const float a = juce::MathConstants<float>::twoPi * ((float) i - 0.5f) / (float) (teeth * 4);
            const bool outer = (i % 4) == 1 || (i % 4) == 2;
            const auto p = polar (centre, outer ? 8.5f : 6.4f, a);
            if (i == 0)
                gear.startNewSubPath (p);
            else
                gear.lineTo (p);
        }
        gear.closeSubPath();
        gear.addEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (centre));
        // Even-odd filling turns the 6-unit circle into a hole through the gear.
        gear.setUsingNonZeroWinding (false);
        g.setColour (ink);
        g.fillPath (gear);
    });
}

} // namespace VEN::ArtGen

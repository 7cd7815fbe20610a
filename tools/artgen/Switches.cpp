/*
 * Draws the filmstrip images for the panel's toggles and push buttons, with frames stacked top to
 * bottom and painted at twice the size of the drawing coordinates. toggleStrip supplies the
 * two-row layout and each frame's origin, clip and 2x scale. It hands each frame to a lambda with
 * the on state and column. The lamp, bat toggle, push button and link button lambdas share
 * drawChromeRing and drawJewel. The spring selector builds its own frames: one per lit choice,
 * plus switched-off ones.
 */
#include "Switches.h"

#include "Drawing.h"
#include "Palette.h"

namespace VEN::ArtGen
{

namespace
{

    // Every frame is painted in half-size units and scaled up, so a 110 pixel frame is 55 units
    // across with its centre at 27.5.
    constexpr float scale = 2.0f;

    // Draws `draw(g, on)` into each row (and column) of a toggle strip.
    template <typename Draw>
    juce::Image toggleStrip (int frameWidth, int frameHeight, int columns, Draw&& draw)
    {
        // Columns sit side by side and the two rows stack, so a 45 by 45 frame with two columns
        // makes a 90 by 90 image.
        auto strip = makeImage (frameWidth * columns, frameHeight * 2);
        juce::Graphics g (strip);
        for (int column = 0; column < columns; ++column)
        {
            for (int row = 0; row < 2; ++row)
            {
                // The saved state is restored after each pass, so origin, clip and scale never
                // accumulate from one frame to the next, and no frame draws into its neighbour.
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (column * frameWidth, row * frameHeight);
                g.reduceClipRegion (0, 0, frameWidth, frameHeight);
                g.addTransform (juce::AffineTransform::scale (scale));
                // Row 0 is passed as off and row 1 as on.
                draw (g, row == 1, column);
            }
        }
        return strip;
    }

    void drawChromeRing (juce::Graphics& g, juce::Rectangle<float> area, float width)
    {
        // The outer disc shades light to dark toward the bottom right. The inner disc, smaller by
        // the ring width, shades the reverse way. Only a rim of the first gradient stays visible,
        // and it reads as a bevel.
        g.setGradientFill (juce::ColourGradient (Palette::chromeLight, area.getTopLeft(), Palette::chromeDark,
                                                 area.getBottomRight(), false));
        g.fillEllipse (area);
        g.setGradientFill (juce::ColourGradient (Palette::chromeDark, area.getTopLeft(), Palette::chromeLight,
                                                 area.getBottomRight(), false));
        g.fillEllipse (area.reduced (width));
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawEllipse (area, 0.5f);
    }

    // A faceted glass jewel: a ring of facets around a flat table.
    void drawJewel (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit)
    {
        // Each facet is a quadrilateral between the full radius and 0.55 of it, spanning 30
        // degrees.
        constexpr int facets = 12;
        for (int i = 0; i < facets; ++i)
        {
            const float a0 = juce::MathConstants<float>::twoPi * (float) i / facets;
            const float a1 = juce::MathConstants<float>::twoPi * (float) (i + 1) / facets;
            juce::Path facet;
            facet.startNewSubPath (polar (centre, radius, a0));
            facet.lineTo (polar (centre, radius, a1));
            facet.lineTo (polar (centre, radius * 0.55f, a1));
            facet.lineTo (polar (centre, radius * 0.55f, a0));
            facet.closeSubPath();
            // The shade follows the cosine of the facet's angle. It ranges from 0.5 to 1.0
            // brightness around the ring, giving the facets a fixed direction of light.
            const float shade = 0.75f + 0.25f * std::cos (a0 + 2.2f);
            g.setColour (colour.withMultipliedBrightness (shade));
            g.fillPath (facet);
            g.setColour (juce::Colours::black.withAlpha (0.25f));
            g.strokePath (facet, juce::PathStrokeType (0.3f));
        }

        juce::Path table;
        // The flat table is the twelve-sided polygon through the facets' inner corners, so it
        // fills exactly the hole the facet ring leaves.
        for (int i = 0; i < facets; ++i)
        {
            const auto p = polar (centre, radius * 0.55f, juce::MathConstants<float>::twoPi * (float) i / facets);
            if (i == 0)
                table.startNewSubPath (p);
            else
                table.lineTo (p);
        }
        table.closeSubPath();
        g.setColour (colour.withMultipliedBrightness (lit ? 1.15f : 0.9f));
        g.fillPath (table);

        // When lit, a radial glow from the amber core fades to transparent at the jewel's rim,
        // over both table and facets.
        if (lit)
        {
            g.setGradientFill (juce::ColourGradient (Palette::amberCore, centre, colour.withAlpha (0.0f),
                                                     centre.translated (radius, 0.0f), true));
            g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        }

        g.setColour (juce::Colours::white.withAlpha (lit ? 0.7f : 0.45f));
        g.fillEllipse (juce::Rectangle<float> (radius * 0.45f, radius * 0.3f).withCentre (centre.translated (-radius * 0.35f, -radius * 0.45f)));
    }

} // namespace

juce::Image drawPowerLampStrip()
{
    return toggleStrip (110, 110, 1, [] (juce::Graphics& g, bool on, int) {
        const juce::Point<float> centre { 27.5f, 27.5f };

        // The red glow is 55 units wide, the whole frame, and fades to nothing 27.5 units out,
        // right at the frame's edge.
        if (on)
        {
            g.setGradientFill (juce::ColourGradient (Palette::lampRedLit.withAlpha (0.55f), centre,
                                                     Palette::lampRedLit.withAlpha (0.0f), centre.translated (27.5f, 0.0f), true));
            g.fillEllipse (juce::Rectangle<float> (55.0f, 55.0f).withCentre (centre));
        }

        juce::Path bezel;
        bezel.addEllipse (juce::Rectangle<float> (40.0f, 40.0f).withCentre (centre));
        drawSoftShadow (g, bezel, juce::Colours::black.withAlpha (0.4f), 2.5f, { 0.8f, 1.8f });
        // The 40 unit bezel with a 4 unit rim leaves a 32 unit hole, which the 29 unit jewel
        // nearly fills.
        drawChromeRing (g, juce::Rectangle<float> (40.0f, 40.0f).withCentre (centre), 4.0f);
        drawJewel (g, centre, 14.5f, on ? Palette::lampRedLit : Palette::lampRedOff, on);
    });
}

juce::Image drawBatToggleStrip()
{
    return toggleStrip (100, 140, 1, [] (juce::Graphics& g, bool on, int) {
        const juce::Point<float> centre { 25.0f, 35.0f };

        // Hex nut and threaded bushing.
        juce::Path nut;
        for (int i = 0; i < 6; ++i)
        {
            // Corners start at 30 degrees and step by 60, putting six corners at radius 13 around
            // the bushing.
            const auto p = polar (centre, 13.0f, juce::MathConstants<float>::pi / 6.0f + juce::MathConstants<float>::twoPi * (float) i / 6.0f);
            if (i == 0)
                nut.startNewSubPath (p);
            else
                nut.lineTo (p);
        }
        nut.closeSubPath();
        drawSoftShadow (g, nut, juce::Colours::black.withAlpha (0.4f), 2.5f, { 0.8f, 1.8f });
        g.setGradientFill (juce::ColourGradient (Palette::chromeLight, centre.translated (-12.0f, -12.0f),
                                                 Palette::chromeDark, centre.translated (12.0f, 12.0f), false));
        g.fillPath (nut);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (nut, juce::PathStrokeType (0.5f));
        // The threaded bushing is a thin chrome ring 15 units wide with a dark 8 unit bore where
        // the handle enters.
        drawChromeRing (g, juce::Rectangle<float> (15.0f, 15.0f).withCentre (centre), 1.5f);
        g.setColour (juce::Colour (0xff202224));
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (centre));

        // The bat handle: tapered, with a ball end, up for on and down for off.
        const float direction = on ? -1.0f : 1.0f;
        // The frame is 70 units tall with the pivot at 35, so the tip lands at 8 when on and 62
        // when off. The 9 unit ball then spans 3.5 to 66.5, inside the frame.
        const auto tip = centre.translated (0.0f, direction * 27.0f);
        juce::Path handle;
        // The shaft widens from 5.2 units at the pivot to 7.2 at the tip. The ball is a second
        // sub-path of the same path, so shadow, fill and outline treat shaft and ball as one
        // shape.
        handle.startNewSubPath (centre.translated (-2.6f, 0.0f));
        handle.lineTo (tip.translated (-3.6f, 0.0f));
        handle.lineTo (tip.translated (3.6f, 0.0f));
        handle.lineTo (centre.translated (2.6f, 0.0f));
        handle.closeSubPath();
        handle.addEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (tip));

        drawSoftShadow (g, handle, juce::Colours::black.withAlpha (0.45f), 2.0f, { 2.0f, 3.0f });
        // The gradient runs across the shaft with a bright band near its middle, so the flat shape
        // reads as a round rod. It is anchored at the pivot, so it is the same for both positions.
        juce::ColourGradient cylinder (Palette::chromeDark, centre.translated (-4.5f, 0.0f), Palette::chromeDark,
                                       centre.translated (4.5f, 0.0f), false);
        cylinder.addColour (0.35, Palette::chromeLight);
        cylinder.addColour (0.55, juce::Colour (0xffb9bdc1));
        g.setGradientFill (cylinder);
        g.fillPath (handle);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.strokePath (handle, juce::PathStrokeType (0.4f));
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.fillEllipse (juce::Rectangle<float> (2.6f, 2.0f).withCentre (tip.translated (-1.5f, -1.5f)));
    });
}

juce::Image drawPushButtonStrip()
{
    return toggleStrip (110, 110, 1, [] (juce::Graphics& g, bool pushed, int) {
        const juce::Point<float> centre { 27.5f, 27.5f };
        const auto bezelArea = juce::Rectangle<float> (40.0f, 40.0f).withCentre (centre);

        juce::Path bezel;
        bezel.addEllipse (bezelArea);
        drawSoftShadow (g, bezel, juce::Colours::black.withAlpha (0.4f), 2.5f, { 0.8f, 1.8f });
        drawChromeRing (g, bezelArea, 4.0f);

        // The well the cap travels in; its upper rim shades a pushed cap.
        const auto well = bezelArea.reduced (4.0f);
        g.setColour (Palette::bezel);
        g.fillEllipse (well);

        // Pushed, the cap sits deeper: lower, a little smaller and out of
        // the light, with no shadow of its own left on the well.
        const float radius = pushed ? 12.2f : 13.0f;
        const auto cap = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre.translated (0.0f, pushed ? 1.0f : -0.6f));
        if (! pushed)
        {
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.fillEllipse (cap.translated (0.5f, 1.6f));
        }

        // The 0.78 factor darkens both ends of the cap gradient and, later, the red ring.
        const float light = pushed ? 0.78f : 1.0f;
        g.setGradientFill (juce::ColourGradient (Palette::ivory.withMultipliedBrightness (light), cap.getTopLeft(),
                                                 juce::Colour (0xffa49a80).withMultipliedBrightness (light), cap.getBottomRight(), false));
        g.fillEllipse (cap);

        // A shallow dish for the finger, lit from the top left like the rest
        // of the panel, so its lower right catches the light.
        const auto dish = cap.reduced (radius * 0.28f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.16f), dish.getTopLeft(),
                                                 juce::Colours::white.withAlpha (pushed ? 0.1f : 0.3f), dish.getBottomRight(), false));
        g.fillEllipse (dish);

        g.setColour (Palette::inkRed.withMultipliedBrightness (light));
        g.drawEllipse (cap.reduced (2.2f), 0.9f);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawEllipse (cap, 0.6f);

        // This is drawn after the cap so it lies over it. The shadow fades from 55 % black at the
        // well's top edge to clear 9 units down, so only the upper part of a sunken cap is shaded.
        if (pushed)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), well.getCentreX(), well.getY(),
                                                     juce::Colours::transparentBlack, well.getCentreX(), well.getY() + 9.0f, false));
            g.fillEllipse (well);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            g.fillEllipse (juce::Rectangle<float> (radius * 0.5f, radius * 0.3f).withCentre (cap.getCentre().translated (-radius * 0.4f, -radius * 0.55f)));
        }
    });
}

juce::Image drawLinkButtonStrip()
{
    return toggleStrip (45, 45, 2, [] (juce::Graphics& g, bool on, int column) {
        // The 45 pixel frame is 22.5 units, and trimming 1.5 from each side leaves a 19.5 unit
        // key.
        const auto area = juce::Rectangle<float> (0.0f, 0.0f, 22.5f, 22.5f).reduced (1.5f);
        // The column only changes the key's top colour, while the LED's look comes from the row,
        // so the image holds all four combinations.
        const bool pressed = column == 1;

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRoundedRectangle (area.translated (0.4f, 0.9f), 2.5f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (pressed ? 0xff3b3a38 : 0xff4a4845), area.getTopLeft(),
                                                 juce::Colour (0xff151414), area.getBottomRight(), false));
        g.fillRoundedRectangle (area, 2.5f);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawRoundedRectangle (area.reduced (0.6f), 2.0f, 0.5f);

        const auto led = juce::Rectangle<float> (7.0f, 7.0f).withCentre (area.getCentre());
        if (on)
        {
            // The glow disc is 15 units across, while its gradient reaches zero 8 units from the
            // centre, just past the disc's edge.
            g.setGradientFill (juce::ColourGradient (Palette::amberLit.withAlpha (0.7f), led.getCentre(),
                                                     Palette::amberLit.withAlpha (0.0f), led.getCentre().translated (8.0f, 0.0f), true));
            g.fillEllipse (led.expanded (4.0f));
        }
        g.setColour (on ? Palette::amberLit : juce::Colour (0xff4a3414));
        g.fillEllipse (led);
        g.setColour (on ? Palette::amberCore : juce::Colours::white.withAlpha (0.25f));
        // A smaller disc offset up and left is the LED's hot spot when on, and a glint on the dark
        // lens when off.
        g.fillEllipse (led.reduced (2.2f).translated (-0.6f, -0.6f));
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (led, 0.4f);
    });
}

// Frames stack at 900 by 100 pixels, which is 450 by 50 units after the 2x scale. The buttons
// share that width equally: with six choices each slot is 75 units wide before a 3 unit inset on
// each side.
juce::Image drawSpringSelectorStrip (const Fonts& fonts, int frames, int choices)
{
    constexpr int frameWidth = 900, frameHeight = 100;
    auto strip = makeImage (frameWidth, frameHeight * frames, true);
    juce::Graphics g (strip);
    const float buttonWidth = 450.0f / (float) choices;
    const auto letterFont = Fonts::make (fonts.bold, 20.0f);

    for (int frame = 0; frame < frames; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, frame * frameHeight);
        g.reduceClipRegion (0, 0, frameWidth, frameHeight);
        g.addTransform (juce::AffineTransform::scale (scale));

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff050505), 0.0f, 0.0f, juce::Colour (0xff1d1c1b), 0.0f, 50.0f, false));
        g.fillRect (0.0f, 0.0f, 450.0f, 50.0f);

        // The frames after the lit ones are the switched-off look: no
        // backlight, so the keys sit darker, like the rest of the panel.
        const bool switchedOff = frame >= choices;

        // Frame f lights button f, so frames 0 to choices-1 each show one choice lit. From frame
        // index choices onward no button matches, none is lit, and all keys take the dimmed ivory.
        for (int button = 0; button < choices; ++button)
        {
            const bool lit = button == frame;
            auto key = juce::Rectangle<float> (buttonWidth * (float) button, 0.0f, buttonWidth, 50.0f).reduced (3.0f, 4.0f);
            // A lit key sits 1.2 units lower and casts a shorter shadow, 0.6 instead of 2 units,
            // so it looks pressed in.
            if (lit)
                key = key.translated (0.0f, 1.2f);

            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.fillRoundedRectangle (key.translated (0.0f, lit ? 0.6f : 2.0f), 3.0f);

            const auto unlitTop = switchedOff ? Palette::ivory.withMultipliedBrightness (0.62f) : Palette::ivory;
            const auto unlitBottom = juce::Colour (0xffb4ab93).withMultipliedBrightness (switchedOff ? 0.62f : 1.0f);
            juce::ColourGradient face (lit ? Palette::amberCore : unlitTop, key.getTopLeft(),
                                       lit ? Palette::amberLit : unlitBottom, key.getBottomLeft(), false);
            g.setGradientFill (face);
            g.fillRoundedRectangle (key, 3.0f);

            if (lit)
            {
                // The white glow centred on the lit key fades out over 45 % of the slot width.
                g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.85f), key.getCentre(),
                                                         juce::Colours::white.withAlpha (0.0f), key.getCentre().translated (buttonWidth * 0.45f, 0.0f), true));
                g.fillRoundedRectangle (key, 3.0f);
            }

            g.setColour (juce::Colours::white.withAlpha (lit ? 0.6f : 0.5f));
            g.drawLine (key.getX() + 3.0f, key.getY() + 1.0f, key.getRight() - 3.0f, key.getY() + 1.0f, 0.8f);
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.drawRoundedRectangle (key, 3.0f, 0.6f);

            // Letters count up from 'A' by button index, so six choices give A to F.
            const juce::String letter = juce::String::charToString ((juce::juce_wchar) ('A' + button));
            drawText (g, letter, letterFont, key.getCentre().translated (0.0f, 0.5f),
                      lit ? juce::Colour (0xff5a2200) : juce::Colour (0xff3a372f));
        }
    }
    return strip;
}

} // namespace VEN::ArtGen

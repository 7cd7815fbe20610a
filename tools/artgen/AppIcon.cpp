/*
 * Draws the application icon directly at the requested pixel size, with no scale transform. It
 * draws a rounded aluminium tile inset by a sixteenth of the size, an outline, and an inner
 * highlight bevel from bevelFrom up. Inside are a dark window holding a coil, a glowing lamp, and
 * three screws from screwsFrom up. The two thresholds choose which details appear and how many
 * coil turns there are. drawCoil sorts each turn's segments into a near path and a far path, so
 * the far half is stroked dim first and the near half is laid over it with a gradient.
 */
#include "AppIcon.h"

#include "Drawing.h"
#include "Palette.h"

namespace VEN::ArtGen
{

namespace
{

    // Sizes from which the finer parts are worth their pixels.
    constexpr int screwsFrom = 64;
    // Both thresholds are compared against the icon's side length in pixels.
    constexpr int bevelFrom = 32;

    // A spring seen from the side: loops advancing along the window, the near
    // half of each turn bright, the far half dim.
    void drawCoil (juce::Graphics& g, juce::Rectangle<float> area, int turns, float thickness)
    {
        constexpr int stepsPerTurn = 48;
        const float radius = area.getHeight() * 0.5f;
        // lean is each loop's horizontal radius, 35% of the spacing between turns; travel leaves
        // out 2 × lean so the outermost loop edges stay inside area. For example, width 100 with 7
        // turns gives lean 5 and travel 90.
        const float lean = area.getWidth() / (float) turns * 0.35f;
        const float travel = area.getWidth() - 2.0f * lean;

        juce::Path nearSide, farSide;
        // Each step becomes its own two-point subpath so it can go to either side. The loop stops
        // one step short because each segment ends at point (i + 1).
        for (int i = 0; i < turns * stepsPerTurn; ++i)
        {
            auto point = [&] (int step) {
                const float t = (float) step / (float) (turns * stepsPerTurn);
                const float angle = juce::MathConstants<float>::twoPi * (float) step / (float) stepsPerTurn;
                return juce::Point<float> (area.getX() + lean + travel * t + lean * std::cos (angle),
                                           area.getCentreY() + radius * std::sin (angle));
            };
            // The side is chosen by the cosine at the segment's middle angle; a positive cosine,
            // the half of the loop to the right of its centre, counts as near.
            const float angle = juce::MathConstants<float>::twoPi * ((float) i + 0.5f) / (float) stepsPerTurn;
            auto& side = std::cos (angle) > 0.0f ? nearSide : farSide;
            side.startNewSubPath (point (i));
            side.lineTo (point (i + 1));
        }

        // Curved joins and rounded caps hide the seams between the many separate segments.
        const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        // The far side is stroked first so the near side covers it where they cross.
        g.setColour (Palette::chromeDark);
        g.strokePath (farSide, stroke);
        g.setGradientFill (juce::ColourGradient (Palette::chromeLight, area.getTopLeft(), Palette::aluminiumDark,
                                                 area.getBottomLeft(), false));
        g.strokePath (nearSide, stroke);
    }

} // namespace

juce::Image drawAppIcon (int size)
{
    auto image = makeImage (size, size);
    juce::Graphics g (image);
    const float s = (float) size;

    // The tile leaves the margin the hicolor theme's icons keep.
    const auto tile = juce::Rectangle<float> (s, s).reduced (s / 16.0f);
    const float corner = tile.getWidth() * 0.18f;
    g.setGradientFill (juce::ColourGradient (Palette::aluminiumLight, tile.getTopLeft(), Palette::aluminiumDark,
                                             tile.getBottomLeft(), false));
    g.fillRoundedRectangle (tile, corner);

    // The line width is a sixty-fourth of the size but never below 1 pixel; at 256 pixels it is 4.
    const float line = juce::jmax (1.0f, s / 64.0f);
    if (size >= bevelFrom)
    {
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        // The bevel sits 1.5 line widths inside the edge, with its corner shrunk by one line width
        // so it follows the outer curve.
        g.drawRoundedRectangle (tile.reduced (line * 1.5f), corner - line, line);
    }
    g.setColour (Palette::ink.withAlpha (0.7f));
    g.drawRoundedRectangle (tile.reduced (line * 0.5f), corner, line);

    // The window spans the middle 80% of the tile's width and runs from 34% to 76% of its height.
    const auto window = juce::Rectangle<float> (tile.getX() + tile.getWidth() * 0.1f, tile.getY() + tile.getHeight() * 0.34f,
                                                tile.getWidth() * 0.8f, tile.getHeight() * 0.42f);
    g.setGradientFill (juce::ColourGradient (Palette::bakeliteLight, window.getTopLeft(), Palette::bakeliteDark,
                                             window.getBottomLeft(), false));
    g.fillRoundedRectangle (window, window.getHeight() * 0.18f);

    // Below bevelFrom the coil gets 4 turns instead of 7 in the same window, which makes each loop
    // wider.
    const int turns = size < bevelFrom ? 4 : 7;
    // The coil area is inset by 8% of the window's width at each side and 24% of its height at top
    // and bottom.
    drawCoil (g, window.reduced (window.getWidth() * 0.08f, window.getHeight() * 0.24f), turns,
              juce::jmax (1.0f, s / 36.0f));

    // The power lamp, lit.
    const float lampRadius = juce::jmax (1.5f, tile.getWidth() * 0.075f);
    // The lamp sits 20% in from the tile's right and 18% down, above the window, which starts at
    // 34%. It gets a translucent glow disc 1.6 lamp radii across, then the solid lamp.
    const juce::Point<float> lamp (tile.getRight() - tile.getWidth() * 0.2f, tile.getY() + tile.getHeight() * 0.18f);
    g.setColour (Palette::lampRedLit.withAlpha (0.35f));
    g.fillEllipse (juce::Rectangle<float> (lampRadius * 3.2f, lampRadius * 3.2f).withCentre (lamp));
    g.setColour (Palette::lampRedLit);
    g.fillEllipse (juce::Rectangle<float> (lampRadius * 2.0f, lampRadius * 2.0f).withCentre (lamp));

    if (size >= screwsFrom)
    {
        const float inset = tile.getWidth() * 0.12f;
        const float screwRadius = tile.getWidth() * 0.045f;
        // Screws go in three corners; the top-right corner is left to the lamp.
        drawScrew (g, tile.getTopLeft().translated (inset, inset), screwRadius, 0.7f);
        drawScrew (g, tile.getBottomLeft().translated (inset, -inset), screwRadius, 2.1f);
        drawScrew (g, tile.getBottomRight().translated (-inset, -inset), screwRadius, 1.2f);
    }
    return image;
}

} // namespace VEN::ArtGen

/*
 * Draws the printed VU meter face into a 200 × 100 base-pixel window, and a filmstrip of the
 * needle for the same window at 2x. Both share pivot, needleAngle and the cowl curve, so the
 * needle lines up with the printed scale and disappears where the cowl starts. Scale marks are
 * placed through proportionOfVu, which is a logarithmic mapping of VU. Needle frames step linearly
 * in proportion, from −46° to +46°.
 */
#include "Meters.h"

#include "Drawing.h"
#include "Palette.h"

namespace VEN::ArtGen
{

namespace
{

// Geometry in base pixels relative to the meter window's top left.
const juce::Point<float> pivot { 100.0f, 122.0f };
// The pivot sits 22 pixels below the window's bottom edge. The scale arc therefore peaks at y 38,
// and a vertical needle's tip reaches y 27.
constexpr float scaleRadius = 84.0f;
constexpr float needleLength = 95.0f;
constexpr float sweepDegrees = 46.0f;
constexpr float coverTop = 82.0f; // the needle disappears behind the cowl here

// A VU meter's deflection is proportional to voltage; full deflection is +3 VU.
float proportionOfVu (float vu)
{
    // Voltage relative to the +3 VU voltage. 0 VU gives 1 / 10^0.15 ≈ 0.708, −20 VU gives ≈ 0.071,
    // and +3 gives 1. The result is not clamped.
    return std::pow (10.0f, vu / 20.0f) / std::pow (10.0f, 3.0f / 20.0f);
}

float needleAngle (float proportion)
{
    // Proportion 0 gives −46°, 1 gives +46°, and 0.708 (0 VU) gives about +19°. Angles are
    // clockwise from vertical, as in polar.
    return juce::degreesToRadians (-sweepDegrees + 2.0f * sweepDegrees * proportion);
}

juce::Path arc (juce::Point<float> centre, float radius, float fromProportion, float toProportion)
{
    juce::Path p;
    // addCentredArc also measures angles clockwise from twelve o'clock, so arcs meet the ticks
    // drawn with polar.
    p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, needleAngle (fromProportion), needleAngle (toProportion), true);
    return p;
}

} // namespace

void drawMeterFace (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<float> area, const juce::String& channel,
                    bool lit)
{
    // The clip and origin are scoped to this call, and everything below is relative to the
    // window's top left.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.toNearestInt());
    g.setOrigin (area.getTopLeft().toInt());
    const auto face = juce::Rectangle<float> (200.0f, 100.0f);
    const auto centre = pivot;

    if (lit)
    {
        // A radial glow centred at (100, 70) fades over about 156 pixels, towards the top-left
        // corner, so the window's edges fall darker.
        g.setGradientFill (juce::ColourGradient (Palette::meterFaceGlow, 100.0f, 70.0f, Palette::meterFaceLit.darker (0.25f),
                                                 -20.0f, -30.0f, true));
    }
    else
    {
        g.setColour (Palette::meterFaceUnlit);
    }
    g.fillRect (face);

    const auto ink = lit ? Palette::ink : Palette::ink.withAlpha (0.85f);
    const auto red = lit ? Palette::inkRed : Palette::inkRed.darker (0.4f);

    // Main arc: black up to 0 VU, a broad red band from 0 to +3 VU.
    g.setColour (ink);
    // Thin ink from rest to 0 VU (proportion ≈ 0.708), then a 5-pixel red band just outside it up
    // to full deflection.
    g.strokePath (arc (centre, scaleRadius, 0.0f, proportionOfVu (0.0f)), juce::PathStrokeType (1.0f));
    g.setColour (red);
    g.strokePath (arc (centre, scaleRadius + 2.0f, proportionOfVu (0.0f), 1.0f), juce::PathStrokeType (5.0f));

    const auto numbers = Fonts::make (fonts.semibold, 10.0f);
    const std::pair<float, const char*> marks[] = { { -20.0f, "20" }, { -10.0f, "10" }, { -7.0f, "7" }, { -5.0f, "5" },
                                                    { -3.0f, "3" }, { -2.0f, "2" }, { -1.0f, "1" }, { 0.0f, "0" },
                                                    { 1.0f, "1" }, { 2.0f, "2" }, { 3.0f, "3" } };
    // Major ticks are 7 long. The 0 tick is red and thicker, but its label stays in ink. Only
    // marks above 0 get red text.
    for (auto [vu, text] : marks)
    {
        const float a = needleAngle (proportionOfVu (vu));
        const bool hot = vu > 0.0f;
        g.setColour (hot || vu == 0.0f ? red : ink);
        g.drawLine ({ polar (centre, scaleRadius, a), polar (centre, scaleRadius + 7.0f, a) }, vu == 0.0f ? 1.4f : 1.0f);
        drawText (g, text, numbers, polar (centre, scaleRadius + 14.0f, a), hot ? red : ink);
    }
    // Unlabelled minor ticks, 4 long, red above 0 VU.
    for (float vu : { -15.0f, -4.0f, -0.5f, 0.5f, 1.5f, 2.5f })
    {
        const float a = needleAngle (proportionOfVu (vu));
        g.setColour (vu > 0.0f ? red : ink);
        g.drawLine ({ polar (centre, scaleRadius, a), polar (centre, scaleRadius + 4.0f, a) }, 0.7f);
    }
    const auto signs = Fonts::make (fonts.bold, 12.0f);
    // The signs sit just beyond the arc's ends, 0.16 and 0.14 rad past rest and full deflection.
    drawText (g, "-", signs, polar (centre, scaleRadius + 14.0f, needleAngle (0.0f) - 0.16f), ink);
    drawText (g, "+", signs, polar (centre, scaleRadius + 14.0f, needleAngle (1.0f) + 0.14f), red);

    // Percentage scale under the arc, 100 % at 0 VU.
    g.setColour (ink.withMultipliedAlpha (0.8f));
    g.strokePath (arc (centre, scaleRadius - 6.0f, 0.0f, proportionOfVu (0.0f)), juce::PathStrokeType (0.6f));
    const auto small = Fonts::make (fonts.regular, 7.0f);
    for (int percent = 0; percent <= 100; percent += 20)
    {
        // Percent maps linearly onto the part of the arc below 0 VU, so 100 % lands at proportion
        // ≈ 0.708. In steps of 20 only 0 and 100 pass the % 50 test and get labels.
        const float a = needleAngle (proportionOfVu (0.0f) * (float) percent / 100.0f);
        g.drawLine ({ polar (centre, scaleRadius - 6.0f, a), polar (centre, scaleRadius - 9.0f, a) }, 0.6f);
        if (percent % 50 == 0)
            drawText (g, juce::String (percent), small, polar (centre, scaleRadius - 14.0f, a), ink.withMultipliedAlpha (0.8f));
    }

    drawText (g, "VU", Fonts::make (fonts.black, 19.0f, 0.05f), { 100.0f, 62.0f }, ink);
    drawText (g, channel, Fonts::make (fonts.bold, 9.0f, 0.1f), { 178.0f, 74.0f }, ink.withMultipliedAlpha (0.7f));

    // The cowl that hides the needle's pivot.
    juce::Path cowl;
    cowl.startNewSubPath (0.0f, 100.0f);
    cowl.lineTo (0.0f, 92.0f);
    // A quadratic through (0, 92) and (200, 92) with control y 76 rises to y 84 at the middle.
    cowl.quadraticTo (100.0f, coverTop - 6.0f, 200.0f, 92.0f);
    cowl.lineTo (200.0f, 100.0f);
    cowl.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff34312c), 0.0f, coverTop, juce::Colour (0xff0e0d0c), 0.0f, 100.0f, false));
    g.fillPath (cowl);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.strokePath (cowl, juce::PathStrokeType (0.6f));

    // Unlit faces get a further dark wash over everything, including the cowl.
    if (! lit)
    {
        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.fillRect (face);
    }
}

juce::Image drawNeedleStrip (int frames)
{
    // 400 × 200 pixels is the 200 × 100 window at 2x.
    constexpr int frameWidth = 400, frameHeight = 200;
    auto strip = makeImage (frameWidth, frameHeight * frames);
    juce::Graphics g (strip);

    for (int frame = 0; frame < frames; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, frame * frameHeight);
        g.reduceClipRegion (0, 0, frameWidth, frameHeight);
        g.addTransform (juce::AffineTransform::scale (2.0f));

        // Frame 0 is at rest, at −46°, and the last frame is at +46°.
        const float a = needleAngle ((float) frame / (float) (frames - 1));
        {
            // The inner state limits the cowl clip to the needle, so the glare drawn afterwards is
            // not cut by it.
            juce::Graphics::ScopedSaveState clip (g);
            // Follow the cowl's curve so the needle vanishes under it.
            juce::Path visible;
            visible.startNewSubPath (0.0f, 0.0f);
            visible.lineTo (200.0f, 0.0f);
            visible.lineTo (200.0f, 92.0f);
            // Traces the cowl's curve backwards, so the visible region ends exactly where the
            // printed cowl begins.
            visible.quadraticTo (100.0f, coverTop - 6.0f, 0.0f, 92.0f);
            visible.closeSubPath();
            g.reduceClipRegion (visible);

            const auto tip = polar (pivot, needleLength, a);
            // The needle starts 20 pixels from the pivot, below the window, so only the clipped
            // shaft shows.
            const auto base = polar (pivot, 20.0f, a);
            g.setColour (juce::Colours::black.withAlpha (0.22f));
            g.drawLine ({ base.translated (2.0f, 2.5f), tip.translated (2.0f, 2.5f) }, 1.3f);
            g.setColour (juce::Colour (0xff141210));
            // The black shaft ends 12 short of the tip. The red tip starts 0.5 earlier, so the two
            // segments overlap without a gap.
            g.drawLine ({ base, polar (pivot, needleLength - 12.0f, a) }, 1.3f);
            g.setColour (Palette::inkRed.darker (0.2f));
            g.drawLine ({ polar (pivot, needleLength - 12.5f, a), tip }, 0.9f);
        }

        // Glass glare, the same on every frame.
        juce::Path glare;
        // A triangle in the top-left corner, identical in every frame.
        glare.startNewSubPath (0.0f, 0.0f);
        glare.lineTo (120.0f, 0.0f);
        glare.quadraticTo (60.0f, 20.0f, 0.0f, 55.0f);
        glare.closeSubPath();
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.28f), 0.0f, 0.0f,
                                                 juce::Colours::white.withAlpha (0.0f), 50.0f, 40.0f, false));
        g.fillPath (glare);
    }
    return strip;
}

} // namespace VEN::ArtGen

/*
 * Renders knob filmstrips, one 200 × 200 pixel frame per position, stacked vertically. Each frame
 * is drawn at 2x scale around the base-pixel point (50, 50). drawStrip gives frame k the angle
 * rotaryAngle(k / (frames − 1)) and a clipped, restored graphics state. The rotary knob's shadow
 * is a plain circle, so it is rendered once and pasted under every frame. The selector redraws its
 * shadows in every frame because its outline and pointer rotate. The light gradients are fixed in
 * screen space, so only the geometry turns.
 */
#include "Knobs.h"

#include "Drawing.h"
#include "Palette.h"

namespace VEN::ArtGen
{

namespace
{

// 200 pixels at scale 2 is 100 base pixels, so centre (50, 50) is the middle of a frame. The
// largest radius plus its shadow must stay inside it.
constexpr int framePixels = 200;
constexpr float scale = 2.0f;
const juce::Point<float> centre { 50.0f, 50.0f };

juce::Path circle (float radius)
{
    juce::Path p;
    p.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    return p;
}

// The knob's outline with shallow flutes, so the edge visibly turns.
juce::Path flutedOutline (float radius, int flutes, float angle)
{
    juce::Path p;
    // 720 samples give 20 points per flute at 36 flutes. The last point repeats the first, at t =
    // 2π.
    constexpr int steps = 720;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = juce::MathConstants<float>::twoPi * (float) i / steps;
        // dip runs from 0 to 1 and peaks midway between flute crests. Squaring it narrows the
        // grooves, and the radius drops by at most 0.9 base pixels.
        const float dip = 0.5f - 0.5f * std::cos (t * (float) flutes);
        // Adding angle turns the flutes with the knob, frame by frame.
        const auto point = polar (centre, radius - 0.9f * dip * dip, t + angle);
        if (i == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    p.closeSubPath();
    return p;
}

// Static light from the top left, the same on every frame whatever the angle.
juce::ColourGradient topLeftLight (juce::Colour light, juce::Colour dark, float radius)
{
    // The gradient runs along the diagonal of the knob's bounding square and ignores the angle, so
    // the light stays put while the knob turns.
    return juce::ColourGradient (light, centre.translated (-radius, -radius), dark, centre.translated (radius, radius), false);
}

juce::Image renderShadow (const juce::Path& outline)
{
    // One full frame in pixels, drawn at scale. The caller pastes it at (0, 0) before adding its
    // own scale.
    auto image = makeImage (framePixels, framePixels);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    drawSoftShadow (g, outline, juce::Colours::black.withAlpha (0.55f), 4.0f, { 1.2f, 2.6f });
    return image;
}

void drawRotaryKnob (juce::Graphics& g, float radius, float angle)
{
    constexpr int flutes = 36;
    g.setGradientFill (topLeftLight (Palette::bakeliteLight, Palette::bakeliteDark, radius));
    g.fillPath (flutedOutline (radius, flutes, angle));

    for (int i = 0; i < flutes; ++i)
    {
        const float a = angle + juce::MathConstants<float>::twoPi * ((float) i + 0.5f) / flutes;
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawLine ({ polar (centre, radius * 0.82f, a), polar (centre, radius - 0.6f, a) }, 0.8f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.drawLine ({ polar (centre, radius * 0.82f, a + 0.05f), polar (centre, radius - 0.6f, a + 0.05f) }, 0.6f);
    }

    // Rim light and the flat top face, lit differently from the skirt.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.28f), centre.translated (-radius, -radius),
                                             juce::Colours::transparentWhite, centre, false));
    g.strokePath (circle (radius - 0.8f), juce::PathStrokeType (1.2f));

    // The flat top face covers 0.8 of the radius, and the cap over it covers 0.5.
    const float top = radius * 0.8f;
    g.setGradientFill (topLeftLight (juce::Colour (0xff121110), juce::Colour (0xff2e2c2a), top));
    g.fillPath (circle (top));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.strokePath (circle (top), juce::PathStrokeType (0.5f));

    drawTurnedCap (g, centre, radius * 0.5f);

    // Painted line on the top face, engraved line on the cap.
    g.setColour (juce::Colour (0xfff3efe4));
    // The painted pointer spans 0.56–0.78 radius, on the visible ring of top face between the cap
    // and the face's edge. The engraved line below stays within the cap.
    g.drawLine ({ polar (centre, radius * 0.56f, angle), polar (centre, radius * 0.78f, angle) }, 2.2f);
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.drawLine ({ polar (centre, radius * 0.08f, angle), polar (centre, radius * 0.44f, angle) }, 1.1f);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawLine ({ polar (centre, radius * 0.08f, angle).translated (0.3f, 0.5f),
                  polar (centre, radius * 0.44f, angle).translated (0.3f, 0.5f) }, 0.4f);
}

// The classic pointer bar of a rotary selector, pointing up before rotation.
juce::Path chickenHead()
{
    // Defined around the origin with its narrow tip at negative y, so angle 0 points it at twelve
    // o'clock, the same as polar. It spans about −31.5 to 27 vertically and ±10.5 across.
    juce::Path p;
    p.startNewSubPath (-2.6f, -29.0f);
    p.quadraticTo (0.0f, -31.5f, 2.6f, -29.0f);
    p.cubicTo (5.5f, -18.0f, 10.5f, -8.0f, 10.5f, 2.0f);
    p.cubicTo (10.5f, 12.0f, 8.0f, 20.0f, 5.5f, 23.0f);
    p.quadraticTo (0.0f, 27.0f, -5.5f, 23.0f);
    p.cubicTo (-8.0f, 20.0f, -10.5f, 12.0f, -10.5f, 2.0f);
    p.cubicTo (-10.5f, -8.0f, -5.5f, -18.0f, -2.6f, -29.0f);
    p.closeSubPath();
    return p;
}

void drawSelectorKnob (juce::Graphics& g, float angle)
{
    // For a radius of 27 the skirt is 21.6.
    const float skirt = selectorKnobRadius * 0.8f;
    // The path is rotated about its own origin and then moved to the frame centre. Reversing the
    // order would swing it around the frame's corner.
    const auto rotation = juce::AffineTransform::rotation (angle).translated (centre);

    drawSoftShadow (g, flutedOutline (skirt, 24, angle), juce::Colours::black.withAlpha (0.5f), 3.0f, { 1.0f, 2.2f });
    g.setGradientFill (topLeftLight (Palette::bakeliteLight, Palette::bakeliteDark, skirt));
    g.fillPath (flutedOutline (skirt, 24, angle));
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.strokePath (circle (skirt * 0.82f), juce::PathStrokeType (0.5f));

    auto head = chickenHead();
    head.applyTransform (rotation);
    drawSoftShadow (g, head, juce::Colours::black.withAlpha (0.45f), 2.5f, { 1.0f, 2.0f });
    g.setGradientFill (topLeftLight (juce::Colour (0xff46433f), juce::Colour (0xff0a0909), 26.0f));
    g.fillPath (head);

    // The ridge along the bar catches the light.
    auto ridge = chickenHead();
    // Scaling before the rotation keeps the narrower ridge on the bar's axis at every angle.
    ridge.applyTransform (juce::AffineTransform::scale (0.55f, 0.9f).followedBy (rotation));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), centre.translated (-20.0f, -20.0f),
                                             juce::Colours::transparentWhite, centre.translated (12.0f, 12.0f), false));
    g.fillPath (ridge);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (head, juce::PathStrokeType (0.5f));

    g.setColour (juce::Colour (0xfff3efe4));
    // Runs from 9 to 27 along the angle, so the line follows the rotated bar's length.
    g.drawLine ({ polar (centre, 9.0f, angle), polar (centre, 27.0f, angle) }, 2.0f);
}

template <typename DrawFrame>
juce::Image drawStrip (int frames, DrawFrame&& drawFrame)
{
    auto strip = makeImage (framePixels, framePixels * frames);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        // A single frame gets proportion 0, with no division. Five frames give 0, 0.25, 0.5, 0.75
        // and 1.
        const float proportion = frames > 1 ? (float) k / (float) (frames - 1) : 0.0f;
        // Restoring the state after each frame undoes the origin, the clip and the scale added by
        // drawFrame. Without it the scale would compound from frame to frame.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, k * framePixels);
        // The clip keeps a frame's shadow or flutes from spilling into the next frame's strip
        // cell.
        g.reduceClipRegion (0, 0, framePixels, framePixels);
        drawFrame (g, rotaryAngle (proportion));
    }
    return strip;
}

} // namespace

juce::Image drawRotaryKnobStrip (int frames, bool large)
{
    const float radius = large ? largeKnobRadius : knobRadius;
    const auto shadow = renderShadow (circle (radius));

    return drawStrip (frames, [&] (juce::Graphics& g, float angle) {
        // The shadow image is already at pixel size, so it is drawn before the 2x transform is
        // added.
        g.drawImageAt (shadow, 0, 0);
        g.addTransform (juce::AffineTransform::scale (scale));
        drawRotaryKnob (g, radius, angle);
    });
}

juce::Image drawSelectorKnobStrip (int frames)
{
    return drawStrip (frames, [&] (juce::Graphics& g, float angle) {
        g.addTransform (juce::AffineTransform::scale (scale));
        drawSelectorKnob (g, angle);
    });
}

} // namespace VEN::ArtGen
